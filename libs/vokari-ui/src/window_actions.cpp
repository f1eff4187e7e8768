/*
 * Carries out what the user does in the window: picking a service or a node, opening the key
 * settings, looking for audio devices, moving a picker's highlight and handing back the keyboard
 * focus. An action first checks that the port and the state groups it needs are there, then that
 * the present state allows it, and only then writes the states, asks the port, or both. The port
 * made here finds the window's controllers by property name and passes the request on.
 * WindowActionsObject takes its numbers as doubles, checks them and runs the same actions through
 * a short-lived WindowActions.
 */
#include "vokari/ui/window_actions.hpp"

#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/account_state.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/devices_state.hpp"
#include "vokari/ui/general_state.hpp"
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/session_state.hpp"
#include "vokari/ui/setup_state.hpp"
#include "vokari/ui/window_math.hpp"
#include "window_action_port.hpp"
#include "window_core.hpp"
#include "window_groups.hpp"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace vokari::ui {

namespace {

// The window object's derived values (read where the window's interface keeps them) and its
// controllers, whose signals reach the application's handlers and anything else that listens.
class WindowObjectPort final : public WindowActionPort {
public:
    explicit WindowObjectPort(QObject* window) : window_(window) {}

    // The groups are looked up again at each call, and a missing session reads as not ready
    // instead of being dereferenced.
    bool service_ready() const override { return states().session && states().session->service_ready(); }
    bool api_key_missing() const override { return states().account && states().account->api_key_missing(); }
    QList<bool> service_selectable_rows() const override {
        return states().account ? detail::value_from<QList<bool>>(states().account->service_selectable_rows())
                                : QList<bool>{};
    }
    bool live_routes_ready() const override { return states().session && states().session->live_routes_ready(); }

    void load_sign_in_options() override {
        if (auto* account = detail::window_group<AccountController>(window_, "account_controller"))
            account->load_sign_in_options();
    }
    // The service choices reach the program through the window's service and key controller.
    void set_service_mode(bool managed) override {
        if (auto* keys = service_keys()) keys->request_service_mode(managed);
    }
    void set_service_provider(int provider) override {
        if (auto* keys = service_keys()) keys->request_service_provider(provider);
    }
    void select_service_node(int index) override {
        if (auto* keys = service_keys()) keys->request_service_node(index);
    }
    // The venue's settings reach the program through the window's devices controller.
    void save_venue_setting(VenueField field, int value) override {
        if (auto* devices = detail::window_group<DevicesController>(window_, "devices_controller"))
            devices->request_venue_setting(field, value);
    }
    void refresh_audio_devices() override {
        if (auto* devices = detail::window_group<DevicesController>(window_, "devices_controller")) devices->refresh_devices();
    }
    void focus_window_keys() override {
        // The main window hands the keys to its highest modal dialog instead while one is up.
        if (window_->metaObject()->indexOfMethod("take_window_keys()") >= 0) {
            QMetaObject::invokeMethod(window_, "take_window_keys");
            return;
        }
        focus_keys("main_key_scope");
    }

private:
    ServiceKeysController* service_keys() const {
        return detail::window_group<ServiceKeysController>(window_, "service_keys");
    }
    void focus_keys(const char* name) const {
        // A stand-in names its key scope as a property; the main window holds it as a named child.
        auto* keys = window_->property(name).value<QQuickItem*>();
        // An unknown property reads as an invalid QVariant, whose value is a null pointer, so the
        // search by object name runs only then or when the property holds no item.
        if (!keys) keys = window_->findChild<QQuickItem*>(QString::fromLatin1(name));
        if (keys) keys->forceActiveFocus(Qt::OtherFocusReason);
    }

    // The window's groups, which may come after the window is handed over.
    WindowActionStates states() const { return detail::window_action_states(window_); }

    // Not owned: the window must outlive the port. WindowActions makes this port only once the
    // window's groups were found, so the pointer is not null there.
    QObject* window_;
};

template <class State>
State* state_group(QObject* window, const char* group) {
    // A null window, an unknown property and an object of another type all end as null, which
    // complete() then reports.
    return window ? qobject_cast<State*>(window->property(group).value<QObject*>()) : nullptr;
}

}  // namespace

WindowActionStates detail::window_action_states(QObject* window) {
    return {state_group<SessionState>(window, "session"), state_group<AccountState>(window, "account"),
            state_group<GeneralState>(window, "general"), state_group<SetupState>(window, "setup"),
            state_group<DevicesState>(window, "devices")};
}

PeerControllers detail::window_peer_controllers(QObject* window) {
    return {window_group<DevicesController>(window, "devices_controller"),
            window_group<AccountController>(window, "account_controller")};
}

std::unique_ptr<WindowActionPort> detail::window_action_port(QObject* window) {
    return std::make_unique<WindowObjectPort>(window);
}

bool WindowActionStates::complete() const { return session && account && general && setup && devices; }

WindowActions::WindowActions(QObject* window)
    : states_(detail::window_action_states(window)), peers_(detail::window_peer_controllers(window)) {
    // With a group missing no port is made, and the actions that test bound() return without
    // touching a state.
    if (!bound()) {
        qWarning("The window object lacks the state groups of its actions");
        return;
    }
    owned_port_ = detail::window_action_port(window);
    // port_ only points at what owned_port_ holds. Moving a unique_ptr leaves the object at its
    // address, so the defaulted moves keep port_ valid in the new owner.
    port_ = owned_port_.get();
}

WindowActions::WindowActions(const MainWindow& window) : WindowActions(static_cast<QObject*>(window.window())) {}

// Here the port is borrowed: owned_port_ stays empty and the caller must keep the port alive as
// long as this object uses it.
WindowActions::WindowActions(const WindowActionStates& states, WindowActionPort& port, const PeerControllers& peers)
    : states_(states), peers_(peers), port_(&port) {}

WindowActions::~WindowActions() = default;
WindowActions::WindowActions(WindowActions&&) noexcept = default;
WindowActions& WindowActions::operator=(WindowActions&&) noexcept = default;

bool WindowActions::bound() const { return states_.complete(); }

bool WindowActions::venue_mode() const {
    return states_.session->session_mode() == SessionMode::Venue;
}

// Refused while signed out, during a session or while the venue is live. The mode is not written
// here; the port gets the request after the picker is closed.
void WindowActions::choose_service_mode(bool managed) {
    if (!port_ || !bound()) return;
    if (!states_.account->signed_in() || states_.session->session_active() || states_.general->venue_live()) return;
    states_.general->set_service_picker_open(false);
    port_->set_service_mode(managed);
}

void WindowActions::configure_api_key() {
    if (!port_ || !bound()) return;
    if (!port_->api_key_missing() || states_.account->google_sign_in_pending() || states_.session->session_active() ||
        states_.general->venue_live()) {
        return;
    }
    // The page is set before the settings are shown, so they appear on the service page and not on
    // the one last open.
    states_.general->set_settings_page(SettingsPage::ServicePage);
    detail::request_start(states_, *port_, peers_.account);
    states_.general->set_settings_visible(true);
}

void WindowActions::select_translation_service(int index) {
    if (!port_ || !bound()) return;
    if (index < 0 || index > 3) return;
    const QList<bool> rows = port_->service_selectable_rows();
    // The list can be shorter than the four services: with two rows, index 3 leaves here before
    // rows[3] would be read.
    if (index >= rows.size() || !rows[index]) return;
    if (states_.session->session_active() || states_.general->venue_live() || !states_.account->signed_in()) return;
    // The same picker serves the venue. Its choice is only sent on as a venue setting, while a
    // personal choice is written to the account state first and then sent.
    if (states_.account->service_picker_for_venue()) {
        port_->save_venue_setting(VenueField::VenueServiceField, index);
    } else {
        states_.account->set_service_provider(static_cast<ServiceProvider>(index));
        port_->set_service_provider(index);
    }
    states_.general->set_service_picker_open(false);
}

void WindowActions::start_cable_detection() {
    if (!port_ || !bound()) return;
    DevicesState* devices = states_.devices;
    if (devices->audio_refreshing() || states_.session->start_pending()) return;
    // The request flag is set and the old text cleared before the refresh starts, so whatever the
    // refresh writes during the call is not wiped afterwards.
    devices->set_audio_refresh_requested(true);
    devices->set_audio_refresh_text(QString());
    port_->refresh_audio_devices();
}

void WindowActions::move_language_highlight(int delta) {
    if (!bound()) return;
    DevicesState* devices = states_.devices;
    // The lists' own views keep the highlighted row in sight.
    if (devices->language_picker_slot_mode()) {
        const auto n = devices->slot_language_rows().size();
        if (n < 1) return;
        devices->set_language_picker_selected_row(wrap_row(double(n), delta, devices->language_picker_selected_row()));
    } else if (devices->language_picker_venue()) {
        const auto n = devices->venue_picker_rows().size();
        if (n < 1) return;
        devices->set_language_picker_selected_row(wrap_row(double(n), delta, devices->language_picker_selected_row()));
    } else {
        const QVariantList rows = devices->common_language_rows();
        const auto n = rows.size();
        if (n == 0) return;
        // The cursor is a place in rows, and the entry there is the language row to select: with
        // rows 4, 0, 7 and cursor 2, row 7 becomes selected.
        const int cursor = wrap_row(double(n), delta, devices->common_language_cursor());
        devices->set_common_language_cursor(cursor);
        devices->set_language_picker_selected_row(cursor >= 0 && cursor < n ? rows[cursor].toInt() : 0);
    }
}

void WindowActions::move_service_highlight(bool forward) {
    if (!port_ || !bound()) return;
    QVariantList selectable;
    for (bool row : port_->service_selectable_rows()) selectable.append(row);
    states_.account->set_service_picker_highlight(
        next_service_highlight(states_.account->service_picker_highlight(), forward, selectable));
}

void WindowActions::choose_service_node(int index) {
    if (!port_ || !bound()) return;
    if (index < 0 || index > 2 || states_.session->session_active() || states_.general->venue_live() ||
        !states_.account->managed_service()) {
        return;
    }
    states_.account->set_service_node_index(static_cast<ServiceNode>(index));
    states_.general->set_region_picker_open(false);
    port_->select_service_node(index);
}

void WindowActions::focus_window_keys() {
    // Needs no state group, so the port alone is tested.
    if (port_) port_->focus_window_keys();
}

void WindowActionsObject::choose_service_node(QObject* window, double index) const {
    // Whole numbers from 0 to 2 pass: 1.5 fails the floor test and NaN the first one. The check
    // comes before the cast, because casting a double that int cannot hold is undefined behaviour.
    if (!std::isfinite(index) || std::floor(index) != index || index < 0 || index > 2) return;
    WindowActions(window).choose_service_node(static_cast<int>(index));
}


void WindowActionsObject::select_translation_service(QObject* window, double index) const {
    if (!std::isfinite(index) || std::floor(index) != index || index < 0 || index > 3) return;
    WindowActions(window).select_translation_service(static_cast<int>(index));
}

}  // namespace vokari::ui
