// The screen groups' controllers on the typed state objects, without a window: their guards, and the
// order in which they change states and fire callbacks (one log holds both).
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/account_state.hpp"
#include "vokari/ui/contact_state.hpp"
#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/devices_state.hpp"
#include "vokari/ui/dialogs_state.hpp"
#include "vokari/ui/history_state.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/service_page_state.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/session_state.hpp"
#include "vokari/ui/settings_controller.hpp"
#include "vokari/ui/settings_state.hpp"
#include "vokari/ui/setup_state.hpp"
#include "vokari/ui/shell_state.hpp"
#include "vokari/ui/venue_controller.hpp"
#include "vokari/ui/venue_state.hpp"
#include "vokari/ui/voices_controller.hpp"
#include "vokari/ui/voices_state.hpp"
#include "vokari/ui/wizard_controller.hpp"

#include <QDate>
#include <QMetaProperty>
#include <QObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace vokari::ui {
namespace {

using Log = std::vector<std::string>;

// Writes down every change of a watched state object as "group.state=value", in order.
class ChangeLog : public QObject {
    Q_OBJECT

public:
    // Keeps a reference to the log it is given and writes through it on each change, so the log
    // has to outlive this object. Window does this by declaring its log ahead of its ChangeLog.
    explicit ChangeLog(Log& log) : log_(log) {}

    // Names the state object after its group, then ties the notify signal of each property its
    // class declares to note(). note() later reads the group back from the object's name, so a
    // name changed afterwards would also change the text in the log.
    void watch(QObject& state, const char* group) {
        state.setObjectName(QString::fromLatin1(group));
        const QMetaObject* meta = state.metaObject();
        // The slot is looked up by its signature because the connection below is made from
        // QMetaMethods, both the signal's and the slot's. The lookup needs note() to stay under
        // Q_SLOTS with no arguments; renamed or moved out, it is not found, the connections fail
        // at run time with no more than a warning, and the log stays empty.
        const QMetaMethod note = metaObject()->method(metaObject()->indexOfSlot("note()"));
        // Starts at the class's own offset, so properties inherited from a base class, objectName
        // among them, are not watched.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            if (meta->property(i).hasNotifySignal()) connect(&state, meta->property(i).notifySignal(), this, note);
        }
    }

public Q_SLOTS:
    // Runs directly inside the setter that emitted the signal, since all these objects live on one
    // thread, and that puts the lines in the order the writes happened. It depends on sender() and
    // senderSignalIndex(), which mean something only while a signal is calling it, so it must not
    // be called by hand.
    void note() {
        QObject* state = sender();
        const QMetaObject* meta = state->metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            // One slot serves all the properties, so the index of the emitting signal tells which
            // property changed. The value is then read back from the property itself, which is why
            // the signals need no particular arguments.
            if (p.notifySignalIndex() != senderSignalIndex()) continue;
            const QVariant value = p.read(state);
            // Enumerations show as their key and flags as words, which keeps the expected logs
            // readable: a phase of Connecting becomes "session.session_phase=Connecting". An
            // emptied text ends right after the equals sign, as in "session.session_error_text=".
            // An enum value without a key also shows as empty.
            const QString shown = p.isEnumType() ? QString::fromLatin1(p.enumerator().valueToKey(value.toInt()))
                                  : value.metaType().id() == QMetaType::Bool ? (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                                                            : value.toString();
            log_.push_back(state->objectName().toStdString() + "." + p.name() + "=" + shown.toStdString());
        }
    }

private:
    // Refers to the log of the Window that owns this object; nothing is copied, so callbacks and
    // state changes land in the same list.
    Log& log_;
};

// The window's derived values a start reads, as set here.
class RecordingPort final : public WindowActionPort {
public:
    // Both answers start as yes, so a case states only what it takes away. They are plain fields
    // read at the moment the controller asks, so a case may change them after the window has been
    // built.
    bool ready = true;
    bool routes = true;
    // What the program's start does on hearing the session controller's start.
    std::function<void()> on_start_clicked;

    // Returns the field as set and does not follow the account or the devices. A case that signs
    // the account out and wants the service unready has to say both.
    bool service_ready() const override { return ready; }
    bool live_routes_ready() const override { return routes; }
};

// A signed-in window at rest with two overlays open; the log starts once the case has set it up.
struct Window {
    // The declaration order of the members matters throughout this struct. The log and the port
    // come first because they are destroyed last: the callbacks below write to both, and their
    // connections end when the ChangeLog, declared further down, is destroyed.
    Log log;
    RecordingPort port;
    // The session's and the pickers' controllers, which make their states; each is linked to the
    // other groups once all are made, and the cases set their states through their test seams.
    SessionController controller{port};
    // An alias of the state the controller made, not a copy: setting it here is what the
    // controller sees. The same holds for the other state references, each of which must follow
    // the controller it is taken from, because members are initialised in the order of their
    // declaration.
    SessionState& session = controller.session_for_test();
    DevicesController pickers;
    DevicesState& devices = pickers.devices_for_test();
    // The navigation, which makes the shell's and the dialogs' states; the cases set them through
    // its test seam. It is handed the other groups and its peers once they are all made.
    NavigationController navigation;
    ShellState& shell = navigation.shell_for_test();
    DialogsState& dialogs = navigation.dialogs_for_test();
    // The venue's controller makes the venue's states; the cases set them through its test seam.
    VenueController venue_screens;
    VenueScreenState& venue = venue_screens.venue_for_test();
    // The voice pages' controller, which makes their states and alone shuts the pages the navigation
    // closes; the cases set those states through its test seam.
    VoicesController voice_pages;
    VoicesState& voices = voice_pages.voices_for_test();
    // The settings pages' controller, which makes their states and alone opens and closes the
    // settings window; the cases set those states through its test seam.
    SettingsController settings_window;
    SettingsState& settings = settings_window.settings_for_test();
    // The setup's controller, which makes its states; the cases set them through its test seam.
    WizardController wizard{devices, session, shell, settings, dialogs};
    // The wizard takes five of the other groups' states in its constructor, so it can be declared
    // only after the controllers that make them.
    SetupState& setup = wizard.setup_for_test();
    // Besides recording changes, it is the context object of the connections made in the
    // constructor, so those connections end with it, before the log and the port they use are
    // gone.
    ChangeLog changes{log};
    // The sign-in's own controller, which makes the account's states and closes what the others
    // shut; the cases set those states through its test seam.
    AccountController sign_in{shell, settings, venue};
    // The sign-in controller is built on the shell, settings and venue states, and the key
    // controller further down on this account state in turn, which fixes the order of the two.
    AccountState& account = sign_in.account_for_test();
    // Gathers the addresses of the ten groups by position, so the order here has to match the
    // fields of WindowActionStates. It names the service page, which is declared later; that works
    // because it is called from the constructor's body, when all members exist.
    WindowActionStates groups() {
        return {&session, &account, &setup, &devices, &shell, &venue, &voices, &settings, &dialogs, &service_page};
    }
    // Lists four of the peers; the key controller and the wizard are filled in at the start of the
    // constructor, before this is handed to the session controller.
    PeerControllers peers{&pickers, &sign_in, &venue_screens, &settings_window};
    ServiceKeysController keys{account, session, shell, venue, settings};
    // The key controller makes the service page's state, so this is the last of the groups to come
    // into being.
    ServicePageState& service_page = keys.service_page_for_test();

    // Wires the window in stages: the controllers get the groups and each other, their requests
    // are tied to the log, the resting states are set, and only then are the states watched.
    // Because the watch comes last, setting up the resting window leaves no state changes in the
    // log.
    Window() {
        // Both peers go in before link_groups below receives the struct, so that the session
        // controller gets the complete set.
        peers.service_keys = &keys;
        peers.wizard = &wizard;
        pickers.link_groups(DevicesGroups{groups()});
        controller.link_groups(groups(), peers);
        navigation.set_peers(groups(), {&pickers, &sign_in, &venue_screens, &settings_window, &wizard, &voice_pages,
                                        &controller, &keys});
        // The session controller's starts, in the same log as the callbacks.
        QObject::connect(&controller, &SessionController::start_requested, &changes, [this] {
            // The line is logged before the handler runs, so whatever the handler changes stands
            // after "start_clicked" in the log. With no handler set, the request is merely
            // recorded and the session stays in the states the controller gave it.
            log.push_back("start_clicked");
            if (port.on_start_clicked) port.on_start_clicked();
        });
        QObject::connect(&venue_screens, &VenueController::venue_start_requested, &changes,
                         [this] { log.push_back("start_venue"); });
        QObject::connect(&venue_screens, &VenueController::venue_recharge_requested, &changes,
                         [this] { log.push_back("venue_recharge"); });
        // And its stops.
        QObject::connect(&controller, &SessionController::stop_requested, &changes,
                         [this] { log.push_back("stop_translation"); });
        QObject::connect(&venue_screens, &VenueController::venue_stop_requested, &changes,
                         [this] { log.push_back("stop_venue"); });
        // Only the first row spells out std::pair; the element type of the list is taken from it
        // and the other rows are converted. That works because these signals share one type: a
        // signal with arguments could not join the table and needs a connection of its own.
        for (auto [signal, name] : {std::pair{&NavigationController::sign_in_cancelled, "sign_in_cancelled"},
                                    {&NavigationController::google_bind_cancelled, "google_bind_cancelled"},
                                    {&NavigationController::setup_tips_finished, "setup_tips_finished"},
                                    {&NavigationController::account_sync_requested, "account_sync_requested"},
                                    {&NavigationController::sign_in_options_requested, "sign_in_options_requested"}}) {
            // The name is captured through an initialiser because it is a structured binding,
            // which not every compiler lets a lambda capture directly. It is a copied pointer to a
            // string literal, so it stays valid after the loop.
            QObject::connect(&navigation, signal, &changes, [this, name = name] { log.push_back(name); });
        }
        // The controllers refer to each other in circles, the key controller to the sign-in and
        // the sign-in to the key controller for one, so constructors cannot pass them all. These
        // setters close the circles once every controller exists.
        keys.set_devices_controller(&pickers);
        keys.set_account_controller(&sign_in);
        sign_in.set_service_keys(&keys);
        pickers.set_venue_controller(&venue_screens);
        pickers.set_service_keys(&keys);
        wizard.set_devices_controller(&pickers);
        sign_in.set_settings_controller(&settings_window);
        keys.set_settings_controller(&settings_window);
        keys.set_venue_controller(&venue_screens);
        wizard.set_settings_controller(&settings_window);
        wizard.set_navigation(&navigation);
        controller.set_navigation(&navigation);
        // What the controllers hand on to the program, in the same log.
        QObject::connect(&sign_in, &AccountController::sign_in_options_requested, &changes,
                         [this] { log.push_back("load_sign_in_options"); });
        QObject::connect(&keys, &ServiceKeysController::service_mode_requested, &changes, [this](AccessMode access) {
            // Anything but the managed mode is written as own keys, so an access mode added later
            // would show under that name until it gets its own text.
            log.push_back(access == AccessMode::Managed ? "set_service_mode managed" : "set_service_mode own keys");
        });
        QObject::connect(&keys, &ServiceKeysController::service_provider_requested, &changes,
                         [this](ServiceProvider provider) {
                             // The provider is logged by its number, so the expected lines depend
                             // on the enum's values: choosing Qwen gives "set_service_provider 3"
                             // and Doubao gives "set_service_provider 0".
                             log.push_back("set_service_provider " + std::to_string(static_cast<int>(provider)));
                         });
        QObject::connect(&keys, &ServiceKeysController::service_node_requested, &changes,
                         [this](ServiceNode node) { log.push_back("select_service_node " + std::to_string(static_cast<int>(node))); });
        QObject::connect(&venue_screens, &VenueController::venue_setting_requested, &changes, [this](VenueField field, int value) {
            // Writes the field's number first and the value second, so "save_venue_settings 2 3"
            // means that field 2 was given the value 3.
            log.push_back("save_venue_settings " + std::to_string(static_cast<int>(field)) + " " + std::to_string(value));
        });
        QObject::connect(&pickers, &DevicesController::device_refresh_requested, &changes,
                         [this] { log.push_back("refresh_audio_devices"); });
        // The resting states are chosen so that an action's writes can be seen. An equal value is
        // not reported as a change, so a state that a controller resets has to start out different
        // from what it is reset to.
        account.set_signed_in(true);
        // Starts away from AnyMethod so that opening the sign-in dialog, which goes back to any
        // method, leaves a line in the log.
        account.set_login_method(SignInMethod::LinkPhone);
        // A recognisable text, which returns as "service_page.key_dialog_workspace_text=ws-1"
        // whenever the key dialog opens.
        service_page.set_workspace_id_text(QStringLiteral("ws-1"));
        service_page.set_service_provider(ServiceProvider::Gemini);
        // This picker and the language picker start open, so each test shows whether its action
        // shuts them, shuts one of them or leaves them alone. Tests that need a bare window close
        // both first.
        service_page.set_service_picker_open(true);
        devices.set_language_picker_open(true);
        shell.set_windows_platform(true);
        settings.set_settings_page(SettingsPage::AccountPage);
        // There has to be an old line for its clearing to be seen: emptying a line that is already
        // empty would write nothing.
        session.set_session_error_text(QStringLiteral("old error"));
        // Captions that began today: a start today leaves the day line as it is.
        session.set_session_day(QDate::currentDate().toString(Qt::ISODate));
        // The first row is typed as a pair of QObject pointer and name, so the differing state
        // classes in the other rows convert to that base. The names given here are the prefixes
        // the expected logs use.
        for (auto [state, group] : {std::pair<QObject*, const char*>{&session, "session"}, {&account, "account"},
                                    {&setup, "setup"}, {&devices, "devices"}, {&shell, "shell"},
                                    {&venue, "venue"}, {&voices, "voices"}, {&settings, "settings"},
                                    {&dialogs, "dialogs"}, {&service_page, "service_page"}}) {
            changes.watch(*state, group);
        }
        // The status line is the session controller's own.
        QObject::connect(&controller, &SessionController::status_text_changed, &changes, [this] {
            // The text is not a property of the watched session state, so the ChangeLog cannot
            // pick it up. It is logged by hand in the same form, under the session's name, to keep
            // its place among the other lines.
            log.push_back("session.status_line=" + controller.status_text().toStdString());
        });
        // So is the device refresh waiting for its answer.
        QObject::connect(&pickers, &DevicesController::audio_refresh_requested_changed, &changes, [this] {
            // This flag belongs to the controller and not to the devices state, hence a line of
            // its own written in the ChangeLog's form.
            log.push_back(std::string("devices.audio_refresh_requested=") +
                          (pickers.audio_refresh_requested() ? "true" : "false"));
        });
    }
};

// The window's derived states, following their inputs while this lives, each computed by the
// controller of its group as on the real window.
struct Derived {
    // Only a reference: the window must outlive this object, whose destructor still calls into the
    // window's controllers.
    Window& w;
    // The controller of the group the window here has no controller of, with the states it makes.
    HistoryController history_controller;
    // The history state lives here and not in the window, which is why the links have to be taken
    // down before this object goes.
    HistoryState& history = history_controller.history_for_test();

    // Collects the window's states and the history made here and hands the same set to each
    // controller that computes derived values. From then on, a change to an input updates what
    // depends on it, and those updates reach the log as well.
    explicit Derived(Window& window) : w(window) {
        DerivedInputs inputs;
        inputs.session = &w.session;
        inputs.devices = &w.devices;
        inputs.account = &w.account;
        inputs.setup = &w.setup;
        inputs.history = &history;
        inputs.shell = &w.shell;
        inputs.venue = &w.venue;
        inputs.voices = &w.voices;
        inputs.settings = &w.settings;
        inputs.service_page = &w.service_page;
        link(inputs);
    }
    // Links the controllers to empty inputs. The body of a destructor runs before the members are
    // destroyed, so the window's controllers let go of the history state while it still exists.
    // The derived values keep what they last held.
    ~Derived() { link({}); }

    // Serves both ways: with filled inputs it starts the following, with empty ones it ends it. A
    // controller that gains derived values has to be added here once, and is then covered in both
    // directions.
    void link(const DerivedInputs& inputs) {
        w.controller.link_derived(inputs);
        w.pickers.link_derived(inputs);
        w.sign_in.link_derived(inputs);
        w.wizard.link_derived(inputs);
        w.navigation.link_derived(inputs);
        history_controller.link_derived(inputs);
        w.voice_pages.link_derived(inputs);
        w.settings_window.link_derived(inputs);
    }
};

// The session button shuts the service picker first and the language picker second. Escape looks
// at them the other way round, so this constant does not suit the Escape tests.
const Log overlays_closed{"service_page.service_picker_open=false", "devices.language_picker_open=false"};

// Takes the first list by value and appends to that copy, so the shared constants passed in stay
// unchanged.
Log joined(Log a, const Log& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One row of a table test. The arrangement may be null, which means the window exactly as its
// constructor leaves it. The expected log is the whole log in order, so an extra write, a missing
// one or two swapped ones all fail the case.
struct Case {
    const char* name;
    std::function<void(Window&)> arrange;
    Log expected;
};

// Gives each case a window of its own, so nothing carries over between rows. The log is emptied
// after the arrangement, which leaves only what the action writes, and the trace adds the case's
// name to a failure.
void run_cases_on(const std::vector<Case>& cases, const std::function<void(Window&)>& act) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        if (c.arrange) c.arrange(w);
        w.log.clear();
        act(w);
        EXPECT_EQ(w.log, c.expected);
    }
}

// The cases of the service and key controller, whose guards read the window's derived values:
// these follow their inputs while the case arranges them, and then stay as they are, so the log
// holds only what the action writes.
void run_key_cases(const std::vector<Case>& cases, const std::function<void(ServiceKeysController&)>& act) {
    // The loop differs from run_cases_on in one point: the derived values are live during the
    // arrangement only.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        {
            // The inner block ends the following before the log is cleared, so whatever linking,
            // arranging and unlinking wrote is dropped. During the action the derived values stand
            // still and add no lines of their own.
            Derived derived(w);
            if (c.arrange) c.arrange(w);
        }
        w.log.clear();
        act(w.keys);
        EXPECT_EQ(w.log, c.expected);
    }
}

// The venue page with its input and output chosen.
void venue_ready_to_start(Window& w) {
    // Sets the mode and both voice devices but leaves the venue not live. The top-up cases use it
    // so that the balance alone stands in the way of the start.
    w.session.set_session_mode(SessionMode::Venue);
    w.venue.set_venue_speak_input_ready(true);
    w.venue.set_venue_voice_output_ready(true);
}

TEST(SessionController, TheSessionButtonStartsStopsOrAsksFirst) {
    // The key dialog is shown through account.low_balance; its workspace field is filled before
    // that, so the dialog comes up with the text in place.
    const Log key_dialog{"service_page.key_dialog_workspace_text=ws-1", "account.low_balance=true"};
    // The method is reset before the dialog shows, and the options are asked for once it is up.
    // The first line appears because the resting window has another method set.
    const Log sign_in{"account.login_method=AnyMethod", "account.sign_in_dialog_open=true", "load_sign_in_options"};
    run_cases_on(
        {
            {"meeting, service ready: the states first, then the start",
             nullptr,
             joined(overlays_closed, {"session.session_active=true", "session.session_phase=Connecting",
                                      "session.status_line=正在连接", "session.session_error_text=",
                                      "start_clicked"})},
            {"meeting, service not ready: the key dialog",
             [](Window& w) { w.port.ready = false; },
             joined(overlays_closed, key_dialog)},
            {"meeting, signed out: the sign-in dialog",
             [](Window& w) {
                 // Both are set because the port does not follow the account. The outcome shows
                 // that being signed out comes before the missing key: the sign-in dialog opens,
                 // not the key dialog.
                 w.port.ready = false;
                 w.account.set_signed_in(false);
             },
             joined(overlays_closed, sign_in)},
            {"meeting running: stops it",
             [](Window& w) { w.session.set_session_active(true); },
             joined(overlays_closed, {"session.session_active=false", "session.session_error_text=", "stop_translation"})},
            {"venue live: stops it",
             [](Window& w) {
                 // The live flag goes with the venue mode here, and the button then stops the
                 // venue. No session state is written, since the meeting's states play no part in
                 // it.
                 w.session.set_session_mode(SessionMode::Venue);
                 w.venue.set_venue_live(true);
             },
             joined(overlays_closed, {"stop_venue"})},
            {"venue idle, service ready: starts it",
             [](Window& w) { w.session.set_session_mode(SessionMode::Venue); },
             joined(overlays_closed, {"start_venue"})},
            {"venue idle, the balance short of a start: the top-up, not the start",
             [](Window& w) {
                 // The venue is ready in every other respect, so it is the blocker that turns the
                 // start into the top-up request.
                 venue_ready_to_start(w);
                 w.account.set_start_blocker(StartBlocker::TopUpToStart);
             },
             joined(overlays_closed, {"venue_recharge"})},
            {"venue idle, a start refused for the balance: the top-up again",
             [](Window& w) {
                 // No blocker is set here: the offer that a refused start left behind is enough by
                 // itself to lead to the top-up.
                 venue_ready_to_start(w);
                 w.venue.set_venue_top_up_offered(true);
             },
             joined(overlays_closed, {"venue_recharge"})},
            {"venue live, the balance short: still stops it",
             [](Window& w) {
                 // A live venue is stopped before the balance is looked at; otherwise a user short
                 // of money could not end a running venue with this button.
                 w.session.set_session_mode(SessionMode::Venue);
                 w.venue.set_venue_live(true);
                 w.account.set_start_blocker(StartBlocker::TopUpToStart);
             },
             joined(overlays_closed, {"stop_venue"})},
            {"venue idle, service not ready: the key dialog for the venue",
             [](Window& w) {
                 // The dialog is marked as the venue's before anything of it shows, so one extra
                 // line stands ahead of the meeting's usual key dialog lines.
                 w.session.set_session_mode(SessionMode::Venue);
                 w.port.ready = false;
             },
             joined(overlays_closed, joined({"service_page.key_dialog_venue=true"}, key_dialog))},
            {"venue idle, signed out: nothing beyond the overlays",
             [](Window& w) {
                 // The port still reports the service as ready, and yet neither a start nor a
                 // dialog follows: in the venue mode the signed-out account alone ends the action,
                 // after the overlays have been shut.
                 w.session.set_session_mode(SessionMode::Venue);
                 w.account.set_signed_in(false);
             },
             overlays_closed},
            {"audio preparing: cancelled, then stopped, the overlays kept",
             [](Window& w) {
                 // Both flags are up, while a pending start alone is refused by the next case. The
                 // preparation therefore has to be checked first, or it could not be cancelled. It
                 // is also checked before the overlays are shut, which is why both pickers stay
                 // open.
                 w.session.set_audio_preparing(true);
                 w.session.set_start_pending(true);
             },
             {"session.audio_preparing=false", "session.start_pending=false", "stop_translation"}},
            {"a start pending: refused",
             [](Window& w) { w.session.set_start_pending(true); },
             {}},
            {"the Hi-Fi guide open: refused",
             [](Window& w) { w.setup.set_hifi_guide_open(true); },
             {}},
            {"meeting, routes not ready: says so and starts nothing",
             [](Window& w) { w.port.routes = false; },
             joined(overlays_closed, {"session.session_error_text=请检查音频设备"})},
            {"meeting, routes not ready, English: says so in English",
             [](Window& w) {
                 // The language is read when the line is written, so the same refusal comes out in
                 // English once the shell says so.
                 w.port.routes = false;
                 w.shell.set_english_ui(true);
             },
             joined(overlays_closed, {"session.session_error_text=Check audio devices"})},
            {"meeting running, routes gone: still stops it",
             [](Window& w) {
                 // Missing routes hold back a start only. A running meeting is stopped without
                 // asking for them, with the same lines as when they are present.
                 w.port.routes = false;
                 w.session.set_session_active(true);
             },
             joined(overlays_closed, {"session.session_active=false", "session.session_error_text=", "stop_translation"})},
            {"venue idle, routes not ready: the venue decides for itself",
             [](Window& w) {
                 // The meeting's route check does not apply in the venue mode, and the request
                 // goes out as usual.
                 w.port.routes = false;
                 w.session.set_session_mode(SessionMode::Venue);
             },
             joined(overlays_closed, {"start_venue"})},
        },
        [](Window& w) { w.controller.press_session_button(); });
}

// A refused start is refused before anything of it is shown: "connecting" never shows, the
// program's start step is not reached, and the line is the refusal's own.
TEST(SessionController, AStartRefusedAtOnceRestoresTheScreen) {
    // Each row brings its own way of refusing the start and the error line that should be left
    // afterwards. The blocked start writes no line, so the old one stays; the program's check
    // writes its own reason.
    const struct {
        const char* name;
        std::function<void(Window&)> refuse;
        QString error_after;
    } cases[] = {
        {"blocked until the account changes", [](Window& w) { w.controller.block_start(); }, "old error"},
        {"refused by the program's check",
         [](Window& w) {
             // The check is kept by the controller and runs during the button press further down,
             // not here. It writes the reason itself through refuse_start and then answers no; the
             // controller adds no text of its own.
             w.controller.set_start_check([&w] {
                 w.controller.refuse_start(QStringLiteral("请先停止会场口译"));
                 return false;
             });
         },
         "请先停止会场口译"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        // A known phase and status line are set first, so that a passing change to Connecting
        // could not hide behind an equal starting value.
        w.session.set_session_phase(SessionPhase::Idle);
        w.controller.show_status_line(QStringLiteral("准备就绪"));
        c.refuse(w);
        // The counts matter more than the end values: a start that showed itself active and then
        // went back would end with the right states but would have flickered on the screen. Zero
        // signals rules that out.
        QSignalSpy active(&w.session, &SessionState::session_active_changed);
        QSignalSpy phase(&w.session, &SessionState::session_phase_changed);
        w.controller.press_session_button();
        EXPECT_FALSE(w.session.session_active());
        EXPECT_EQ(active.count(), 0);
        EXPECT_EQ(phase.count(), 0);
        EXPECT_EQ(w.session.session_phase(), SessionPhase::Idle);
        EXPECT_EQ(w.controller.status_text(), QStringLiteral("准备就绪"));
        EXPECT_EQ(w.session.session_error_text(), c.error_after);
        // The log is not cleared in this test, which does no harm to the count: "start_clicked"
        // gets in only through the controller's start request.
        EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "start_clicked"), 0);
    }
}

// The program's check that admits the start comes before the screen shows it.
TEST(SessionController, TheProgramsCheckComesBeforeAnythingIsShown) {
    Window w;
    // Starts as true, so the test fails not only when the check comes too late but also when it is
    // never called.
    bool active_when_checked = true;
    w.controller.set_start_check([&] {
        active_when_checked = w.session.session_active();
        return true;
    });
    w.controller.press_session_button();
    EXPECT_FALSE(active_when_checked);
    EXPECT_TRUE(w.session.session_active());
    EXPECT_EQ(w.session.session_phase(), SessionPhase::Connecting);
    // An admitted start is passed on exactly once, after the screen shows it as connecting.
    EXPECT_EQ(std::count(w.log.begin(), w.log.end(), "start_clicked"), 1);
}

// A start the handler takes on (an audio preparation) keeps the handler's screen.
TEST(SessionController, AStartTheHandlerTakesOnKeepsItsScreen) {
    Window w;
    w.session.set_session_phase(SessionPhase::Idle);
    // Runs inside the start request, when the controller has already shown the session as active
    // and connecting. The handler replaces that with the preparation's states.
    w.port.on_start_clicked = [&w] {
        w.session.set_session_active(false);
        w.session.set_session_phase(SessionPhase::PreparingAudio);
        w.controller.show_status_line(QStringLiteral("正在准备音频…"));
    };
    w.controller.press_session_button();
    // Holds only if the controller writes nothing more to the phase or the status line after its
    // request returns; a late write would put Connecting back over the preparation.
    EXPECT_EQ(w.session.session_phase(), SessionPhase::PreparingAudio);
    EXPECT_EQ(w.controller.status_text(), QStringLiteral("正在准备音频…"));
}

// The fixed order of a meeting's start: active, phase, status line, old error cleared, then the
// request. The request comes last so that the handler finds the finished screen and may change it.
const Log meeting_start{"session.session_active=true", "session.session_phase=Connecting",
                        "session.status_line=正在连接", "session.session_error_text=", "start_clicked"};

// The key acts on the session the way the button does, and leaves a list or picker that is up
// where it is.
TEST(SessionController, TheKeyKeepsThePickersUp) {
    // The same guards as for the button, but none of the expected logs has the two lines that
    // close the pickers. Leaving them out is the point, as both pickers are open in the resting
    // window.
    run_cases_on(
        {
            {"at rest: starts", nullptr, meeting_start},
            {"running: stops", [](Window& w) { w.session.set_session_active(true); },
             {"session.session_active=false", "session.session_error_text=", "stop_translation"}},
            {"routes not ready: says so", [](Window& w) { w.port.routes = false; },
             {"session.session_error_text=请检查音频设备"}},
            {"service not ready: the key dialog", [](Window& w) { w.port.ready = false; },
             {"service_page.key_dialog_workspace_text=ws-1", "account.low_balance=true"}},
            {"a start pending: nothing", [](Window& w) { w.session.set_start_pending(true); }, {}},
        },
        [](Window& w) { w.controller.start_or_stop(); });
}

TEST(SessionController, StartStopAndTheRetries) {
    // The start as retry and reconnect make it, with the pickers shut first. The plain start
    // leaves them up and is compared with meeting_start alone.
    const Log start = joined(overlays_closed, meeting_start);
    const auto running = [](Window& w) { w.session.set_session_active(true); };
    const auto venue_live = [](Window& w) {
        w.session.set_session_mode(SessionMode::Venue);
        w.venue.set_venue_live(true);
    };
    // Sets the preparation without a pending start, so cancelling it writes a single state line
    // here, where the button test expects two.
    const auto preparing = [](Window& w) { w.session.set_audio_preparing(true); };
    const auto pending = [](Window& w) { w.session.set_start_pending(true); };
    // Four actions against similar situations. Retry ends what is still marked running, with a
    // stop request, and then starts; reconnect only takes the mark away and sends no stop. Both
    // start even when the routes are not ready, which the button refuses. Retry also unmarks a
    // live venue itself, since otherwise its own start would find the venue still live.
    const struct {
        const char* action;
        void (SessionController::*call)();
        std::vector<Case> cases;
    } actions[] = {
        {"start",
         &SessionController::start,
         {{"at rest: starts, the pickers left up", nullptr, meeting_start},
          {"running: nothing", running, {}},
          {"venue live: nothing", venue_live, {}},
          {"preparing: nothing", preparing, {}}}},
        {"stop",
         &SessionController::stop,
         {{"at rest: nothing", nullptr, {}},
          {"running: stops", running, {"session.session_active=false", "session.session_error_text=", "stop_translation"}},
          {"venue live: stops the venue", venue_live, {"stop_venue"}},
          {"preparing: cancels it", preparing,
           {"session.audio_preparing=false", "stop_translation"}}}},
        {"retry",
         &SessionController::retry,
         {{"at rest: starts", nullptr, start},
          {"still marked running: ended, then started", running,
           joined({"session.session_active=false", "stop_translation"}, start)},
          {"venue live: ended, then started", venue_live,
           joined({"stop_venue", "venue.venue_live=false"}, joined(overlays_closed, {"start_venue"}))},
          {"a start pending: nothing", pending, {}},
          {"routes not ready: starts all the same", [](Window& w) { w.port.routes = false; }, start}}},
        {"reconnect",
         &SessionController::reconnect,
         {{"at rest: starts", nullptr, start},
          {"still marked running: unmarked, never stopped, then started", running,
           joined({"session.session_active=false"}, start)},
          {"venue live: nothing", venue_live, {}},
          {"preparing: nothing", preparing, {}},
          {"routes not ready: starts all the same", [](Window& w) { w.port.routes = false; }, start}}},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.action);
        // The member pointer is copied into the lambda by name, because run_cases_on expects a
        // plain function of the window. The parentheses around the pointer expression are needed
        // for the call.
        run_cases_on(a.cases, [call = a.call](Window& w) { (w.controller.*call)(); });
    }
}

// The day line names the day the captions on screen began: a meeting's start or a venue going
// live sets it, their end leaves it.
TEST(SessionController, TheDayOfTheCaptionsIsTheDayTheyBegan) {
    Window w;
    // A day far in the past, so that a write of today's date cannot be mistaken for the value that
    // was there.
    w.session.set_session_day(QStringLiteral("2020-02-29"));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    w.controller.mark_running();
    EXPECT_EQ(w.session.session_day(), today);
    // Put back to the old day, because mark_running has just written today and an unwanted write
    // at the end of the session would otherwise look the same.
    w.session.set_session_day(QStringLiteral("2020-02-29"));
    w.controller.mark_stopped();
    w.venue.set_venue_live(false);
    EXPECT_EQ(w.session.session_day(), QStringLiteral("2020-02-29"));
    // Setting the venue's state is enough; the test calls no controller method for it. The day
    // line follows the live flag as it goes up.
    w.venue.set_venue_live(true);
    EXPECT_EQ(w.session.session_day(), today);
}

TEST(SessionController, ASecondStartWhileTheFirstIsPendingDoesNothing) {
    Window w;
    // The start handler marks the start pending, as the application's does.
    w.port.on_start_clicked = [&w] { w.session.set_start_pending(true); };
    w.controller.press_session_button();
    w.log.clear();
    // Both the button and the key are tried. The pending mark is looked at before the running
    // session, so the second press does not count as a stop either, and the session remains
    // active.
    w.controller.press_session_button();
    w.controller.start_or_stop();
    EXPECT_TRUE(w.log.empty());
    EXPECT_TRUE(w.session.session_active());
}

// The program's failure line goes or is corrected only while it is still the line shown for the
// cause the program means, whatever its words; any other line stays, and an equal text writes
// nothing.
TEST(SessionController, AFailureLineFollowsOnlyItsOwnCause) {
    using Cause = FailureCause;
    // The start of a failure text shared by several rows. Rows with the same words but different
    // causes show that the cause given decides, and not the text.
    const QString lost = QStringLiteral("虚拟麦克风不可用：");
    const QString not_installed = lost + QStringLiteral("未安装");
    // Each row shows a line for a cause and then acts on the controller. The expected log holds
    // what the action writes, and an empty one means that the line was left alone.
    struct LineCase {
        const char* name;
        QString shown;
        Cause shown_for;
        std::function<void(SessionController&)> act;
        Log expected;
    };
    // Clearing needs the same cause, so a microphone's line survives the return of the voice
    // output. Correcting needs it too, and a correction equal to the text shown writes nothing.
    const std::vector<LineCase> cases{
        {"its cause gone: the line goes", lost + QStringLiteral("断开"), Cause::VirtualMicrophone,
         [&](SessionController& c) { c.clear_failure_of(Cause::VirtualMicrophone); }, {"session.session_error_text="}},
        {"another cause's line stays", QStringLiteral("余额不足"), Cause::Other,
         [&](SessionController& c) { c.clear_failure_of(Cause::VirtualMicrophone); }, {}},
        {"another device's line stays", QStringLiteral("所选麦克风不可用，正在重试：断开"), Cause::Microphone,
         [&](SessionController& c) { c.clear_failure_of(Cause::VoiceOutput); }, {}},
        {"words alike but shown for no cause: the line stays", lost + QStringLiteral("断开"), Cause::Other,
         [&](SessionController& c) { c.clear_failure_of(Cause::VirtualMicrophone); }, {}},
        {"an empty line writes nothing", QString(), Cause::Other,
         [&](SessionController& c) { c.clear_failure_of(Cause::Other); }, {}},
        {"its cause named more exactly", lost + QStringLiteral("断开"), Cause::VirtualMicrophone,
         [&](SessionController& c) { c.correct_failure_of(Cause::VirtualMicrophone, not_installed); },
         {"session.session_error_text=" + not_installed.toStdString()}},
        {"already exact: nothing changes", not_installed, Cause::VirtualMicrophone,
         [&](SessionController& c) { c.correct_failure_of(Cause::VirtualMicrophone, not_installed); }, {}},
        {"another line is not replaced", QStringLiteral("余额不足"), Cause::Other,
         [&](SessionController& c) { c.correct_failure_of(Cause::VirtualMicrophone, not_installed); }, {}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        // Shows the line together with its cause, which the controller remembers. The log is
        // cleared right after, so that showing the line does not count.
        w.controller.show_failure(c.shown, c.shown_for);
        w.log.clear();
        c.act(w.controller);
        EXPECT_EQ(w.log, c.expected);
    }
}

// A line written over the program's failure line (a refused start's reason) has no cause of the
// program's: the device's return leaves it, as it leaves a line shown for no cause.
TEST(SessionController, ALineWrittenOverLosesTheFailuresCause) {
    Window w;
    w.controller.show_failure(QStringLiteral("译语输出不可用：设备未连接"), FailureCause::VoiceOutput);
    // Replaces both the text and the memory of the cause. Without that, the return of the voice
    // output below would wipe out the balance notice, which has nothing to do with the device.
    w.controller.refuse_start(QStringLiteral("余额不足"));
    w.log.clear();
    w.controller.clear_failure_of(FailureCause::VoiceOutput);
    EXPECT_TRUE(w.log.empty());
    EXPECT_EQ(w.session.session_error_text(), QStringLiteral("余额不足"));

    // The same failure shown again, this time not written over, is cleared by the same call. That
    // proves the earlier refusal to clear came from the line in between.
    w.controller.show_failure(QStringLiteral("译语输出不可用：设备未连接"), FailureCause::VoiceOutput);
    w.controller.clear_failure_of(FailureCause::VoiceOutput);
    EXPECT_TRUE(w.session.session_error_text().isEmpty());
    // A line shown as Other after a device's failure must not inherit that device's cause.
    w.controller.show_failure(QStringLiteral("余额不足"), FailureCause::Other);
    w.controller.clear_failure_of(FailureCause::VoiceOutput);
    EXPECT_EQ(w.session.session_error_text(), QStringLiteral("余额不足"));
}

// A refused start and an audio preparation write their states in the order the screens rely on:
// the session is not running before the line or the pending mark shows.
TEST(SessionController, TheProgramsStartStatesInOrder) {
    Window w;
    // The session is marked active first, so that taking the mark away leaves a line whose place
    // in the order can be checked.
    w.session.set_session_active(true);
    w.log.clear();
    w.controller.refuse_start(QStringLiteral("余额不足"));
    EXPECT_EQ(w.log, (Log{"session.session_active=false", "session.session_error_text=余额不足"}));

    // Needed again because refuse_start has just ended the session; without it, the first expected
    // line would not be written.
    w.session.set_session_active(true);
    w.log.clear();
    w.controller.begin_audio_preparation();
    // The session is taken out of the running state before the preparation shows, and the pending
    // mark comes last. The other way round, a screen could for a moment show a session both
    // running and being prepared.
    EXPECT_EQ(w.log, (Log{"session.session_active=false", "session.audio_preparing=true", "session.start_pending=true"}));
    w.log.clear();
    w.controller.end_audio_preparation();
    // The marks go in the same order as they came, preparation first. The session's mark is not
    // touched: it was cleared when the preparation began.
    EXPECT_EQ(w.log, (Log{"session.audio_preparing=false", "session.start_pending=false"}));
}

TEST(SessionController, CancelOfAnAudioPreparation) {
    run_cases_on(
        {
            {"nothing running", nullptr, {}},
            {"preparing",
             [](Window& w) {
                 // A preparation normally holds both marks, and cancelling it drops both. The case
                 // after this one has the pending mark alone, which belongs to some other start
                 // and is therefore kept.
                 w.session.set_audio_preparing(true);
                 w.session.set_start_pending(true);
             },
             {"session.audio_preparing=false", "session.start_pending=false"}},
            {"a start pending with no preparation: kept",
             [](Window& w) { w.session.set_start_pending(true); },
             {}},
            {"the Hi-Fi setup running keeps its start pending",
             [](Window& w) {
                 // The marks are the same as in the preparing case, but the audio setup has been
                 // reported as started. It holds the pending mark for itself, so the cancel ends
                 // only the preparation.
                 w.session.set_audio_preparing(true);
                 w.session.set_start_pending(true);
                 w.wizard.audio_setup_started();
             },
             {"session.audio_preparing=false"}},
        },
        [](Window& w) { w.controller.cancel_audio_preparation(); });
}

// Signed in with the user's own keys and none stored, a key is missing.
TEST(ServiceKeysController, MissingKeyNoticeOpensTheServicePageUnderTheKeyDialog) {
    // The page is turned before the settings window shows, so the window does not come up on the
    // old page. The key dialog's states are written in between, and the window becomes visible
    // last.
    const Log opened{"settings.settings_page=ServicePage", "service_page.key_dialog_workspace_text=ws-1",
                     "account.low_balance=true", "settings.settings_visible=true"};
    // Puts an arrangement on top of the user's own keys; null adds nothing. The inner lambda
    // copies the function it is given, because it is stored in the table and runs long after this
    // call has returned.
    const auto own_keys_and = [](std::function<void(Window&)> more) {
        return [more](Window& w) {
            w.service_page.set_access_mode(ui::AccessMode::PersonalKey);
            if (more) more(w);
        };
    };
    // Uses the runner with derived values, since whether a key is missing is worked out from the
    // mode and the stored keys. Each refused case differs from the first in one respect, which is
    // thus shown to be enough to stop the notice.
    run_key_cases(
        {
            {"a key missing", own_keys_and(nullptr), opened},
            {"the managed service", nullptr, {}},
            {"a key stored", own_keys_and([](Window& w) { w.service_page.set_provider_flags({true, true, true, true}); }), {}},
            {"a Google sign-in pending", own_keys_and([](Window& w) { w.account.set_google_sign_in_pending(true); }), {}},
            {"a meeting running", own_keys_and([](Window& w) { w.session.set_session_active(true); }), {}},
            {"the venue live", own_keys_and([](Window& w) { w.venue.set_venue_live(true); }), {}},
        },
        [](ServiceKeysController& keys) { keys.configure_api_key(); });
}

TEST(ServiceKeysController, ServiceModeSwitch) {
    // The picker is shut before the mode is requested, so a slow answer from the program cannot
    // leave it standing open. The refused cases expect nothing at all, which means the picker
    // stays up too.
    const Log switched{"service_page.service_picker_open=false", "set_service_mode managed"};
    run_key_cases(
        {
            {"signed in and idle", nullptr, switched},
            {"signed out", [](Window& w) { w.account.set_signed_in(false); }, {}},
            {"a meeting running", [](Window& w) { w.session.set_session_active(true); }, {}},
            {"the venue live", [](Window& w) { w.venue.set_venue_live(true); }, {}},
        },
        [](ServiceKeysController& keys) { keys.choose_service_mode(ui::AccessMode::Managed); });
}

TEST(WizardController, HifiGuideOpensAtTheStepTheCableCallsFor) {
    // The pickers are shut before the guide opens, so that it does not come up beneath them.
    const Log closes_overlays{"devices.device_picker_open=false", "devices.list_overlay_open=false",
                              "setup.hifi_guide_open=true"};
    // Both of these start closed in the resting window. They are opened here because closing
    // something already closed would not show in the log.
    const auto overlays_open = [](Window& w) {
        w.devices.set_device_picker_open(true);
        w.devices.set_list_overlay_open(true);
    };
    run_cases_on(
        {
            {"cable absent: the download step",
             [&](Window& w) {
                 // With the cable absent no step line is expected: the guide opens at the step it
                 // already has. With the cable present it is moved on to step 1 before it shows.
                 overlays_open(w);
                 w.setup.set_hifi_cable_absent(true);
             },
             joined({"setup.hifi_guide_entry=AudioSettingsEntry"}, closes_overlays)},
            {"cable present: the install step",
             overlays_open,
             joined({"setup.hifi_guide_entry=AudioSettingsEntry", "setup.hifi_guide_step=1"}, closes_overlays)},
            {"not Windows",
             [&](Window& w) {
                 // Off Windows the call does nothing at all: even the two open pickers are left as
                 // they are, because the platform is checked before anything is shut.
                 overlays_open(w);
                 w.shell.set_windows_platform(false);
             },
             {}},
        },
        [](Window& w) {
            w.wizard.open_hifi_guide(vokari::ui::HifiGuideEntry::AudioSettingsEntry);
        });
}

TEST(ServiceKeysController, ServiceChoice) {
    // The index is a plain number so that rows may hold values which name no service, such as -1
    // or the largest int.
    struct Row {
        const char* name;
        int index;
        std::function<void(Window&)> arrange;
        Log expected;
    };
    // The picker closes after the choice has been stored and requested. The mode switch does it
    // the other way round, so the two logs cannot share their order.
    const Log closed{"service_page.service_picker_open=false"};
    // A choice has to pass both the range of services and the list of selectable ones. Index 4 is
    // refused even with five entries marked selectable, so the list alone does not admit it; index
    // 3 is refused with a list of one entry, so the list is not read past its end. The venue's row
    // saves a venue setting and writes no service_provider line, which leaves the meeting's
    // service alone.
    const std::vector<Row> rows{
        {"service 0", 0, nullptr, joined({"service_page.service_provider=Doubao", "set_service_provider 0"}, closed)},
        {"service 3", 3, nullptr, joined({"service_page.service_provider=Qwen", "set_service_provider 3"}, closed)},
        {"not selectable", 1, nullptr, {}},
        {"above the services", 4, [](Window& w) { w.account.set_service_selectable({true, true, true, true, true}); }, {}},
        {"negative", -1, nullptr, {}},
        {"far above the services", std::numeric_limits<int>::max(),
         [](Window& w) { w.account.set_service_selectable({true, true, true, true, true}); }, {}},
        {"no row for it", 3, [](Window& w) { w.account.set_service_selectable({true}); }, {}},
        {"a meeting running", 0, [](Window& w) { w.session.set_session_active(true); }, {}},
        {"the venue live", 0, [](Window& w) { w.venue.set_venue_live(true); }, {}},
        {"signed out", 0, [](Window& w) { w.account.set_signed_in(false); }, {}},
        {"for the venue: saved as the venue's service, the meeting's kept", 3,
         [](Window& w) { w.service_page.set_service_picker_for_venue(true); }, joined({"save_venue_settings 2 3"}, closed)},
    };
    for (const Row& row : rows) {
        // A table of one case for each row, because the action itself depends on the row's index
        // and the runner takes a single action for all its cases.
        run_key_cases({{row.name, row.arrange, row.expected}},
                      [&row](ServiceKeysController& keys) {
                          // The cast lets numbers outside the named services reach the controller,
                          // whose own check has to refuse them.
                          keys.select_translation_service(static_cast<ServiceProvider>(row.index));
                      });
    }
}

TEST(ServiceKeysController, NodeChoiceOnlyForTheManagedServiceAtRest) {
    struct Row {
        const char* name;
        // A double, because the values to be refused include 1.5 and infinity, which an integer
        // could not hold. The controller has to check before it converts: cut to a whole number,
        // 1.5 would pass as Shanghai.
        double index;
        std::function<void(Window&)> arrange;
        Log expected;
    };
    // The region picker is opened so that its closing shows in the accepted rows, and so that the
    // refused rows prove it stays open.
    const auto managed = [](Window& w) {
        w.service_page.set_access_mode(ui::AccessMode::Managed);
        w.service_page.set_region_picker_open(true);
    };
    // Applies the managed setup first and the extra step second, so the extra step wins: the
    // own-keys row turns the access mode back. Unlike own_keys_and above, it calls the step
    // without asking whether there is one.
    const auto managed_and = [managed](std::function<void(Window&)> more) {
        return [managed, more](Window& w) {
            managed(w);
            more(w);
        };
    };
    // Accepted choices write the node, shut the picker and only then send the request. Just 1 and
    // 2 appear as accepted here; -1 and 3 are the values beyond either end.
    const std::vector<Row> rows{
        {"Shanghai", 1, managed, {"service_page.service_node_index=Shanghai", "service_page.region_picker_open=false", "select_service_node 1"}},
        {"Singapore", 2, managed, {"service_page.service_node_index=Singapore", "service_page.region_picker_open=false", "select_service_node 2"}},
        {"below the rows", -1, managed, {}},
        {"above the rows", 3, managed, {}},
        {"between the rows", 1.5, managed, {}},
        {"not a number", std::numeric_limits<double>::infinity(), managed, {}},
        {"own keys", 1, managed_and([](Window& w) { w.service_page.set_access_mode(ui::AccessMode::PersonalKey); }), {}},
        {"a meeting running", 1, managed_and([](Window& w) { w.session.set_session_active(true); }), {}},
        {"the venue live", 1, managed_and([](Window& w) { w.venue.set_venue_live(true); }), {}},
    };
    for (const Row& row : rows) {
        run_key_cases({{row.name, row.arrange, row.expected}},
                      [&row](ServiceKeysController& keys) { keys.choose_service_node(row.index); });
    }
}

TEST(ServiceKeysController, ServiceHighlightStepsOverWhatMayBeChosen) {
    // The usual rows: 0 and 3 may be chosen, 5 (the settings entry) always.
    const std::vector<Case> cases{
        {"forward from 0", [](Window& w) { w.service_page.set_service_picker_highlight(0); }, {"service_page.service_picker_highlight=5"}},
        {"forward from 5", [](Window& w) { w.service_page.set_service_picker_highlight(5); }, {"service_page.service_picker_highlight=3"}},
    };
    run_key_cases(cases, [](ServiceKeysController& keys) { keys.move_service_highlight(true); });
}

TEST(WizardController, CableDetectionAsksForARefreshOnlyWhenNothingElseRuns) {
    // Gives the line some text, so that clearing it shows. The refused cases set it as well, which
    // proves that a refused detection keeps the old text.
    const auto idle_text = [](Window& w) { w.devices.set_audio_refresh_text(QStringLiteral("2 devices found")); };
    // The request mark goes up before the old text is cleared and before the refresh is asked for,
    // so an answer that comes at once already finds it set.
    run_cases_on(
        {
            {"idle: the request, the old line cleared, then the refresh", idle_text,
             {"devices.audio_refresh_requested=true", "devices.audio_refresh_text=", "refresh_audio_devices"}},
            {"a refresh already running",
             [&](Window& w) {
                 idle_text(w);
                 // A refresh in progress must not be joined by a second one; the call leaves the
                 // mark and the text untouched.
                 w.devices.set_audio_refreshing(true);
             },
             {}},
            {"a start being prepared",
             [&](Window& w) {
                 idle_text(w);
                 w.session.set_start_pending(true);
             },
             {}},
        },
        [](Window& w) { w.wizard.start_cable_detection(); });
}

// The tips read whether a session is busy and which captions show from the window's derived rules.
// Opened, they start at the first tip (its texts follow from the index) and open last.
TEST(NavigationController, SetupTipsOpenOnlyAtAQuietMoment) {
    struct Row {
        const char* name;
        std::function<void(Window&)> arrange;
        bool opens;
    };
    // One caption is enough to keep the tips away: what counts after a failed meeting is whether
    // any rows are on the screen.
    const QVariantList one_caption{QVariantMap{{QStringLiteral("text"), QStringLiteral("hello")}}};
    const std::vector<Row> rows{
        {"quiet", nullptr, true},
        {"signed out", [](Window& w) { w.account.set_signed_in(false); }, false},
        {"a meeting running", [](Window& w) { w.session.set_session_active(true); }, false},
        {"audio being prepared", [](Window& w) { w.session.set_audio_preparing(true); }, false},
        {"the venue live",
         [](Window& w) {
             w.session.set_session_mode(SessionMode::Venue);
             w.venue.set_venue_live(true);
         },
         false},
        {"the first-run wizard open", [](Window& w) { w.setup.set_first_run_wizard_open(true); }, false},
        {"a failed meeting's captions still on the screen",
         [&](Window& w) {
             // The phase is the same in this case and in the last one. With captions there is
             // still something to read and the tips stay shut; without them they may open.
             w.session.set_session_phase(SessionPhase::Failed);
             w.session.set_caption_rows(one_caption);
         },
         false},
        {"a failed meeting without captions", [](Window& w) { w.session.set_session_phase(SessionPhase::Failed); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Window w;
        // Lives through the whole case, unlike in run_key_cases, because the tour's card has to
        // follow the tips as they open. That is also why its line is part of the log here.
        const Derived derived(w);
        // Starts at the last tip, so that going back to the first is a visible write and not a
        // default that was never touched.
        w.setup.set_setup_tip_index(2);
        if (row.arrange) row.arrange(w);
        w.log.clear();
        w.navigation.offer_setup_tips();
        EXPECT_EQ(w.setup.setup_tips_open(), row.opens);
        if (!row.opens) {
            // A refusal writes nothing, the index included: it stays at 2 and is not reset on the
            // way to a tour that does not open.
            EXPECT_EQ(w.log, Log{});
            continue;
        }
        EXPECT_EQ(w.setup.setup_tip_index(), 0);
        // An assertion and not an expectation, since the lines below read the last two entries and
        // would run off a shorter log.
        ASSERT_GE(w.log.size(), 2u);
        // Only the beginning and the end of the log are pinned. The texts that follow from the
        // index may add any number of lines in between.
        EXPECT_EQ(w.log.front(), "setup.setup_tip_index=0");
        // The tips open last, and the tour's card, which follows them, comes up with them.
        EXPECT_EQ(w.log[w.log.size() - 2], "setup.setup_tips_open=true");
        EXPECT_EQ(w.log.back(), "setup.guide_tour_shown=true");
    }
}

TEST(SessionController, SessionPhaseShowsItsTextInTheWindowsLanguage) {
    Window w;
    w.shell.set_english_ui(true);
    w.log.clear();
    // The phase is written first and its text second, so whoever reacts to the phase still sees
    // the previous line at that moment.
    w.controller.show_session_phase(SessionPhase::PreparingAudio);
    EXPECT_EQ(w.log, (Log{"session.session_phase=PreparingAudio", "session.status_line=Preparing audio…"}));
}

// The session is named by its first caption time's hour and minute; the caption rows hold only the
// first caption while there are any.
TEST(SessionController, TheCaptionsFirstTimeNamesTheSession) {
    // This local type hides the Case used by the table runners, which does not fit here: the test
    // compares a title and not a log.
    struct Case {
        const char* name;
        QStringList times;
        QString title;
    };
    // Empty times are passed over until one is found, and its seconds are cut off, so "10:05:33"
    // in the third row gives "10:05".
    const std::vector<Case> cases = {
        {"the first time", {"09:41:07", "09:42:00"}, "09:41"},
        {"rows not timed yet", {"", "", "10:05:33"}, "10:05"},
        {"no time yet", {"", ""}, ""},
        {"no rows", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        // An earlier title is set so that the rows without a time show that it is cleared, and not
        // merely left empty.
        w.session.set_session_title(QStringLiteral("earlier"));
        w.controller.name_session_by_times(c.times);
        EXPECT_EQ(w.session.session_title(), c.title);
    }
    Window w;
    // The caption is passed by pointer, and null stands for no captions. One entry in the list is
    // all the state carries, however long the conversation is; it tells whether there is something
    // to show.
    const CaptionRow first{QStringLiteral("hello"), QStringLiteral("你好"), true};
    w.controller.show_captions_present(&first);
    EXPECT_EQ(w.session.caption_rows().toList().size(), 1);
    w.controller.show_captions_present(nullptr);
    EXPECT_TRUE(w.session.caption_rows().toList().isEmpty());
}

// Escape shuts exactly one thing, the first in the window's order, whatever else is up beneath or
// above it (the window starts with the language and service pickers open).
TEST(NavigationController, EscapeShutsTheFirstThatApplies) {
    // Each row opens at least two things or relies on the two pickers that start open, and expects
    // the change of just one. Together the rows spell out the order of precedence, so a row should
    // change only when that order does.
    const std::vector<Case> cases = {
        {"the language picker before the service picker", nullptr, {"devices.language_picker_open=false"}},
        {"the service picker once the language picker is shut",
         [](Window& w) { w.devices.set_language_picker_open(false); }, {"service_page.service_picker_open=false"}},
        {"the stopped dialog before the sign-in dialog above it",
         [](Window& w) {
             w.session.set_session_stopped_visible(true);
             w.account.set_sign_in_dialog_open(true);
         },
         {"session.session_stopped_visible=false"}},
        {"an update on offer takes Escape itself",
         [](Window& w) {
             // The stopped dialog is open as well, yet it stays: while an update is on offer the
             // key is left to the update's popup, and nothing beneath it reacts.
             w.dialogs.set_update_available(true);
             w.session.set_session_stopped_visible(true);
         },
         {}},
        {"the sign-in dialog lets its requests go first",
         [](Window& w) {
             // The running requests are cancelled before the dialog closes. The method is already
             // AnyMethod, so no line for it follows, in contrast to the binding case after this
             // one.
             w.account.set_login_method(SignInMethod::AnyMethod);
             w.account.set_sign_in_dialog_open(true);
         },
         {"sign_in_cancelled", "account.sign_in_dialog_open=false"}},
        {"a Google binding is cancelled, and the dialog goes back to any method",
         [](Window& w) {
             // A binding has its own cancel request in place of the sign-in's. Putting the method
             // back afterwards keeps the next opening of the dialog from starting as a binding.
             w.account.set_login_method(SignInMethod::LinkGoogle);
             w.account.set_sign_in_dialog_open(true);
         },
         {"google_bind_cancelled", "account.sign_in_dialog_open=false", "account.login_method=AnyMethod"}},
        {"the postpaid question before the voice pages",
         [](Window& w) {
             w.voices.set_postpaid_voice_confirm_visible(true);
             w.voices.set_voice_training_open(true);
         },
         {"voices.postpaid_voice_confirm_visible=false"}},
        {"the training page before the reading page beneath it",
         [](Window& w) {
             w.voices.set_voice_training_open(true);
             w.voices.set_reference_reading_active(true);
         },
         {"voices.voice_training_open=false"}},
        {"the ear-monitor panel without a drag",
         [](Window& w) { w.devices.set_ear_monitor_panel_open(true); }, {"devices.ear_monitor_panel_open=false"}},
        {"the low-balance dialog forgets the key typed into it",
         [](Window& w) {
             // The typed key is wiped as the dialog shuts, so it does not linger in the input for
             // the next opening. The voice list beneath it stays open, since one press shuts one
             // thing.
             w.account.set_low_balance(true);
             w.service_page.set_api_key_input(QStringLiteral("sk-typed"));
             w.devices.set_list_overlay_open(true);
         },
         {"account.low_balance=false", "service_page.api_key_input="}},
        {"the install prompt stops Escape short of the pickers",
         [](Window& w) {
             // The prompt takes no Escape itself and keeps the key from reaching anything below
             // it, so neither the device picker nor the two resting pickers close.
             w.devices.set_driver_install_dialog_open(true);
             w.devices.set_device_picker_open(true);
         },
         {}},
        {"the voice list before the device picker beneath it",
         [](Window& w) {
             w.devices.set_list_overlay_open(true);
             w.devices.set_device_picker_open(true);
         },
         {"devices.list_overlay_open=false"}},
        {"the settings window before the tour",
         [](Window& w) {
             // The two resting pickers come before the settings window and would take the key, so
             // they are closed first.
             w.devices.set_language_picker_open(false);
             w.service_page.set_service_picker_open(false);
             w.settings.set_settings_visible(true);
             w.setup.set_setup_tips_open(true);
         },
         {"settings.settings_visible=false"}},
        {"the tour last, as its skip button ends it",
         [](Window& w) {
             w.devices.set_language_picker_open(false);
             w.service_page.set_service_picker_open(false);
             // The tour's card is up: its states follow a signed-in window at rest while they are arranged.
             const Derived derived(w);
             w.account.set_signed_in(true);
             w.setup.set_setup_tips_open(true);
             EXPECT_TRUE(w.setup.guide_tour_shown());
         },
         {"setup.setup_tips_open=false", "setup_tips_finished"}},
    };
    run_cases_on(cases, [](Window& w) { w.navigation.escape(); });
}

// Whether Escape has something to shut and whether Control+Return may act, as the window's
// overlays change (from a signed-in window at rest, the derived states following their inputs).
TEST(NavigationController, TheKeyRulesFollowTheOverlays) {
    // Holds the state of both keys after the arrangement. The number of change signals expected is
    // worked out from these two values, given that every row starts with Escape off and the start
    // key on.
    struct Row {
        const char* name;
        std::function<void(Window&)> arrange;
        bool escape;
        bool start_key;
    };
    const std::vector<Row> rows = {
        {"at rest", nullptr, false, true},
        {"the venue keeps the start key", [](Window& w) { w.session.set_session_mode(SessionMode::Venue); }, false, true},
        {"the archive takes it", [](Window& w) { w.session.set_session_mode(SessionMode::Archive); }, false, false},
        {"the service picker leaves the start key", [](Window& w) { w.service_page.set_service_picker_open(true); }, true, true},
        {"the language picker takes both", [](Window& w) { w.devices.set_language_picker_open(true); }, true, false},
        {"the tour's card", [](Window& w) { w.setup.set_setup_tips_open(true); }, true, true},
        {"the delete question leaves the start key",
         [](Window& w) { w.dialogs.set_delete_record_dialog_open(true); }, true, true},
        {"the settings window", [](Window& w) { w.settings.set_settings_visible(true); }, true, false},
        {"an update on offer keeps Escape to its own popup",
         [](Window& w) {
             // The update is put on offer before the stopped dialog shows. In the other order, the
             // dialog alone would enable Escape for a moment, and the signal count below, which
             // expects none, would find the change and its undoing.
             w.dialogs.set_update_available(true);
             w.session.set_session_stopped_visible(true);
         },
         false, false},
        {"the Hi-Fi guide over a picker",
         [](Window& w) {
             // The guide opens before the picker for the same reason: with the picker first,
             // Escape would be enabled and then disabled again.
             w.setup.set_hifi_guide_open(true);
             w.devices.set_device_picker_open(true);
         },
         false, false},
        {"a cable being installed", [](Window& w) { w.devices.set_cable_installing(true); }, false, false},
        {"the ear-monitor panel", [](Window& w) { w.devices.set_ear_monitor_panel_open(true); }, true, false},
        {"signed out once the start-up state is in: the sign-in screen",
         [](Window& w) {
             // The start-up state is marked as loaded first. The sign-in screen that Escape then
             // applies to is there only once that is known, so both settings belong to this row.
             w.account.set_startup_state_loaded(true);
             w.account.set_signed_in(false);
         },
         true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Window w;
        const Derived derived(w);
        // Closes the pickers that start open, both before the spies exist, so that these changes
        // are not counted with the row's own.
        w.service_page.set_service_picker_open(false);
        w.devices.set_language_picker_open(false);
        QSignalSpy escape_changes(&w.navigation, &NavigationController::escape_enabled_changed);
        QSignalSpy start_key_changes(&w.navigation, &NavigationController::start_key_enabled_changed);
        const bool escape_before = w.navigation.escape_enabled();
        const bool start_key_before = w.navigation.start_key_enabled();
        // Assertions, because the counts at the end make sense only from this starting point: a
        // row that expects Escape on must see exactly one change from off.
        ASSERT_FALSE(escape_before);
        ASSERT_TRUE(start_key_before);
        if (row.arrange) row.arrange(w);
        EXPECT_EQ(w.navigation.escape_enabled(), row.escape);
        EXPECT_EQ(w.navigation.start_key_enabled(), row.start_key);
        // Each rule tells of its change once, and only of a change.
        EXPECT_EQ(escape_changes.count(), row.escape ? 1 : 0);
        EXPECT_EQ(start_key_changes.count(), row.start_key ? 0 : 1);
    }
}

TEST(NavigationController, TheAccountEntryAndTheSettingsPages) {
    // The signed-in case first moves the settings to another page, because the resting window
    // already stands on the account page and the turn would leave no line. Signed out, the
    // navigation asks for the options through its own signal, so the line differs from the one the
    // session button leads to.
    run_cases_on({{"signed in: the account page, freshly synced",
                   [](Window& w) { w.settings.set_settings_page(SettingsPage::ServicePage); },
                   {"settings.settings_page=AccountPage", "settings.settings_visible=true", "account_sync_requested"}},
                  {"signed out: the sign-in dialog, its options asked for",
                   [](Window& w) { w.account.set_signed_in(false); },
                   {"account.login_method=AnyMethod", "account.sign_in_dialog_open=true", "sign_in_options_requested"}}},
                 [](Window& w) { w.navigation.open_account_entry(); });

    Window w;
    w.log.clear();
    // Called twice on purpose. The second call finds the page chosen and the window visible, and
    // the log shows that it writes nothing more.
    w.navigation.open_settings(SettingsPage::AudioDevicesPage);
    w.navigation.open_settings(SettingsPage::AudioDevicesPage);
    EXPECT_EQ(w.log, (Log{"settings.settings_page=AudioDevicesPage", "settings.settings_visible=true"}));
}

// The settings navigation's entries: a page of the open window is only shown; the account pages
// (synced while signed in) and the contact page also bring the window up.
TEST(NavigationController, TheSettingsNavigationsEntries) {
    // Builds an action for one page. The page is copied into the inner lambda, as the argument is
    // gone by the time the action runs.
    const auto choose = [](SettingsPage page) { return [page](Window& w) { w.navigation.choose_settings_page(page); }; };
    const auto signed_out = [](Window& w) { w.account.set_signed_in(false); };
    // Moves away from the account page, so that choosing it counts as a change. The last row
    // leaves this out and accordingly expects no line for the page.
    const auto from_service = [](Window& w) { w.settings.set_settings_page(SettingsPage::ServicePage); };
    // The sync depends on both the page and the account: the contact page asks for none even when
    // signed in, and the usage page asks for none when signed out.
    const std::vector<std::tuple<const char*, std::function<void(Window&)>, SettingsPage, Log>> cases = {
        {"audio", nullptr, SettingsPage::AudioDevicesPage, {"settings.settings_page=AudioDevicesPage"}},
        {"general", nullptr, SettingsPage::GeneralPage, {"settings.settings_page=GeneralPage"}},
        {"account, signed in", from_service, SettingsPage::AccountPage,
         {"settings.settings_page=AccountPage", "settings.settings_visible=true", "account_sync_requested"}},
        {"usage, signed out", signed_out, SettingsPage::ApiUsagePage,
         {"settings.settings_page=ApiUsagePage", "settings.settings_visible=true"}},
        {"contact, no sync", nullptr, SettingsPage::ContactPage,
         {"settings.settings_page=ContactPage", "settings.settings_visible=true"}},
        // The page shown already: the sync is asked for again.
        {"account again", nullptr, SettingsPage::AccountPage, {"settings.settings_visible=true", "account_sync_requested"}},
    };
    // Each row runs as a table of one, because the page chosen is part of the action and differs
    // from row to row.
    for (const auto& [name, arrange, page, expected] : cases) run_cases_on({{name, arrange, expected}}, choose(page));
}

// The tour's next button walks the three tips and ends the tour after the last, as its skip does.
TEST(NavigationController, TheToursNextButton) {
    // Opens the tips and then sets the index straight on the state. This skips the navigation's
    // own opening, which would begin at the first tip.
    const auto at = [](int tip) { return [tip](Window& w) { w.setup.set_setup_tips_open(true); w.setup.set_setup_tip_index(tip); }; };
    // The indexes run from 0 to 2. From 2 there is no step to 3: the tips close and the end of the
    // tour is reported, with the same two lines that Escape leaves.
    run_cases_on({{"first", at(0), {"setup.setup_tip_index=1"}},
                  {"second", at(1), {"setup.setup_tip_index=2"}},
                  {"last", at(2), {"setup.setup_tips_open=false", "setup_tips_finished"}}},
                 [](Window& w) { w.navigation.next_setup_tip(); });
}

// The meeting-app example and the delete confirmation open from their buttons and close from
// their own (the confirmation as Escape closes it).
TEST(NavigationController, TheExampleAndTheDeleteConfirmation) {
    Window w;
    w.log.clear();
    w.navigation.show_meeting_app_example(true);
    w.navigation.show_meeting_app_example(false);
    w.navigation.ask_delete_record();
    // Closes by target and not through the Escape key. In this window escape() might meet another
    // open thing first, while the dialog's own button has to shut this dialog and nothing else.
    w.navigation.close(EscapeTarget::AuxiliaryDialog);
    EXPECT_EQ(w.log, (Log{"setup.meeting_app_example_open=true", "setup.meeting_app_example_open=false",
                          "dialogs.delete_record_dialog_open=true", "dialogs.delete_record_dialog_open=false"}));
}

// A client update takes the dialog under a new key unless it is optional while a session or the
// venue runs; a required one also whenever its dialog is not up, or when asked to. Announced, its
// old error line goes; not announced, the dialog keeps its line and its key, its texts updated.
TEST(NavigationController, AnUpdateNoticeTakesTheDialogWhenItMay) {
    // Hides the runners' Case. The flags tell whether the update is required, whether its key is
    // new, whether a required one is to be shown in any case, and whether the dialog is up when
    // the notice comes.
    struct Case {
        const char* name;
        bool required;
        bool fresh;
        bool always;
        bool up;
        std::function<void(Window&)> busy;
        bool announced;
    };
    const auto session = [](Window& w) { w.session.set_session_active(true); };
    const auto venue = [](Window& w) { w.venue.set_venue_live(true); };
    // Key and dialog decide together. A required update with the known key is announced again only
    // if its dialog is down or it is asked for, whereas an optional one with the known key stays
    // dismissed. A running session holds back the optional update but not the required one.
    const std::vector<Case> cases = {
        {"optional, new, at rest", false, true, false, false, nullptr, true},
        {"optional, new, session runs", false, true, false, false, session, false},
        {"optional, new, venue live", false, true, false, false, venue, false},
        {"optional, shown, dismissed", false, false, false, false, nullptr, false},
        {"required, new, session runs", true, true, false, true, session, true},
        {"required, shown, up", true, false, false, true, nullptr, false},
        {"required, shown, dismissed", true, false, false, false, venue, true},
        {"required, shown, up, asked again", true, false, true, true, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        // The release u1:2.0 was announced before.
        w.navigation.show_update_notice(UpdateNoticeShown{.key = QStringLiteral("u1:2.0")});
        // Written after that first announcement, which opened the dialog and would have cleared an
        // error line. The row's own flag decides here whether the dialog still counts as up.
        w.dialogs.set_update_available(c.up);
        w.dialogs.set_update_error_text(QStringLiteral("offline"));
        if (c.busy) c.busy(w);
        // The key is what makes an update new: 2.1 differs from the one announced, 2.0 does not.
        const QString key = c.fresh ? QStringLiteral("u1:2.1") : QStringLiteral("u1:2.0");
        w.navigation.show_update_notice(UpdateNoticeShown{.title = QStringLiteral("New"),
                                                          .page_url = QStringLiteral("https://dl.example/v"),
                                                          .required = c.required,
                                                          .key = key,
                                                          .always_required = c.always});
        // The texts and the required mark follow the notice in every row, announced or not.
        EXPECT_EQ(w.dialogs.update_title(), QStringLiteral("New"));
        EXPECT_EQ(w.dialogs.update_required(), c.required);
        // A notice that is not announced leaves the dialog as it was: one that is up is not taken
        // down.
        EXPECT_EQ(w.dialogs.update_available(), c.announced || c.up);
        // The remembered key moves on only with an announcement. An update held back during a
        // session is thus still new when it is offered again afterwards.
        EXPECT_EQ(w.navigation.update_version(), c.announced ? key : QStringLiteral("u1:2.0"));
        // The error line goes exactly when the update is announced; otherwise the user would lose
        // the reason a download failed merely because a repeated notice arrived.
        EXPECT_EQ(w.dialogs.update_error_text().isEmpty(), c.announced);
    }
}

// The download's page opened: its error line goes, and an optional update with it; a required
// one stays up. Withdrawn, nothing is offered.
TEST(NavigationController, TheUpdatesPageOpenedOrTheUpdateWithdrawn) {
    // The two runs differ in one line of their outcome: after the page has been opened, the dialog
    // is up if, and only if, the update is required.
    for (const bool required : {true, false}) {
        SCOPED_TRACE(required);
        Window w;
        w.dialogs.set_update_available(true);
        w.dialogs.set_update_required(required);
        // Puts up an error line, so that its clearing by the opened page can be seen.
        w.navigation.show_update_download_failed(QStringLiteral("no browser"));
        EXPECT_EQ(w.dialogs.update_error_text(), QStringLiteral("no browser"));
        w.navigation.update_page_opened();
        EXPECT_TRUE(w.dialogs.update_error_text().isEmpty());
        EXPECT_EQ(w.dialogs.update_available(), required);
        // Unlike opening the page, withdrawing takes down a required update as well, and its
        // required mark with it, so that nothing of it passes to the next notice.
        w.navigation.withdraw_update_notice();
        EXPECT_FALSE(w.dialogs.update_available());
        EXPECT_FALSE(w.dialogs.update_required());
        EXPECT_TRUE(w.dialogs.update_page_url().isEmpty());
    }
}

// The voice pages open one over another, and Escape takes them back in that order, the library
// last.
TEST(NavigationController, TheVoicePagesOpenOverOneAnotherAndCloseInTurn) {
    Window w;
    // The library is opened directly on the state and before the log is cleared, so its opening is
    // not among the expected lines, though its closing is.
    w.voices.set_voice_library_open(true);
    w.log.clear();
    w.navigation.open_reference_reading();
    w.navigation.open_voice_training();
    // Three presses for three pages. The language and service pickers are open all the while and
    // are not reached, which places the voice pages ahead of them.
    for (int i = 0; i < 3; ++i) w.navigation.escape();
    EXPECT_EQ(w.log, (Log{"voices.reference_reading_active=true", "voices.voice_training_open=true",
                          "voices.voice_training_open=false", "voices.reference_reading_active=false",
                          "voices.voice_library_open=false"}));
}

TEST(NavigationController, TheServiceChipOpensThePickerForTheModeOrShutsIt) {
    Window w;
    // Closed first, so that the first call opens the picker and the second, after the change of
    // mode, shuts it.
    w.service_page.set_service_picker_open(false);
    w.session.set_session_mode(SessionMode::Venue);
    w.log.clear();
    w.navigation.toggle_service_picker();
    EXPECT_EQ(w.log, (Log{"service_page.service_picker_for_venue=true", "service_page.service_picker_open=true"}));
    w.session.set_session_mode(SessionMode::Meeting);
    w.log.clear();
    // The picker is open now and is shut, but whom it is for is still written first. That mark
    // follows the mode in both directions, so it is right before the picker's visibility changes.
    w.navigation.toggle_service_picker();
    EXPECT_EQ(w.log, (Log{"service_page.service_picker_for_venue=false", "service_page.service_picker_open=false"}));
}

// Every action needs all its groups: controllers made on states that lack any of them touch none,
// the present ones included.
TEST(Controllers, ControllersWithoutTheirStateGroupsLeaveEverythingAlone) {
    // The order has to match the array of states and the initialiser further down: an index picks
    // the group to leave out from the array, and its name here for the failure message.
    const char* const groups[] = {"session", "account", "setup", "devices", "shell", "venue", "voices", "settings", "dialogs"};
    const int all = int(std::size(groups));
    // Runs one round more than there are groups: rounds 0 to 8 each leave out one, and round 9
    // leaves out all nine.
    for (int missing = 0; missing <= all; ++missing) {  // all: none of them
        Window w;
        // The window's own states stay watched throughout. Only the pointers handed to the new
        // controllers are blanked, so a write to any group that is present would still reach the
        // log.
        QObject* states[] = {&w.session, &w.account, &w.setup,    &w.devices, &w.shell,
                             &w.venue,   &w.voices,  &w.settings, &w.dialogs};
        for (int g = 0; g < all; ++g) {
            if (g == missing || missing == all) states[g] = nullptr;
        }
        // The casts bring the pointers back to their own types. A cast of null gives null, so a
        // blanked group arrives as missing.
        const WindowActionStates lacking{qobject_cast<SessionState*>(states[0]),      qobject_cast<AccountState*>(states[1]),
                                         qobject_cast<SetupState*>(states[2]),        qobject_cast<DevicesState*>(states[3]),
                                         qobject_cast<ShellState*>(states[4]),        qobject_cast<VenueScreenState*>(states[5]),
                                         qobject_cast<VoicesState*>(states[6]),       qobject_cast<SettingsState*>(states[7]),
                                         qobject_cast<DialogsState*>(states[8])};
        w.log.clear();
        // The key and the wizard controllers without their states at all.
        ServiceKeysController keys;
        WizardController wizard;
        DevicesController pickers{DevicesGroups{lacking}};
        // A temporary controller for one call, with no peers. The same is done for the two further
        // session calls, so none of them can depend on what an earlier one left behind.
        SessionController(lacking, {}).start_or_stop();
        // The navigation's own shell and dialogs states are always there.
        WindowActionStates others = lacking;
        // The shell and dialogs are blanked in every round, whichever group the round leaves out,
        // since this navigation brings its own. Those belong to no watched object, so changes to
        // them would not appear in the log.
        others.shell = nullptr;
        others.dialogs = nullptr;
        // A new navigation and not the window's, which was already given all its groups when the
        // window was built.
        NavigationController navigation;
        navigation.set_peers(others, {});
        navigation.escape();
        navigation.open_account_entry();
        navigation.toggle_service_picker();
        SessionController(lacking, {}).request_start();
        SessionController(lacking, {}).cancel_audio_preparation();
        keys.select_translation_service(ServiceProvider::Doubao);
        wizard.start_cable_detection();
        navigation.offer_setup_tips();
        keys.choose_service_node(1);
        pickers.move_language_highlight(1);
        keys.move_service_highlight(true);
        navigation.focus_window_keys();
        // One comparison covers all the calls of the round. The message names the missing group,
        // and the test on the index keeps the last round from reading past the end of the names.
        EXPECT_EQ(w.log, Log{}) << "without " << (missing < all ? groups[missing] : "any group");
    }
}

}  // namespace
}  // namespace vokari::ui

#include "window_actions_test.moc"
