#pragma once
// Start-up's last step: the window has closed. Inputs first, then the engine within its bound,
// then the open archive session.
#include "startup/engine_runtime.hpp"
#include "startup/window_binding.hpp"

namespace vokari::startup {

// Shuts down in that order. False when something may still run and the process must end
// without tearing down what it uses.
bool shut_down(const ui::MainWindow& window, BoundWindow& bound, wiring::EngineRuntime& runtime);

}  // namespace vokari::startup
