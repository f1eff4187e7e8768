#include "vokari/ui/window_actions.hpp"

#include "vokari/ui/account_state.hpp"
#include "vokari/ui/devices_state.hpp"
#include "vokari/ui/general_state.hpp"
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/session_state.hpp"
#include "vokari/ui/setup_state.hpp"
#include "window_core.hpp"

#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

#include <cmath>
#include <limits>

namespace vokari::ui {

namespace {

// Writes as the window's scripts do: a binding the state still has from its start is replaced for
// good (a typed setter would leave it to overwrite the value at its next change).
template <class T>
void assign(QObject* holder, const char* name, const T& value) {
    QQmlProperty property(holder, QString::fromLatin1(name));
    if (!property.write(QVariant::fromValue(value))) qWarning("The window refused a value for %s", name);
}

// The window object's derived values (read where the window's interface keeps them) and its
// signals, which reach the application's handlers and anything else that listens.
class WindowObjectPort final : public WindowActionPort {
public:
    explicit WindowObjectPort(QObject* window) : window_(window) {}

    bool service_ready() const override { return derived("service_ready").toBool(); }
    bool api_key_missing() const override { return derived("api_key_missing").toBool(); }
    QList<bool> service_selectable_rows() const override {
        return detail::value_from<QList<bool>>(derived("service_selectable_rows"));
    }

    void start_clicked() override { emit_signal("start_clicked"); }
    void stop_translation() override { emit_signal("stop_translation"); }
    void start_venue() override { emit_signal("start_venue"); }
    void stop_venue() override { emit_signal("stop_venue"); }
    void load_sign_in_options() override { emit_signal("load_sign_in_options"); }
    void set_service_mode(bool managed) override { emit_signal("set_service_mode", Q_ARG(bool, managed)); }
    void set_service_provider(int provider) override {
        emit_signal("set_service_provider", Q_ARG(int, provider));
    }
    void save_venue_settings(int field, int value) override {
        emit_signal("save_venue_settings", Q_ARG(int, field), Q_ARG(int, value));
    }
    void refresh_audio_devices() override { emit_signal("refresh_audio_devices"); }
    void refresh_venue_devices() override { emit_signal("refresh_venue_devices"); }
    void focus_device_picker() override {
        // A stand-in names its key scope as a property; the main window holds it as a named child.
        auto* keys = window_->property("device_picker_keys").value<QQuickItem*>();
        if (!keys) keys = window_->findChild<QQuickItem*>(QStringLiteral("device_picker_keys"));
        if (keys) keys->forceActiveFocus(Qt::OtherFocusReason);
    }

private:
    QVariant derived(const char* name) const { return detail::state_holder(window_, name)->property(name); }

    template <class... Args>
    void emit_signal(const char* name, Args... args) const {
        if (!QMetaObject::invokeMethod(window_, name, args...)) qWarning("The window has no signal %s", name);
    }

    QObject* window_;
};

template <class State>
State* state_group(QObject* window, const char* group) {
    return window ? qobject_cast<State*>(window->property(group).value<QObject*>()) : nullptr;
}

}  // namespace

WindowActions::WindowActions(QObject* window)
    : states_{state_group<SessionState>(window, "session"), state_group<AccountState>(window, "account"),
              state_group<GeneralState>(window, "general"), state_group<SetupState>(window, "setup"), state_group<DevicesState>(window, "devices")} {
    if (!bound()) {
        qWarning("The window object lacks the state groups of its actions");
        return;
    }
    owned_port_ = std::make_unique<WindowObjectPort>(window);
    port_ = owned_port_.get();
}

WindowActions::WindowActions(const MainWindow& window) : WindowActions(static_cast<QObject*>(window.window())) {}

WindowActions::WindowActions(const WindowActionStates& states, WindowActionPort& port)
    : states_(states), port_(&port) {}

WindowActions::~WindowActions() = default;
WindowActions::WindowActions(WindowActions&&) noexcept = default;
WindowActions& WindowActions::operator=(WindowActions&&) noexcept = default;

bool WindowActions::bound() const {
    return states_.session && states_.account && states_.general && states_.setup && states_.devices;
}

bool WindowActions::venue_mode() const {
    return states_.session->session_mode() == SessionMode::Venue;
}

void WindowActions::toggle_translation() {
    if (!port_ || !bound()) return;
    SessionState* session = states_.session;
    GeneralState* general = states_.general;
    if (session->audio_preparing()) {
        cancel_audio_preparation();
        port_->stop_translation();
        return;
    }
    if (session->start_pending() || states_.setup->hifi_guide_open()) return;
    for (const char* overlay : {"service_picker_open", "region_picker_open", "language_picker_open",
                                "device_picker_open", "list_overlay_open"}) {
        assign(general, overlay, false);
    }
    if (venue_mode()) {
        if (general->venue_live()) {
            port_->stop_venue();
            return;
        }
        if (!states_.account->signed_in()) return;
        if (port_->service_ready())
            port_->start_venue();
        else
            request_start();
        return;
    }
    if (session->session_active()) {
        assign(session, "session_active", false);
        assign(session, "session_error_text", QString());
        port_->stop_translation();
        return;
    }
    if (!port_->service_ready()) {
        request_start();
        return;
    }
    assign(session, "session_active", true);
    show_session_phase(SessionPhase::Connecting);
    assign(session, "session_error_text", QString());
    port_->start_clicked();
}

void WindowActions::show_session_phase(SessionPhase phase) {
    if (!bound()) return;
    assign(states_.session, "session_phase", phase);
    assign(states_.session, "session_status_text", session_phase_text(phase, states_.general->english_ui()));
}

void WindowActions::request_start() {
    if (!port_ || !bound()) return;
    AccountState* account = states_.account;
    if (!account->signed_in()) {
        assign(account, "login_method", SignInMethod::AnyMethod);
        assign(account, "sign_in_dialog_open", true);
        port_->load_sign_in_options();
        return;
    }
    const bool venue = venue_mode();
    assign(account, "service_notice_for_venue", venue);
    assign(account, "key_dialog_venue", venue);
    assign(account, "key_dialog_workspace_text", account->workspace_id_text());
    assign(account, "low_balance", true);
}

void WindowActions::choose_service_mode(bool managed) {
    if (!port_ || !bound()) return;
    if (!states_.account->signed_in() || states_.session->session_active() || states_.general->venue_live()) return;
    assign(states_.general, "service_picker_open", false);
    port_->set_service_mode(managed);
}

void WindowActions::configure_api_key() {
    if (!port_ || !bound()) return;
    if (!port_->api_key_missing() || states_.account->google_sign_in_pending() || states_.session->session_active() ||
        states_.general->venue_live()) {
        return;
    }
    assign(states_.general, "settings_page", SettingsPage::ServicePage);
    request_start();
    assign(states_.general, "settings_visible", true);
}

void WindowActions::open_hifi_guide(int entry_mode) {
    if (!bound() || !states_.general->windows_platform()) return;
    SetupState* setup = states_.setup;
    assign(setup, "hifi_guide_entry", entry_mode);
    assign(setup, "hifi_guide_step", setup->hifi_cable_absent() ? 0 : 1);
    assign(states_.general, "device_picker_open", false);
    assign(states_.general, "list_overlay_open", false);
    assign(setup, "hifi_guide_open", true);
}

void WindowActions::cancel_audio_preparation() {
    if (!bound()) return;
    SessionState* session = states_.session;
    if (!session->audio_preparing() && !session->audio_retry_pending()) return;
    // The sequence stops at its top rather than wrap onto numbers still in flight.
    if (session->audio_prepare_seq() < std::numeric_limits<int>::max()) {
        assign(session, "audio_prepare_seq", session->audio_prepare_seq() + 1);
    }
    assign(session, "audio_preparing", false);
    assign(session, "audio_retry_pending", false);
    if (!states_.setup->audio_setup_running()) assign(session, "start_pending", false);
}

void WindowActions::select_translation_service(int index) {
    if (!port_ || !bound()) return;
    if (index < 0 || index > 3) return;
    const QList<bool> rows = port_->service_selectable_rows();
    if (index >= rows.size() || !rows[index]) return;
    if (states_.session->session_active() || states_.general->venue_live() || !states_.account->signed_in()) return;
    if (states_.account->service_picker_for_venue()) {
        // Field 2 of the venue settings is its service.
        port_->save_venue_settings(2, index);
    } else {
        assign(states_.account, "service_provider", static_cast<ServiceProvider>(index));
        port_->set_service_provider(index);
    }
    assign(states_.general, "service_picker_open", false);
}

void WindowActions::open_device_picker(bool input, int role) {
    if (!port_ || !bound()) return;
    GeneralState* general = states_.general;
    DevicesState* devices = states_.devices;
    if (venue_mode() && general->venue_live()) return;
    // The listen source and the speaker route stay as they are while anything runs or starts.
    if (role > 4 && (states_.session->session_active() || general->venue_live() || states_.session->start_pending())) {
        return;
    }
    assign(devices, "device_picker_venue", venue_mode());
    if (general->device_picker_open() && devices->device_picker_has_role() && devices->device_picker_role() == role) {
        assign(general, "device_picker_open", false);
        return;
    }
    assign(general, "device_picker_capture", input);
    assign(devices, "device_picker_output_list", role < 5 && !input);
    assign(devices, "device_picker_has_role", true);
    assign(devices, "device_picker_role", role);
    if (devices->device_picker_venue())
        port_->refresh_venue_devices();
    else
        port_->refresh_audio_devices();
    assign(general, "device_picker_open", true);
    assign(devices, "device_picker_highlight", devices->device_picker_selected_row());
    assign(devices, "device_picker_scroll_y", 0.0);
    port_->focus_device_picker();
}

void WindowActions::start_cable_detection() {
    if (!port_ || !bound()) return;
    DevicesState* devices = states_.devices;
    if (devices->audio_refreshing() || states_.session->start_pending()) return;
    assign(devices, "audio_refresh_requested", true);
    assign(devices, "audio_refresh_text", QString());
    port_->refresh_audio_devices();
}

void WindowActions::offer_setup_tips() {
    if (!bound()) return;
    const GeneralState* general = states_.general;
    if (!states_.account->signed_in() || general->session_busy() || general->venue_live() ||
        states_.setup->first_run_wizard_open() || !general->live_caption_rows().toList().isEmpty()) {
        return;
    }
    assign(states_.setup, "setup_tip_index", 0);
    assign(states_.setup, "setup_tips_open", true);
}

void WindowActionsObject::select_translation_service(QObject* window, double index) const {
    if (!std::isfinite(index) || std::floor(index) != index || index < 0 || index > 3) return;
    WindowActions(window).select_translation_service(static_cast<int>(index));
}

}  // namespace vokari::ui
