/*
 * Starts a detached thread for one call; a failure reported from the call and a std::system_error
 * at the start are logged, not passed to the caller.
 */
#include "shell/ui_worker.hpp"

#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/log.hpp"

namespace vokari::wiring {

void start_plain_worker(std::function<void()> call) {
    try {
        spawn_guarded("vokari-ui-worker", std::move(call),
                      [](const std::string& text) { log::err("VOKARI_WORKER failed: " + text); })
            .detach();
    } catch (const std::system_error& e) {
        log::err(std::string("VOKARI_WORKER cannot start: ") + e.what());
    }
}

}  // namespace vokari::wiring
