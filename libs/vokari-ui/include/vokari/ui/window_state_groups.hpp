#pragma once
// The state groups and peer controllers that the window's session, navigation and pickers'
// controllers work on together, and the window's derived values the session's start reads.
#include "vokari/ui/window_types.hpp"

namespace vokari::ui {

class AccountController;
class AccountState;
class DevicesController;
class DevicesState;
class DialogsState;
class ServiceKeysController;
class ServicePageState;
class SessionController;
class SessionState;
class SettingsController;
class SettingsState;
class SetupState;
class ShellState;
class VenueController;
class VenueScreenState;
class VoicesController;
class VoicesState;
class WizardController;

// The controllers that alone write what another group's action shuts or starts: the pickers, the
// sign-in dialog, the venue's run, the settings window. The window holds one of each; those that act on a window get them where it is made.
struct PeerControllers {
    DevicesController* devices = nullptr;
    AccountController* account = nullptr;
    VenueController* venue = nullptr;
    SettingsController* settings = nullptr;
    // The setup's, the voice pages' and the session's, whose dialogs and tips the navigation shuts.
    WizardController* wizard = nullptr;
    VoicesController* voices = nullptr;
    SessionController* session = nullptr;
    // The service and key screens', which opens and closes the service and node pickers.
    ServiceKeysController* service_keys = nullptr;
};

// The state groups the controllers read, as constants: each group has one writer, its own controller.
struct WindowActionStates {
    // Read only: the session's controller alone writes it.
    const SessionState* session = nullptr;
    // Read only: the account's controller alone writes it.
    const AccountState* account = nullptr;
    // Read only: the setup's controller alone writes it.
    const SetupState* setup = nullptr;
    // Read only: the pickers' controller alone writes it.
    const DevicesState* devices = nullptr;
    // Read only, as the dialogs below: the navigation alone writes them.
    const ShellState* shell = nullptr;
    // Read only: the venue's controller alone writes it.
    const VenueScreenState* venue = nullptr;
    // Read only: the voice pages' controller alone writes it.
    const VoicesState* voices = nullptr;
    // Read only: the settings pages' controller alone writes it.
    const SettingsState* settings = nullptr;
    const DialogsState* dialogs = nullptr;
    // Read only: the service and key screens' controller alone writes it. The session's controller
    // reads the service's mode, the navigation the service picker and the pickers' the meeting's
    // service; an action without it reads them as absent (the managed service, no picker open,
    // no change of service), so the others' actions do not wait for it.
    const ServicePageState* service_page = nullptr;

    // Every group is there: an action on fewer touches nothing.
    bool complete() const {
        return session && account && setup && devices && shell && venue && voices && settings && dialogs;
    }
};

// The window's derived values a start decides on.
class WindowActionPort {
public:
    virtual ~WindowActionPort() = default;

    virtual bool service_ready() const = 0;
    // The audio routes of the current mode are in place.
    virtual bool live_routes_ready() const = 0;
};

}  // namespace vokari::ui
