#pragma once
// Start-up's device steps: the cable routes before anything opens a device, the virtual
// microphone on the configured speak cable, the microphone follower, the listen-source choices
// and their first request, and the first fill of the device pickers.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/handler_context.hpp"
#include "devices/window/listen_source_control.hpp"
#include "devices/listen_output.hpp"
#include "devices/microphone_follower.hpp"
#include "settings/settings.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/audio/virtual_mic.hpp"
#include "vokari/cables/detection.hpp"
#include "vokari/engine/capture_sender.hpp"

// The window's headers last: Qt's keyword macros would trip the engine's headers.
#include "devices/window/device_timers.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::wiring::device_startup {

// Detects the virtual cables and applies their routes (the settings may change and be saved);
// the failure of the step that failed. Runs before any device is opened, so the followers and
// the device lists see the routes in effect.
Status apply_cable_routes(Settings& settings, const std::function<Result<cables::CableDetection, Error>()>& detect);
Status apply_cable_routes(Settings& settings);

// The settings file's full path in the settings' about row.
void show_settings_path(const ui::MainWindow& window);

struct VirtualMicStart {
    std::shared_ptr<audio::VirtualMicFollower> follower;  // empty when it could not start
    bool opened = false;
};

// Starts "vokari-virtual-mic-follow" on the speak cable of the routes in effect and writes its
// first outcome ("VOKARI_OUTPUT opened=VokariVirtualMic rate=", "VOKARI_OUTPUT", or
// "VOKARI_VIRTUAL_MIC" when it cannot start).
VirtualMicStart start_virtual_mic(std::shared_ptr<audio::PlaybackQueue> queue,
                                  audio::SpeakCableOpener opener = nullptr);

// The follower's status reader for the device timers and handlers; empty without a follower.
std::function<audio::VirtualMicStatus()> virtual_mic_status(std::shared_ptr<audio::VirtualMicFollower> follower);

struct DeviceStartupInputs {
    Settings settings;  // as loaded, routes applied
    std::filesystem::path audio_host;
    std::uint32_t own_pid = 0;
    async::Sender<audio::CaptureBlock> microphone_channel;
    std::shared_ptr<engine::CaptureSender> capture_sender;
    std::shared_ptr<devices::ListenSessionLink> listen_link;
    bool virtual_mic_opened = false;
    bool voice_output_ready = false;
    // Seams: the process list and the listen capture; the device code's when empty.
    std::function<Result<std::vector<devices::ListenSource>, Error>()> list_processes;
    std::function<SourceCapture(audio::GenerationCell)> listen_capture;
};

struct DeviceStartup {
    // The one audio selection record the device timers and the handlers share.
    std::shared_ptr<actions::AudioSelection> selection;
    std::shared_ptr<devices::MicrophoneFollower> microphone;  // empty when it could not start
    std::shared_ptr<ListenSourceControl> listen_source;       // empty when it could not start
};

// Steps 41 to 48 of the start-up: the microphone choices with the saved one resolved, the listen
// sources from the audio host (a fallback list when it fails), the outputs, the microphone
// follower (started without a device: a start opens it) and "vokari-source-control" with the
// saved source as its first request.
DeviceStartup start_devices(DeviceStartupInputs inputs);

// The window's first device state: the meeting-app hints, the pickers, the speak input text,
// route readiness and its session error text (the cable failure's text replaces the
// missing-route one).
void show_first_device_state(const ui::MainWindow& window, const Settings& settings,
                             const actions::AudioSelection& selection, const std::optional<std::string>& cable_error);

}  // namespace vokari::wiring::device_startup
