// The frame the screen galleries share: the real window, an output folder, and every scene shot in
// both themes and both interface languages, for people to look at. Run them under Xvfb.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "vokari/ui/main_window.hpp"

namespace vokari::ui::gallery {

// Runs the event loop for `ms`, so bindings, layouts and animations have settled before a shot.
void settle(int ms);

struct Scene {
    QString name;
    std::function<void()> apply;
};

// Opens the window, lets `prepare` set it up and name the scenes, then writes
// "<prefix>-<scene>-<light|dark>-<zh|en>.png" into --out (default "ui-<prefix>-screenshots").
// Returns the program's exit code.
int run(int argc, char** argv, const QString& prefix, int settle_ms,
        const std::function<std::vector<Scene>(const MainWindow&)>& prepare);

}  // namespace vokari::ui::gallery
