#pragma once
// The engine runtime thread: runs the engine loop behind the window until the program closes,
// and the bounded wait for it at shutdown.
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string_view>

#include "vokari/engine/engine_loop.hpp"
#include "vokari/engine/session_builder.hpp"

namespace vokari::wiring {

// The name of the runtime's threads.
inline constexpr std::string_view kEngineThreadName = "vokari-engine";

class EngineRuntime {
public:
    // Takes the session's stop sender; the thread is detached at once.
    static Result<std::unique_ptr<EngineRuntime>> start(engine::SessionAssembly& session, unsigned workers);

    // Sets the stop signal (while the engine still listens) and waits for the engine's
    // completion message until `bound`. False when it did not come in time or the engine ended
    // without sending it.
    bool stop_and_wait(std::chrono::steady_clock::duration bound);

private:
    EngineRuntime() = default;
    std::optional<engine::StopSender> stop_;
    std::future<void> done_;
};

}  // namespace vokari::wiring
