#pragma once
// The one place where start-up hands the window's callbacks their handlers. Each handler group
// takes what it needs from `AppHandles`; a new group adds its one call in register_handlers.
#include <memory>

#include "controller/audio_catalog.hpp"
#include "controller/device_timers.hpp"
#include "controller/listen_source_control.hpp"
#include "controller/meeting_language_control.hpp"
#include "controller/session_control.hpp"
#include "devices/listen_output.hpp"
#include "settings.hpp"
#include "vokari/archive/shared_history.hpp"
#include "vokari/engine/commands.hpp"
#include "vokari/providers/runtime.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::controller {

// Everything start-up shares with the handlers; empty handles are parts that could not start.
struct AppHandles {
    SharedSettings settings;
    SettingsSaver save;
    engine::SessionCommands* commands = nullptr;  // lives as long as the window
    std::shared_ptr<engine::Shared<api::LanguageDirection>> language_direction;
    std::shared_ptr<engine::Shared<providers::ProviderKeys>> keys;
    archive::SharedHistory history;
    std::shared_ptr<DeviceSelection> selection;
    std::shared_ptr<devices::ListenOutputControl> listen_output;
    std::shared_ptr<ListenSourceControl> listen_source;
    std::shared_ptr<AudioCatalog> audio_catalog;
    std::shared_ptr<SessionControl> session;
    std::shared_ptr<MeetingLanguages> meeting_languages;
};

// Registers every handler group of the window, in start-up's order.
void register_handlers(const ui::MainWindow& window, const AppHandles& handles);

}  // namespace vokari::controller
