#pragma once
// How a controller that a window object holds reaches it: its state groups by name, once.
#include <QObject>

namespace vokari::ui::detail {

template <class Group>
Group* window_group(QObject* window, const char* name) {
    return window ? qobject_cast<Group*>(window->property(name).value<QObject*>()) : nullptr;
}

}  // namespace vokari::ui::detail
