#pragma once
// What the window's actions share: the window object's side of the actions (its derived values
// and its signals).
#include "vokari/ui/window_actions.hpp"
#include "vokari/ui/window_states.hpp"

#include <memory>

namespace vokari::ui::detail {

// The answer to a start that may not proceed yet (the sign-in dialog, or the API key dialog);
// the session controller's, shared with the missing-key notice.
void request_start(const WindowActionStates& states, WindowActionPort& port, AccountController* account);

// The state groups of a window object; a group it lacks stays null.
WindowActionStates window_action_states(QObject* window);
// The controllers a window object holds; one it lacks stays null.
PeerControllers window_peer_controllers(QObject* window);

// The derived values and signals of a window object: the main window, or a stand-in that holds the
// same state groups, derived values and signals.
std::unique_ptr<WindowActionPort> window_action_port(QObject* window);

}  // namespace vokari::ui::detail
