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

// The window object's signals, which reach the application's handlers; nothing without a window.
struct WindowSignals {
    QObject* window;

    template <class... Args>
    void emit_signal(const char* name, Args... args) const {
        if (window && !QMetaObject::invokeMethod(window, name, args...)) qWarning("The window has no signal %s", name);
    }
};

}  // namespace vokari::ui::detail
