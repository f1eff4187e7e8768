#pragma once
// The actions that several screens share (the service and node choices, the device picker's
// opening, the cable detection, the pickers' highlight moves and the panels' anchor reports),
// written once in C++.
//
// An action works on the window's typed state objects and hands its requests to the window's
// controllers; a guard that fails leaves everything as it was. States are written before the
// request that follows them, so a handler reads the window as the action left it. The window's scripts reach the
// actions through the `WindowActions` singleton, C++ through `WindowActions(window)`.
#include "vokari/ui/window_types.hpp"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace vokari::ui {

class AccountController;
class AccountState;
class DevicesController;
class DevicesState;
class GeneralState;
class MainWindow;
class SessionState;
class SetupState;

// The controllers that alone write what another group's action shuts: the pickers, the sign-in
// dialog. The window holds one of each; those that act on a window get them where it is made.
struct PeerControllers {
    DevicesController* devices = nullptr;
    AccountController* account = nullptr;
};

// The state groups the actions read and write.
struct WindowActionStates {
    SessionState* session = nullptr;
    AccountState* account = nullptr;
    GeneralState* general = nullptr;
    SetupState* setup = nullptr;
    DevicesState* devices = nullptr;

    // Every group is there: an action on fewer touches nothing.
    bool complete() const;
};

// The window's side of the actions: the derived values they decide on and the requests they make.
class WindowActionPort {
public:
    virtual ~WindowActionPort() = default;

    virtual bool service_ready() const = 0;
    virtual bool api_key_missing() const = 0;
    // Per service index: whether the service may be chosen.
    virtual QList<bool> service_selectable_rows() const = 0;
    // The audio routes of the current mode are in place.
    virtual bool live_routes_ready() const = 0;

    virtual void load_sign_in_options() = 0;
    virtual void set_service_mode(bool managed) = 0;
    virtual void set_service_provider(int provider) = 0;
    virtual void select_service_node(int index) = 0;
    virtual void save_venue_setting(VenueField field, int value) = 0;
    virtual void refresh_audio_devices() = 0;
    // Gives the keyboard back to the window's own key handler.
    virtual void focus_window_keys() = 0;
};

class WindowActions {
public:
    // The actions of a window object: the main window, or a stand-in that holds the same state
    // groups, derived values and signals. Without its state groups every action does nothing.
    explicit WindowActions(QObject* window);
    explicit WindowActions(const MainWindow& window);
    WindowActions(const WindowActionStates& states, WindowActionPort& port, const PeerControllers& peers);
    ~WindowActions();
    WindowActions(WindowActions&&) noexcept;
    WindowActions& operator=(WindowActions&&) noexcept;

    // The console's billing switch: the managed service (true) or the user's own keys.
    void choose_service_mode(bool managed);
    // The missing-key notice: the settings window on its service page, the key dialog above it.
    void configure_api_key();
    // Chooses service `index` (0 to 3) for the meeting, or for the venue when its picker is open.
    void select_translation_service(int index);
    // Asks for a device refresh, and with it a cable detection, unless one runs or a start is
    // being prepared.
    void start_cable_detection();
    // Moves the language picker's highlight by `delta` rows, wrapping around, and scrolls to it.
    void move_language_highlight(int delta);
    // Moves the service picker's highlight to the next or previous entry that may be chosen.
    void move_service_highlight(bool forward);
    // Commits node row `index` (0 automatic, 1 Shanghai, 2 Singapore) of the managed service.
    void choose_service_node(int index);
    void focus_window_keys();

private:
    bool bound() const;
    bool venue_mode() const;

    WindowActionStates states_;
    PeerControllers peers_;
    std::unique_ptr<WindowActionPort> owned_port_;
    WindowActionPort* port_ = nullptr;
};

// The actions as the window's scripts call them, each on the window object it is given.
class WindowActionsObject : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(WindowActions)
    QML_SINGLETON

public:
    explicit WindowActionsObject(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE void choose_service_mode(QObject* window, bool managed) const {
        WindowActions(window).choose_service_mode(managed);
    }
    Q_INVOKABLE void configure_api_key(QObject* window) const { WindowActions(window).configure_api_key(); }
    Q_INVOKABLE void start_cable_detection(QObject* window) const { WindowActions(window).start_cable_detection(); }
    Q_INVOKABLE void move_language_highlight(QObject* window, int delta) const {
        WindowActions(window).move_language_highlight(delta);
    }
    Q_INVOKABLE void move_service_highlight(QObject* window, bool forward) const {
        WindowActions(window).move_service_highlight(forward);
    }
    Q_INVOKABLE void focus_window_keys(QObject* window) const { WindowActions(window).focus_window_keys(); }
    // A script's numbers may be anything: a row number that is not a whole number in range does
    // nothing.
    Q_INVOKABLE void choose_service_node(QObject* window, double index) const;
    // A script's index may be any number: one that is not a whole number chooses nothing.
    Q_INVOKABLE void select_translation_service(QObject* window, double index) const;
};

}  // namespace vokari::ui
