// The frame the screen galleries share: the real window, an output folder, and every scene shot in
// both themes and both interface languages, for people to look at. Run them under Xvfb.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "vokari/ui/main_window.hpp"

namespace vokari::ui::gallery {

// Runs the event loop for `ms`, so bindings, layouts and animations have settled before a shot.
void settle(int ms);

// The window as the program sets it up on Linux: the Windows layout, the Linux flag and the Linux
// facts (key file, sound server modules, pavucontrol), all three together; and back to Windows.
void show_linux_platform(const MainWindow& w, bool sound_settings_installed = true);
void show_windows_platform(const MainWindow& w);

struct Scene {
    QString name;
    std::function<void()> apply;
    // Texts of the scene that are the user's or the world's own (names, captions, a language's
    // own name): the English check leaves their Han characters alone.
    QStringList user_data = {};
};

// Shows `scene` in each theme and interface language in turn, without settling, and hands `look`
// its name ("light-zh", "light-en", "dark-zh", "dark-en"); stops at the first false.
bool each_look(const MainWindow& w, const Scene& scene, const std::function<bool(const QString&)>& look);

// Opens the window, lets `prepare` set it up and name the scenes, then writes
// "<prefix>-<scene>-<light|dark>-<zh|en>.png" into --out (default "ui-<prefix>-screenshots").
// With --check-english it writes no pictures: it builds each scene in Chinese, switches to English
// and fails on every text on screen that holds a Han character outside the scene's user data.
// With --check-contrast it writes no pictures either: it fails on every text, focus ring or control
// mark drawn under WCAG contrast, in both themes and both languages at the smallest window.
// With both --check-texts and --check-contrast it runs the two on one pass: each look is built
// and settled once, and both checks read it.
// Returns the program's exit code.
// `user_data` adds to every scene's: the texts the gallery hands the window as a user's data would be.
int run(int argc, char** argv, const QString& prefix, int settle_ms,
        const std::function<std::vector<Scene>(const MainWindow&)>& prepare, const QStringList& user_data = {});

}  // namespace vokari::ui::gallery
