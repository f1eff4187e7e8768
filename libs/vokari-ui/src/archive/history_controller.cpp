#include "vokari/ui/history_controller.hpp"

namespace vokari::ui {

void HistoryController::set_search_text(const QString& text) {
    if (text == search_text_) return;
    search_text_ = text;
    emit search_text_changed();
}

void HistoryController::set_exported_file(const QString& path) {
    if (path == exported_file_) return;
    exported_file_ = path;
    emit exported_file_changed();
}

void HistoryController::search(const QString& text) {
    set_search_text(text);
    emit search_requested(text);
}

void HistoryController::clear_search() { search(QString()); }

void HistoryController::open_session(const QString& id) { emit open_requested(id); }

void HistoryController::export_session(const QString& id) { emit export_requested(id); }

void HistoryController::delete_session(const QString& id) { emit delete_requested(id); }

void HistoryController::open_exported_folder() { emit open_folder_requested(); }

}  // namespace vokari::ui
