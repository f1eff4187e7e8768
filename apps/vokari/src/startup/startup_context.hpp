#pragma once
// The handlers' context for what start-up has built so far: the shared records, with no worker
// attached yet.
#include <array>
#include <memory>

#include "shell/handler_context.hpp"
#include "session/window/session_control.hpp"

namespace vokari::actions {

struct StartupRoutes {
    archive::SharedHistory history;
    std::array<bool, 4> provider_keys{};  // presence, in provider order
    // The one audio selection record start-up filled; none: an empty record of the context's own.
    std::shared_ptr<AudioSelection> audio;
    // The program's one settings writer; none: one of the context's own, over its save.
    std::shared_ptr<settings::SettingsWriter> settings_writer;
};

std::shared_ptr<HandlerContext> context_from(const wiring::SessionControl& control, const StartupRoutes& routes);

}  // namespace vokari::actions
