#pragma once
// The wiring of one translation session: the generation counters, the two playback queues, the
// window's command ends, the shutdown signal, the microphone's channel and forwarder and the
// meeting bus's capture sender, joined into the inputs the engine loop reads. Whoever runs a
// session (the application, the headless harness, the benchmark, the tests) starts from here
// and sets only what is its own: the account, the keys and settings, the window, the history,
// the timings and the connect seams.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "vokari/audio/forwarders.hpp"
#include "vokari/audio/generation.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/engine/engine_loop.hpp"

namespace vokari::engine {

struct SessionOptions {
    // Speak, listen; sized by the caller for its outputs.
    std::array<std::shared_ptr<audio::PlaybackQueue>, 2> queues{};
    // Whether the speak side's playback is followed by a monitor.
    bool speak_monitor = true;
    std::size_t microphone_capacity = 128;
    // The microphone capture's session and the generation its forwarder serves; none: a fresh
    // session at the forwarder's generation.
    audio::GenerationCell microphone_session{};
    std::uint64_t microphone_generation = 1;
};

class SessionAssembly {
public:
    explicit SessionAssembly(SessionOptions options);

    SessionAssembly(const SessionAssembly&) = delete;
    SessionAssembly& operator=(const SessionAssembly&) = delete;

    // Filled by the builder; the caller overrides or adds its own parts before taking them.
    // The defaults: a local account without a service, the user's own (empty) keys, fixed
    // settings, no history.
    EngineInputs& inputs() { return *inputs_; }
    // The inputs, once, for the engine loop, with the window's command ends taken now.
    EngineInputs take_inputs();

    // The first opening of the meeting bus's capture, forwarding into the capture sender.
    BusForwarderState bus_forwarder() const;

    std::array<audio::GenerationCell, 2> counters;
    std::array<std::shared_ptr<audio::PlaybackQueue>, 2> queues;
    std::shared_ptr<audio::SpeakMonitor> monitor;  // may be empty
    SessionCommands commands;
    // Sending true, or resetting it (the sender gone), begins the loop's wind-down.
    std::optional<StopSender> shutdown{StopSender(false)};
    Sender<audio::CaptureBlock> microphone;
    std::shared_ptr<audio::MicForwarder> mic_forwarder;
    std::shared_ptr<CaptureSender> capture_sender = CaptureSender::create();

private:
    std::optional<EngineInputs> inputs_;
};

}  // namespace vokari::engine
