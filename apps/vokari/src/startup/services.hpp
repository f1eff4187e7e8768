#pragma once
// Start-up's first half: what runs before the window exists. The settings (with the cable routes
// applied), the key file, the device counts, the two playback queues, the session assembly with
// its ear monitor, the virtual microphone and the listen output.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "vokari/engine/session_builder.hpp"

#include "settings/credentials.hpp"
#include "devices/listen_output.hpp"
#include "settings/settings.hpp"
#include "startup/startup_lines.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/core/app_paths.hpp"
#include "vokari/providers/provider.hpp"

// The window's headers last: Qt's keyword macros would trip the engine's headers.
#include "startup/devices_startup.hpp"
#include "vokari/cables/detection.hpp"

namespace vokari::startup {

struct Services {
    Settings settings;  // as loaded, routes applied
    std::optional<std::string> cable_error;
    // Why settings.toml was set aside at load; none when it loaded or was missing.
    std::optional<std::string> settings_note;
    // The virtual cables as start-up found them; the window shows this one rather than asking the
    // sound server again a moment later.
    std::optional<Result<cables::CableDetection, Error>> cable_detection;
    Result<Credentials> credentials;
    UiTexts ui_texts;
    // Whether the RTC installation plays through the SDK's own devices.
    bool rtc_sdk_audio = false;
    std::uint32_t playback_buffering_ms = 1000;  // the playback queues' buffering, shorter with the RTC SDK's audio
    std::shared_ptr<audio::PlaybackQueue> virtual_mic_queue;
    std::shared_ptr<audio::PlaybackQueue> listen_queue;
    std::unique_ptr<engine::SessionAssembly> session;
    wiring::device_startup::VirtualMicStart virtual_mic;
    std::shared_ptr<devices::ListenOutputControl> listen_output;  // empty when it could not start
    devices::OutputStatus output_status;
    // The listen output plays the saved choice.
    bool voice_output_ready = false;
    // How a start with the meeting bus readies the Hi-Fi Cable; empty: as a release build does.
    std::function<Result<cables::CableDetection, Error>(const WindowsAudioRoutes&)> audio_preflight;

    bool credentials_readable() const { return credentials.has_value(); }
    // The environment's keys first, then the credentials file's; the workspace from the
    // environment, else the saved one.
    providers::ProviderKeys provider_keys() const;
};

// Builds the services in start-up's order, writing their start-up lines.
std::unique_ptr<Services> build_services(bool rtc_sdk_audio);

// "--devices": the input devices, one line each.
void list_audio_devices();

}  // namespace vokari::startup
