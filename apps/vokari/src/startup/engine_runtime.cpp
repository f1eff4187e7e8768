#include "startup/engine_runtime.hpp"

#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/log.hpp"

namespace vokari::wiring {

Result<std::unique_ptr<EngineRuntime>> EngineRuntime::start(engine::SessionAssembly& session, unsigned workers) {
    std::unique_ptr<EngineRuntime> runtime(new EngineRuntime());
    runtime->stop_ = std::move(session.shutdown);
    session.shutdown.reset();
    auto done = std::make_shared<std::promise<void>>();
    runtime->done_ = done->get_future();
    auto inputs = std::make_shared<engine::EngineInputs>(session.take_inputs());
    try {
        // Named, so that a session's cost by thread shows the engine's share; the runtime's extra
        // workers take the same name. Only a normal end reports completion.
        std::thread thread = spawn_guarded(
            std::string(kEngineThreadName),
            [inputs, done, workers] {
                engine::engine_runtime_thread(std::move(*inputs), workers);
                done->set_value();
            },
            [](const std::string& text) { log::err("VOKARI_ENGINE loop failed: " + text); });
        thread.detach();
    } catch (const std::system_error& e) {
        return Err(ErrorCode::ThreadSpawn, std::string("failed to spawn thread: ") + e.what());
    }
    return runtime;
}

bool EngineRuntime::stop_and_wait(std::chrono::steady_clock::duration bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    if (stop_) stop_->send(true);
    if (!done_.valid()) return false;
    // A broken promise (the thread ended by failing) reads as ready without a value.
    if (done_.wait_until(deadline) != std::future_status::ready) return false;
    try {
        done_.get();
        return true;
    } catch (const std::future_error&) {
        return false;
    }
}

}  // namespace vokari::wiring
