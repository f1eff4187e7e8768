#pragma once
// The handlers' context for what start-up has built so far: the speak route's microphone is
// held open for the whole run, and no listen-source worker exists yet.
#include <array>
#include <memory>

#include "controller/handlers/handler_context.hpp"
#include "controller/session_control.hpp"

namespace vokari::handlers {

struct StartupRoutes {
    archive::SharedHistory history;
    std::array<bool, 4> provider_keys{};  // presence, in provider order
    bool virtual_mic_ready = false;
    bool microphone_open = false;
};

std::shared_ptr<HandlerContext> context_from(const controller::SessionControl& control, const StartupRoutes& routes);

}  // namespace vokari::handlers
