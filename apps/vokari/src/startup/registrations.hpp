#pragma once
// The one place where start-up connects the requests of the window's controllers to their
// handlers. Each handler group takes what it needs from `AppHandles`; a new group adds its one
// call in register_handlers. Every request gets its handler here; a group registered again
// replaces its earlier connections.
#include <filesystem>
#include <memory>

#include "devices/window/audio_catalog.hpp"
#include "devices/window/device_timers.hpp"
#include "setup/cable_check_window.hpp"
#include "account/account_handlers.hpp"
#include "shell/handler_context.hpp"
#include "devices/window/listen_source_control.hpp"
#include "settings_window/meeting_language_control.hpp"
#include "session/window/session_control.hpp"
#include "settings_window/settings_controls.hpp"
#include "venue/window/venue_wiring.hpp"
#include "voices/window/voice_wiring.hpp"
#include "devices/listen_output.hpp"
#include "settings/settings.hpp"
#include "vokari/archive/shared_history.hpp"
#include "vokari/audio/monitor.hpp"
#include "vokari/engine/commands.hpp"
#include "vokari/providers/runtime.hpp"
#include "vokari/ui/main_window.hpp"

class QTimer;

namespace vokari::wiring {

class AccountArea;

// Everything start-up shares with the handlers; empty handles are parts that could not start.
struct AppHandles {
    SharedSettings settings;
    // The settings controls' save (voices, ear monitor, setup tips): the program hands it to the
    // background writer and hears the outcome later, on the UI thread.
    settings::SettingsSave save;
    engine::SessionCommands* commands = nullptr;  // lives as long as the window
    std::shared_ptr<engine::Shared<api::LanguageDirection>> language_direction;
    std::shared_ptr<engine::Shared<providers::ProviderKeys>> keys;
    archive::SharedHistory history;
    std::shared_ptr<devices::ListenOutputControl> listen_output;
    std::shared_ptr<ListenSourceControl> listen_source;
    std::shared_ptr<AudioCatalog> audio_catalog;
    std::shared_ptr<SessionControl> session;
    std::shared_ptr<MeetingLanguages> meeting_languages;

    // The handler groups' own records: the meeting's context, the user's own keys, the
    // service's web pages and the folder history exports go to.
    std::shared_ptr<actions::HandlerContext> context;
    std::shared_ptr<actions::KeyStore> key_store;
    std::shared_ptr<const actions::WebPages> web_pages = std::make_shared<actions::NoWebPages>();
    std::filesystem::path downloads_dir;
    std::shared_ptr<actions::AccountFlows> account;
    std::shared_ptr<AccountArea> account_area;
    std::shared_ptr<const device_window::DeviceWindowDeps> device_window;
    std::shared_ptr<audio::SpeakMonitor> monitor;
    // Venue interpretation: the venue runner, or none when it could not start.
    std::shared_ptr<venue::VenueRunner> venue;
    // The custom-voice pages' controllers; lives as long as the window (none: the voice
    // controls say the voices are unavailable).
    VoiceWiring* voices = nullptr;
};

// What keeps the registered handlers' followers going; it lives as long as the window.
struct RegisteredHandlers {
    RegisteredHandlers();
    RegisteredHandlers(RegisteredHandlers&&) noexcept;
    RegisteredHandlers& operator=(RegisteredHandlers&&) noexcept;
    ~RegisteredHandlers();

    std::shared_ptr<void> language_follow;
    std::unique_ptr<ConfigurationCoach> coach;
};

// Registers every handler group of the window, in start-up's order. `handles.context`,
// `handles.account`, `handles.device_window`, `handles.settings` and `handles.meeting_languages`
// must be set.
RegisteredHandlers register_handlers(const ui::MainWindow& window, const AppHandles& handles);

}  // namespace vokari::wiring
