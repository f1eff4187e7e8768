#pragma once
// The journey agent of a development build (VOKARI_JOURNEY_AGENT): a local socket through which
// an end-to-end test works the window as a user does — clicks and keys on visible items — and
// reads what the window shows. Every other build compiles an empty start.
#include "vokari/ui/main_window.hpp"

namespace vokari::controller {

// Listens on the socket named by "VOKARI_JOURNEY_SOCKET" when the build has the agent and the
// variable is set; otherwise does nothing. Call on the UI thread before the event loop runs.
void start_journey_agent(const ui::MainWindow& window);

}  // namespace vokari::controller
