#pragma once
// The engine loop: the one long-lived task of the translation engine. It starts, stops and
// retires the two meeting directions (speak 0, listen 1) on the window's commands, acting only
// on commands whose generation is current; forwards the microphone to the running speak
// session; gathers captions into the transcript and the archive; records usage; posts state to
// the window; and winds everything down when the program closes.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "vokari/api/language_direction.hpp"
#include "vokari/archive/shared_history.hpp"
#include "vokari/audio/capture.hpp"
#include "vokari/audio/generation.hpp"
#include "vokari/audio/monitor.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/engine/capture_sender.hpp"
#include "vokari/engine/commands.hpp"
#include "vokari/engine/direction_task.hpp"
#include "vokari/engine/services.hpp"

namespace vokari::engine {

struct EngineTimings {
    std::chrono::steady_clock::duration refresh = std::chrono::milliseconds(250);
    // A replaced session's time to end before it is aborted.
    std::chrono::steady_clock::duration retirement = std::chrono::seconds(8);
    // Both sessions' time to end at shutdown, and how long usage is awaited from its start.
    std::chrono::steady_clock::duration wind_down = std::chrono::seconds(7);
    std::chrono::steady_clock::duration usage_deadline = std::chrono::seconds(8);
    std::chrono::steady_clock::duration start_limit = std::chrono::seconds(60);
    drive::DriveTimings drive;
};

// Builds a provider for a personal-mode start; runtime::build_provider unless replaced.
using ProviderFactory = std::function<providers::ProviderResult<std::unique_ptr<providers::TranslationProvider>>(
    ProviderKind, const providers::ProviderKeys&, const providers::ProviderSessionConfig&)>;

struct EngineInputs {
    std::shared_ptr<AccountServices> account;  // none: no service configured
    std::shared_ptr<audio::SpeakMonitor> monitor;
    std::array<std::shared_ptr<audio::PlaybackQueue>, 2> queues;
    std::array<audio::GenerationCell, 2> counters;
    // True, or its sender gone, begins the wind-down.
    WatchReceiver<bool> shutdown;
    WatchReceiver<std::uint64_t> epoch;
    // Each block as the microphone follower's forwarder sends it.
    Receiver<audio::CaptureBlock> microphone;
    Receiver<DirectionCommand> commands;
    std::shared_ptr<EngineUi> ui;
    std::shared_ptr<CaptureSender> capture_sender;
    std::shared_ptr<Shared<api::LanguageDirection>> language_direction;
    std::shared_ptr<Shared<bool>> personal_mode;  // true: the user's own keys
    std::shared_ptr<Shared<providers::ProviderKeys>> keys;
    std::shared_ptr<EngineSettings> settings;
    archive::SharedHistory history;  // may be empty
    bool rtc_sdk_audio = false;
    EngineTimings timings;
    providers::ConnectSeams connect;  // handed to every provider session
    ProviderFactory provider_factory;
};

// Runs on a strand (or a single-threaded context) until the shutdown receiver fires and the
// wind-down ends.
Task<void> engine_loop(EngineInputs inputs);

// Builds the engine's runtime (1 thread, or 2 workers when the RTC SDK audio path is on), runs
// the loop to its end and tears the runtime down. Blocks the calling thread.
void engine_runtime_thread(EngineInputs inputs, unsigned workers = 1);

// A random version-4 UUID in its text form.
std::string new_usage_session_id();

}  // namespace vokari::engine
