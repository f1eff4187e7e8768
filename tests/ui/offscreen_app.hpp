// One application for a test program that lays out text or QML without a window test runner,
// on the offscreen platform unless the environment names another.
#pragma once

#include <QGuiApplication>

inline QGuiApplication& offscreen_app() {
    static int argc = 1;
    static char name[] = "ui_test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication instance(argc, argv);
    return instance;
}
