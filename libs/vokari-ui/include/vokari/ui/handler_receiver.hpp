#pragma once
// What a group of the application's handlers connects the window's controllers' signals to.
#include "vokari/ui/main_window.hpp"

#include <QLatin1String>
#include <QObject>
#include <QQuickWindow>

namespace vokari::ui {

// The receiver of the group named `group`: it goes with the window, and registering the group
// again deletes the earlier one and with it its connections, as a handler of one of the window's
// callbacks is replaced.
inline QObject* handler_receiver(const MainWindow& window, const char* group) {
    QObject* root = window.window();
    delete root->findChild<QObject*>(QLatin1String(group), Qt::FindDirectChildrenOnly);
    auto* receiver = new QObject(root);
    receiver->setObjectName(QLatin1String(group));
    return receiver;
}

}  // namespace vokari::ui
