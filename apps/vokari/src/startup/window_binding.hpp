#pragma once
// Start-up's second half: the window bound once. Its fixed texts and saved choices, the session
// history, the device choices and their followers, the keys, the account client, the engine's
// inputs, the settings controls, the timers, and every handler in one registration.
#include <atomic>
#include <cstdint>
#include <memory>

#include "settings/settings_writer.hpp"
#include "startup/services.hpp"

// The window's headers last: Qt's keyword macros would trip the engine's headers.
#include "account/account_area.hpp"
#include "account/account_link.hpp"
#include "account/account_timers.hpp"
#include "history/archive_keeper.hpp"
#include "devices/window/audio_catalog.hpp"
#include "devices/window/device_timers.hpp"
#include "settings_window/meeting_language_control.hpp"
#include "startup/registrations.hpp"
#include "service/service_wiring.hpp"
#include "session/window/session_control.hpp"
#include "shell/ui_timers.hpp"
#include "venue/window/venue_wiring.hpp"
#include "voices/window/voice_wiring.hpp"
#include "vokari/archive/caption_writer.hpp"
#include "vokari/archive/shared_history.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::startup {

// What the bound window drives; it lives as long as the window runs, and its parts end in the
// reverse of the order they were built.
struct BoundWindow {
    std::unique_ptr<wiring::SessionClockTimer> session_clock;
    // Never empty: a folder that cannot be made yet keeps the records in memory until it can.
    archive::SharedHistory history;
    std::unique_ptr<archive::CaptionWriter> caption_writer;  // empty with no history or no thread
    std::unique_ptr<wiring::ArchiveKeeper> archive_keeper;
    SharedSettings settings;
    // The handlers' settings saves; flushed at shutdown.
    std::shared_ptr<settings::SettingsWriter> settings_writer;
    std::shared_ptr<wiring::SessionControl> control;
    wiring::device_startup::DeviceStartup devices;
    std::shared_ptr<wiring::AccountLink> account_link;
    std::shared_ptr<wiring::AccountArea> account_area;
    std::shared_ptr<wiring::MeetingLanguages> meeting_languages;
    std::shared_ptr<wiring::AudioCatalog> audio_catalog;  // empty when it could not start
    std::unique_ptr<wiring::VoiceWiring> voice_wiring;
    std::unique_ptr<wiring::AccountTimers> account_timers;
    std::unique_ptr<wiring::DeviceTimers> device_timers;
    wiring::ServiceWiring service_wiring;
    wiring::VenueInstall venue;
    wiring::RegisteredHandlers registered_handlers;
};

// The states that choose the window's first layer (theme, language, the wizard, the sign-in
// prompt), known once the services are built; given to the window before its layers exist.
void show_first_states(const ui::MainWindow& window, const Services& services);

// Binds the window to the services, in start-up's order; the engine is not started yet.
std::unique_ptr<BoundWindow> bind_window(const ui::MainWindow& window, Services& services);

}  // namespace vokari::startup
