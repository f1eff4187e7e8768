#include "vokari/ui/history_controller.hpp"

namespace vokari::ui {

HistoryController::HistoryController(HistoryState& state, QObject* parent) : QObject(parent) { set_state(&state); }

void HistoryController::set_state(HistoryState* state) {
    if (state == state_) return;
    disconnect(text_follows_);
    const QString before = search_text();
    state_ = state;
    if (state_) {
        text_follows_ = connect(state_, &HistoryState::session_search_text_changed, this,
                                &HistoryController::search_text_changed);
    }
    emit state_changed();
    if (search_text() != before) emit search_text_changed();
}

QString HistoryController::search_text() const { return state_ ? state_->session_search_text() : QString(); }

void HistoryController::search(const QString& text) {
    if (!state_) return;
    state_->set_session_search_text(text);
    emit search_requested(text);
}

void HistoryController::clear_search() { search(QString()); }

// Without its state the controller belongs to no window: nothing is asked of the application.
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

}  // namespace vokari::ui
