#pragma once
// The journey agent of a development build (VOKARI_JOURNEY_AGENT): a local socket through which
// an end-to-end test works the window as a user does — clicks and keys on visible items — and
// reads what the window shows. Every other build compiles an empty start.
#include <functional>
#include <string>

#include "cables/preflight.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::wiring {

// Listens on the socket named by "VOKARI_JOURNEY_SOCKET" when the build has the agent and the
// variable is set; otherwise does nothing. Call on the UI thread before the event loop runs.
void start_journey_agent(const ui::MainWindow& window);

// The start's Hi-Fi Cable preparation as the agent can hold it (before it asks the sound server,
// until the agent lets it go); empty without the agent, which leaves the release build's.
std::function<Result<cables::CableDetection, Error>(const WindowsAudioRoutes&)> journey_audio_preflight();

}  // namespace vokari::wiring
