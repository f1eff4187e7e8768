#pragma once
// The first-run wizard's and the setup dialogs' actions: the wizard's steps and its finish, the
// Hi-Fi cable guide's steps, the cable install offer and the client update notice. The screens
// call it and write no setup state themselves; each request signal fires after the states it
// depends on are written.
#include "vokari/ui/derived_inputs.hpp"
#include "vokari/ui/deferred_reactions.hpp"
#include "vokari/ui/window_types.hpp"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "vokari/ui/devices_controller.hpp"

namespace vokari::ui {

class DevicesState;
class DialogsState;
class NavigationController;
class SessionState;
class SettingsController;
class SettingsState;
class SetupState;
class ShellState;

class WizardController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window's C++ makes it with the window's state objects; QML only reaches it.
    QML_UNCREATABLE("made by the window with its state objects")
    // It writes the window's setup states; the cables', the update dialog's and the settings'
    // states it hands to the pickers' controller, the navigation and the settings' controller,
    // which alone write them. The application hears its requests through its signals
    // (MainWindow::wizard_controller).
    // The pickers the Hi-Fi guide closes as it opens over them, and that show the cables.
    Q_PROPERTY(vokari::ui::DevicesController* devices_controller READ devices_controller WRITE set_devices_controller FINAL)

public:
    // It makes the setup's state object, which it alone writes. Without the other groups it reads,
    // nothing is written; the requests are only signalled.
    explicit WizardController(QObject* parent = nullptr);
    WizardController(const DevicesState& devices, const SessionState& session, const ShellState& shell,
                     const SettingsState& settings, const DialogsState& dialogs, QObject* parent = nullptr);
    // The setup's states, for the controllers that read them.
    const SetupState& setup() const { return *setup_; }
#ifdef VOKARI_TEST_SEAMS
    // The tests' way to set the setup's states as the program's news would have left them.
    SetupState& setup_for_test() const { return *setup_; }
#endif
    DevicesController* devices_controller() const { return devices_controller_.data(); }
    void set_devices_controller(DevicesController* controller) { devices_controller_ = controller; }
    // The window's navigation, which alone writes the update dialog's states; set once.
    void set_navigation(NavigationController* navigation);

    // The wizard's primary button: the next step, or on the last one the finish. The wizard
    // closes for the finish and comes back with the reason when its state was not saved (a
    // handler that saves inside the call is read as it returns).
    Q_INVOKABLE void next();
    // Back (-1) and Later (+1).
    Q_INVOKABLE void move_step(int delta);
    // The general settings' "run the guide again": the settings closed, the wizard open at its
    // first step; nothing is saved.
    Q_INVOKABLE void rerun();

    // The Hi-Fi cable guide opened (Windows only) from `entry`, at the step the cable's presence
    // calls for (its download while it is absent, else its install step), over the device and
    // voice pickers it would cover.
    Q_INVOKABLE void open_hifi_guide(vokari::ui::HifiGuideEntry entry);
    // Where the control of `entry` that opens the guide stands in the window, as it publishes it.
    Q_INVOKABLE void publish_highlight_target(vokari::ui::HifiGuideEntry entry, qreal x, qreal y, qreal width,
                                              qreal height);
    // The Hi-Fi cable guide: its step shown, and its closing when done or skipped (a skip also
    // withdraws the recommendation).
    Q_INVOKABLE void show_hifi_step(int step);
    Q_INVOKABLE void finish_hifi_guide();
    Q_INVOKABLE void skip_hifi_guide();

    // The cable install offer: shown, put off until later, or taken (install now).
    Q_INVOKABLE void offer_cable_install();
    Q_INVOKABLE void postpone_cable_install();
    Q_INVOKABLE void install_cable();

    // The update notice closed (Escape or its button); a required update quits instead.
    Q_INVOKABLE void close_update_notice();
    Q_INVOKABLE void dismiss_update();

    // The setup pages' and the guides' links to the system, and the cable check run again,
    // handed on to the program as pressed.
    Q_INVOKABLE void open_microphone_privacy_settings();
    Q_INVOKABLE void open_sound_control_panel();
    Q_INVOKABLE void open_asio_bridge_download();
    Q_INVOKABLE void recheck_virtual_cables();
    // The audio page's automatic set-up of the Hi-Fi Cable, unless a translation, a venue run, a
    // start or a device refresh is under way.
    Q_INVOKABLE void run_hifi_setup();
    // Asks the pickers' controller for a device refresh, and with it a cable detection, unless one
    // runs or a start is being prepared.
    Q_INVOKABLE void start_cable_detection();

    // From here on the controller follows the meeting app's setup states with its reactions: the
    // example and the setup popover close once the setup is no longer offered, and the example
    // that closes hands the keyboard back. The states' values now are the ones they start from.
    // Once.
    void start_reacting();
    DeferredReactions& reactions() { return reactions_; }

    // The settings saves as the program's controls report them (not for QML).
    // A save failed (the console's and the landing's notice says `text`) or one landed.
    void show_settings_save_failed(const QString& text);
    void show_settings_saved();
    // The finished set-up's own save: empty when it was stored, else the wizard's words for why
    // not (the wizard then stays open).
    void show_setup_saved(const QString& failure);

    // The finished setup's save as the program heard it: a failure brings the wizard back (the
    // save may end after it closed), a save retires the notice of an earlier settings file, which
    // the settings just redone answer.
    void show_onboarding_saved(bool saved);

    // setup
    // The cable check's results: the cables as detected, or not checked at all (neither badge is
    // ready then).
    void show_cables_detected(const vokari::ui::CablesDetectedShown& cables);
    void show_cables_unchecked();
    // The audio setup before a start or of the Hi-Fi routes: running, with a fresh status line,
    // and done.
    void audio_setup_started();
    void audio_setup_finished();
    // The virtual cable driver's install: under way (its offer closed), and ended; the cable is
    // missing after any end but an install, unless the install never started.
    void cable_install_started();
    void cable_install_ended(vokari::ui::CableInstallEnd end);
    // The cable maker's page did not open: the system browser could not be started.
    void show_asio_bridge_unopened();
    // The Hi-Fi cable's status and detail lines, in the program's words.
    void show_hifi_cable_status(const QString& text);
    void show_hifi_cable_detail(const QString& text);

    // The settings window
    // Its controller, which alone opens, turns and closes it; set once, by the window that holds
    // them all.
    void set_settings_controller(SettingsController* controller);

    // the setup as the navigation tells it: the window's first states, a settings file that was
    // reset, the meeting-app example shown or closed, the setup tips, and a sign-in over them.
    void show_first_run_wizard(bool open);
    void show_settings_file_reset(const QString& note);
    void show_meeting_app_example(bool shown);
    // The setup tips at their first step; the next tip, false past the last (the tour ends then);
    // the tips closed.
    void open_setup_tips();
    bool advance_setup_tip();
    void close_setup_tips();
    // A sign-in that became required closes the meeting app's example and its setup popover.
    void sign_in_covers_setup();
    // The Hi-Fi guide, while open, takes the keyboard back.
    void refocus_hifi_guide();

    // What the program asks of the setup, as the controller left it.
    bool hifi_cable_ready() const;
    bool audio_setup_running() const;
    bool hifi_guide_open() const;
    bool setup_tips_open() const;
    bool first_run_wizard_open() const;
    QString hifi_cable_detail_text() const;

signals:
    // The wizard is done: "onboarding_complete" is stored and saved.
    void finish_requested();
    // The Hi-Fi recommendation is withdrawn for good: stored in the settings and saved.
    void hifi_recommendation_dismissed();
    // The virtual cable driver is installed now.
    void cable_install_requested();
    // The program ends as closing its window does (the way out of a required update).
    void quit_requested();
    // The system's microphone privacy page, its sound settings, the cable maker's ASIO bridge page.
    void microphone_privacy_settings_requested();
    void sound_control_panel_requested();
    void asio_bridge_download_requested();
    // The virtual cables are checked again.
    void cable_recheck_requested();
    // The Hi-Fi Cable's format is set up automatically.
    void hifi_setup_requested();
    // The keyboard back to the window's own keys.
    void window_keys_wanted();

private:
    bool ready();
    // The window hands its QML the object the setup's screens bind to.
    friend class WindowStates;

    SetupState* setup_;
    QPointer<const DevicesState> devices_;
    QPointer<const SessionState> session_;
    QPointer<const ShellState> shell_;
    QPointer<const SettingsState> settings_;
    QPointer<SettingsController> settings_window_;
    QPointer<const DialogsState> dialogs_;
    QPointer<DevicesController> devices_controller_;
    QPointer<NavigationController> navigation_;
    DeferredReactions reactions_;
    bool reacting_ = false;
    // The audio setup before a start or of the Hi-Fi routes runs: a cancelled start stays pending.
    bool audio_setup_running_ = false;

#include "vokari/ui/wizard_controller_derived.inc"
};

}  // namespace vokari::ui
