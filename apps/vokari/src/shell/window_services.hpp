#pragma once
// What the window asks of the desktop for any of its screens: the clipboard copy, and quitting.
#include <QString>

#include "vokari/ui/main_window.hpp"

namespace vokari::actions {

void copy_text(const ui::MainWindow& window, const QString& text);

void register_window_service_handlers(const ui::MainWindow& window);

}  // namespace vokari::actions
