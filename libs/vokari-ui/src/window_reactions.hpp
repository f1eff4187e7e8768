#pragma once
// The main window's own change reactions, installed once when the window is made.
namespace vokari::ui {

class MainWindow;

void install_window_reactions(const MainWindow& window);

}  // namespace vokari::ui
