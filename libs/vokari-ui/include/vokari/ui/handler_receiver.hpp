#pragma once
// What a group of the application's handlers connects the window's controllers' signals to.
#include "vokari/ui/main_window.hpp"

#include <QObject>

namespace vokari::ui {

// The receiver of the group named `group`: it goes with the window, and registering the group
// again deletes the earlier one and with it its connections, as a handler of one of the window's
// callbacks is replaced.
inline QObject* handler_receiver(const MainWindow& window, const char* group) { return window.fresh_receiver(group); }

}  // namespace vokari::ui
