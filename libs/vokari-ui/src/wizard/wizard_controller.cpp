/*
 * Turns the setup wizard's actions into writes to one SetupState, calls to the devices, navigation
 * and settings controllers, and signals that ask for work done elsewhere. Methods that depend on
 * the five outside states ask ready() first and do nothing without them; the others write the
 * setup state or emit straight away. Results return through separate calls, such as
 * show_cables_detected or show_setup_saved, which write the same SetupState. The finish in next()
 * depends on such a result arriving while its signal is still being emitted.
 */
#include "vokari/ui/wizard_controller.hpp"

#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/devices_state.hpp"
#include "vokari/ui/dialogs_state.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/session_state.hpp"
#include "vokari/ui/settings_controller.hpp"
#include "vokari/ui/settings_state.hpp"
#include "vokari/ui/setup_state.hpp"
#include "vokari/ui/shell_state.hpp"
#include "vokari/ui/window_math.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace vokari::ui {

namespace {

// A step moved by `delta`, held within int: a step the window wrote out of range stays in it.
SetupStep moved(SetupStep step, int delta) {
    // The sum is made in 64 bits because int could overflow: 2147483647 + 1 gives 2147483648 here,
    // which the clamp brings back to 2147483647.
    const std::int64_t to = std::int64_t{static_cast<int>(step)} + delta;
    return static_cast<SetupStep>(std::clamp<std::int64_t>(to, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// Makes its own setup state but receives none of the five states that ready() asks for.
WizardController::WizardController(QObject* parent) : QObject(parent), setup_(new SetupState(this)) {}

// Keeps the addresses of the five states, not copies, so they must outlive this controller.
WizardController::WizardController(const DevicesState& devices, const SessionState& session, const ShellState& shell,
                                   const SettingsState& settings, const DialogsState& dialogs, QObject* parent)
    : QObject(parent),
      setup_(new SetupState(this)),
      devices_(&devices),
      session_(&session),
      shell_(&shell),
      settings_(&settings),
      dialogs_(&dialogs) {}

void WizardController::set_navigation(NavigationController* navigation) { navigation_ = navigation; }

// Covers the five states alone. The devices, navigation and settings controllers are set apart
// from them and are checked where each is used.
bool WizardController::ready() { return devices_ && session_ && shell_ && settings_ && dialogs_; }

// Installs the reactions once; a second call would otherwise follow the same signals twice. A call
// made before ready() leaves reacting_ unset, so a later call can still install them.
void WizardController::start_reacting() {
    if (reacting_ || !ready()) return;
    reacting_ = true;
    SetupState* setup = setup_;
    // The example cannot outlast the setup it belongs to: when the setup stops being available,
    // the example closes.
    reactions_.follow<SetupState, bool>(setup, &SetupState::meeting_app_setup_available_changed,
                                        &SetupState::meeting_app_setup_available, [setup](bool now) {
                                            if (now) return;
                                            setup->set_meeting_app_example_open(false);
                                        });
    // Covers the opposite order, where the example is opened while the setup is already
    // unavailable, and closes it again.
    reactions_.follow<SetupState, bool>(setup, &SetupState::meeting_app_example_open_changed,
                                        &SetupState::meeting_app_example_open, [this, setup](bool now) {
                                            if (now && !setup->meeting_app_setup_available()) {
                                                setup->set_meeting_app_example_open(false);
                                            }
                                            // Reads the state afresh instead of using `now`, which
                                            // still says true when the lines above have just
                                            // closed the example.
                                            if (!setup->meeting_app_example_open()) emit window_keys_wanted();
                                        });
}

// Up to and including DevicesStep a call moves one step on; from any later step it finishes the
// wizard instead.
void WizardController::next() {
    if (!ready()) return;
    const SetupStep step = setup_->onboarding_step();
    if (static_cast<int>(step) <= static_cast<int>(SetupStep::DevicesStep)) {
        setup_->set_onboarding_step(moved(step, 1));
        return;
    }
    // The old error is cleared first, so that a text found after the signal can only come from
    // this attempt.
    setup_->set_onboarding_save_error(QString());
    setup_->set_first_run_wizard_open(false);
    // Whoever handles this has to report a failure through show_setup_saved before the emit
    // returns, because the next line reads the error at once. A failure known later can still
    // reopen the wizard through show_onboarding_saved(false).
    emit finish_requested();
    if (!setup_->onboarding_save_error().isEmpty()) setup_->set_first_run_wizard_open(true);
}

// A negative delta goes back. The step is held within int but not within the wizard's named steps.
void WizardController::move_step(int delta) {
    if (ready()) setup_->set_onboarding_step(moved(setup_->onboarding_step(), delta));
}

void WizardController::rerun() {
    if (!ready()) return;
    if (settings_window_) settings_window_->close_window();
    // The step is set before the wizard opens, so it does not appear at the step where it was last
    // left.
    setup_->set_onboarding_step(SetupStep::WelcomeStep);
    setup_->set_first_run_wizard_open(true);
}

void WizardController::open_hifi_guide(HifiGuideEntry entry) {
    if (!ready() || !shell_->windows_platform()) return;
    setup_->set_hifi_guide_entry(entry);
    // Without the cable the guide begins at step 0; otherwise it skips that step and begins at 1.
    // The value is the one last written by show_cables_detected.
    setup_->set_hifi_guide_step(setup_->hifi_cable_absent() ? 0 : 1);
    if (devices_controller_) devices_controller_->close_pickers({Picker::Device, Picker::VoiceList});
    setup_->set_hifi_guide_open(true);
}

// The entry's number is the row in four parallel lists, one each for x, y, width and height. A
// list that is too short is filled with zeros first: row 2 written to an empty list gives 0, 0,
// value. A negative entry is ignored, since it cannot be an index.
void WizardController::publish_highlight_target(HifiGuideEntry entry, qreal x, qreal y, qreal width, qreal height) {
    const auto row = static_cast<qsizetype>(entry);
    if (!ready() || row < 0) return;
    // Each control replaces its own row only.
    const auto put = [row](QVariantList rows, qreal value) {
        while (rows.size() <= row) rows.append(0.0);
        rows[row] = value;
        return rows;
    };
    // `put` works on its own copy of the list, and the setter then receives the whole new list.
    setup_->set_highlight_target_x(put(setup_->highlight_target_x(), x));
    setup_->set_highlight_target_y(put(setup_->highlight_target_y(), y));
    setup_->set_highlight_target_width(put(setup_->highlight_target_width(), width));
    setup_->set_highlight_target_height(put(setup_->highlight_target_height(), height));
}

void WizardController::show_hifi_step(int step) {
    if (ready()) setup_->set_hifi_guide_step(step);
}

void WizardController::finish_hifi_guide() {
    if (ready()) setup_->set_hifi_guide_open(false);
}

// Closes the guide as finish_hifi_guide does, and also reports that the recommendation was turned
// down.
void WizardController::skip_hifi_guide() {
    if (!ready()) return;
    setup_->set_hifi_guide_open(false);
    emit hifi_recommendation_dismissed();
}

void WizardController::offer_cable_install() {
    if (ready() && devices_controller_) devices_controller_->show_cable_install_offer(true);
}

void WizardController::postpone_cable_install() {
    if (ready() && devices_controller_) devices_controller_->show_cable_install_offer(false);
}

// Takes the offer down before asking for the install. The request goes out even when no devices
// controller is set.
void WizardController::install_cable() {
    if (!ready()) return;
    if (devices_controller_) devices_controller_->show_cable_install_offer(false);
    emit cable_install_requested();
}

void WizardController::close_update_notice() {
    if (ready() && navigation_) navigation_->update_notice_closed();
}

// A required update cannot be put aside: dismissing it asks the program to quit. Any other update
// just has its notice closed.
void WizardController::dismiss_update() {
    if (!ready()) return;
    if (dialogs_->update_required())
        emit quit_requested();
    else if (navigation_)
        navigation_->update_notice_closed();
}

void WizardController::open_microphone_privacy_settings() { emit microphone_privacy_settings_requested(); }

void WizardController::open_sound_control_panel() { emit sound_control_panel_requested(); }

void WizardController::open_asio_bridge_download() { emit asio_bridge_download_requested(); }

void WizardController::recheck_virtual_cables() { emit cable_recheck_requested(); }

// Refused while devices are refreshing, a session is starting or a session is running.
void WizardController::run_hifi_setup() {
    if (!ready() || devices_->audio_refreshing() || session_->start_pending() || session_->session_active()) return;
    emit hifi_setup_requested();
}

// Unlike run_hifi_setup, this is allowed during a running session; a refresh or a pending start
// still blocks it.
void WizardController::start_cable_detection() {
    if (!ready() || devices_->audio_refreshing() || session_->start_pending()) return;
    if (devices_controller_) devices_controller_->refresh_for_cable_check();
}

// The finished setup's save as the program heard it.

void WizardController::show_onboarding_saved(bool saved) {
    if (!saved) {
        setup_->set_first_run_wizard_open(true);
        return;
    }
    // A successful save also removes the notice that show_settings_file_reset may have put up.
    setup_->set_settings_file_notice(QString());
}

// The settings saves as the program's controls report them.

void WizardController::show_settings_save_failed(const QString& text) {
    setup_->set_settings_save_notice(text);
}

void WizardController::show_settings_saved() {
    setup_->set_settings_save_notice(QString());
}

// An empty text means the save succeeded. next() reads this value right after its finish signal to
// decide whether the wizard reopens.
void WizardController::show_setup_saved(const QString& failure) {
    setup_->set_onboarding_save_error(failure);
}

// setup

void WizardController::show_cables_detected(const CablesDetectedShown& cables) {
    if (!ready()) return;
    if (devices_controller_) devices_controller_->show_cables_detected(cables);
    // The badge's colour comes from the same state as its text.
    setup_->set_virtual_driver_ready(cables.virtual_driver_ready);
    setup_->set_hifi_cable_ready(cables.hifi_ready);
    setup_->set_hifi_cable_absent(cables.hifi_absent);
}

// Withdraws both ready marks but leaves hifi_cable_absent at its last value, so open_hifi_guide
// still picks its first step from the last completed check.
void WizardController::show_cables_unchecked() {
    if (!ready()) return;
    setup_->set_virtual_driver_ready(false);
    setup_->set_hifi_cable_ready(false);
    if (devices_controller_) devices_controller_->show_cables_unchecked();
}

// The flag stays set until audio_setup_finished and is what audio_setup_running() answers.
void WizardController::audio_setup_started() {
    if (!ready()) return;
    audio_setup_running_ = true;
    if (devices_controller_) devices_controller_->audio_setup_started();
}

void WizardController::audio_setup_finished() {
    if (ready()) audio_setup_running_ = false;
}

void WizardController::cable_install_started() {
    if (ready() && devices_controller_) devices_controller_->cable_install_started();
}

void WizardController::cable_install_ended(CableInstallEnd end) {
    if (ready() && devices_controller_) devices_controller_->cable_install_ended(end);
}

void WizardController::show_asio_bridge_unopened() {
    if (ready() && devices_controller_) devices_controller_->show_asio_bridge_unopened();
}


// The setup as the navigation tells it.

void WizardController::show_first_run_wizard(bool open) {
    setup_->set_first_run_wizard_open(open);
}

void WizardController::show_settings_file_reset(const QString& note) {
    setup_->set_settings_file_notice(note);
}

void WizardController::show_meeting_app_example(bool shown) {
    setup_->set_meeting_app_example_open(shown);
}

void WizardController::open_setup_tips() {
    // The index is reset before opening, so the tips start from the first one each time.
    setup_->set_setup_tip_index(0);
    setup_->set_setup_tips_open(true);
}

// Tips run from 0 to 2: calls at 0 and 1 move on and answer true, while a call at 2 changes
// nothing and answers false. Closing the tips is left to the caller.
bool WizardController::advance_setup_tip() {
    const int tip = setup_->setup_tip_index();
    if (tip > 1) return false;
    setup_->set_setup_tip_index(tip + 1);
    return true;
}

void WizardController::close_setup_tips() {
    setup_->set_setup_tips_open(false);
}

void WizardController::sign_in_covers_setup() {
    setup_->set_meeting_app_example_open(false);
}

// The token changes only while the guide is open, so a closed guide gets no focus request.
void WizardController::refocus_hifi_guide() {
    if (setup_ && setup_->hifi_guide_open()) {
        setup_->set_hifi_guide_focus_token(saturating_increment(setup_->hifi_guide_focus_token()));
    }
}

void WizardController::show_hifi_cable_status(const QString& text) { setup_->set_hifi_cable_status_text(text); }
void WizardController::show_hifi_cable_detail(const QString& text) { setup_->set_hifi_cable_detail_text(text); }

// The settings window

void WizardController::set_settings_controller(SettingsController* controller) { settings_window_ = controller; }

bool WizardController::hifi_cable_ready() const { return setup_ && setup_->hifi_cable_ready(); }
bool WizardController::audio_setup_running() const { return audio_setup_running_; }
bool WizardController::hifi_guide_open() const { return setup_ && setup_->hifi_guide_open(); }
bool WizardController::setup_tips_open() const { return setup_ && setup_->setup_tips_open(); }
bool WizardController::first_run_wizard_open() const { return setup_ && setup_->first_run_wizard_open(); }
QString WizardController::hifi_cable_detail_text() const {
    return setup_ ? setup_->hifi_cable_detail_text() : QString{};
}

}  // namespace vokari::ui
