#pragma once
// The session's start and stop: the one place that decides whether a press, a key or a retry starts
// the meeting or the venue, stops it, cancels an audio preparation or asks for sign-in or a key
// first. The screens call it and decide nothing themselves.
//
// States are written before the callback that follows them fires, so a handler reads the window as
// the controller left it; a start the handler refuses at once puts back what the screen showed.
#include "vokari/ui/window_actions.hpp"

#include <QObject>
#include <QString>

#include <memory>

namespace vokari::ui {

class SessionController : public QObject {
    Q_OBJECT

public:
    SessionController(const WindowActionStates& states, WindowActionPort& port, QObject* parent = nullptr);
    // The controller of a window object (the main window, or a stand-in with the same state
    // groups, derived values and signals); without all its groups every action does nothing.
    explicit SessionController(QObject* window, QObject* parent = nullptr);
    ~SessionController() override;

    // The start/stop key: cancels a running audio preparation, stops what runs, or starts the
    // meeting or the venue when the routes and the service are ready (else says so, or asks for
    // sign-in or the key). A list or picker that is up stays up.
    Q_INVOKABLE void start_or_stop();
    // The console's start/stop button: as the key, the open pickers and lists closed first.
    Q_INVOKABLE void press_session_button();
    // Starts when nothing runs or is being prepared; does nothing otherwise.
    Q_INVOKABLE void start();
    // Stops what runs or is being prepared; does nothing at rest.
    Q_INVOKABLE void stop();
    // The retries close the pickers as the button does, and start whether or not the routes look
    // ready: a device that is still missing fails the start the way the failure screen explains.
    // The failure screen's retry: what is still marked running is ended first, so it always starts.
    Q_INVOKABLE void retry();
    // The lost connection's retry: a session still marked running is only unmarked, never stopped.
    Q_INVOKABLE void reconnect();

    // The translation-stopped dialog rises once per failure, named by its key (the meeting's
    // generations or the venue's run): whether it has risen for `key` (it may have been closed
    // since), and that it now has. Forgetting lets the next failure rise whatever its key, for a
    // window whose sessions number themselves afresh.
    bool failure_shown(const QString& key) const { return shown_failure_ == key; }
    void note_failure_shown(const QString& key) { shown_failure_ = key; }
    void forget_shown_failure() { shown_failure_.clear(); }

private:
    bool bound() const;
    bool venue_mode() const;
    bool busy() const;
    void close_overlays();
    // The start/stop decision; the routes are looked at only where `routes_needed`.
    void decide(bool routes_needed, bool close_pickers);
    void toggle_venue();
    void stop_meeting();
    void start_meeting();

    WindowActionStates states_;
    std::unique_ptr<WindowActionPort> owned_port_;
    WindowActionPort* port_ = nullptr;
    QString shown_failure_;
};

}  // namespace vokari::ui
