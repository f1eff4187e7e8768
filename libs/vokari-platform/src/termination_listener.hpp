#pragma once
// The one callback of the termination requests, shared by both systems' sources.
#include <functional>

namespace vokari::platform::termination {

void set_callback(std::function<void()> on_request);
// Calls the callback, if any, on the calling thread.
void notify();

}  // namespace vokari::platform::termination
