#pragma once
// The session history's handlers: the lists, the detail view of one session, delete, export and
// the finish of the open session.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "shell/handler_context.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::actions {

// The session history: the meeting's record of it (finishing a session also releases the
// meeting's inputs) and the folder exports go to.
struct HistoryPorts {
    std::shared_ptr<HandlerContext> meeting;
    std::filesystem::path downloads_dir;
    // Shows a folder in the desktop's file manager; false when it could not. Runs on a worker.
    // None: the system's opener.
    std::function<bool(const std::filesystem::path&)> open_folder;
    // How long a success text (and an export's offer of its folder) stays; a test's own.
    std::chrono::milliseconds success_shown_for{1800};
};

// Open, search, delete, export and finish of archived sessions; fills the lists once.
void register_history_handlers(const ui::MainWindow& window, HistoryPorts ports);

// Fills the usage, recent and filtered session lists (history locked by the caller), the last
// filtered by `search`, or by the history page's search text. While that text filters, the
// filtered rows come from the window's search worker, as a keystroke's do: the rows of sessions
// gone from the history leave at once, the rest follow when the search is done.
void refresh_archive_list(const ui::MainWindow& window, const archive::ArchiveHistory& history,
                          std::string_view search);
void refresh_archive_list(const ui::MainWindow& window, const archive::ArchiveHistory& history);
// What waits for the filtered rows of a refresh to be shown (the end of the history's reading).
using ListsShown = std::function<void(const ui::MainWindow&)>;
// The same, then `then` once the filtered rows shown are of the history as the caller left it.
void refresh_archive_list(const ui::MainWindow& window, const archive::ArchiveHistory& history, ListsShown then);
// A running session's rows (and its record, when open) show its minutes up to now, no other
// row touched; the history's minute timer calls it at each whole minute while a session runs.
void show_running_minutes(const ui::MainWindow& window, const archive::ArchiveHistory& history);
// Whether that timer is set: it runs only while a session does.
bool following_running_minutes(const ui::MainWindow& window);
void show_archive_session(const ui::MainWindow& window, const archive::ArchiveHistory& history, std::string_view id);
void open_archive_session(const ui::MainWindow& window, HandlerContext& ctx, std::string_view id);
void search_sessions(const ui::MainWindow& window, HandlerContext& ctx, std::string_view text);
void delete_archive_session(const ui::MainWindow& window, HandlerContext& ctx, std::string_view id);
void export_archive_session(const ui::MainWindow& window, HandlerContext& ctx, const std::filesystem::path& folder,
                            std::string_view id);
void finish_archive_session(const ui::MainWindow& window, HandlerContext& ctx);

}  // namespace vokari::actions
