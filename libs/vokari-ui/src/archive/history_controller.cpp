#include "vokari/ui/history_controller.hpp"

#include "vokari/ui/history_state.hpp"

namespace vokari::ui {

namespace {

HistoryState* history_group(QObject* window) {
    return window ? qobject_cast<HistoryState*>(window->property("history").value<QObject*>()) : nullptr;
}

}  // namespace

HistoryController::HistoryController(HistoryState& state, QObject* parent) : QObject(parent), state_(&state) {
    connect(state_, &HistoryState::session_search_text_changed, this, &HistoryController::search_text_changed);
}

HistoryController::HistoryController(QObject* window, QObject* parent) : QObject(parent), state_(history_group(window)) {
    if (!state_) {
        qWarning("The window object lacks the history group of its history controller");
        return;
    }
    connect(state_, &HistoryState::session_search_text_changed, this, &HistoryController::search_text_changed);
    connect(this, &HistoryController::search_requested, window, [window](const QString& text) {
        if (!QMetaObject::invokeMethod(window, "search_sessions", Q_ARG(QString, text)))
            qWarning("The window has no signal search_sessions");
    });
}

QString HistoryController::search_text() const { return state_ ? state_->session_search_text() : QString(); }

void HistoryController::search(const QString& text) {
    if (!state_) return;
    state_->set_session_search_text(text);
    emit search_requested(text);
}

void HistoryController::clear_search() { search(QString()); }

void HistoryActionsObject::search(QObject* window, const QString& text) const {
    HistoryController(window).search(text);
}

void HistoryActionsObject::clear_search(QObject* window) const { HistoryController(window).clear_search(); }

}  // namespace vokari::ui
