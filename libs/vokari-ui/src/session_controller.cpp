/*
 * Decides what a press of the session button does and holds the window's session state for meeting
 * and venue. Presses, retries and reconnects meet in decide(), which picks one action from mode,
 * activity and readiness; a start or stop then marks the state and emits a request for the program
 * to carry out. The program reports back through the show_, mark_ and refuse_ methods, which do
 * nothing until link_groups() has received a complete set of states. The button's look is derived
 * anew from those states at every change, and peer controllers may be absent.
 */
#include "vokari/ui/session_controller.hpp"

#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/account_state.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/devices_state.hpp"
#include "vokari/ui/dialogs_state.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/service_page_state.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/session_state.hpp"
#include "vokari/ui/settings_state.hpp"
#include "vokari/ui/setup_state.hpp"
#include "vokari/ui/shell_state.hpp"
#include "vokari/ui/venue_controller.hpp"
#include "vokari/ui/venue_state.hpp"
#include "vokari/ui/voices_state.hpp"
#include "vokari/ui/window_logic.hpp"
#include "vokari/ui/wizard_controller.hpp"
#include "window_core.hpp"

#include <QDate>
#include <QVariantList>

#include <vector>

namespace vokari::ui {

namespace {

// The derived values as the session's group and its controller hold them.
class SessionStatePort final : public WindowActionPort {
public:
    // Only stores the pointers, which matters because the controller is still being constructed
    // when it passes itself in.
    explicit SessionStatePort(const SessionController* controller, const SessionState* session)
        : controller_(controller), session_(session) {}

    bool service_ready() const override { return session_->service_ready(); }
    // Before the groups are linked the controller answers false here, so the routes count as not
    // ready.
    bool live_routes_ready() const override { return controller_->live_routes_ready(); }

private:
    const SessionController* controller_;
    const SessionState* session_;
};

}  // namespace

SessionController::SessionController(QObject* parent)
    : QObject(parent), session_(new SessionState(this)), owned_port_(std::make_unique<SessionStatePort>(this, session_)) {
    port_ = owned_port_.get();
    states_.session = session_;
}

SessionController::SessionController(WindowActionPort& port, QObject* parent)
    : QObject(parent), session_(new SessionState(this)), port_(&port) {
    states_.session = session_;
}

SessionController::SessionController(const WindowActionStates& states, WindowActionPort& port,
                                     const PeerControllers& peers, QObject* parent)
    : SessionController(port, parent) {
    // The delegated constructor has finished by now, so the session state and the port that the
    // first button update needs are in place.
    link_groups(states, peers);
}

SessionController::SessionController(const WindowActionStates& states, const PeerControllers& peers, QObject* parent)
    : SessionController(parent) {
    link_groups(states, peers);
}

void SessionController::link_groups(const WindowActionStates& states, const PeerControllers& peers) {
    // Linking succeeds once: a later call would connect every signal a second time. A call with
    // incomplete states leaves the controller unbound, and it may be linked again.
    if (following_) return;
    states_ = states;
    // The controller's own session state replaces whatever the caller put there, and does so
    // before the completeness test, so callers need not supply one.
    states_.session = session_;
    peers_ = peers;
    if (!states_.complete()) return;
    // Set before follow_states(), whose first button update asks live_routes_ready(); that answers
    // false as long as bound() does.
    following_ = true;
    follow_states();
}

SessionController::~SessionController() = default;

bool SessionController::bound() const { return following_; }

void SessionController::note_captions_day() {
    session_->set_session_day(QDate::currentDate().toString(Qt::ISODate));
}

void SessionController::show_running() {
    // The day is noted only when the session was not yet running, so a session that goes past
    // midnight keeps the day it began. It is written before the active flag, so whoever reacts to
    // the flag reads the new day.
    if (!session_->session_active()) note_captions_day();
    session_->set_session_active(true);
}

void SessionController::show_own_line(const QString& text) {
    // A new line of the controller's own has no particular cause, so the program can no longer
    // clear or correct it by cause. Repeating the same text keeps the cause it had.
    if (session_->session_error_text() != text) failure_cause_ = FailureCause::Other;
    session_->set_session_error_text(text);
}

void SessionController::follow_states() {
    // The venue does not pass through show_running(), so its day is noted when it goes live.
    connect(states_.venue, &VenueScreenState::venue_live_changed, this, [this] {
        if (states_.venue->venue_live()) note_captions_day();
    });
    // The session button follows every state it is made from.
    for (auto changed : {&SessionState::session_mode_changed, &SessionState::live_connecting_changed,
                         &SessionState::service_ready_changed}) {
        connect(session_, changed, this, &SessionController::update_session_button);
    }
    // And the routes' readiness, from every state it is made from.
    for (auto changed : {&VenueScreenState::venue_speak_input_ready_changed, &VenueScreenState::venue_voice_output_ready_changed})
        connect(states_.venue, changed, this, &SessionController::update_session_button);
    for (auto changed : {&DevicesState::routes_ready_changed, &DevicesState::meeting_bus_selected_changed,
                         &DevicesState::voice_output_ready_changed})
        connect(states_.devices, changed, this, &SessionController::update_session_button);
    connect(states_.shell, &ShellState::windows_platform_changed, this, &SessionController::update_session_button);
    connect(states_.setup, &SetupState::hifi_cable_absent_changed, this, &SessionController::update_session_button);
    for (auto changed : {&SessionState::session_busy_changed, &SessionState::current_connection_failed_changed}) {
        connect(session_, changed, this, &SessionController::update_session_button);
    }
    for (auto changed : {&VenueScreenState::venue_key_ready_changed, &VenueScreenState::venue_top_up_offered_changed})
        connect(states_.venue, changed, this, &SessionController::update_session_button);
    if (peers_.venue)
        connect(peers_.venue, &VenueController::own_key_start_ready_changed, this, &SessionController::update_session_button);
    connect(states_.shell, &ShellState::english_ui_changed, this, &SessionController::update_session_button);
    connect(states_.shell, &ShellState::english_ui_changed, this, &SessionController::follow_language_with_status);
    // Sets the first status text right away, as the language signal comes only with a change.
    follow_language_with_status();
    connect(states_.account, &AccountState::signed_in_changed, this, &SessionController::update_session_button);
    connect(states_.account, &AccountState::start_blocker_changed, this, &SessionController::update_session_button);
    // The service page may be missing even from a complete set of states; managed_service() then
    // answers on its own.
    if (states_.service_page)
        connect(states_.service_page, &ServicePageState::access_mode_changed, this,
                &SessionController::update_session_button);
    update_session_button();
}

console_logic::SessionState SessionController::button_state() const {
    const SessionState& session = *session_;
    const VenueScreenState& venue = *states_.venue;
    const AccountState& account = *states_.account;
    // The fields are filled by position, and most are of the same type, so a swapped pair would
    // compile and give a wrong button. Each state read here also needs its connection in
    // follow_states(), or the button goes stale.
    return console_logic::SessionState{session.session_busy(),
                                       session.live_connecting(),
                                       session.current_connection_failed(),
                                       live_routes_ready(),
                                       session.service_ready(),
                                       session.session_mode() == SessionMode::Venue,
                                       account.signed_in(),
                                       managed_service(),
                                       venue.venue_key_ready(),
                                       peers_.venue && peers_.venue->own_key_start_ready(),
                                       account.start_blocker(),
                                       venue.venue_top_up_offered()};
}

void SessionController::update_session_button() {
    const SessionButton button = console_logic::session_button(button_state(), states_.shell->english_ui());
    // An unchanged button is not announced, so it does not matter how often this runs.
    if (button == session_button_) return;
    session_button_ = button;
    emit session_button_changed();
}

// Without the service page's states the mode reads as it starts: the managed service.
bool SessionController::managed_service() const {
    return !states_.service_page || states_.service_page->access_mode() == AccessMode::Managed;
}

bool SessionController::venue_mode() const { return session_->session_mode() == SessionMode::Venue; }

// A start being prepared elsewhere (a cable check, the Hi-Fi setup) or the Hi-Fi guide on screen.
bool SessionController::busy() const {
    // While this is true decide() ignores presses, except for one that stops an audio preparation.
    return session_->start_pending() || states_.setup->hifi_guide_open();
}

void SessionController::close_overlays() {
    // Peers are optional, so each is tested before use.
    if (peers_.service_keys) {
        peers_.service_keys->close_service_picker();
        peers_.service_keys->close_region_picker();
    }
    if (peers_.devices) peers_.devices->close_pickers({Picker::Language, Picker::Device, Picker::VoiceList});
}

void SessionController::start_or_stop() {
    // Asks for ready routes but leaves open pickers alone; a press of the button closes them too.
    if (bound()) decide(true, false);
}

void SessionController::press_session_button() {
    if (bound()) decide(true, true);
}

// The single place where a press turns into an action. `routes_needed` is false for a retry or
// reconnect, which go on without asking whether the routes are ready.
void SessionController::decide(bool routes_needed, bool close_pickers) {
    SessionState* session = session_;
    // This has to come before the busy test: begin_audio_preparation() also sets start_pending, so
    // busy() is true during a preparation and would swallow the press meant to cancel it.
    if (session->audio_preparing()) return stop();
    if (busy()) return;
    if (close_pickers) close_overlays();
    // When the routes are not needed they are passed as ready and the port is not asked.
    switch (window_logic::start_stop_action(session->session_mode(), false, session->session_active(),
                                            !routes_needed || port_->live_routes_ready(), port_->service_ready())) {
        case StartStopAction::Toggle:
            return toggle_venue();
        case StartStopAction::Stop:
            return stop_meeting();
        case StartStopAction::CheckDevices:
            // Nothing is started or marked here; the line on screen is the whole effect.
            show_own_line(states_.shell->english_ui() ? QStringLiteral("Check audio devices")
                                                      : QStringLiteral("请检查音频设备"));
            return;
        case StartStopAction::RequestStart:
            return request_start();
        case StartStopAction::Start:
            return start_meeting();
    }
}

void SessionController::start() {
    if (!bound()) return;
    const bool running = venue_mode() ? states_.venue->venue_live() : session_->session_active();
    // start_or_stop() works as a toggle, so calling it while the session runs or is being prepared
    // would stop it. This test makes repeated starts harmless.
    if (running || session_->audio_preparing()) return;
    start_or_stop();
}

void SessionController::stop() {
    if (!bound()) return;
    SessionState* session = session_;
    // A preparation has cleared session_active, so the test at the end would miss it. The program
    // is still told to stop, since it may have work under way for it.
    if (session->audio_preparing()) {
        cancel_audio_preparation();
        emit stop_requested();
        return;
    }
    // In venue mode a meeting is not looked at: if the venue is not live, nothing happens.
    if (venue_mode()) {
        if (states_.venue->venue_live() && peers_.venue) peers_.venue->stop();
        return;
    }
    if (session->session_active()) stop_meeting();
}

void SessionController::retry() {
    // A start that is already pending is left to finish; that covers an audio preparation too,
    // which sets the same flag.
    if (!bound() || session_->start_pending()) return;
    if (venue_mode()) {
        if (states_.venue->venue_live() && peers_.venue) peers_.venue->stop_for_retry();
    } else if (session_->session_active()) {
        // The active mark has to go before decide() runs, or the retry would be taken for a press
        // on a running session and stop it.
        session_->set_session_active(false);
        emit stop_requested();
    }
    decide(false, true);
}

// Unlike a retry, this sends no stop request first: it serves a session that has already failed,
// and it leaves a live venue alone.
void SessionController::reconnect() {
    if (!bound() || session_->audio_preparing() || states_.venue->venue_live()) return;
    // A failed session may still be marked active: the mark goes so that the action starts.
    if (session_->session_active()) session_->set_session_active(false);
    decide(false, true);
}

void SessionController::tell_mode_entered(SessionMode mode) { emit session_mode_entered(mode); }

void SessionController::start_reacting() {
    // A second call does nothing, so no reaction runs twice. A call before the groups are linked
    // leaves the flag unset and can be repeated later.
    if (reacting_ || !bound()) return;
    reacting_ = true;
    SessionState* session = session_;
    const AccountState* account = states_.account;
    const DevicesState* devices = states_.devices;
    const auto close_pickers = [this](std::initializer_list<Picker> shut) {
        if (peers_.devices) peers_.devices->close_pickers(shut);
    };
    reactions_.follow<AccountState, bool>(account, &AccountState::signed_in_changed, &AccountState::signed_in,
                                          [=, this](bool now) {
                                              // A change of account, access mode or session mode
                                              // lifts the block that start_meeting() tests, as
                                              // each may change the conditions for a start.
                                              start_blocked_ = false;
                                              // A sign-out alone leaves the reason on screen (it may
                                              // be why the account went); the next sign-in is another
                                              // account's or a renewed one.
                                              if (now) forget_stale_failure();
                                              if (now) return;
                                              if (peers_.service_keys) peers_.service_keys->close_region_picker();
                                              // Reached only on sign-out: a preparation for the
                                              // former account must not go on to a start. With
                                              // none running the call does nothing.
                                              cancel_audio_preparation();
                                          });
    if (states_.service_page)
        reactions_.follow<ServicePageState, AccessMode>(states_.service_page, &ServicePageState::access_mode_changed,
                                                        &ServicePageState::access_mode,
                                                        [this](AccessMode) {
                                                            // A start blocked under one access mode says nothing
                                                            // about the other, and the same goes for a failure
                                                            // still on screen.
                                                            start_blocked_ = false;
                                                            forget_stale_failure();
                                                        });
    if (states_.service_page)
        reactions_.follow<ServicePageState, ServiceProvider>(states_.service_page, &ServicePageState::service_provider_changed,
                                                             &ServicePageState::service_provider,
                                                             [this](ServiceProvider) { forget_stale_failure(); });
    reactions_.follow<SessionState, bool>(session, &SessionState::session_active_changed, &SessionState::session_active,
                                          [=, this](bool) {
                                              // Each step reads the flag afresh: a step may have changed it.
                                              if (session->session_active() && peers_.service_keys) peers_.service_keys->close_region_picker();
                                              if (session->session_active() && devices->language_picker_slot_mode()) {
                                                  close_pickers({Picker::Language});
                                              }
                                              // Tested last and afresh, so the end is announced
                                              // only if the session is still inactive after the
                                              // steps above.
                                              if (!session->session_active()) emit session_ended();
                                          });
    reactions_.follow<SessionState, SessionMode>(
        session, &SessionState::session_mode_changed, &SessionState::session_mode, [=, this](SessionMode mode) {
            if (peers_.service_keys) peers_.service_keys->close_service_picker();
            close_pickers({Picker::Language, Picker::Device, Picker::VoiceList});
            // Lifted for either direction of the switch, so a start blocked in the meeting does
            // not hold back one made after returning to it.
            start_blocked_ = false;
            // A key dialog asked for by the venue no longer is.
            if (peers_.service_keys) peers_.service_keys->key_dialog_off_venue();
            emit window_keys_wanted();
            // The archive is only for looking, so entering it is not announced as a session mode.
            if (mode != SessionMode::Archive) tell_mode_entered(mode);
            // The profile is fetched again only for a signed-in account, as without one there is
            // none to fetch.
            if (mode == SessionMode::Venue && account->signed_in() && peers_.account) peers_.account->refresh_profile();
        });
}

void SessionController::choose_mode(SessionMode mode) {
    if (bound()) session_->set_session_mode(mode);
}

void SessionController::show_session_phase(SessionPhase phase) {
    if (!bound()) return;
    // The phase is stored before its text is written, so whoever reacts to the new status text
    // reads the matching phase.
    session_->set_session_phase(phase);
    write_status_text(session_phase_text(phase, states_.shell->english_ui()));
}

void SessionController::show_notice(const QString& text) {
    if (!bound()) return;
    const SessionPhase phase = session_->session_phase();
    // A phase of connecting or of a shown result would contradict the notice that takes its place
    // in the status line, so it falls back to idle. Other phases stay, and a notice during a
    // running session does not disturb it.
    if (phase == SessionPhase::Connecting || session_shows_result(phase)) session_->set_session_phase(SessionPhase::Idle);
    write_status_text(text);
}

void SessionController::show_status_line(const QString& text) { write_status_text(text); }

void SessionController::write_status_text(const QString& text) {
    // Cleared even when the text is the same: once "Ready" has been written by a caller it is that
    // caller's text, and a later switch to Chinese leaves it as it is.
    status_follows_language_ = false;
    if (status_text_ == text) return;
    status_text_ = text;
    emit status_text_changed();
}

void SessionController::follow_language_with_status() {
    if (!status_follows_language_) return;
    const QString start = states_.shell->english_ui() ? QStringLiteral("Ready") : QStringLiteral("准备就绪");
    if (status_text_ == start) return;
    // Written directly and not through write_status_text(), which would end the following after
    // the first text and leave it in the old language.
    status_text_ = start;
    emit status_text_changed();
}

void SessionController::request_start() {
    // The mode goes along so that the account controller knows whether the key is wanted for the
    // venue.
    if (bound() && peers_.account) peers_.account->ask_for_key_or_sign_in(venue_mode());
}

void SessionController::cancel_audio_preparation() {
    if (!bound()) return;
    // Does nothing without a running preparation, so stop() and the sign-out can call it freely.
    SessionState* session = session_;
    // The program drops what a preparation brings once it no longer runs.
    if (!session->audio_preparing()) return;
    session->set_audio_preparing(false);
    // The wizard's own audio setup holds the start with the same flag, so the hold is kept while
    // that setup runs.
    if (!peers_.wizard || !peers_.wizard->audio_setup_running()) session->set_start_pending(false);
}

void SessionController::toggle_venue() {
    // Stopping comes before every other test, so a live venue can be ended even when the account
    // has signed out or its balance is short.
    if (states_.venue->venue_live()) {
        if (peers_.venue) peers_.venue->stop();
        return;
    }
    if (!states_.account->signed_in()) return;
    // A short balance is tested before service readiness, so the press leads to the recharge and
    // not to a request for a key or sign-in.
    if (peers_.venue && console_logic::venue_balance_short(button_state())) return peers_.venue->venue_recharge();
    if (!port_->service_ready()) return request_start();
    if (peers_.venue) peers_.venue->start();
}

void SessionController::stop_meeting() {
    // The mark and the line are cleared before the signal, so the program's receivers already see
    // a stopped session through is_running().
    session_->set_session_active(false);
    show_own_line(QString());
    emit stop_requested();
}

void SessionController::start_meeting() {
    // The check runs only when no block stands. A refusal ends here without a word, so any
    // explanation has to come from the check itself.
    if (start_blocked_ || (start_check_ && !start_check_())) return;
    // All marks are set before the signal. If the program refuses at once with refuse_start(), its
    // failure line and stopped state then stand; set afterwards, these marks would wipe the line
    // and show a session that does not run.
    show_running();
    show_session_phase(SessionPhase::Connecting);
    show_own_line(QString());
    emit start_requested();
}

// The program's writes go to the window's own state object even before the screens have asked
// anything of the controller; a controller without its groups drops them.
void SessionController::show_failure(const QString& text, FailureCause cause) {
    if (!bound()) return;
    session_->set_session_error_text(text);
    // An empty line has no cause, so a later clear_failure_of() cannot match a failure that is
    // already gone.
    failure_cause_ = text.isEmpty() ? FailureCause::Other : cause;
}

void SessionController::clear_failure() { show_failure(QString()); }

void SessionController::clear_failure_of(FailureCause cause) {
    // Other stands for no particular cause and would match unrelated lines, so it is never cleared
    // this way. Once another line has replaced the failure, its cause has changed and the call
    // does nothing.
    if (cause != FailureCause::Other && bound() && failure_cause_ == cause) clear_failure();
}

void SessionController::correct_failure_of(FailureCause cause, const QString& text) {
    // Rewrites a failure only while it is still the one on screen, and keeps its cause so that it
    // can be corrected or cleared again.
    if (cause != FailureCause::Other && bound() && failure_cause_ == cause) show_failure(text, cause);
}

void SessionController::mark_stopped() {
    // Only the mark changes: no stop request goes out, because the caller is reporting a stop and
    // not asking for one.
    if (bound()) session_->set_session_active(false);
}

void SessionController::mark_running() {
    if (bound()) show_running();
}

void SessionController::refuse_start(const QString& why) {
    // The mark goes first, so the reason never stands beside a session shown as running. The phase
    // is left as it is.
    mark_stopped();
    show_failure(why);
}

void SessionController::hold_start() {
    // The hold makes busy() true, so presses and retries are ignored until release_start() or the
    // end of a preparation.
    if (bound()) session_->set_start_pending(true);
}

void SessionController::release_start() {
    if (bound()) session_->set_start_pending(false);
}

void SessionController::begin_audio_preparation() {
    if (!bound()) return;
    // The session is not active while audio is prepared; the other two flags say what goes on. The
    // preparing flag is set before the pending one, so nobody sees a hold that a press could not
    // cancel.
    session_->set_session_active(false);
    session_->set_audio_preparing(true);
    session_->set_start_pending(true);
}

void SessionController::end_audio_preparation() {
    if (!bound()) return;
    // Lifts the hold without asking the wizard, unlike cancel_audio_preparation().
    session_->set_audio_preparing(false);
    session_->set_start_pending(false);
}

void SessionController::reset_clock() {
    if (!bound()) return;
    // The started mark goes with the clock, and mark_started() sets it again.
    session_->set_session_started(false);
    show_elapsed(QStringLiteral("00:00"));
}

void SessionController::mark_started() {
    if (bound()) session_->set_session_started(true);
}

void SessionController::show_elapsed(const QString& text) {
    if (bound()) session_->set_session_elapsed_text(text);
}

void SessionController::show_microphone_level(double level) {
    if (bound()) session_->set_mic_level(level);
}

void SessionController::show_stopped_dialog(const QString& text, StopCause cause) {
    if (!bound()) return;
    // Text and advice are in place before the dialog becomes visible, so it does not open with
    // those of an earlier stop.
    session_->set_session_stopped_text(text);
    session_->set_session_stopped_advice(cause);
    session_->set_session_stopped_visible(true);
}

void SessionController::forget_stale_failure() {
    SessionState* session = session_;
    if (session->session_active() || session->audio_preparing()) return;
    // A device that failed is as missing as it was, whoever serves the session. A start refused
    // before it ran leaves the phase idle: its line was written for the service and account the
    // start itself just settled on, so it stays.
    if (session->session_stopped_advice() == StopCause::CauseDevices) return;
    // Without a result phase or an open stopped dialog there is no finished session to forget, and
    // any line on screen stays.
    if (!session_shows_result(session->session_phase()) && !session->session_stopped_visible()) return;
    // Goes through show_session_phase() so that the status text changes together with the phase.
    if (session_shows_result(session->session_phase())) show_session_phase(SessionPhase::Idle);
    session->set_session_stopped_visible(false);
    // A failure with a named cause outlives the change and waits for clear_failure_of(). For
    // example, a stopped session with cause Other loses its phase, dialog and line, while one with
    // another cause keeps only the line.
    if (failure_cause_ == FailureCause::Other) clear_failure();
}

void SessionController::clear_captions() {
    if (!bound()) return;
    session_->set_caption_rows(QVariantList());
    session_->set_session_title(QString());
}

void SessionController::show_route(const QString& text) {
    if (bound()) session_->set_route_text(text);
}

void SessionController::show_route_warning(bool warning) {
    if (bound()) session_->set_route_warning(warning);
}

// The meeting's start as the program admits it.

void SessionController::show_update_required(const QString& why) {
    if (!bound()) return;
    // The reason is shown even when no navigation has been set.
    show_failure(why);
    if (navigation_) navigation_->show_update_required_for_start();
}

void SessionController::show_own_key_required(const QString& why) {
    if (!bound()) return;
    // The line is written before the account controller is told, so whatever that opens comes with
    // the reason already on screen.
    show_failure(why);
    if (peers_.account) peers_.account->own_key_required();
}


// The live captions and the stopped dialog.

void SessionController::name_session_by_times(const QStringList& times) {
    if (!bound()) return;
    QString title;
    for (const QString& time : times) {
        // The first time that is not empty names the session, cut to five characters: "09:41:07"
        // becomes "09:41". If all are empty, or there are none, the title is emptied.
        if (!time.isEmpty()) {
            title = time.left(5);
            break;
        }
    }
    session_->set_session_title(title);
}

void SessionController::show_captions_present(const CaptionRow* first) {
    if (!bound()) return;
    std::vector<CaptionRow> rows;
    // The list has one row or none: null gives an empty list. The row is copied, so the pointer
    // need only be valid during the call.
    if (first) rows.push_back(*first);
    session_->set_caption_rows(detail::rows_to_variant(rows));
}

void SessionController::set_navigation(NavigationController* navigation) { navigation_ = navigation; }

void SessionController::stopped_dialog_closed() {
    // Only hides the dialog. The advice stays, and forget_stale_failure() still reads it after the
    // closing.
    if (bound()) session_->set_session_stopped_visible(false);
}

// the program's queries

bool SessionController::is_running() const { return session_->session_active(); }

bool SessionController::has_started() const { return session_->session_started(); }

bool SessionController::start_held() const { return session_->start_pending(); }

bool SessionController::preparing_audio() const { return session_->audio_preparing(); }

SessionMode SessionController::mode() const { return session_->session_mode(); }

SessionPhase SessionController::phase() const { return session_->session_phase(); }

bool SessionController::live_routes_ready() const {
    // The venue, device, shell and setup states exist only once linked, so an unbound controller
    // reports the routes as not ready.
    if (!bound()) return false;
    const VenueScreenState* venue = states_.venue;
    const DevicesState* devices = states_.devices;
    // The values in braces are matched by position, so their order has to follow the receiving
    // type. A new one also needs its connection in follow_states().
    return window_logic::live_routes_ready(session_->session_mode(),
                                           {venue->venue_speak_input_ready(), venue->venue_voice_output_ready(),
                                            devices->routes_ready(), states_.shell->windows_platform(),
                                            devices->meeting_bus_selected(), states_.setup->hifi_cable_absent(),
                                            devices->voice_output_ready()});
}

QString SessionController::error_text() const { return session_->session_error_text(); }
QString SessionController::route_text() const { return session_->route_text(); }
bool SessionController::stopped_dialog_shown() const { return session_->session_stopped_visible(); }

QString SessionController::elapsed_text() const { return session_->session_elapsed_text(); }

}  // namespace vokari::ui
