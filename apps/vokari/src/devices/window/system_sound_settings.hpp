#pragma once
// The system's own audio panels the set-up opens: the sound settings and the microphone privacy
// settings.
#include <memory>

#include "shell/handler_context.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::actions {

// Opens the system's microphone privacy settings; a toast when they cannot be opened.
void open_microphone_privacy_settings(const ui::MainWindow& window, AudioWorkers& workers);

void register_system_sound_settings_handlers(const ui::MainWindow& window, std::shared_ptr<AudioWorkers> workers);

}  // namespace vokari::actions
