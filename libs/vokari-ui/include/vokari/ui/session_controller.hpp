#pragma once
// The session's start and stop: the one place that decides whether a press, a key or a retry starts
// the meeting or the venue, stops it, cancels an audio preparation or asks for sign-in or a key
// first. The screens call it and decide nothing themselves.
//
// The window's C++ makes one, `session_controller`, which makes the session's state object and then
// reads the window's other groups and peers (WindowStates); the screens reach it through their
// window and the program through MainWindow::session_controller().
//
// States are written before the callback or signal that follows them, so a handler reads the
// window as the controller left it. A start is checked whole before anything of it is shown: the
// controller's own states first, then the program's check; a refused start leaves the screen as it
// was but for the refusal's own words.
#include "vokari/ui/derived_inputs.hpp"
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/console_logic.hpp"
#include "vokari/ui/deferred_reactions.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/window_state_groups.hpp"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace vokari::ui {

class NavigationController;

// What the program's line under the console was shown for, beside its words: a device that is
// back ends the line of its own fault, whatever the line says and whatever it is said in.
enum class FailureCause : std::uint8_t {
    Other,
    VoiceOutput,
    VirtualMicrophone,
    MeetingAudio,
    Microphone,
    // a scan of the devices that failed
    AudioScan,
    // a key the unreadable credentials file did not take
    CredentialsFile,
};

class SessionController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window's C++ makes it with the window's state objects; QML only reaches it.
    QML_UNCREATABLE("made by the window with its state objects")
    // The pickers' and the sign-in's controllers, which alone close what this one shuts of theirs;
    // set once, by the window that holds them all.
    Q_PROPERTY(vokari::ui::DevicesController* devices_controller READ devices_controller WRITE set_devices_controller FINAL)
    Q_PROPERTY(vokari::ui::AccountController* account_controller READ account_controller WRITE set_account_controller FINAL)
    // What the console's session button shows and allows now: made here from the session's, the
    // account's and the venue's states as they change; the bar only shows it.
    Q_PROPERTY(vokari::ui::SessionButton session_button READ session_button NOTIFY session_button_changed FINAL)

public:
    // It makes the session's state object, which it alone writes; its start reads that group's
    // derived values, or `port`'s. Until the other groups it reads are linked, every action does
    // nothing.
    explicit SessionController(QObject* parent = nullptr);
    explicit SessionController(WindowActionPort& port, QObject* parent = nullptr);
    // Made and linked at once: on states that lack a group, every action does nothing.
    SessionController(const WindowActionStates& states, WindowActionPort& port, const PeerControllers& peers,
                      QObject* parent = nullptr);
    SessionController(const WindowActionStates& states, const PeerControllers& peers, QObject* parent = nullptr);
    ~SessionController() override;

    // The other groups it reads and the peers it shuts, once they are all made; the session's
    // group stays its own, whatever `states` holds for it. The first complete link holds.
    void link_groups(const WindowActionStates& states, const PeerControllers& peers);
    // The session's states, for the controllers that read them.
    const SessionState& session() const { return *session_; }
#ifdef VOKARI_TEST_SEAMS
    // The tests' way to set the session's states as the program's news would have left them.
    SessionState& session_for_test() const { return *session_; }
#endif

    DevicesController* devices_controller() const { return peers_.devices; }
    void set_devices_controller(DevicesController* controller) { peers_.devices = controller; }
    AccountController* account_controller() const { return peers_.account; }
    void set_account_controller(AccountController* controller) { peers_.account = controller; }
    SessionButton session_button() const { return session_button_; }


    // The start/stop key: cancels a running audio preparation, stops what runs, or starts the
    // meeting or the venue when the routes and the service are ready (else says so, or asks for
    // sign-in or the key). A list or picker that is up stays up.
    Q_INVOKABLE void start_or_stop();
    // The console's start/stop button: as the key, the open pickers and lists closed first.
    Q_INVOKABLE void press_session_button();
    // Starts when nothing runs or is being prepared; does nothing otherwise.
    Q_INVOKABLE void start();
    // Stops what runs or is being prepared; does nothing at rest.
    Q_INVOKABLE void stop();
    // The retries close the pickers as the button does, and start whether or not the routes look
    // ready: a device that is still missing fails the start the way the failure screen explains.
    // The failure screen's retry: what is still marked running is ended first, so it always starts.
    Q_INVOKABLE void retry();
    // The lost connection's retry: a session still marked running is only unmarked, never stopped.
    Q_INVOKABLE void reconnect();

    // The workspace's mode entries: the meeting, the history or the venue.
    Q_INVOKABLE void choose_mode(vokari::ui::SessionMode mode);
    // Moves the meeting translation to `phase` and shows its status line.
    void show_session_phase(vokari::ui::SessionPhase phase);
    // A word on the status line that is no phase ("准备就绪", a setting changed): a connecting or
    // ended meeting's phase goes back to idle under it, so the line is not read as its result.
    void show_notice(const QString& text);
    // The status line alone, the phase left as it is.
    void show_status_line(const QString& text);
    // The answer to a start that may not proceed yet: the sign-in dialog, or the API key dialog.
    Q_INVOKABLE void request_start();
    // Starts refused before anything is shown, until the account or the service mode changes.
    void block_start() { start_blocked_ = true; }
    // The program's part of a meeting start's checks (the venue, the languages, the account's
    // admission), asked before anything is shown; a refusal shows its own words and answers false.
    void set_start_check(std::function<bool()> check) { start_check_ = std::move(check); }
    bool start_blocked() const { return start_blocked_; }
    // Abandons a running audio preparation: what it brings later is dropped, as it no longer runs.
    void cancel_audio_preparation();

    // The translation-stopped dialog rises once per failure, named by its key (the meeting's
    // generations or the venue's run): whether it has risen for `key` (it may have been closed
    // since), and that it now has.
    bool failure_shown(const QString& key) const { return shown_failure_ == key; }
    void note_failure_shown(const QString& key) { shown_failure_ = key; }

    // What the program tells the session's screens; each writes the session group's states only.
    // The line under the console: why a start failed, what is missing, or what went wrong.
    // A line written since by anyone else has no cause of the program's.
    void show_failure(const QString& text, FailureCause cause = FailureCause::Other);
    void clear_failure();
    // The line shown for `cause` names a cause that is gone: it goes, any other stays.
    void clear_failure_of(FailureCause cause);
    // The line, where it is still the one shown for `cause`, says `text` instead.
    void correct_failure_of(FailureCause cause, const QString& text);
    // The meeting is not running: refused, failed, ended, or its inputs gone.
    void mark_stopped();
    // The meeting runs again by itself: a direction's restart that the followers brought back.
    void mark_running();
    // A start refused: nothing runs and the line says why.
    void refuse_start(const QString& why);
    // A start being prepared elsewhere keeps the other starts and the audio choices out.
    void hold_start();
    void release_start();
    // The audio preparation that comes before a start; its end lets the starts in again.
    void begin_audio_preparation();
    void end_audio_preparation();
    // The session's clock: at zero until the first caption, then its elapsed time.
    void reset_clock();
    void mark_started();
    void show_elapsed(const QString& text);
    // The microphone's level meter.
    void show_microphone_level(double level);
    // The translation-stopped dialog with its text and what it asks the user to check.
    void show_stopped_dialog(const QString& text, StopCause cause);
    // The live list's rows, lines and title of the last meeting go as a new one starts.
    void clear_captions();
    void show_route(const QString& text);
    void show_route_warning(bool warning);
    // The window's reaction to a change of mode tells the program through session_mode_entered.
    void tell_mode_entered(SessionMode mode);

    // The meeting's start as the program admits it (not for QML).
    // A start refused until the client is updated, or until the user's own key is set up: the
    // line says `why`, and the update's notice or the key's prompt comes up with it.
    void show_update_required(const QString& why);
    void show_own_key_required(const QString& why);

    // From here on the controller follows the session's states with its reactions: a sign-in, a
    // sign-out or a change of managed service lifts the start block (a sign-out also closes the
    // node picker and cancels a preparation), a session that starts closes the node picker and a
    // slot's language picker, one that ends is told, and a change of mode closes the pickers and
    // dialogs it leaves behind, hands the keyboard back and tells the program. The states' values now are the ones they start from. Once.
    void start_reacting();
    DeferredReactions& reactions() { return reactions_; }

    // The live captions as the window's feed changed them, and the stopped dialog closed.
    // The captions' times moved (each row carries its own to the list): the session's title is
    // the first time's hour and minute.
    void name_session_by_times(const QStringList& times);
    // The captions came or went: the caption rows hold only the first row (`first`), or none.
    void show_captions_present(const vokari::ui::CaptionRow* first);
    void stopped_dialog_closed();
    // The window's navigation, which alone writes the update dialog's states; set once.
    void set_navigation(NavigationController* navigation);

    // What the program asks of the session, as the controller left it.
    bool is_running() const;
    bool has_started() const;
    bool start_held() const;
    bool preparing_audio() const;
    SessionMode mode() const;
    SessionPhase phase() const;
    QString error_text() const;
    // The audio routes of the current mode are in place.
    bool live_routes_ready() const;
    // The meeting's status line, for people only (the phase carries the state): the phase's text or
    // a notice; "准备就绪" in the interface language until first written.
    QString status_text() const { return status_text_; }
    QString route_text() const;
    bool stopped_dialog_shown() const;
    QString elapsed_text() const;

signals:
    void session_button_changed();
    void status_text_changed();
    // The meeting's start, checked and its states written first (active, connecting): the
    // program's start step.
    void start_requested();
    // The meeting's stop or the end of its audio preparation, its states written first: the
    // program's stop step.
    void stop_requested();
    // The workspace went to the meeting or the venue (the history is no session's mode): the
    // program ends what the mode left.
    void session_mode_entered(vokari::ui::SessionMode mode);
    // A session that was active is no longer: the history finishes its open record.
    void session_ended();
    // The keyboard back to the window's own keys.
    void window_keys_wanted();

private:
    bool bound() const;
    // Notes the day the captions on screen begin as a venue goes live.
    void follow_states();
    // The day the captions on screen begin: a meeting's start or a venue going live.
    void note_captions_day();
    // The meeting shown running, a start noting its captions' day.
    void show_running();
    // A line of the window's own under the console (its start check's, or none): a line the
    // program showed for a cause goes with its cause.
    void show_own_line(const QString& text);
    void write_status_text(const QString& text);
    // The start's line in the interface language, until the line is first written.
    void follow_language_with_status();
    // The session button again from the states now; told only when it changed.
    void update_session_button();
    console_logic::SessionState button_state() const;
    // A stopped session's failure was said of the service, key and account it ran on: once one
    // of them changes, its card, its line, its dialog and the stopped pill no longer hold.
    void forget_stale_failure();
    bool venue_mode() const;
    bool managed_service() const;
    bool busy() const;
    void close_overlays();
    // The start/stop decision; the routes are looked at only where `routes_needed`.
    void decide(bool routes_needed, bool close_pickers);
    void toggle_venue();
    void stop_meeting();
    void start_meeting();

    // The window hands its QML the object the session's screens bind to.
    friend class WindowStates;

    SessionState* session_;
    WindowActionStates states_;
    PeerControllers peers_;
    QPointer<NavigationController> navigation_;
    std::unique_ptr<WindowActionPort> owned_port_;
    WindowActionPort* port_ = nullptr;
    // Linked to every group it reads, and following them.
    bool following_ = false;
    bool start_blocked_ = false;
    std::function<bool()> start_check_;
    QString status_text_ = QStringLiteral("准备就绪");
    bool status_follows_language_ = true;
    QString shown_failure_;
    SessionButton session_button_;
    // The cause of the line on screen, while it is the one show_failure wrote.
    FailureCause failure_cause_ = FailureCause::Other;
    DeferredReactions reactions_;
    bool reacting_ = false;

#include "vokari/ui/session_controller_derived.inc"
};

}  // namespace vokari::ui
