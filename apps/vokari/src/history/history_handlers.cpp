// The session history: the lists, the detail view of one session, delete, export and the
// finish of the open session. Every handler but the search and the opening of a record holds the
// history's lock until the window shows the result; a search's rows (a keystroke's, or a refresh's
// while a search text is typed) and a record's captions are built on a worker, and the window
// shows them when they come.

#include "history/history_handlers.hpp"

#include "shell/session_end.hpp"
#include "shell/qt_text.hpp"
#include "session/session_errors.hpp"
#include "vokari/runtime_text/runtime_text.hpp"
#include "shell/ui_worker.hpp"
#include "vokari/archive/srt.hpp"
#include "vokari/core/log.hpp"
#include "vokari/platform/browser.hpp"
#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/said_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>

// Qt last: its keyword macros would break the engine headers.
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>

namespace vokari::actions {

namespace {

// A caption's language badge, written as the live captions write theirs ("EN", "ZH").
QString badge(const std::string& code) { return qs(code).toUpper(); }

std::vector<ui::SessionListRow> to_window(const std::vector<archive::SessionListRow>& rows) {
    std::vector<ui::SessionListRow> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back({qs(r.day_label), qs(r.id), qs(r.summary), qs(r.title), r.first_of_day});
    return out;
}

// The sidebar's short list of the newest sessions.
constexpr std::size_t kRecentRows = 5;

// How long a delete or export result shows (UI thread).
std::chrono::milliseconds success_shown_for{1800};

// Shows a delete or export result, cleared after its moment unless something else replaced it.
void show_archive_status(const ui::MainWindow& w, const QString& text) {
    w.history_controller().show_status_for(text, success_shown_for);
}

const archive::Session* running_session(const archive::ArchiveHistory& history) {
    const archive::Session* open = history.open_session();
    return open && !open->ended_at ? open : nullptr;
}

// Each window's minute timer, made by its history's registration (UI thread only). A second
// registration's timer replaces the first, which goes with its receiver.
std::map<const ui::HistoryController*, QPointer<QTimer>>& minute_timers() {
    static std::map<const ui::HistoryController*, QPointer<QTimer>> timers;
    return timers;
}

QTimer* minute_timer(const ui::MainWindow& w) {
    const auto found = minute_timers().find(&w.history_controller());
    return found == minute_timers().end() ? nullptr : found->second.data();
}

// Wakes a moment after the running session's next whole minute; stops when none runs, so no
// timer goes while nothing changes.
void follow_running_minutes(const ui::MainWindow& w, const std::optional<archive::Timestamp>& running_since,
                            const archive::Timestamp& now) {
    QTimer* minutes = minute_timer(w);
    if (!minutes) return;
    if (!running_since) {
        minutes->stop();
        return;
    }
    constexpr std::int64_t kMinute = 60'000;
    const std::int64_t elapsed = (now.unix_seconds - running_since->unix_seconds) * 1000 +
                                 (static_cast<std::int64_t>(now.nanos) - running_since->nanos) / 1'000'000;
    const std::int64_t left = elapsed < 0 ? kMinute : kMinute - elapsed % kMinute;
    minutes->start(std::chrono::milliseconds(left + 50));
}

std::optional<archive::Timestamp> running_since(const archive::ArchiveHistory& history) {
    const archive::Session* running = running_session(history);
    return running ? std::optional(running->started_at) : std::nullopt;
}

void follow_running_minutes(const ui::MainWindow& w, const archive::ArchiveHistory& history,
                            const archive::Timestamp& now) {
    follow_running_minutes(w, running_since(history), now);
}

// What the lists show, built from the history under its lock (on any thread); the matching rows
// only when a search was asked for.
struct ListRows {
    std::vector<ui::UsageRow> usage;
    std::vector<ui::SessionListRow> recent;
    std::optional<std::vector<ui::SessionListRow>> matching;
    std::optional<archive::Timestamp> running_since;
    archive::Timestamp now;
};

ListRows list_rows(const archive::ArchiveHistory& history, std::optional<std::string_view> search, bool english) {
    ListRows out;
    for (const auto& r : archive::usage_rows(history.sessions, english)) {
        if (out.usage.size() == archive::kMaxUsageRows) break;
        out.usage.push_back({qs(r.id), qs(r.total_text), qs(r.detail_text), qs(r.time_text), qs(r.summary_text)});
    }
    // The short list is the newest sessions whatever the search: only its rows are built.
    out.recent = to_window(history.newest_rows(kRecentRows, english));
    if (search) out.matching = to_window(history.list_rows(*search, english));
    out.running_since = running_since(history);
    out.now = history.clock.utc_now();
    return out;
}

void show_list_rows(const ui::MainWindow& w, ListRows rows) {
    w.history_controller().show_usage(std::move(rows.usage));
    w.history_controller().show_recent_sessions(rows.recent);
    if (rows.matching) w.history_controller().show_sessions(*rows.matching);
    follow_running_minutes(w, rows.running_since, rows.now);
}

// Counts the fillings of the lists (UI thread): a search's rows built before a later filling
// or a later keystroke are dropped.
std::uint64_t lists_revision = 0;

// The searches of one window, run one after another on a worker so that the window never waits
// for the history or its search: a text asked for while one runs is searched next, only the newest.
struct SearchRuns {
    struct Asked {
        std::string text;
        bool english = false;
        std::uint64_t revision = 0;
    };
    std::mutex mutex;
    std::optional<Asked> next;
    bool running = false;
};

void lists_shown(const ui::MainWindow& w);

void run_searches(const ui::MainWindowWeak& weak, const archive::SharedHistory& history,
                  const std::shared_ptr<SearchRuns>& runs) {
    for (;;) {
        SearchRuns::Asked asked;
        {
            std::lock_guard lock(runs->mutex);
            if (!runs->next) {
                runs->running = false;
                return;
            }
            asked = std::move(*runs->next);
            runs->next.reset();
        }
        auto rows = [&] {
            auto guard = archive::lock_history(*history);
            return std::make_shared<ListRows>(list_rows(*guard, asked.text, asked.english));
        }();
        (void)ui::post_to_ui([weak, rows, revision = asked.revision] {
            auto w = weak.upgrade();
            if (!w || revision != lists_revision) return;
            show_list_rows(*w, std::move(*rows));
            lists_shown(*w);
        });
    }
}

// Hands the page's search text to the window's worker; any rows built before are dropped.
void search_in_background(const ui::MainWindow& w, const archive::SharedHistory& history,
                          const std::shared_ptr<SearchRuns>& runs) {
    SearchRuns::Asked asked{w.history_controller().search_text().toStdString(), w.navigation().english_ui(),
                            ++lists_revision};
    {
        std::lock_guard lock(runs->mutex);
        runs->next = std::move(asked);
        if (runs->running) return;
        runs->running = true;
    }
    wiring::start_plain_worker([weak = w.as_weak(), history, runs] { run_searches(weak, history, runs); });
}

// Each window's searcher, set by its history's registration (UI thread only): the meeting whose
// history it reads and its worker's queue, for as long as the registration's receiver lives.
struct WindowSearches {
    QPointer<QObject> receiver;
    std::weak_ptr<HandlerContext> ctx;
    std::shared_ptr<SearchRuns> runs;
    // What waits for the next rows shown, which are of the history as it is now.
    std::vector<ListsShown> waiting;
};

std::map<const ui::HistoryController*, WindowSearches>& window_searches() {
    static std::map<const ui::HistoryController*, WindowSearches> searches;
    return searches;
}

// The filtered rows the window shows now are of the history as it stands: what waited for them runs.
void lists_shown(const ui::MainWindow& w) {
    const auto found = window_searches().find(&w.history_controller());
    if (found == window_searches().end()) return;
    for (const ListsShown& shown : std::exchange(found->second.waiting, {})) shown(w);
}

// Whether `search` asks for more than every session (the history trims the text).
bool filters(std::string_view search) {
    return search.find_first_not_of(" \t\n\r\f\v") != std::string_view::npos;
}

// The rows shown that are still in the history, each day's first marked again: while the
// worker searches, a deleted session leaves the list at once.
void drop_gone_rows(const ui::MainWindow& w, const archive::ArchiveHistory& history) {
    std::vector<ui::SessionListRow> rows = w.history_controller().shown_sessions();
    std::unordered_set<std::string_view> kept;
    kept.reserve(history.sessions.size());
    for (const archive::Session& s : history.sessions) kept.insert(s.id);
    const auto gone = std::remove_if(rows.begin(), rows.end(),
                                     [&](const ui::SessionListRow& r) { return !kept.contains(r.id.toStdString()); });
    if (gone == rows.end()) return;
    rows.erase(gone, rows.end());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].first_of_day = i == 0 || rows[i - 1].day_label != rows[i].day_label;
    w.history_controller().show_sessions(rows);
}

// Fills the lists with the rows that need no search now and hands the search to the window's
// worker; false when the window has none.
bool refresh_through_worker(const ui::MainWindow& w, const archive::ArchiveHistory& history, ListsShown& then) {
    const auto found = window_searches().find(&w.history_controller());
    if (found == window_searches().end() || !found->second.receiver) return false;
    const auto ctx = found->second.ctx.lock();
    if (!ctx || !ctx->history) return false;
    if (then) found->second.waiting.push_back(std::move(then));
    search_in_background(w, ctx->history, found->second.runs);
    show_list_rows(w, list_rows(history, std::nullopt, w.navigation().english_ui()));
    drop_gone_rows(w, history);
    return true;
}

}  // namespace

void show_running_minutes(const ui::MainWindow& w, const archive::ArchiveHistory& history) {
    const archive::Timestamp now = history.clock.utc_now();
    const archive::Session* running = running_session(history);
    if (!running) {
        follow_running_minutes(w, history, now);
        return;
    }
    const bool english = w.navigation().english_ui();
    const QString id = qs(running->id);
    if (!w.history_controller().show_session_detail(id, qs(archive::relative_day_label(*running, english, now)),
                                                    qs(archive::session_list_label(*running, english, false, now)))) {
        // Past midnight every row's day label turned, not only this one's.
        refresh_archive_list(w, history);
    } else {
        follow_running_minutes(w, history, now);
    }
    if (w.history_controller().open_session_id() == id) show_archive_session(w, history, running->id);
}

bool following_running_minutes(const ui::MainWindow& w) {
    const QTimer* minutes = minute_timer(w);
    return minutes && minutes->isActive();
}

namespace {

void refresh_lists(const ui::MainWindow& w, const archive::ArchiveHistory& history, std::string_view search,
                   ListsShown then) {
    // A search of a long history takes longer than a frame: the window never runs one itself.
    if (filters(search) && search == w.history_controller().search_text().toStdString() &&
        refresh_through_worker(w, history, then))
        return;
    ++lists_revision;
    show_list_rows(w, list_rows(history, search, w.navigation().english_ui()));
    lists_shown(w);
    if (then) then(w);
}

}  // namespace

void refresh_archive_list(const ui::MainWindow& w, const archive::ArchiveHistory& history, std::string_view search) {
    refresh_lists(w, history, search, {});
}

void refresh_archive_list(const ui::MainWindow& w, const archive::ArchiveHistory& history) {
    refresh_lists(w, history, w.history_controller().search_text().toStdString(), {});
}

void refresh_archive_list(const ui::MainWindow& w, const archive::ArchiveHistory& history, ListsShown then) {
    refresh_lists(w, history, w.history_controller().search_text().toStdString(), std::move(then));
}

namespace {

// Whether a meeting record's own captions are in English, told by the language codes it keeps:
// its direction field is the languages' names as they were shown, which any rewording changes.
// Only a record written before the codes were kept has nothing else to go by: its field held the
// settings' code or, older still, the pair in English words.
bool own_captions_in_english(const archive::Session& session) {
    if (session.source_code.empty()) return session.direction == "en-zh" || session.direction.starts_with("English");
    return session.mode == api::SessionMode::Meeting && session.source_code == "en";
}

}  // namespace

void show_archive_session(const ui::MainWindow& w, const archive::ArchiveHistory& history, std::string_view id) {
    const archive::Session* session = history.find(id);
    if (!session) return;
    const bool english = w.navigation().english_ui();
    std::string time_line = archive::session_list_label(*session, english, true, history.clock.utc_now());
    // A start that failed before any caption leaves a record with its bill's error: say why.
    if (session->caption_count() == 0) {
        for (const auto& bill : session->bills) {
            if (!bill.failed()) continue;
            const std::string why =
                "未能开始：" + app::describe_stored_failure(bill.error_code, bill.error_detail, bill.error.value_or("")).text;
            time_line += " · " + runtime_text::translate_runtime_text(why, english);
            break;
        }
    }
    w.history_controller().show_session(qs(id), qs(archive::session_title(*session, english)), qs(time_line),
                                        own_captions_in_english(*session));
}

namespace {

// What the detail view shows of one record: its first rows, each text cut short, so that a
// record of any size neither holds the window nor fills the memory with text nobody can read.
constexpr std::size_t kShownCaptions = 2000;
constexpr qsizetype kShownCaptionChars = 4000;

// Counts the openings and closings of the detail view (UI thread): rows built for an earlier one
// are dropped.
std::uint64_t detail_revision = 0;

struct DetailRows {
    std::vector<ui::ArchiveCaptionRow> rows;
    bool more_rows = false;
    bool cut_text = false;
};

QString shown_text(const std::string& text, bool& cut) {
    // A UTF-8 character is at most 4 bytes: no more than this is ever converted.
    const std::size_t bytes = std::min(text.size(), static_cast<std::size_t>(kShownCaptionChars) * 4 + 4);
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(bytes));
    if (shown.size() <= kShownCaptionChars && bytes == text.size()) return shown;
    cut = true;
    shown.truncate(kShownCaptionChars);
    return shown + QStringLiteral("…");
}

DetailRows build_detail_rows(const archive::Session& session) {
    DetailRows out;
    for (const auto& c : archive::caption_rows(session)) {
        if (out.rows.size() == kShownCaptions) {
            out.more_rows = true;
            break;
        }
        out.rows.push_back({shown_text(c.original, out.cut_text), badge(c.from_language), badge(c.to_language),
                            qs(c.time_text), shown_text(c.translation, out.cut_text), c.mine, c.venue});
    }
    return out;
}

// The window translates the note with the interface language.
void show_detail_rows(const ui::MainWindow& w, DetailRows& detail) {
    ui::HistoryController& history = w.history_controller();
    history.show_captions(std::move(detail.rows));
    using Kind = ui::HistoryController::StatusKind;
    if (detail.more_rows) {
        history.show_status(qs(fmt::format("这条记录很长，只显示前 {} 条字幕；导出可得到全部内容", kShownCaptions)),
                            Kind::RecordNote);
    } else if (detail.cut_text) {
        history.show_status(QStringLiteral("这条记录中有过长的字幕，已截断显示；导出可得到全部内容"), Kind::RecordNote);
    } else {
        // The rows come after the record opened: a line said since (an export) stays.
        history.clear_status_of(Kind::RecordNote);
    }
}

}  // namespace

void open_archive_session(const ui::MainWindow& w, HandlerContext& ctx, std::string_view id) {
    if (!ctx.history) return;
    {
        auto guard = archive::lock_history(*ctx.history);
        if (!guard->find(id)) return;
        show_archive_session(w, *guard, id);
    }
    // The offer to open the folder belongs to the session that was exported.
    w.history_controller().set_exported_file(QString());
    const std::uint64_t revision = ++detail_revision;
    w.history_controller().clear_captions();
    // A note on the view (a cut record, a failed read) belongs to the record it was said of.
    w.history_controller().clear_status();
    // The rows are built on a worker: the window goes on while a long record is read.
    wiring::start_plain_worker([history = ctx.history, id = std::string(id), revision, weak = w.as_weak()] {
        std::optional<DetailRows> detail;
        // A record whose captions stay in its file is read from it without the lock, and not kept.
        std::optional<archive::Session> stored;
        std::filesystem::path folder;
        {
            auto guard = archive::lock_history(*history);
            const archive::Session* session = guard->find(id);
            if (!session) return;
            if (session->stored_captions) {
                stored = *session;
                folder = guard->folder;
            } else {
                detail = build_detail_rows(*session);
            }
        }
        if (stored) {
            auto captions = archive::read_stored_captions(folder, *stored);
            if (!captions) {
                log::err("VOKARI_ARCHIVE record read failed: " + captions.error().message);
                // A file gone or changed since the list was read: the view says so rather than
                // show an empty record.
                (void)ui::post_to_ui([weak, revision, reason = captions.error().message] {
                    auto sw = weak.upgrade();
                    if (!sw || revision != detail_revision) return;
                    sw->history_controller().show_status(
                        qs(runtime_text::translate_runtime_text(reason, sw->navigation().english_ui())));
                });
                return;
            }
            stored->captions = std::move(captions).value();
            stored->stored_captions.reset();
            detail = build_detail_rows(*stored);
        }
        if (!detail) return;
        (void)ui::post_to_ui([weak, revision, detail = std::make_shared<DetailRows>(std::move(*detail))] {
            auto sw = weak.upgrade();
            if (!sw || revision != detail_revision) return;
            show_detail_rows(*sw, *detail);
        });
    });
}

void search_sessions(const ui::MainWindow& w, HandlerContext& ctx, std::string_view text) {
    if (!ctx.history) return;
    auto guard = archive::lock_history(*ctx.history);
    refresh_archive_list(w, *guard, text);
}

void delete_archive_session(const ui::MainWindow& w, HandlerContext& ctx, std::string_view id) {
    if (!ctx.history) return;
    const bool english = w.navigation().english_ui();
    auto guard = archive::lock_history(*ctx.history);
    if (auto deleted = archive::delete_session(*guard, id); !deleted) {
        // The archive says why in Chinese; the line reads in the interface language, also after a switch.
        ui::say(w, ui::SaidLine::HistoryStatus, ui::SaidText([reason = deleted.error().message](bool in_english) {
                    return qs((in_english ? "Delete failed: " : "删除失败：") +
                              runtime_text::translate_runtime_text(reason, in_english));
                }));
        return;
    }
    w.history_controller().close_session();
    w.history_controller().set_exported_file(QString());
    ++detail_revision;
    w.history_controller().clear_captions();
    refresh_archive_list(w, *guard);
    show_archive_status(w, english ? QStringLiteral("Record deleted") : QStringLiteral("已删除这条记录"));
}

void export_archive_session(const ui::MainWindow& w, HandlerContext& ctx, const std::filesystem::path& folder,
                            std::string_view id) {
    if (!ctx.history) return;
    const bool english = w.navigation().english_ui();
    auto guard = archive::lock_history(*ctx.history);
    auto written = archive::session_to_srt(*guard, id, folder, english);
    if (!written) {
        w.history_controller().set_exported_file(QString());
        show_archive_status(w, qs((english ? "Export failed: " : "导出失败：") +
                                  runtime_text::translate_runtime_text(written.error().message, english)));
        return;
    }
    // The offer of the folder says what the success text says: it goes with it, whatever
    // replaces or clears the text.
    w.history_controller().show_export(qs((english ? "Exported to " : "已导出到 ") + written.value().string()),
                                       qs(written.value().string()), success_shown_for);
}

namespace {

void open_exported_folder(const ui::MainWindow& w,
                          const std::function<bool(const std::filesystem::path&)>& open_folder) {
    const std::filesystem::path file = w.history_controller().exported_file().toStdString();
    if (file.empty()) return;
    const bool english = w.navigation().english_ui();
    wiring::start_plain_worker([open_folder, folder = file.parent_path(), english, weak = w.as_weak()] {
        if (open_folder(folder)) return;
        (void)ui::post_to_ui([weak, text = qs((english ? "The folder could not be opened: " : "无法打开文件夹：") +
                                              folder.string())] {
            // A status like any other of the history: it goes after its moment.
            if (auto sw = weak.upgrade()) show_archive_status(*sw, text);
        });
    });
}

bool open_folder_in_file_manager(const std::filesystem::path& folder) {
    // A file address, so no folder name is ever read as an option of the opener.
    const QString address = QUrl::fromLocalFile(QString::fromStdString(folder.string())).toString(QUrl::FullyEncoded);
    return static_cast<bool>(platform::open_in_browser(address.toStdString()));
}

}  // namespace

void finish_archive_session(const ui::MainWindow& w, HandlerContext& ctx) {
    release_audio_inputs(ctx, w.as_weak());
    if (!ctx.history) return;
    auto guard = archive::lock_history(*ctx.history);
    close_meeting_archive(*guard, [](const std::string& e) { log::err("VOKARI_ARCHIVE session finish failed: " + e); });
    refresh_archive_list(w, *guard);
}

void register_history_handlers(const ui::MainWindow& window, HistoryPorts ports) {
    const ui::MainWindowWeak weak = window.as_weak();
    const std::shared_ptr<HandlerContext> ctx = ports.meeting;
    success_shown_for = ports.success_shown_for;
    ui::HistoryController* history = &window.history_controller();
    // Registering again (a fresh history) replaces the connections, each window its own.
    QObject* receiver = ui::handler_receiver(window, ui::HandlerGroup::History);
    auto* minutes = new QTimer(receiver);
    minutes->setSingleShot(true);
    minute_timers()[history] = minutes;
    QObject::connect(minutes, &QTimer::timeout, receiver, [weak, ctx, minutes] {
        auto w = weak.upgrade();
        if (!w || !ctx->history) return;
        // A writer or a search holds the history: the window does not wait, the minute is shown a
        // moment later.
        auto guard = archive::try_lock_history(*ctx->history);
        if (!guard) {
            minutes->start(std::chrono::seconds(1));
            return;
        }
        show_running_minutes(*w, **guard);
    });
    const auto with_text = [weak, ctx](void (*body)(const ui::MainWindow&, HandlerContext&, std::string_view)) {
        return [weak, ctx, body](const QString& text) {
            if (auto w = weak.upgrade()) body(*w, *ctx, text.toStdString());
        };
    };
    QObject::connect(history, &ui::HistoryController::open_requested, receiver, with_text(open_archive_session));
    // Every edit refreshes both lists at once, the page's for the text and the short list too.
    const auto runs = std::make_shared<SearchRuns>();
    window_searches()[history] = {receiver, ctx, runs};
    QObject::connect(history, &ui::HistoryController::search_requested, receiver, [weak, ctx, runs] {
        auto w = weak.upgrade();
        if (w && ctx->history) search_in_background(*w, ctx->history, runs);
    });
    QObject::connect(history, &ui::HistoryController::delete_requested, receiver, with_text(delete_archive_session));
    QObject::connect(history, &ui::HistoryController::export_requested, receiver,
                     [weak, ctx, folder = std::move(ports.downloads_dir)](const QString& id) {
                         if (auto w = weak.upgrade()) export_archive_session(*w, *ctx, folder, id.toStdString());
                     });
    QObject::connect(history, &ui::HistoryController::open_folder_requested, receiver,
                     [weak, open = ports.open_folder ? ports.open_folder : open_folder_in_file_manager] {
                         if (auto w = weak.upgrade()) open_exported_folder(*w, open);
                     });
    QObject::connect(history, &ui::HistoryController::open_session_finish_requested, receiver, [weak, ctx] {
        if (auto w = weak.upgrade()) finish_archive_session(*w, *ctx);
    });
    // The lists show the history from the start, not only after the first action.
    if (ctx->history) search_sessions(window, *ctx, window.history_controller().search_text().toStdString());
}

}  // namespace vokari::actions
