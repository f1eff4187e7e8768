#pragma once
// Both voice pickers as the settings hold them: the voice pages and the settings page write them
// after any change of the voices or of the choice.
#include "settings/settings.hpp"
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/voices_controller.hpp"

namespace vokari::wiring {

// Both voice lists in the window's interface language.
ui::VoiceListsShown voice_lists(const ui::MainWindow& window, const Settings& s);

// Writes both voice pickers from the settings in the window's interface language.
void refresh_voice_picker(const ui::MainWindow& window, const Settings& s);

}  // namespace vokari::wiring
