#pragma once
// The one entry through which the listen side's captured audio (the meeting bus and the audio
// host's pipe) reaches the running listen session. Each listen start replaces the channel behind
// it, so every session begins with an empty queue and no audio captured before it. Sending
// never waits.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "vokari/audio/change_hook.hpp"
#include "vokari/audio/controller.hpp"
#include "vokari/audio/device_fault.hpp"
#include "vokari/audio/generation.hpp"
#include "vokari/engine/async.hpp"
#include "vokari/engine/convert.hpp"

namespace vokari::engine {

inline constexpr std::size_t kCaptureChannelCapacity = 128;

enum class CaptureSend : std::uint8_t { Sent = 0, Full = 1, Closed = 2, Stale = 3 };

class CaptureSender {
public:
    // The start-up state: a channel whose receiver is already closed.
    static std::shared_ptr<CaptureSender> create(std::size_t capacity = kCaptureChannelCapacity);

    // A new channel of the same capacity; the previous session's reader sees its input end once
    // drained.
    Receiver<CaptureInput> reset_channel();
    // Never waits. Stale: the session generation moved on, or the audio was captured before the
    // current channel was made.
    CaptureSend try_send(CaptureInput block, std::optional<Clock::time_point> captured_at,
                         const audio::GenerationCell& current_generation, std::uint64_t expected_generation);
    // Whether a session reads: told true by each new channel, false by the first send that finds
    // its channel closed, and at once to a new listener. A capture may rest while nobody reads.
    // The listener runs under the sender's lock and must not wait.
    void on_demand(std::function<void(bool reading)> listener);

private:
    explicit CaptureSender(std::size_t capacity);
    std::mutex mutex_;  // "capture sender"
    Sender<CaptureInput> sender_;
    Clock::time_point created_at_;
    std::size_t capacity_;
    std::function<void(bool)> demand_;
    bool reading_ = false;
};

// The meeting-bus forwarder of one opening of the meeting-bus capture.
struct BusForwardContext {
    audio::GenerationCell session;  // the capture session's generation
    std::uint64_t expected_generation = 0;
    std::shared_ptr<CaptureSender> sender;
    std::shared_ptr<std::atomic<std::uint64_t>> dropped = std::make_shared<std::atomic<std::uint64_t>>(0);
};

struct BusForwarderState {
    std::shared_ptr<std::atomic<bool>> stop;
    std::shared_ptr<std::atomic<std::uint64_t>> openings;
    std::uint64_t opening = 0;  // this opening's number
    BusForwardContext context;
};

// The meeting bus's readiness, published for the window.
struct CaptureStatus {
    // The failure with its code, which the window words its line by (DeviceFault::of); its
    // fault_text is what the logs print.
    std::optional<Error> error;
    std::uint64_t attempts = 0;
    std::uint64_t version = 0;
    bool ready = false;
};

struct SharedCaptureStatus {
    std::mutex mutex;
    CaptureStatus status;
    // Told after each stored change, outside the lock.
    audio::ChangeHook changed;
};

namespace drive {

// Called for every chunk on the audio controller's capture path.
void forward_bus_chunk(const BusForwarderState& state, audio::CaptureBlock chunk);

// Stores and logs a changed status ("VOKARI_MEETING_BUS ready=... error=...").
void publish_capture_status(SharedCaptureStatus& status, CaptureStatus next, std::uint64_t attempt_increment);

}  // namespace drive

// Opens the meeting-bus capture with the forwarder as its sink.
Result<audio::AudioStream, Error> start_bus_capture(const audio::AudioController& controller,
                                                    audio::DeviceSelection device, BusForwarderState state);

}  // namespace vokari::engine
