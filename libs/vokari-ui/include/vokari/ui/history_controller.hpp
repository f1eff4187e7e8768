#pragma once
// The history page's actions: the one writer of the page's search text, and the way the screens
// open, export and delete a session and open the export's folder. The screens call it and write
// no history state themselves; the application hears each action through its signal, a search
// after the text is written, so a handler reads the state as the controller left it.
//
// It holds the session the record view shows, and the result line of the page's last action; the
// application writes them through its typed methods, the screens only read them.
//
// Each window holds one (the window's `history_controller`); the application reaches it through
// MainWindow::history_controller.
#include "vokari/ui/derived_inputs.hpp"
#include "vokari/ui/window_types.hpp"

#include <QObject>
#include <QTimer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <vector>

namespace vokari::ui {

class ArchiveCaptionModel;
class HistoryState;
class SessionListModel;
class UsageListModel;

class HistoryController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window's C++ makes it with the window's state objects; QML only reaches it.
    QML_UNCREATABLE("made by the window with its state objects")
    Q_MOC_INCLUDE("archive_caption_model.hpp")
    Q_MOC_INCLUDE("session_list_model.hpp")
    Q_MOC_INCLUDE("usage_list_model.hpp")
    // The history page's session list (the sessions that match the search, in the history's
    // order) and the sidebar's recent sessions: models the application's rows change in place.
    Q_PROPERTY(vokari::ui::SessionListModel* sessions READ sessions CONSTANT)
    Q_PROPERTY(vokari::ui::SessionListModel* recent_sessions READ recent_sessions CONSTANT)
    // The account page's usage records of the archived sessions' bills, at most 100.
    Q_PROPERTY(vokari::ui::UsageListModel* usage READ usage CONSTANT)
    // Whether the history is still being read after the start: the page says neither that there
    // is nothing nor shows a list until it has been read.
    Q_PROPERTY(bool loading READ loading NOTIFY loading_changed)
    // The session lists' search text as typed.
    Q_PROPERTY(QString search_text READ search_text NOTIFY search_text_changed)
    // The SubRip file the last export wrote, while the record view offers to open its folder;
    // empty when none.
    Q_PROPERTY(QString exported_file READ exported_file NOTIFY exported_file_changed)
    // The session the record view shows (empty when none), its title, its time and service line,
    // and whether it was translated from English.
    Q_PROPERTY(QString open_session_id READ open_session_id NOTIFY open_session_changed)
    Q_PROPERTY(QString open_title READ open_title NOTIFY open_session_changed)
    Q_PROPERTY(QString open_time_text READ open_time_text NOTIFY open_session_changed)
    Q_PROPERTY(bool open_pair_en_zh READ open_pair_en_zh NOTIFY open_session_changed)
    // Its captions as the view lists them; empty while they are read and after its deletion.
    Q_PROPERTY(vokari::ui::ArchiveCaptionModel* open_captions READ open_captions CONSTANT)
    // The result line of the page's last action (an export, a deletion, a record that could not
    // be read or is shown cut short); the toast shows it on the history page.
    Q_PROPERTY(QString status_text READ status_text NOTIFY status_text_changed)

public:
    // It makes the history group's state object, whose derived states it alone writes.
    explicit HistoryController(QObject* parent = nullptr);
    // The history group's states, for the controllers that read them.
    const HistoryState& history() const { return *history_; }
#ifdef VOKARI_TEST_SEAMS
    // The tests' way to link those states to window states of their own.
    HistoryState& history_for_test() const { return *history_; }
#endif

    SessionListModel* sessions() const { return sessions_; }
    SessionListModel* recent_sessions() const { return recent_sessions_; }
    // The application's: the rows each list shows from now on, and what each shows now.
    void show_sessions(const std::vector<SessionListRow>& rows);
    void show_recent_sessions(const std::vector<SessionListRow>& rows);
    // The application's: session `id`'s rows in both lists read `detail` (a running session's
    // minutes), the other rows untouched; false when a list shows it under another day label.
    bool show_session_detail(const QString& id, const QString& day_label, const QString& detail);
    std::vector<SessionListRow> shown_sessions() const;
    std::vector<SessionListRow> shown_recent_sessions() const;
    UsageListModel* usage() const { return usage_; }
    // The application's: the usage records from now on, changed in place by their ids (each
    // refresh shows its cards collapsed).
    void show_usage(std::vector<UsageRow> rows);
    std::vector<UsageRow> shown_usage() const;

    bool loading() const { return loading_; }
    // The application's: the history's records are being read (true) or have been (false).
    void set_loading(bool loading);

    QString search_text() const { return search_text_; }
    // Shows `text` as the search without asking for the lists: for a window whose lists come
    // with it (a test's start, a screenshot).
    void set_search_text(const QString& text);
    QString exported_file() const { return exported_file_; }
    // The application's: an export that wrote `path`, or (empty) another record opened or deleted.
    void set_exported_file(const QString& path);

    QString open_session_id() const { return open_session_id_; }
    QString open_title() const { return open_title_; }
    QString open_time_text() const { return open_time_text_; }
    bool open_pair_en_zh() const { return open_pair_en_zh_; }
    ArchiveCaptionModel* open_captions() const { return open_captions_; }
    QString status_text() const { return status_text_; }
    // The application's: the record view shows session `id` (its captions follow), or none.
    // Another session takes the last one's captions with it.
    void show_session(const QString& id, const QString& title, const QString& time_text, bool pair_en_zh);
    void close_session();
    void show_captions(std::vector<ArchiveCaptionRow> rows);
    const std::vector<ArchiveCaptionRow>& shown_captions() const;
    void clear_captions();
    // What the status line tells of: a line that names a cause goes when its cause does; an
    // export's line carries the offer of its folder, which goes when another line takes its place.
    enum class StatusKind { Other, RecordsUnavailable, RecordNote, Export };
    void show_status(const QString& text, StatusKind kind = StatusKind::Other);
    void clear_status();
    // Shows `text` for `shown_for`, then clears it unless another line was shown since.
    void show_status_for(const QString& text, std::chrono::milliseconds shown_for, StatusKind kind = StatusKind::Other);
    // An export's line for `shown_for`, with the offer to open the folder of `file` while it shows.
    void show_export(const QString& line, const QString& file, std::chrono::milliseconds shown_for);
    // The cause of a `kind` line is gone: that line goes, any other stays.
    void clear_status_of(StatusKind kind);

    // Filters the session lists by `text` as typed; the lists are rebuilt even when the text is
    // unchanged, as a keystroke that changes nothing still asks for them.
    Q_INVOKABLE void search(const QString& text);
    // Shows every session again.
    Q_INVOKABLE void clear_search();
    // The session `id` of the history.
    Q_INVOKABLE void open_session(const QString& id);
    Q_INVOKABLE void export_session(const QString& id);
    Q_INVOKABLE void delete_session(const QString& id);
    // The folder the last export wrote to, in the desktop's file manager.
    Q_INVOKABLE void open_exported_folder();
    // The session ended: the record still open is closed and the lists are rebuilt.
    void finish_open_session();

signals:
    void loading_changed();
    void search_text_changed();
    void exported_file_changed();
    void open_session_changed();
    void status_text_changed();
    void search_requested(const QString& text);
    void open_requested(const QString& id);
    void export_requested(const QString& id);
    void delete_requested(const QString& id);
    void open_folder_requested();
    void open_session_finish_requested();

private:
    // The window hands its QML the object the history page binds to.
    friend class WindowStates;

    HistoryState* history_;
    SessionListModel* sessions_;
    SessionListModel* recent_sessions_;
    UsageListModel* usage_;
    ArchiveCaptionModel* open_captions_;
    bool loading_ = false;
    QString search_text_;
    QString exported_file_;
    QString open_session_id_;
    QString open_title_;
    QString open_time_text_;
    bool open_pair_en_zh_ = false;
    QString status_text_;
    StatusKind status_kind_ = StatusKind::Other;
    std::uint64_t status_serial_ = 0;  // counts the lines shown, so a timed one clears only itself

#include "vokari/ui/history_controller_derived.inc"
};

}  // namespace vokari::ui
