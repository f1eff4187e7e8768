#pragma once
// What the window's actions share: writing a state as the window's scripts do, and the window
// object's side of the actions (its derived values and its signals).
#include "vokari/ui/window_actions.hpp"
#include "vokari/ui/window_states.hpp"

#include <QQmlProperty>
#include <QVariant>

#include <memory>

namespace vokari::ui::detail {

// Writes as the window's scripts do: a binding the state still has from its start is replaced for
// good (a typed setter would leave it to overwrite the value at its next change).
// A state that QML only reads has no WRITE: its typed setter takes the value.
template <class T>
void assign(QObject* holder, const char* name, const T& value) {
    if (write_read_only_state(holder, name, QVariant::fromValue(value))) return;
    QQmlProperty property(holder, QString::fromLatin1(name));
    if (!property.write(QVariant::fromValue(value))) qWarning("The window refused a value for %s", name);
}

// The answer to a start that may not proceed yet (the sign-in dialog, or the API key dialog);
// the session controller's, shared with the missing-key notice.
void request_start(const WindowActionStates& states, WindowActionPort& port);

// The state groups of a window object; a group it lacks stays null.
WindowActionStates window_action_states(QObject* window);

// The derived values and signals of a window object: the main window, or a stand-in that holds the
// same state groups, derived values and signals.
std::unique_ptr<WindowActionPort> window_action_port(QObject* window);

}  // namespace vokari::ui::detail
