#pragma once
// What start-up shares about a meeting translation with the listen link and the handlers'
// context: the session command state, the settings and the meeting's direction.
#include <memory>
#include <string_view>

#include "settings/settings.hpp"
#include "vokari/engine/commands.hpp"

namespace vokari::wiring {

struct SessionControl {
    engine::SessionCommands* commands = nullptr;  // lives as long as the window's handlers
    SharedSettings settings;
    std::shared_ptr<engine::Shared<api::LanguageDirection>> language_direction;
    // Whether the listen direction has its devices; a listen start is not renewed without them.
    bool listen_route = false;
};

}  // namespace vokari::wiring
