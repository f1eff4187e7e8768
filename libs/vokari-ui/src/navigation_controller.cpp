/*
 * Turns window-level input, such as Escape, a settings page choice or an update notice, into calls
 * on the peer controllers, and into signals where another object has to act. It owns the shell and
 * dialog states and borrows the rest through set_peers, which has to supply a complete set of
 * states before the methods that depend on them do anything. From then on, state changes feed
 * update_key_rules, which recomputes whether Escape and the start key are live. A second group of
 * reactions, turned on by start_reacting, closes or refreshes other parts of the window when
 * sign-in becomes required or the settings window changes. Escape takes one path: a snapshot of
 * the open surfaces picks a target, and close() dismisses that target alone.
 */
#include "vokari/ui/navigation_controller.hpp"

#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/account_state.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/devices_state.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/service_page_state.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/voices_controller.hpp"
#include "vokari/ui/wizard_controller.hpp"
#include "vokari/ui/dialogs_state.hpp"
#include "vokari/ui/session_state.hpp"
#include "vokari/ui/settings_controller.hpp"
#include "vokari/ui/settings_state.hpp"
#include "vokari/ui/setup_state.hpp"
#include "vokari/ui/shell_state.hpp"
#include "vokari/ui/venue_state.hpp"
#include "vokari/ui/voices_state.hpp"
#include "vokari/ui/window_logic.hpp"
#include "vokari/ui/window_math.hpp"

#include <QMetaMethod>
#include <QQuickItem>

#include <algorithm>

namespace vokari::ui {
// Both states are children of this object, so Qt deletes them with it. They exist before set_peers
// is called, which lets show_toast and the update dialog methods use them without a bound() check.
NavigationController::NavigationController(QObject* parent)
    : QObject(parent), shell_(new ShellState(this)), dialogs_(new DialogsState(this)) {
    states_.shell = shell_;
    states_.dialogs = dialogs_;
}

// The caller may leave shell and dialogs null or pass this controller's own two objects, but no
// others. Signals are connected on the call that takes the set from incomplete to complete; a
// later call with another complete set replaces the pointers without connecting again.
void NavigationController::set_peers(const WindowActionStates& states, const PeerControllers& peers) {
    Q_ASSERT(!states.shell || states.shell == shell_);
    Q_ASSERT(!states.dialogs || states.dialogs == dialogs_);
    // Has to be read before states_ is overwritten, since it records whether the old set was
    // already being followed.
    const bool followed = states_.complete();
    states_ = states;
    // The incoming struct may hold null here, and the assignment above has just copied that over
    // the owned pointers.
    states_.shell = shell_;
    states_.dialogs = dialogs_;
    // Stored before follow_states runs, because that method looks at peers_.devices to decide
    // whether to connect the volume drag signal.
    peers_ = peers;
    if (!followed && states_.complete()) follow_states();
}

NavigationController::~NavigationController() = default;

// Lets the sign-in and sync signals emitted here reach the account controller without a direct
// call. Each call adds a new set of connections, so a second call with the same account would
// deliver every request twice.
void NavigationController::hand_account_requests_to(AccountController& account) {
    connect(this, &NavigationController::sign_in_cancelled, &account, &AccountController::sign_in_cancel_requested);
    connect(this, &NavigationController::google_bind_cancelled, &account,
            &AccountController::google_bind_cancel_requested);
    connect(this, &NavigationController::account_sync_requested, &account, &AccountController::account_sync_requested);
    connect(this, &NavigationController::sign_in_options_requested, &account,
            &AccountController::sign_in_options_requested);
}

// Speaks for the states only. A peer controller can still be null when this is true, which is why
// methods test the peer they use as well.
bool NavigationController::bound() const { return states_.complete(); }

// Takes effect once. A call made before the states are complete leaves reacting_ false, so it can
// be repeated after set_peers. The handlers capture the state pointers as they are now, but look
// up peers_ each time they run.
void NavigationController::start_reacting() {
    if (reacting_ || !bound()) return;
    reacting_ = true;
    const AccountState* account = states_.account;
    const SettingsState* settings = states_.settings;
    // Runs an action on the devices controller if there is one, so the handlers below need no null
    // check of their own.
    const auto pickers = [this](const auto& shut) {
        if (peers_.devices) shut(*peers_.devices);
    };
    const SetupState* setup = states_.setup;
    // When sign-in becomes required, whatever could lie over it is closed first: settings, the
    // sign-in dialog, the service picker and the three other pickers. Only then are the sign-in
    // options loaded. When the requirement ends, the window asks for its keys back, unless the
    // hi-fi guide is open. The guide is told to refocus in both cases.
    reactions_.follow<AccountState, bool>(account, &AccountState::sign_in_required_changed, &AccountState::sign_in_required, [=, this](bool now) {
            if (now) {
                if (peers_.settings) peers_.settings->close_window();
                if (peers_.account) peers_.account->close_sign_in_dialog();
                if (peers_.service_keys) peers_.service_keys->close_service_picker();
                pickers([](DevicesController& c) { c.close_pickers({Picker::Language, Picker::Device, Picker::VoiceList}); });
                if (peers_.account) peers_.account->key_dialog_dismissed();
                if (peers_.wizard) peers_.wizard->sign_in_covers_setup();
                if (peers_.account) peers_.account->load_sign_in_options();
            } else if (!setup->hifi_guide_open()) {
                emit window_keys_wanted();
            }
            if (peers_.wizard) peers_.wizard->refocus_hifi_guide();
        });
    // Contact page visibility depends on two settings values, so a change of either one is passed
    // on as a possible change. The signal can therefore fire while the answer stays the same, for
    // example when the page changes behind a hidden window.
    for (auto changed : {&SettingsState::settings_visible_changed, &SettingsState::settings_page_changed})
        connect(settings, changed, this, &NavigationController::contact_page_visible_changed);
    reactions_.follow<NavigationController, bool>(this, &NavigationController::contact_page_visible_changed,
                                                  &NavigationController::contact_page_visible, [this](bool now) {
                                                      if (now) emit support_qr_wanted();
                                                  });
    reactions_.follow<SettingsState, bool>(settings, &SettingsState::settings_visible_changed, &SettingsState::settings_visible, [=, this](bool now) {
            // The devices controller hears of both showing and hiding. The account controller is
            // told only of opening, and the voice library is closed only when settings goes away.
            pickers([now](DevicesController& c) { c.settings_window_shown(now); });
            if (now) {
                if (peers_.account) peers_.account->settings_window_opened();
            } else if (peers_.voices) {
                peers_.voices->close_voice_library();
            }
        });
    reactions_.follow<SettingsState, SettingsPage>(settings, &SettingsState::settings_page_changed,
                                                  &SettingsState::settings_page, [=, this](SettingsPage) {
                                                      pickers([](DevicesController& c) { c.settings_page_changed(); });
                                                  });
}

// Tries the signal first: if anything is connected to it, that listener decides where focus goes
// and main_keys_ is left alone.
void NavigationController::focus_window_keys() {
    // A window without dialogs of its own (a test's) takes no part: its main scope gets the keys.
    if (isSignalConnected(QMetaMethod::fromSignal(&NavigationController::keys_returned_to_window))) {
        emit keys_returned_to_window();
        return;
    }
    // The pointer is set by keys_scope_ready, so it is tested in case the scope has not been
    // reported yet.
    if (main_keys_) main_keys_->forceActiveFocus(Qt::OtherFocusReason);
}

void NavigationController::keys_scope_ready(QQuickItem* keys) { main_keys_ = keys; }

// Tests the settings pointer itself instead of bound(), so it answers false before set_peers has
// supplied one.
bool NavigationController::contact_page_visible() const {
    const SettingsState* settings = states_.settings;
    return settings && settings->settings_visible() && settings->settings_page() == SettingsPage::ContactPage;
}

bool NavigationController::monitor_volume_dragging() const {
    return peers_.devices && peers_.devices->monitor_volume_dragging();
}

// Connects every state that can change the key rules to update_key_rules. A new condition read in
// escape_state or in the start key test needs its change signal added here, or the rules would go
// stale until some other signal fired.
void NavigationController::follow_states() {
    // Takes one sender and any number of its signals; the fold expression makes one connection for
    // each signal.
    const auto follow = [this](auto* group, auto... changed) {
        (connect(group, changed, this, &NavigationController::update_key_rules), ...);
    };
    follow(states_.session, &SessionState::session_stopped_visible_changed, &SessionState::session_mode_changed);
    follow(states_.account, &AccountState::sign_in_dialog_open_changed, &AccountState::low_balance_changed,
           &AccountState::sign_in_required_changed);
    // The service page state is optional even in a complete set, so it is tested here and again in
    // escape_state.
    if (states_.service_page) follow(states_.service_page, &ServicePageState::service_picker_open_changed);
    follow(states_.dialogs, &DialogsState::update_available_changed, &DialogsState::update_required_changed,
           &DialogsState::delete_record_dialog_open_changed);
    follow(states_.settings, &SettingsState::settings_visible_changed);
    follow(states_.voices, &VoicesState::voice_library_open_changed, &VoicesState::postpaid_voice_confirm_visible_changed,
           &VoicesState::voice_training_open_changed, &VoicesState::reference_reading_active_changed);
    follow(states_.setup, &SetupState::first_run_wizard_open_changed, &SetupState::hifi_guide_open_changed,
           &SetupState::meeting_app_example_open_changed,
           &SetupState::guide_tour_shown_changed);
    // Connected only if a devices controller came with the set_peers call that completed the
    // states.
    if (peers_.devices) follow(peers_.devices, &DevicesController::monitor_volume_dragging_changed);
    follow(states_.devices, &DevicesState::driver_install_dialog_open_changed, &DevicesState::cable_installing_changed,
           &DevicesState::ear_monitor_panel_open_changed, &DevicesState::language_picker_open_changed,
           &DevicesState::device_picker_open_changed, &DevicesState::list_overlay_open_changed);
    // The states may already hold values that matter, and no signal will announce those, so the
    // rules are worked out once now.
    update_key_rules();
}

void NavigationController::update_key_rules() {
    if (!states_.complete()) return;
    const DevicesState* d = states_.devices;
    const VoicesState* voices = states_.voices;
    const SettingsState* settings = states_.settings;
    const DialogsState* dialogs = states_.dialogs;
    const SetupState* setup = states_.setup;
    const AccountState* account = states_.account;
    // Uses the same snapshot function as escape_target, so whether Escape is live and what it
    // closes are judged from the same facts.
    const bool escape = window_logic::escape_enabled(escape_state());
    // The start key works in the meeting and the venue, not over the archive. Where the screens
    // name one thing twice (the ear-monitor panel and its volume drag, the route menus), either
    // name blocks.
    const SessionMode mode = states_.session->session_mode();
    // One true blocker is enough to turn the key off. In Meeting mode with nothing open the result
    // is true; showing settings makes it false, and hiding settings makes it true again through
    // the connected signal.
    const bool start_key = (mode == SessionMode::Meeting || mode == SessionMode::Venue) && !dialogs->update_available() && !dialogs->update_required() &&
                           !states_.session->session_stopped_visible() && !settings->settings_visible() &&
                           !setup->first_run_wizard_open() && !account->sign_in_dialog_open() &&
                           !account->sign_in_required() && !setup->hifi_guide_open() && !monitor_volume_dragging() &&
                           !d->ear_monitor_panel_open() && !account->low_balance() &&
                           !d->driver_install_dialog_open() &&
                           !setup->meeting_app_example_open() && !d->cable_installing() && !voices->voice_library_open() &&
                           !voices->postpaid_voice_confirm_visible() && !d->language_picker_open() &&
                           !d->device_picker_open();
    // Each value is stored before its signal goes out, so a listener that reads it back sees the
    // new one. Nothing is emitted when the result is unchanged, however many state signals led
    // here.
    if (escape != escape_enabled_) {
        escape_enabled_ = escape;
        emit escape_enabled_changed();
    }
    if (start_key != start_key_enabled_) {
        start_key_enabled_ = start_key;
        emit start_key_enabled_changed();
    }
}

void NavigationController::open_settings(SettingsPage page) {
    if (bound() && peers_.settings) peers_.settings->open_at(page);
}

// Opens the page first and then asks for a sync, which is requested only for a signed-in user.
void NavigationController::open_account_settings() {
    if (!bound()) return;
    open_settings(SettingsPage::AccountPage);
    if (states_.account->signed_in()) emit account_sync_requested();
}

// One entry point with two outcomes: a signed-in user lands on the account settings page, anyone
// else gets the sign-in dialog with AnyMethod. The options are requested after the dialog call,
// and also when there is no account controller.
void NavigationController::open_account_entry() {
    if (!bound()) return;
    if (states_.account->signed_in()) return open_account_settings();
    if (peers_.account) peers_.account->open_sign_in_dialog(SignInMethod::AnyMethod);
    emit sign_in_options_requested();
}

void NavigationController::open_reference_reading() {
    if (bound() && peers_.voices) peers_.voices->open_reference_reading();
}

void NavigationController::open_voice_training() {
    if (bound() && peers_.voices) peers_.voices->open_voice_training();
}

void NavigationController::toggle_service_picker() {
    // The picker is told whether the session is in Venue mode at the moment of the toggle.
    if (bound() && peers_.service_keys) peers_.service_keys->toggle_service_picker(states_.session->session_mode() == SessionMode::Venue);
}

EscapeTarget NavigationController::escape_target() {
    if (!bound()) return EscapeTarget::Nothing;
    return window_logic::escape_target(escape_state());
}

// Gathers the open surfaces into a plain struct for window_logic. It dereferences the states
// without checks, so callers must first make sure the set is complete, as escape_target and
// update_key_rules do.
window_logic::EscapeState NavigationController::escape_state() const {
    const DevicesState* d = states_.devices;
    const VoicesState* voices = states_.voices;
    const SettingsState* settings = states_.settings;
    const DialogsState* dialogs = states_.dialogs;
    window_logic::EscapeState s;
    s.update_available = dialogs->update_available();
    s.update_required = dialogs->update_required();
    s.session_stopped_visible = states_.session->session_stopped_visible();
    s.sign_in_dialog_open = states_.account->sign_in_dialog_open();
    s.sign_in_required = states_.account->sign_in_required();
    s.postpaid_voice_confirm_visible = voices->postpaid_voice_confirm_visible();
    s.voice_training_open = voices->voice_training_open();
    s.reference_reading_active = voices->reference_reading_active();
    s.voice_library_open = voices->voice_library_open();
    // The ear-monitor panel and its volume drag are one thing to Escape.
    s.monitor_volume_dragging = monitor_volume_dragging() || d->ear_monitor_panel_open();
    s.delete_record_dialog_open = dialogs->delete_record_dialog_open();
    s.low_balance = states_.account->low_balance();
    s.driver_install_dialog_open = d->driver_install_dialog_open();
    s.list_overlay_open = d->list_overlay_open();
    s.device_picker_open = d->device_picker_open();
    s.language_picker_open = d->language_picker_open();
    s.service_picker_open = states_.service_page && states_.service_page->service_picker_open();
    s.settings_visible = settings->settings_visible();
    s.hifi_guide_open = states_.setup->hifi_guide_open();
    s.guide_tour_shown = states_.setup->guide_tour_shown();
    return s;
}

// The target is worked out afresh on each press, so with several surfaces open each press closes
// one of them.
void NavigationController::escape() { close(escape_target()); }

// Dismisses one surface, mostly through the controller that runs it; the delete-record dialog is
// the exception and is closed directly in the owned dialog state. The switch has no default, so a
// compiler can warn about an EscapeTarget left out, which would otherwise do nothing.
void NavigationController::close(EscapeTarget target) {
    if (!bound()) return;
    DialogsState* dialogs = dialogs_;
    const AccountState* account = states_.account;
    switch (target) {
        case EscapeTarget::Nothing:
        // Only its buttons close the install prompt; Escape goes no further than it, as with a
        // required update.
        case EscapeTarget::DriverInstallPrompt:
            return;
        case EscapeTarget::SessionErrorDialog:
            if (peers_.session) peers_.session->stopped_dialog_closed();
            return;
        // The login method decides which request is cancelled: AnyMethod means an ordinary
        // sign-in, any other value a Google bind.
        case EscapeTarget::SignIn:
            // The pending requests are let go before the dialog closes.
            if (account->login_method() == SignInMethod::AnyMethod)
                emit sign_in_cancelled();
            else
                emit google_bind_cancelled();
            if (peers_.account) peers_.account->close_sign_in_dialog();
            return;
        case EscapeTarget::PostpaidVoiceConfirm:
            if (peers_.voices) peers_.voices->close_postpaid_voice_confirm();
            return;
        case EscapeTarget::VoiceCreationDialog:
            if (peers_.voices) peers_.voices->close_voice_training();
            return;
        case EscapeTarget::ReferenceReading:
            if (peers_.voices) peers_.voices->close_reference_reading();
            return;
        case EscapeTarget::VoiceQuery:
            if (peers_.voices) peers_.voices->close_voice_library();
            return;
        // Reached for the open ear-monitor panel as well as for a volume drag, since escape_state
        // folds both into one flag.
        case EscapeTarget::MonitorVolume:
            if (peers_.devices) peers_.devices->ear_monitor_escaped();
            return;
        case EscapeTarget::AuxiliaryDialog:
            return dialogs->set_delete_record_dialog_open(false);
        case EscapeTarget::LowBalance:
            if (peers_.account) peers_.account->key_dialog_dismissed();
            return;
        // The picker that Escape calls VoicePicker is named VoiceList by the devices controller.
        case EscapeTarget::VoicePicker:
            if (peers_.devices) peers_.devices->close_pickers({Picker::VoiceList});
            return;
        case EscapeTarget::DevicePicker:
            if (peers_.devices) peers_.devices->close_pickers({Picker::Device});
            return;
        case EscapeTarget::LanguagePicker:
            if (peers_.devices) peers_.devices->close_pickers({Picker::Language});
            return;
        case EscapeTarget::ServicePicker:
            if (peers_.service_keys) peers_.service_keys->close_service_picker();
            return;
        case EscapeTarget::SettingsWindow:
            if (peers_.settings) peers_.settings->close_window();
            return;
        // Also used by next_setup_tip when the tips run out, so both ways of ending the tour emit
        // setup_tips_finished.
        case EscapeTarget::GuideTour:
            // As the tour's own skip button does.
            if (peers_.wizard) peers_.wizard->close_setup_tips();
            emit setup_tips_finished();
            return;
    }
}

void NavigationController::choose_settings_page(SettingsPage page) {
    if (!bound()) return;
    // These two pages show account data, so they share the sync request below. For a signed-in
    // user ApiUsagePage gives open_at and then a sync, ContactPage gives open_at alone, and a page
    // outside these three gives turn_to alone.
    const bool account_page = page == SettingsPage::AccountPage || page == SettingsPage::ApiUsagePage;
    if (peers_.settings) {
        if (account_page || page == SettingsPage::ContactPage)
            peers_.settings->open_at(page);
        else
            peers_.settings->turn_to(page);
    }
    if (account_page && states_.account->signed_in()) emit account_sync_requested();
}

void NavigationController::show_meeting_app_example(bool shown) {
    if (bound() && peers_.wizard) peers_.wizard->show_meeting_app_example(shown);
}

void NavigationController::ask_delete_record() {
    if (bound()) dialogs_->set_delete_record_dialog_open(true);
}

// advance_setup_tip returning false means there is no further tip, and the tour then ends the same
// way as with Escape.
void NavigationController::next_setup_tip() {
    if (bound() && peers_.wizard && !peers_.wizard->advance_setup_tip()) close(EscapeTarget::GuideTour);
}

// Opens the tips only for a signed-in user with nothing going on: no busy session, live venue,
// first-run wizard or live captions. When one of these holds, the offer is dropped and not kept
// for later.
void NavigationController::offer_setup_tips() {
    if (!bound()) return;
    const SessionState* session = states_.session;
    const VenueScreenState* venue_screen = states_.venue;
    if (!states_.account->signed_in() || session->session_busy() || venue_screen->venue_live() ||
        states_.setup->first_run_wizard_open() || session->live_captions_present()) {
        return;
    }
    if (peers_.wizard) peers_.wizard->open_setup_tips();
}

// The client update.

void NavigationController::show_update_notice(const UpdateNoticeShown& notice) {
    if (!bound()) return;
    DialogsState& d = *dialogs_;
    // The texts and the required flag are stored even if the notice is not announced below, so a
    // dialog that is already up or opened later shows the latest details.
    d.set_update_title(notice.title);
    d.set_update_release_text(notice.release_text);
    d.set_update_notes(notice.notes);
    d.set_update_page_url(notice.page_url);
    d.set_update_required(notice.required);
    const bool busy = states_.session->session_active() || states_.venue->venue_live();
    // Compared with the key of the last announced release. An optional release "B" arriving during
    // a live session is not announced and its key is not stored, so the same notice sent after the
    // session still counts as fresh. Once announced and dismissed, "B" is no longer fresh and
    // stays closed.
    const bool fresh = notice.key != update_version_;
    // A required release takes over whenever it is not up, even one dismissed while it was optional;
    // one already up keeps its error line.
    const bool announce = notice.required ? (fresh || notice.always_required || !d.update_available()) : (fresh && !busy);
    if (!announce) return;
    d.set_update_error_text(QString());
    update_version_ = notice.key;
    // Comes last, so the dialog appears with its texts filled in and the old error line gone.
    d.set_update_available(true);
}

void NavigationController::withdraw_update_notice() {
    if (!bound()) return;
    dialogs_->set_update_available(false);
    dialogs_->set_update_required(false);
    // Forgetting the key makes the same release count as fresh if it is announced again.
    update_version_.clear();
    dialogs_->set_update_page_url(QString());
}

void NavigationController::show_update_download_failed(const QString& text) {
    if (bound()) dialogs_->set_update_error_text(text);
}

void NavigationController::update_page_opened() {
    if (!bound()) return;
    // Opening the page drops the error line of an earlier failed download, whether or not the
    // dialog then closes.
    dialogs_->set_update_error_text(QString());
    // A required update stays up until the client is replaced.
    if (!states_.dialogs->update_required()) dialogs_->set_update_available(false);
}

// start-up

void NavigationController::language_toggled() {
    // shell_ and states_.shell are the same object, so this flips the current value.
    if (bound()) shell_->set_english_ui(!states_.shell->english_ui());
}

void NavigationController::show_first_states(const FirstStatesShown& first) {
    if (!bound()) return;
    // The language is set before the wizard is shown, so the wizard comes up in the right one.
    shell_->set_english_ui(first.english);
    if (peers_.wizard) peers_.wizard->show_first_run_wizard(first.first_run_wizard_open);
    if (peers_.account) peers_.account->show_start_up_states_loaded();
}

void NavigationController::show_release(const QString& version) {
    if (bound()) shell_->set_app_version(version);
}

void NavigationController::show_platform(const PlatformShown& platform) {
    if (!bound()) return;
    shell_->set_windows_platform(platform.windows_flow);
    shell_->set_linux_platform(platform.on_linux);
}

void NavigationController::show_settings_path(const QString& path) {
    if (bound() && peers_.settings) peers_.settings->show_settings_path(path);
}

// Needs no bound() check, as the shell state exists from construction.
void NavigationController::show_toast(const QString& text) { shell_->set_toast_text(text); }

void NavigationController::show_interface_font(const QString& family) {
    if (bound()) shell_->set_ui_font_family(family);
}

void NavigationController::show_settings_file_reset(const QString& note) {
    if (bound() && peers_.wizard) peers_.wizard->show_settings_file_reset(note);
}

// The client update's dialog as the setup's and the session's controllers tell it.

void NavigationController::update_notice_closed() {
    // Leaves update_version_ in place, unlike withdraw_update_notice, so an optional release
    // closed here does not reopen when the same notice arrives again.
    dialogs_->set_update_available(false);
}

void NavigationController::show_update_required_for_start() {
    // Puts the dialog back up with whatever the last notice stored; neither the texts nor the key
    // change here.
    dialogs_->set_update_available(true);
}

bool NavigationController::english_ui() const { return states_.shell && states_.shell->english_ui(); }

QString NavigationController::update_page_url() const {
    return states_.dialogs ? states_.dialogs->update_page_url() : QString{};
}
bool NavigationController::on_linux() const { return states_.shell && states_.shell->linux_platform(); }

}  // namespace vokari::ui
