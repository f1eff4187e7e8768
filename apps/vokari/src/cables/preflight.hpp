#pragma once
// The audio preflight of a start whose listen source is the meeting bus: make the Hi-Fi Cable
// ready for the routes seen at the click, then store what came out, unless the user changed the
// audio or account selection in the meantime.
#include <string>

#include "cables/audio_setup.hpp"
#include "settings/settings.hpp"
#include "vokari/cables/hifi_format.hpp"

namespace vokari::audio_setup {

// The preflight thread's work; writes "VOKARI_START phase=audio_preflight elapsed_ms=" to
// standard error. The set-up's failure as it came.
Result<cables::CableDetection, Error> run_audio_preflight(const WindowsAudioRoutes& routes,
                                                          const cables::HifiFormatSteps& steps = {});

// The settings half of finishing a successful preflight, in memory, with the shared settings
// locked: refused when the user changed the selection since the click. `window_unchanged`:
// sign-in, session mode, provider and service mode as at the click (AudioSelectionChanged).
Result<void, Error> take_audio_preflight(Settings& settings, const WindowsAudioRoutes& routes_at_click,
                                         bool window_unchanged, const cables::CableDetection& detection);
// Takes the preflight, saves the settings and publishes the routes.
Result<void, Error> settle_audio_preflight(Settings& settings, const WindowsAudioRoutes& routes_at_click,
                                           bool window_unchanged, const cables::CableDetection& detection,
                                           const SettingsFileSave& save = {});

// Opens the Sound control panel and reaps it when the user closes it.
Result<void, Error> open_sound_control_panel();
// Opens the system's microphone privacy settings the same way.
Result<void, Error> open_microphone_privacy_settings();

}  // namespace vokari::audio_setup
