#pragma once
// What start-up tells the window once: the platform it runs on (for the key hints and the texts
// that name the system) and the fixed texts with the services the picker offers.
#include "startup/startup_lines.hpp"
#include "vokari/platform/desktop.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::wiring {

// What the platform's own facilities are; where the settings panel's program is missing, texts
// say what to install.
ui::PlatformFacts platform_facts(platform::Desktop desktop, bool sound_settings_installed);

// Windows and Linux both run the Windows audio routes (Linux on stand-ins with the cables'
// names), so both get the Windows device flow and the Ctrl key hint (the layout switch); the
// texts read the platform's facts.
void apply_platform(const ui::MainWindow& window, platform::Desktop desktop = platform::current_desktop());

// service_selectable first, then the texts in their table order.
void apply_ui_texts(const ui::MainWindow& window, const startup::UiTexts& texts);

}  // namespace vokari::wiring
