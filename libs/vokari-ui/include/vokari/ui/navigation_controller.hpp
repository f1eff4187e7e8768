#pragma once
// The window's navigation: the settings window opened on a page, the header's account entry, and
// what Escape or a close button shuts. The screens call it and write none of these states
// themselves; the application hears through its signals, which on a window also reach the window's
// account controller's requests of the same purpose (the sign-in's and the link's cancel, the
// account sync, the sign-in options); the setup tips' end the program hears here, by
// setup_tips_finished.
//
// It makes the shell's and the dialogs' state objects and alone writes them; the window's C++ makes
// one, `navigation`, and then hands it the other groups and its peers (WindowStates); the screens
// reach it through their window and the program through MainWindow::navigation().
#include "vokari/ui/derived_inputs.hpp"
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/deferred_reactions.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/window_state_groups.hpp"
#include "vokari/ui/window_logic.hpp"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

// A client-update notice as the program read it: its dialog's texts, whether it is required, and
// the key it is announced under ("<prefix>:<version>"); `always_required` announces a required
// notice under a key that was shown already.
struct UpdateNoticeShown {
    QString title;
    QString release_text;
    QString notes;
    QString page_url;
    bool required = false;
    QString key;
    bool always_required = false;
};

// The window's first states, read from the settings before any of its layers is built.
struct FirstStatesShown {
    bool english = false;
    bool first_run_wizard_open = false;
};

// The platform the window runs on: the Windows device flow and key hints (Linux runs the same
// routes on stand-ins), and whether it is Linux.
struct PlatformShown {
    bool windows_flow = false;
    bool on_linux = false;
};

class NavigationController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window's C++ makes it and hands it the window's state objects; QML only reaches it.
    QML_UNCREATABLE("made by the window with its state objects")
    // Escape has something of the window's to shut now (the update dialog, the Hi-Fi guide and an
    // open route menu keep it).
    Q_PROPERTY(bool escape_enabled READ escape_enabled NOTIFY escape_enabled_changed)
    // Control+Return may start or stop the session now: no dialog, overlay or busy state is up
    // that it must not act behind.
    Q_PROPERTY(bool start_key_enabled READ start_key_enabled NOTIFY start_key_enabled_changed)
    // The pickers' and the sign-in's controllers, which alone close what this one shuts of theirs;
    // set once, by the window that holds them all.
    Q_PROPERTY(vokari::ui::DevicesController* devices_controller READ devices_controller WRITE set_devices_controller FINAL)
    Q_PROPERTY(vokari::ui::AccountController* account_controller READ account_controller WRITE set_account_controller FINAL)

public:
    // With its own shell and dialogs states and none of the others': until set_peers hands it a
    // complete set, every action does nothing.
    explicit NavigationController(QObject* parent = nullptr);
    ~NavigationController() override;

    // The other groups it reads and the peers whose overlays it shuts; `states`' shell and dialogs are
    // its own or none. From here it follows the states, once they are all there. Once.
    void set_peers(const WindowActionStates& states, const PeerControllers& peers);
    // The shell's and the dialogs' states, for the controllers that read them.
    const ShellState& shell() const { return *shell_; }
    const DialogsState& dialogs() const { return *dialogs_; }
#ifdef VOKARI_TEST_SEAMS
    // The tests' way to set these states as the program's news would have left them.
    ShellState& shell_for_test() const { return *shell_; }
    DialogsState& dialogs_for_test() const { return *dialogs_; }
#endif

    // The account's requests of the settings and the sign-in reach the program through `account`.
    void hand_account_requests_to(AccountController& account);
    bool escape_enabled() const { return escape_enabled_; }
    bool start_key_enabled() const { return start_key_enabled_; }
    DevicesController* devices_controller() const { return peers_.devices; }
    void set_devices_controller(DevicesController* controller) { peers_.devices = controller; }
    AccountController* account_controller() const { return peers_.account; }
    void set_account_controller(AccountController* controller) { peers_.account = controller; }

    // The window-wide key handler takes the keyboard back; the main window hands it to its highest
    // modal dialog instead while one is up.
    Q_INVOKABLE void focus_window_keys();
    // Shows the settings window on `page`.
    Q_INVOKABLE void open_settings(vokari::ui::SettingsPage page);
    // The account page, with a fresh account sync when signed in.
    void open_account_settings();
    // The header's account entry: the account page when signed in, else the sign-in dialog.
    Q_INVOKABLE void open_account_entry();
    // The voice pages' next steps: the reference reading from the library, the training from the
    // reading; each opens over the page it comes from.
    Q_INVOKABLE void open_reference_reading();
    Q_INVOKABLE void open_voice_training();
    // The header's service chip: opens the service picker under it, for the venue on the venue
    // page, or closes it when it is up.
    Q_INVOKABLE void toggle_service_picker();
    // Shuts `target` as Escape does when it is the first that applies; the driver install prompt,
    // which only its buttons close, stays.
    Q_INVOKABLE void close(vokari::ui::EscapeTarget target);
    // Escape: shuts exactly one thing, the first that applies in the window's order (not the
    // layers' stacking).
    Q_INVOKABLE void escape();
    // What Escape shuts now.
    EscapeTarget escape_target();

    // The settings navigation's entries: the page shown; the account pages also show the window
    // (as the application's own opening does) and sync the account while signed in.
    Q_INVOKABLE void choose_settings_page(vokari::ui::SettingsPage page);
    // The meeting-app setup example, shown from the setup's button and closed by its own.
    Q_INVOKABLE void show_meeting_app_example(bool shown);
    // The record view's delete button: the confirmation asked (its buttons close it as Escape).
    Q_INVOKABLE void ask_delete_record();
    // The tour's next button: the next tip, or after the last the tour's end.
    Q_INVOKABLE void next_setup_tip();
    // The setup tips at their first step, only at a quiet moment: signed in, nothing running or
    // being prepared, no venue live, no first-run wizard and no live captions on the screen.
    Q_INVOKABLE void offer_setup_tips();

    // From here on the controller follows the settings window's states with its reactions: its
    // opening and closing, and a change of page, shut what they leave without a purpose, and the
    // contact page asks for its QR code as it shows; a sign-in that becomes required shuts the
    // settings, dialogs and pickers it covers and asks for the sign-in's options. The states' values now are the ones they
    // start from. Once.
    void start_reacting();
    DeferredReactions& reactions() { return reactions_; }

    // The client update as the account tells it. A notice's texts are always taken; it is announced
    // (its error line cleared, its dialog up) under a new key unless it is optional while a
    // session or the venue runs, and a required one also whenever its dialog is not up. Withdrawn:
    // no update, nothing offered. The download's page that did not open says why in the dialog;
    // one that opened clears that line and dismisses an optional update.
    void show_update_notice(const vokari::ui::UpdateNoticeShown& notice);
    void withdraw_update_notice();
    void show_update_download_failed(const QString& text);
    void update_page_opened();

    // start-up
    // What start-up tells the window once: its first states (the stored key state is read by
    // then: from here a signed-out user is asked to sign in), the release, the platform, the
    // settings file's place and the interface font; and the note of a settings file that was
    // reset, said before the sign-in and the setup too.
    void show_first_states(const vokari::ui::FirstStatesShown& first);
    // The header's language toggle was pressed: the interface takes the other language.
    void language_toggled();
    void show_release(const QString& version);
    void show_platform(const vokari::ui::PlatformShown& platform);
    void show_settings_path(const QString& path);
    void show_interface_font(const QString& family);
    void show_settings_file_reset(const QString& note);
    // The toast over the window; an empty text takes it away.
    void show_toast(const QString& text);

    // the client update's dialog as the setup's and the session's controllers tell it: put off
    // (closed), or brought up because a start needs the update first.
    void update_notice_closed();
    void show_update_required_for_start();

    // The window's main key scope, which registers itself once as it is made: the keyboard goes back
    // there when the window names no dialog to take it.
    Q_INVOKABLE void keys_scope_ready(QQuickItem* keys);

    // What the program asks of the interface, as the controller left it.
    bool english_ui() const;
    QString update_page_url() const;
    // The key of the release last announced; empty once withdrawn.
    QString update_version() const { return update_version_; }
    bool on_linux() const;

signals:
    void escape_enabled_changed();
    void start_key_enabled_changed();
    void sign_in_cancelled();
    void google_bind_cancelled();
    void setup_tips_finished();
    void account_sync_requested();
    void sign_in_options_requested();
    // The contact page is shown: its support QR code is loaded again.
    void support_qr_wanted();
    // The keyboard back to the window's own keys.
    void window_keys_wanted();
    // The window gives the keyboard to its highest modal dialog, else to its main key scope.
    void keys_returned_to_window();
    // Either input of contact_page_visible changed.
    void contact_page_visible_changed();

private:
    bool bound() const;
    void follow_states();
    void update_key_rules();
    bool monitor_volume_dragging() const;
    // The settings window shows its contact page: its support QR code is wanted.
    bool contact_page_visible() const;
    // The window's overlays as Escape sees them, the tour as last set.
    window_logic::EscapeState escape_state() const;

    // The window hands its QML the objects the screens bind to.
    friend class WindowStates;

    QPointer<QQuickItem> main_keys_;
    ShellState* shell_;
    DialogsState* dialogs_;
    WindowActionStates states_;
    PeerControllers peers_;
    bool escape_enabled_ = false;
    bool start_key_enabled_ = false;
    QString update_version_;
    DeferredReactions reactions_;
    bool reacting_ = false;

#include "vokari/ui/navigation_controller_derived.inc"
};

}  // namespace vokari::ui
