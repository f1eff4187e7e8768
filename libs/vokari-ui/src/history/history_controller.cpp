/*
 * Holds what the history view shows and passes its requests on as signals. The show and set
 * methods change a value or hand rows to a list model, while requests such as open_session only
 * emit, leaving the work to whoever is connected. Status lines share one serial, which ties each
 * timed clearing to the line it was started for.
 */
#include "vokari/ui/history_controller.hpp"

#include "archive_caption_model.hpp"
#include "vokari/ui/history_state.hpp"
#include "session_list_model.hpp"
#include "usage_list_model.hpp"

#include <QTimer>

namespace vokari::ui {
namespace {

std::vector<ListedSession> listed(const std::vector<SessionListRow>& rows) {
    std::vector<ListedSession> out;
    out.reserve(rows.size());
    // Filled by position, and the first four fields of ListedSession are all QString: a changed
    // order would still compile and mix up the texts.
    for (const SessionListRow& r : rows) out.push_back({r.day_label, r.id, r.detail, r.title, r.first_of_day});
    return out;
}

std::vector<SessionListRow> rows_of(const SessionListModel& model) {
    std::vector<SessionListRow> out;
    out.reserve(model.shown().size());
    for (const ListedSession& r : model.shown()) out.push_back({r.day_label, r.id, r.detail, r.title, r.first_of_day});
    return out;
}

}  // namespace

HistoryController::HistoryController(QObject* parent)
    : QObject(parent),
      history_(new HistoryState(this)),
      sessions_(new SessionListModel(this)),
      recent_sessions_(new SessionListModel(this)),
      usage_(new UsageListModel(this)),
      open_captions_(new ArchiveCaptionModel(this)) {}

void HistoryController::show_sessions(const std::vector<SessionListRow>& rows) { sessions_->show(listed(rows)); }

void HistoryController::show_recent_sessions(const std::vector<SessionListRow>& rows) {
    recent_sessions_->show(listed(rows));
}

bool HistoryController::show_session_detail(const QString& id, const QString& day_label, const QString& detail) {
    const bool listed = sessions_->show_detail(id, day_label, detail);
    // The first result is stored and the second call stands before &&, so both lists get the
    // detail even if the first returns false. False means at least one of them shows the session
    // under another day label.
    return recent_sessions_->show_detail(id, day_label, detail) && listed;
}

std::vector<SessionListRow> HistoryController::shown_sessions() const { return rows_of(*sessions_); }

std::vector<SessionListRow> HistoryController::shown_recent_sessions() const { return rows_of(*recent_sessions_); }

void HistoryController::show_usage(std::vector<UsageRow> rows) { usage_->show(std::move(rows)); }

std::vector<UsageRow> HistoryController::shown_usage() const { return usage_->shown(); }

void HistoryController::set_loading(bool loading) {
    if (loading == loading_) return;
    loading_ = loading;
    emit loading_changed();
}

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

void HistoryController::show_session(const QString& id, const QString& title, const QString& time_text,
                                     bool pair_en_zh) {
    if (id == open_session_id_ && title == open_title_ && time_text == open_time_text_ && pair_en_zh == open_pair_en_zh_)
        return;
    // The old captions go before open_session_changed, so its receivers don't find them under the
    // new id. A new title for the same id keeps them. A new record's captions must be shown after
    // this call, or they would be dropped here.
    if (id != open_session_id_) open_captions_->start_over();
    open_session_id_ = id;
    open_title_ = title;
    open_time_text_ = time_text;
    open_pair_en_zh_ = pair_en_zh;
    emit open_session_changed();
}

// The title, time and direction of a closed record stay unseen: the view shows only an open one.
void HistoryController::close_session() { show_session(QString(), open_title_, open_time_text_, open_pair_en_zh_); }

void HistoryController::show_captions(std::vector<ArchiveCaptionRow> rows) { open_captions_->show(std::move(rows)); }

const std::vector<ArchiveCaptionRow>& HistoryController::shown_captions() const { return open_captions_->shown(); }

void HistoryController::clear_captions() { show_captions({}); }

void HistoryController::show_status(const QString& text, StatusKind kind) {
    // Raised even for a repeat of the same text, so an earlier timer no longer matches and can't
    // cut the repeat short.
    ++status_serial_;
    if (kind != StatusKind::Export) set_exported_file(QString());
    status_kind_ = kind;
    if (text == status_text_) return;
    status_text_ = text;
    emit status_text_changed();
}

void HistoryController::clear_status() { show_status(QString()); }

void HistoryController::show_status_for(const QString& text, std::chrono::milliseconds shown_for, StatusKind kind) {
    show_status(text, kind);
    // The serial is captured after show_status has raised it. If this line got 5 and another
    // status came before the timeout, the serial is 6 and this timer does nothing. With the
    // controller as context, it doesn't fire once the controller is gone.
    QTimer::singleShot(shown_for, this, [this, shown = status_serial_] {
        if (status_serial_ == shown) clear_status();
    });
}

void HistoryController::show_export(const QString& line, const QString& file, std::chrono::milliseconds shown_for) {
    show_status_for(line, shown_for, StatusKind::Export);
    // The Export kind makes show_status leave the path alone; a later status of another kind
    // clears it.
    set_exported_file(file);
}

void HistoryController::clear_status_of(StatusKind kind) {
    if (status_kind_ == kind) clear_status();
}

void HistoryController::search(const QString& text) {
    set_search_text(text);
    // Emitted even when the text is unchanged, so the same search can be asked for again.
    emit search_requested(text);
}

void HistoryController::clear_search() { search(QString()); }

void HistoryController::open_session(const QString& id) { emit open_requested(id); }

void HistoryController::export_session(const QString& id) { emit export_requested(id); }

void HistoryController::delete_session(const QString& id) { emit delete_requested(id); }

void HistoryController::open_exported_folder() { emit open_folder_requested(); }

void HistoryController::finish_open_session() { emit open_session_finish_requested(); }

}  // namespace vokari::ui
