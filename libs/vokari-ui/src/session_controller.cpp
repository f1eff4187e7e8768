#include "vokari/ui/session_controller.hpp"

#include "vokari/ui/account_state.hpp"
#include "vokari/ui/general_state.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/session_state.hpp"
#include "vokari/ui/setup_state.hpp"
#include "vokari/ui/window_logic.hpp"
#include "window_action_port.hpp"

namespace vokari::ui {

using detail::assign;

SessionController::SessionController(const WindowActionStates& states, WindowActionPort& port, QObject* parent)
    : QObject(parent), states_(states), port_(&port) {}

SessionController::SessionController(QObject* window, QObject* parent)
    : QObject(parent), states_(detail::window_action_states(window)) {
    if (!states_.complete()) {
        qWarning("The window object lacks the state groups of its session controller");
        return;
    }
    owned_port_ = detail::window_action_port(window);
    port_ = owned_port_.get();
}

SessionController::~SessionController() = default;

bool SessionController::bound() const { return port_ && states_.complete(); }

bool SessionController::venue_mode() const { return states_.session->session_mode() == SessionMode::Venue; }

// A start being prepared elsewhere (a cable check, the Hi-Fi setup) or the Hi-Fi guide on screen.
bool SessionController::busy() const {
    return states_.session->start_pending() || states_.setup->hifi_guide_open();
}

void SessionController::close_overlays() {
    for (const char* overlay : {"service_picker_open", "region_picker_open", "language_picker_open",
                                "device_picker_open", "list_overlay_open"}) {
        assign(states_.general, overlay, false);
    }
}

void SessionController::start_or_stop() {
    if (bound()) decide(true, false);
}

void SessionController::press_session_button() {
    if (bound()) decide(true, true);
}

void SessionController::decide(bool routes_needed, bool close_pickers) {
    SessionState* session = states_.session;
    if (session->audio_preparing()) return stop();
    if (busy()) return;
    if (close_pickers) close_overlays();
    switch (window_logic::start_stop_action(session->session_mode(), false, session->session_active(),
                                            !routes_needed || port_->live_routes_ready(), port_->service_ready())) {
        case StartStopAction::Toggle:
            return toggle_venue();
        case StartStopAction::Stop:
            return stop_meeting();
        case StartStopAction::CheckDevices:
            assign(session, "session_error_text",
                   states_.general->english_ui() ? QStringLiteral("Check audio devices") : QStringLiteral("请检查音频设备"));
            return;
        case StartStopAction::RequestStart:
            WindowActions(states_, *port_).request_start();
            return;
        case StartStopAction::Start:
            return start_meeting();
    }
}

void SessionController::start() {
    if (!bound()) return;
    const bool running = venue_mode() ? states_.general->venue_live() : states_.session->session_active();
    if (running || states_.session->audio_preparing()) return;
    start_or_stop();
}

void SessionController::stop() {
    if (!bound()) return;
    SessionState* session = states_.session;
    if (session->audio_preparing()) {
        WindowActions(states_, *port_).cancel_audio_preparation();
        port_->stop_translation();
        return;
    }
    if (venue_mode()) {
        if (states_.general->venue_live()) port_->stop_venue();
        return;
    }
    if (session->session_active()) stop_meeting();
}

void SessionController::retry() {
    if (!bound() || states_.session->start_pending()) return;
    if (venue_mode()) {
        if (states_.general->venue_live()) {
            port_->stop_venue();
            assign(states_.general, "venue_live", false);
        }
    } else if (states_.session->session_active()) {
        assign(states_.session, "session_active", false);
        port_->stop_translation();
    }
    decide(false, true);
}

void SessionController::reconnect() {
    if (!bound() || states_.session->audio_preparing() || states_.general->venue_live()) return;
    // A failed session may still be marked active: the mark goes so that the action starts.
    if (states_.session->session_active()) assign(states_.session, "session_active", false);
    decide(false, true);
}

void SessionController::toggle_venue() {
    if (states_.general->venue_live()) {
        port_->stop_venue();
        return;
    }
    if (!states_.account->signed_in()) return;
    if (port_->service_ready())
        port_->start_venue();
    else
        WindowActions(states_, *port_).request_start();
}

void SessionController::stop_meeting() {
    assign(states_.session, "session_active", false);
    assign(states_.session, "session_error_text", QString());
    port_->stop_translation();
}

void SessionController::start_meeting() {
    SessionState* session = states_.session;
    const SessionPhase phase = session->session_phase();
    const QString status = session->session_status_text();
    const QString error = session->session_error_text();
    assign(session, "session_active", true);
    WindowActions(states_, *port_).show_session_phase(SessionPhase::Connecting);
    assign(session, "session_error_text", QString());
    port_->start_clicked();
    // A start the handler refused at once leaves the screen as it was, not at "connecting".
    if (session->session_active() && session->start_blocked()) {
        assign(session, "session_active", false);
        assign(session, "session_phase", phase);
        assign(session, "session_status_text", status);
        assign(session, "session_error_text", error);
    } else if (!session->session_active() && session->session_phase() == SessionPhase::Connecting &&
               phase != SessionPhase::Connecting) {
        assign(session, "session_phase", phase);
        assign(session, "session_status_text", status);
    }
}

}  // namespace vokari::ui
