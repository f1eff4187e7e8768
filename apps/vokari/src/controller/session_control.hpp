#pragma once
// The window's start and stop of a meeting translation, sent to the engine loop through the
// session command state.
#include <functional>
#include <memory>

#include "settings.hpp"
#include "vokari/engine/commands.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::controller {

struct SessionControl {
    engine::SessionCommands* commands = nullptr;  // lives as long as the window's handlers
    SharedSettings settings;
    std::shared_ptr<engine::Shared<api::LanguageDirection>> language_direction;
    // Which directions have their devices; a direction without them is not started.
    bool speak_route = true;
    bool listen_route = false;
    // Brings the meeting's languages up to date before a start (forced refresh of the pickers'
    // owner); without it the saved direction text is used as it stands.
    std::function<void()> refresh_languages;
};

// The service a saved provider name selects.
engine::ProviderKind provider_kind(std::string_view provider);

// Registers the start_translation and stop_translation handlers.
void wire_session_control(const ui::MainWindow& window, std::shared_ptr<SessionControl> control);

}  // namespace vokari::controller
