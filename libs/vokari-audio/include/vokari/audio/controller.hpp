#pragma once
// The audio controller: one thread, "vokari-audio-control", owns a libcubeb context and every
// stream opened on it. Other threads send it requests and wait for the answer; the handle an
// opener keeps (AudioStream) closes its stream on the controller thread when released.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vokari/audio/change_hook.hpp"
#include "vokari/audio/capture.hpp"
#include "vokari/core/result.hpp"

namespace vokari::audio {

class PlaybackQueue;
class SpeakMonitor;
struct CubebFunctions;

// Which side of the sound server an endpoint is on; unrelated to a meeting's speak and listen.
enum class DeviceDirection : std::uint8_t { Input, Output };

// One endpoint as the controller sees it; ids are libcubeb's (PulseAudio sink and source names
// on Linux).
struct AudioDevice {
    std::string id;
    std::string name;
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    DeviceDirection direction = DeviceDirection::Input;
    bool is_default = false;
    bool operator==(const AudioDevice&) const = default;
};

// A device named by its id or its name, matched exactly.
struct DeviceSelection {
    enum class Kind : std::uint8_t { Id, Name };
    Kind kind = Kind::Id;
    std::string text;

    static DeviceSelection id(std::string text) { return {Kind::Id, std::move(text)}; }
    static DeviceSelection name(std::string text) { return {Kind::Name, std::move(text)}; }
    bool matches(const AudioDevice& device) const;
    // Id("…") or Name("…").
    std::string describe() const;
};

enum class StreamState : std::uint8_t { Created = 0, Started = 1, Stopped = 2, Error = 3, Drained = 4, DeviceChanged = 5 };

// "created", "started", "stopped", "error", "drained", "device-changed"; anything else reads
// as "created".
const char* stream_state_text(StreamState state);
inline bool is_terminal_state(StreamState state) { return state >= StreamState::Stopped; }

// The lock-free state and counters of one stream, shared by its callbacks and handles.
struct StreamStatus {
    std::atomic<StreamState> state{StreamState::Created};
    std::atomic<std::uint64_t> requested_frames{0};
    std::atomic<std::uint64_t> played_frames{0};
    std::atomic<std::uint64_t> callback_count{0};
    std::atomic<std::uint64_t> max_callback_us{0};
    // An output's requested frames at the end of its last callback that carried sound.
    std::atomic<std::uint64_t> sounding_until{0};
    // Set while the controller holds an output stopped for want of anything to play: that stop
    // is no end, and the queue's first push starts the stream again.
    std::atomic<bool> paused{false};
    // Told, from the thread that saw it, when the stream may have ended: its follower sleeps
    // until then instead of looking on a clock.
    ChangeHook ended;

    bool has_ended() const { return is_terminal_state(state.load(std::memory_order_acquire)); }
};

namespace detail {
struct ControllerState;
struct ControllerInner;
}  // namespace detail

class AudioStream;

class AudioController {
public:
    // Starts a new controller thread with its own context; blocks until the context exists.
    static Result<AudioController, Error> start();
    // The process-wide controller, started on first use and never torn down.
    static Result<AudioController, Error> shared();
#ifdef VOKARI_TEST_SEAMS
    // A controller whose libcubeb calls go through `functions` (fakes for what a real sound
    // server cannot do).
    static Result<AudioController, Error> start_with(const CubebFunctions& functions);
#endif

    // Every enabled device of the direction, in libcubeb's order.
    Result<std::vector<AudioDevice>, Error> list_devices(DeviceDirection direction) const;
    // Opens a stream on the controller thread: an input with `sink`, or an output playing
    // `queue` (with the ear monitor mixed in when `monitor` is given).
    Result<AudioStream, Error> request(DeviceSelection selection, DeviceDirection direction, CaptureSink sink,
                                       std::shared_ptr<PlaybackQueue> queue,
                                       std::shared_ptr<SpeakMonitor> monitor) const;
    Result<AudioStream, Error> request_output(DeviceSelection selection, std::shared_ptr<PlaybackQueue> queue,
                                              std::shared_ptr<SpeakMonitor> monitor = nullptr) const;
    // The stream's latency in frames.
    static Result<std::uint32_t, Error> output_latency(const AudioStream& stream);
    // Holds an input stopped while nothing reads it, or lets it run again; it stays open and
    // its stop is no end. Never waits: asked from capture paths.
    void hold_input(std::uint64_t stream_id, bool held) const;

    const std::string& backend() const;

    const std::shared_ptr<detail::ControllerInner>& inner() const { return inner_; }

private:
    explicit AudioController(std::shared_ptr<detail::ControllerInner> inner) : inner_(std::move(inner)) {}
    friend struct detail::ControllerInner;
    std::shared_ptr<detail::ControllerInner> inner_;
};

// What the opener of a stream keeps. Releasing it closes the stream and waits until the
// controller thread has done so.
class AudioStream {
public:
    AudioStream(AudioDevice device, std::shared_ptr<StreamStatus> status, std::uint64_t id,
                std::optional<AudioController> controller, std::function<void()> closer, std::uint32_t rate,
                std::uint16_t channels, std::shared_ptr<CaptureStats> capture_stats);
    AudioStream(AudioStream&&) noexcept;
    AudioStream& operator=(AudioStream&&) noexcept;
    ~AudioStream();

    void release();
    bool has_ended() const { return status_ && status_->has_ended(); }

    const AudioDevice& device() const { return device_; }
    const std::shared_ptr<StreamStatus>& status() const { return status_; }
    std::uint64_t id() const { return id_; }
    std::uint32_t rate() const { return rate_; }
    std::uint16_t channels() const { return channels_; }
    const std::shared_ptr<CaptureStats>& capture_stats() const { return capture_stats_; }
    const std::optional<AudioController>& controller() const { return controller_; }

private:
    AudioDevice device_;
    std::shared_ptr<StreamStatus> status_;
    std::uint64_t id_ = 0;
    std::optional<AudioController> controller_;
    std::function<void()> closer_;
    std::uint32_t rate_ = 0;
    std::uint16_t channels_ = 0;
    std::shared_ptr<CaptureStats> capture_stats_;
};

}  // namespace vokari::audio
