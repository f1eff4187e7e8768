#pragma once
// UI timers that move what the device threads found into the window: the audio catalog (50 ms),
// the external cable install watch (2 s), the queued-audio lines (100 ms), the followers'
// statuses (250 ms) and the SMS cooldown (1 s).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cables/audio_setup.hpp"
#include "controller/audio_catalog.hpp"
#include "controller/handler_workers.hpp"
#include "controller/handlers/handler_context.hpp"
#include "controller/listen_source_control.hpp"
#include "devices/choices.hpp"
#include "devices/listen_output.hpp"
#include "devices/microphone_follower.hpp"
#include "settings/settings.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/audio/virtual_mic.hpp"
#include "vokari/ui/main_window.hpp"

class QTimer;

namespace vokari::controller {

class DeviceTimers {
public:
    struct Deps {
        ui::MainWindowWeak window;
        SharedSettings settings;
        // The one audio selection record, shared with the handlers; UI thread only.
        std::shared_ptr<handlers::AudioSelection> selection;
        std::shared_ptr<AudioCatalog> catalog;                   // may be empty
        std::shared_ptr<devices::ListenOutputControl> output;    // may be empty
        std::shared_ptr<ListenSourceControl> source;             // may be empty
        std::array<std::shared_ptr<audio::PlaybackQueue>, 2> queues;
        std::function<audio::VirtualMicStatus()> virtual_mic;  // may be empty
        std::shared_ptr<devices::MicrophoneFollower> microphone;  // may be empty
        // How the routes that follow a detection are saved (empty: written at once); their
        // publishing waits for the write's outcome.
        audio_setup::QueuedSettingsSave save;
    };
    // Starts the timers; they run as long as this lives.
    explicit DeviceTimers(Deps deps);
    ~DeviceTimers();
    DeviceTimers(const DeviceTimers&) = delete;
    DeviceTimers& operator=(const DeviceTimers&) = delete;

    // One tick of each, as their timers run them.
    void poll_audio_catalog();
    void poll_cable_install();
    void poll_queue_status();
    void poll_audio_followers();
    void tick_sms_cooldown();

private:
    void apply_catalog(const ui::MainWindow& w, std::uint64_t serial, AudioCatalogData catalog);

    Deps d_;
    std::uint64_t output_revision_ = 0;
    std::uint64_t source_revision_ = 0;
    std::uint64_t virtual_mic_version_ = 0;
    std::uint64_t virtual_mic_connections_ = 0;
    std::uint64_t microphone_revision_ = 0;
    std::vector<std::unique_ptr<QTimer>> timers_;
};

}  // namespace vokari::controller
