/*
 * Ties changes in the window's state groups to the follow-up work they require. The constructor
 * takes the state objects, checks them and then installs one handler per followed property on
 * queue_. A handler receives the property's value and writes other state, closes pickers through a
 * controller, or asks the port for work that needs the window itself. Handlers also write
 * properties that other handlers follow, such as settings_visible, so one change can lead to
 * further reactions.
 */
#include "vokari/ui/window_reactions.hpp"

#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/account_state.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/devices_state.hpp"
#include "vokari/ui/general_state.hpp"
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/session_state.hpp"
#include "vokari/ui/settings_controller.hpp"
#include "vokari/ui/setup_state.hpp"
#include "vokari/ui/voices_controller.hpp"
#include "vokari/ui/window_math.hpp"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtGlobal>

#include <algorithm>

namespace vokari::ui {

namespace {


// Looks a state object up by the name of a property on the window's root object. A null window, an
// absent property and an object of another type all end as a null pointer here, and qFatal then
// stops the program, so callers never receive null.
template <class State>
State* state_group(QObject* window, const char* group) {
    auto* state = window ? qobject_cast<State*>(window->property(group).value<QObject*>()) : nullptr;
    if (!state) qFatal("The window lacks its state object %s", group);
    return state;
}

WindowActionStates states_of(const MainWindow& window) {
    QObject* root = window.window();
    return {state_group<SessionState>(root, "session"), state_group<AccountState>(root, "account"),
            state_group<GeneralState>(root, "general"), state_group<SetupState>(root, "setup"),
            state_group<DevicesState>(root, "devices")};
}

// The window's side, reached through a weak handle: the reactions live inside the window and must
// not keep it alive.
class MainWindowReactionPort final : public WindowReactionPort {
public:
    explicit MainWindowReactionPort(MainWindowWeak window) : window_(std::move(window)) {}

    void focus(KeyScope scope) override {
        with([scope](const MainWindow& w) {
            // The window's own keys go where the window says: to a modal dialog while one is up.
            if (scope == KeyScope::Window) {
                w.navigation().focus_window_keys();
                return;
            }
            // The item is found by its object name, so renaming it in the UI makes this branch do
            // nothing.
            if (auto* item = w.window()->findChild<QQuickItem*>(QStringLiteral("service_picker_keys"))) {
                item->forceActiveFocus();
            }
        });
    }
    void cancel_audio_preparation() override {
        with([](const MainWindow& w) { w.session_controller().cancel_audio_preparation(); });
    }
    void reload_support_qr() override {
        with([](const MainWindow& w) { w.settings_controller().refresh_support_qr(); });
    }
    void load_sign_in_options() override {
        with([](const MainWindow& w) { w.account_controller().load_sign_in_options(); });
    }

private:
    // Runs f only if the window still exists; after it is gone, a port call is silently dropped.
    // The upgraded handle stays in w until f returns, so the window cannot be released halfway
    // through the call.
    template <class F>
    void with(F f) const {
        if (auto w = window_.upgrade()) f(*w);
    }

    MainWindowWeak window_;
};

}  // namespace

// Takes the states, port and controllers from outside, so the reactions can run against a port
// other than the main window's. The state objects and controllers are held as plain pointers and
// must outlive the handlers, while the port is owned here.
WindowReactions::WindowReactions(const WindowActionStates& states, std::unique_ptr<WindowReactionPort> port,
                                 const PeerControllers& peers, QObject* parent)
    : QObject(parent), states_(states), port_(std::move(port)), peers_(peers) {
    // The handlers use these pointers without checking them again, so a missing one has to stop
    // the program here rather than at some later change.
    if (!states_.session || !states_.account || !states_.general || !states_.setup || !states_.devices) {
        qFatal("The window's reactions lack a state group");
    }
    if (!peers_.devices || !peers_.account) qFatal("The window's reactions lack the pickers' or the sign-in's controller");
    install();
}

// Gathers everything from a live window and delegates to the other constructor, so both routes
// pass the same checks. The port gets a weak handle, which leaves the window's lifetime
// unaffected.
WindowReactions::WindowReactions(const MainWindow& window)
    : WindowReactions(states_of(window), std::make_unique<MainWindowReactionPort>(window.as_weak()),
                      PeerControllers{&window.devices_controller(), &window.account_controller()}) {}

WindowReactions::~WindowReactions() = default;

// The pointers are copied into locals so that the [=] lambdas capture them directly instead of
// capturing this. port is borrowed from port_, so no handler may run after port_ has been
// destroyed.
void WindowReactions::install() {
    SessionState* session = states_.session;
    AccountState* account = states_.account;
    GeneralState* general = states_.general;
    SetupState* setup = states_.setup;
    DevicesState* devices = states_.devices;
    WindowReactionPort* port = port_.get();
    using Scope = WindowReactionPort::KeyScope;
    DevicesController* pickers = peers_.devices;
    AccountController* sign_in = peers_.account;
    const auto close_pickers = [pickers](std::initializer_list<Picker> shut) { pickers->close_pickers(shut); };

    // Signing in and signing out both lift the start block; only signing out goes on to close the
    // region picker and cancel audio preparation.
    queue_.follow<AccountState, bool>(account, &AccountState::signed_in_changed, &AccountState::signed_in, [=](bool now) {
        session->set_start_blocked(false);
        if (now) return;
        general->set_region_picker_open(false);
        port->cancel_audio_preparation();
    });
    queue_.follow<GeneralState, bool>(general, &GeneralState::contact_page_visible_changed, &GeneralState::contact_page_visible,
                              [=](bool now) {
                                  if (now) port->reload_support_qr();
                              });
    // Acts only when the balance becomes low: both key inputs are emptied and the dialog's
    // workspace text is filled from the account's current workspace id.
    queue_.follow<AccountState, bool>(account, &AccountState::low_balance_changed, &AccountState::low_balance, [=](bool now) {
        if (!now) return;
        account->set_api_key_extra_input(QString());
        account->set_api_key_input(QString());
        account->set_key_dialog_workspace_text(account->workspace_id_text());
    });
    queue_.follow<GeneralState, bool>(general, &GeneralState::sign_in_required_changed, &GeneralState::sign_in_required,
                              [=](bool now) {
                                  if (now) {
                                      // Settings are hidden before the service picker is closed,
                                      // since the picker's own handler reads settings_visible to
                                      // decide where key focus goes.
                                      general->set_settings_visible(false);
                                      sign_in->close_sign_in_dialog();
                                      general->set_service_picker_open(false);
                                      close_pickers({Picker::Language, Picker::Device, Picker::VoiceList});
                                      account->set_low_balance(false);
                                      general->set_meeting_app_example_open(false);
                                      setup->set_setup_popover_open(false);
                                      account->set_api_key_input(QString());
                                      port->load_sign_in_options();
                                  } else if (!setup->hifi_guide_open()) {
                                      // Once sign-in is no longer required the window takes the
                                      // keys back, unless the hifi guide is open; the guide is
                                      // served by the token below.
                                      port->focus(Scope::Window);
                                  }
                                  if (setup->hifi_guide_open()) {
                                      // Runs whether sign-in became required or stopped being so.
                                      // Adding one gives the property a new value each time, and
                                      // at the largest int it stays put instead of overflowing.
                                      setup->set_hifi_guide_focus_token(saturating_increment(setup->hifi_guide_focus_token()));
                                  }
                              });
    queue_.follow<AccountState, bool>(account, &AccountState::managed_service_changed, &AccountState::managed_service,
                              [=](bool) { session->set_start_blocked(false); });
    // The voice list and the voice settings error are both cleared, so neither outlasts a switch
    // of provider.
    queue_.follow<AccountState, ServiceProvider>(account, &AccountState::service_provider_changed, &AccountState::service_provider,
                                         [=](ServiceProvider) {
                                             close_pickers({Picker::VoiceList});
                                             general->set_voice_settings_error(QString());
                                         });
    queue_.follow<GeneralState, bool>(general, &GeneralState::service_picker_open_changed, &GeneralState::service_picker_open,
                              [=](bool now) {
                                  if (now) {
                                      // One picker serves two choices, so the starting highlight
                                      // comes from the venue's provider or the account's,
                                      // depending on which the picker was opened for. It is set
                                      // before the picker receives key focus.
                                      const ServiceProvider shown = account->service_picker_for_venue()
                                                                        ? general->venue_service_provider()
                                                                        : account->service_provider();
                                      account->set_service_picker_highlight(static_cast<int>(shown));
                                      port->focus(Scope::ServicePicker);
                                  } else if (!general->settings_visible()) {
                                      // When the picker closes over visible settings, focus is
                                      // left alone; the window takes it only if settings are
                                      // hidden.
                                      port->focus(Scope::Window);
                                  }
                              });
    queue_.follow<GeneralState, bool>(general, &GeneralState::settings_visible_changed, &GeneralState::settings_visible,
                              [=](bool now) {
                                  // These three resets run on showing and on hiding alike, so no
                                  // volume drag, route menu or ear monitor panel carries over in
                                  // either direction.
                                  devices->set_monitor_volume_dragging(false);
                                  pickers->close_route_menus();
                                  general->set_ear_monitor_panel_open(false);
                                  if (now) {
                                      // Opening settings turns the venue flags off, but the key
                                      // dialog keeps its flag while the balance is low, because
                                      // that dialog may then be in use for the venue.
                                      if (!account->low_balance()) account->set_key_dialog_venue(false);
                                      devices->set_device_picker_venue(false);
                                      account->set_service_picker_for_venue(false);
                                      close_pickers({Picker::Language});
                                  } else {
                                      // Hiding settings resets the row, overlay count, voice
                                      // library and pending page, so the next opening does not
                                      // start from leftovers.
                                      general->set_settings_active_row(-1);
                                      close_pickers({Picker::VoiceList});
                                      devices->set_list_overlay_tab_count(0);
                                      general->set_voice_library_open(false);
                                      general->set_pending_page_index(-1);
                                  }
                              });
    // Changing page clears the same active row and pending page as hiding settings does, and also
    // sets the list overlay back to the InSettings context.
    queue_.follow<GeneralState, SettingsPage>(general, &GeneralState::settings_page_changed, &GeneralState::settings_page,
                                      [=](SettingsPage) {
                                          general->set_settings_active_row(-1);
                                          general->set_pending_page_index(-1);
                                          close_pickers({Picker::VoiceList});
                                          devices->set_list_overlay_kind(VoiceContext::InSettings);
                                      });
}

}  // namespace vokari::ui
