#pragma once
// Keeps the settings' cable routes in step with each cable detection, publishes them to the route
// registry, and builds the texts the window shows about the two cables.
#include <functional>
#include <optional>
#include <string>

#include "settings/settings.hpp"
#include "vokari/cables/detection.hpp"
#include "vokari/core/result.hpp"

namespace vokari::audio_setup {

// The shared settings' lock; a poisoned lock stops the program.
SettingsLock::Guard lock_settings(const SharedSettings& settings);

// A settings write's outcome: a failure carries its kind and, as its message, what the window says.
using SaveStatus = Result<void, Error>;
// Writes the settings file. Empty: written at once, on the caller's thread. The program passes
// its background writer's, so that every write keeps its turn.
using SettingsFileSave = std::function<SaveStatus(const Settings&)>;
SaveStatus save_settings_file(const SettingsFileSave& save, const Settings& settings);

// Hands a snapshot to the background writer and returns at once; `then` gets the write's outcome
// later, on the UI thread, never before the call returns.
using SaveOutcome = std::function<void(const SaveStatus& saved)>;
using QueuedSettingsSave = std::function<void(const Settings&, SaveOutcome then)>;
// Hands the locked settings over, then releases the lock. Submitted under the lock, the saves
// reach the writer in the order of the changes. Empty `save`: written at once, after the lock is
// released, and `then` runs before the call returns. `then` never runs under the lock.
void queue_locked_settings_save(SettingsLock::Guard guard, const QueuedSettingsSave& save, SaveOutcome then);


cables::CableRoutes to_cable_routes(const WindowsAudioRoutes& r);
WindowsAudioRoutes to_settings_routes(const cables::CableRoutes& r);

// Takes the detection's speak pair (automatic mode), fills an empty listen pair, applies the
// one-time Hi-Fi Cable default and keeps "meeting-bus" only while its cable is ready (and takes it
// back when the cable returns); true when any of that changed the settings. The caller holds the shared settings' lock or owns a copy.
bool update_audio_routes(Settings& settings, const cables::CableDetection& detection);
// Clears the line test's mark once the detection no longer finds the cables it was passed with;
// true when it did.
bool forget_lost_verification(Settings& settings, const cables::CableDetection& detection);
// Updates, and saves the settings when that changed them.
// The save's own failure when the file would not take them.
Result<void, Error> store_audio_routes(Settings& settings, const cables::CableDetection& detection,
                                       const SettingsFileSave& save = {});
// The routes the registry gets for these settings: the listen pair only while the stored pair is
// the ready Hi-Fi Cable.
cables::CableRoutes routes_to_publish(const Settings& settings, const cables::CableDetection& detection);
// AudioRoutesNotPublished with the registry's words.
Result<void, Error> publish_audio_routes(cables::CableRoutes routes);
// Stores, then publishes: the listen pair only while the stored pair is the ready Hi-Fi Cable.
Result<void, Error> apply_audio_routes(Settings& settings, const cables::CableDetection& detection,
                                       const SettingsFileSave& save = {});
bool cables_verified(const Settings& settings, const cables::CableDetection& detection);
// The settings' audio and service choices as one compact JSON array; a start compares it with
// the one taken at the click.
std::string describe_audio_preferences(const Settings& settings);

std::string cable_state_label(bool english, const cables::CableState& state);
// `sound_server`: the cables are the sound server's devices (Linux), whose texts name no Windows.
std::string cable_state_detail(bool english, const cables::CableState& state, bool sound_server = false);
// What a cable that needs attention has, with what to do: the detection's own text on Windows,
// the sound server's words in the interface language on Linux.
std::string cable_fault_text(bool english, const cables::CableState& state, bool sound_server);

}  // namespace vokari::audio_setup
