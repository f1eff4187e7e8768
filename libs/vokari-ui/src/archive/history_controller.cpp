#include "vokari/ui/history_controller.hpp"

#include "vokari/ui/history_state.hpp"

namespace vokari::ui {

namespace {

HistoryState* history_group(QObject* window) {
    return window ? qobject_cast<HistoryState*>(window->property("history").value<QObject*>()) : nullptr;
}

// The window object's signals, which reach the application's handlers.
struct WindowSignals {
    QObject* window;

    template <class... Args>
    void emit_signal(const char* name, Args... args) const {
        if (!QMetaObject::invokeMethod(window, name, args...)) qWarning("The window has no signal %s", name);
    }
};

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
    connect(this, &HistoryController::search_requested, window, [out = WindowSignals{window}](const QString& text) {
        out.emit_signal("search_sessions", Q_ARG(QString, text));
    });
    connect(this, &HistoryController::open_requested, window, [out = WindowSignals{window}](const QString& id) {
        out.emit_signal("open_archive_session", Q_ARG(QString, id));
    });
    connect(this, &HistoryController::export_requested, window, [out = WindowSignals{window}](const QString& id) {
        out.emit_signal("export_archive_session", Q_ARG(QString, id));
    });
    connect(this, &HistoryController::delete_requested, window, [out = WindowSignals{window}](const QString& id) {
        out.emit_signal("delete_archive_session", Q_ARG(QString, id));
    });
    connect(this, &HistoryController::open_folder_requested, window,
            [out = WindowSignals{window}] { out.emit_signal("open_exported_folder"); });
}

QString HistoryController::search_text() const { return state_ ? state_->session_search_text() : QString(); }

void HistoryController::search(const QString& text) {
    if (!state_) return;
    state_->set_session_search_text(text);
    emit search_requested(text);
}

void HistoryController::clear_search() { search(QString()); }

void HistoryController::open_session(const QString& id) {
    if (state_) emit open_requested(id);
}

void HistoryController::export_session(const QString& id) {
    if (state_) emit export_requested(id);
}

void HistoryController::delete_session(const QString& id) {
    if (state_) emit delete_requested(id);
}

void HistoryController::open_exported_folder() {
    if (state_) emit open_folder_requested();
}

void HistoryActionsObject::search(QObject* window, const QString& text) const {
    HistoryController(window).search(text);
}

void HistoryActionsObject::clear_search(QObject* window) const { HistoryController(window).clear_search(); }

void HistoryActionsObject::open_session(QObject* window, const QString& id) const {
    HistoryController(window).open_session(id);
}

void HistoryActionsObject::export_session(QObject* window, const QString& id) const {
    HistoryController(window).export_session(id);
}

void HistoryActionsObject::delete_session(QObject* window, const QString& id) const {
    HistoryController(window).delete_session(id);
}

void HistoryActionsObject::open_exported_folder(QObject* window) const {
    HistoryController(window).open_exported_folder();
}

}  // namespace vokari::ui
