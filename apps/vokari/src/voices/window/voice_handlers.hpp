#pragma once
// The custom-voice pages' handlers: the voice library (open, use, refresh, the Doubao query),
// the reference audio of the creation page (reading, recording, import, preview, clear) and the
// training page (open, preview text, train). Each acts on the voice wiring's page records and
// writes them back to the window at once; the voice timer publishes what the workers bring.
#include "voices/window/voice_wiring.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::actions {

// `voices` lives as long as the window; without it the voice controls say so instead.
void register_voice_handlers(const ui::MainWindow& window, wiring::VoiceWiring* voices);

}  // namespace vokari::actions
