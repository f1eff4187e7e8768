#pragma once
// How a controller reaches the window object it acts on: its state groups and its derived values.
#include "vokari/ui/window_state_groups.hpp"

#include <QObject>

#include <memory>

namespace vokari::ui::detail {

// The state groups of a window object; a group it lacks stays null.
WindowActionStates window_action_states(QObject* window);

// The derived values of a window object: the main window, or a stand-in that holds the same state
// groups.
std::unique_ptr<WindowActionPort> window_action_port(QObject* window);

}  // namespace vokari::ui::detail
