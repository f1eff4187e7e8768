#pragma once
// Keeps the settings' cable routes in step with each cable detection, publishes them to the route
// registry, and builds the texts the window shows about the two cables.
#include <functional>
#include <optional>
#include <string>

#include "settings/settings.hpp"
#include "vokari/cables/detection.hpp"

namespace vokari::audio_setup {

// Writes the settings file; a failure's text, or nothing. Empty: written at once, on the caller's
// thread. The program passes its background writer's, so that every write keeps its turn.
using SettingsFileSave = std::function<std::optional<std::string>(const Settings&)>;
std::optional<std::string> save_settings_file(const SettingsFileSave& save, const Settings& settings);

// The shared settings' lock; a poisoned lock stops the program.
PoisonMutex<Settings>::Guard lock_settings(const SharedSettings& settings);

cables::CableRoutes to_cable_routes(const WindowsAudioRoutes& r);
WindowsAudioRoutes to_settings_routes(const cables::CableRoutes& r);

// Takes the detection's speak pair (automatic mode), fills an empty listen pair, applies the
// one-time Hi-Fi Cable default and keeps "meeting-bus" only while its cable is ready; saves the
// settings when any of that changed. The caller holds the shared settings' lock or owns a copy.
Result<void, std::string> store_audio_routes(Settings& settings, const cables::CableDetection& detection,
                                             const SettingsFileSave& save = {});
// Stores, then publishes: the listen pair only while the stored pair is the ready Hi-Fi Cable.
Result<void, std::string> apply_audio_routes(Settings& settings, const cables::CableDetection& detection,
                                             const SettingsFileSave& save = {});
bool cables_verified(const Settings& settings, const cables::CableDetection& detection);
// The settings' audio and service choices as one compact JSON array; a start compares it with
// the one taken at the click.
std::string describe_audio_preferences(const Settings& settings);

std::string cable_state_label(bool english, const cables::CableState& state);
std::string cable_state_detail(bool english, const cables::CableState& state);

}  // namespace vokari::audio_setup
