#pragma once
// The session's requests to end the program (Linux: SIGINT and SIGTERM; Windows: the console's
// Ctrl+C), delivered as plain calls instead of being polled for.
#include <functional>

namespace vokari::platform {

// From now on every termination request calls `on_request` on a thread of its own, never inside
// a signal handler; the default action of the request no longer ends the process. Install once,
// before the requests matter; a later call replaces the callback.
void on_termination_request(std::function<void()> on_request);

}  // namespace vokari::platform
