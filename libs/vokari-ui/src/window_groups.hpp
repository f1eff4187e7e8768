#pragma once
// How a controller that a window object holds reaches it: its state groups by name, once, and
// its signals (the callbacks the application handles).
#include <QMetaObject>
#include <QObject>

namespace vokari::ui::detail {

template <class Group>
Group* window_group(QObject* window, const char* name) {
    return window ? qobject_cast<Group*>(window->property(name).value<QObject*>()) : nullptr;
}

inline void fire_window_signal(QObject* window, const char* name, QGenericArgument a = {}, QGenericArgument b = {}) {
    if (window && !QMetaObject::invokeMethod(window, name, a, b)) qWarning("The window has no signal %s", name);
}

}  // namespace vokari::ui::detail
