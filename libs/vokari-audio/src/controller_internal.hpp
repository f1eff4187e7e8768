#pragma once
// The controller's own side: its request queue, the one-shot replies, the state that only the
// controller thread touches, and the record of one open stream.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "vokari/audio/error.hpp"
#include "vokari/audio/controller.hpp"
#include "vokari/core/channel.hpp"
#include "vokari/audio/cubeb_functions.hpp"

namespace vokari::audio {
class PlaybackQueue;
class SpeakMonitor;
}  // namespace vokari::audio

namespace vokari::audio::detail {

// libcubeb's result codes by name: "Error" for -1 and anything unlisted.
const char* cubeb_error_name(int code);

// A device description as the controller sees it, or the reason it is unusable.
Result<AudioDevice, Error> convert_device(const cubeb_device_info& info, DeviceDirection direction);

struct Operation {
    virtual ~Operation() = default;
    virtual void run(ControllerState& state) = 0;
};

template <class F>
struct OperationOf final : Operation {
    explicit OperationOf(F f) : fn(std::move(f)) {}
    void run(ControllerState& state) override { fn(state); }
    F fn;
};

// The request channel: unbounded, many producers; an empty operation is the shutdown message.
using RequestSender = vokari::Sender<std::unique_ptr<Operation>>;
using RequestReceiver = vokari::Receiver<std::unique_ptr<Operation>>;

// A reply channel with room for one message; it closes when its sender goes without sending.
template <class T>
class Reply {
    struct Slot {
        std::mutex mutex;
        std::condition_variable ready;
        std::optional<T> value;
        bool closed = false;
    };

public:
    class Sender {
    public:
        explicit Sender(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}
        Sender(Sender&&) noexcept = default;
        Sender& operator=(Sender&&) = delete;
        ~Sender() { finish(std::nullopt); }
        // False when the receiver is gone.
        bool send(T value) { return finish(std::move(value)); }

    private:
        bool finish(std::optional<T> value) {
            if (!slot_) return false;
            const bool receiver_alive = slot_.use_count() > 1;
            {
                std::lock_guard lock(slot_->mutex);
                slot_->value = std::move(value);
                slot_->closed = true;
            }
            slot_->ready.notify_all();
            slot_.reset();
            return receiver_alive;
        }
        std::shared_ptr<Slot> slot_;
    };

    Reply() : slot_(std::make_shared<Slot>()) {}
    Sender sender() { return Sender(slot_); }
    // Waits without a time limit; nothing when the sender went without sending.
    std::optional<T> wait() {
        std::unique_lock lock(slot_->mutex);
        slot_->ready.wait(lock, [&] { return slot_->closed; });
        return std::move(slot_->value);
    }

private:
    std::shared_ptr<Slot> slot_;
};

class ControlledStream;

struct ControllerState {
    std::map<std::uint64_t, std::unique_ptr<ControlledStream>> streams;
    // The controller's own request channel, for the wakes of paused outputs.
    std::optional<RequestSender> requests;
    cubeb* context = nullptr;
    CubebFunctions api;
    std::string backend;
    std::uint64_t last_id = 0;
};

struct ControllerInner {
    ControllerInner(RequestSender sender, std::string backend_id, std::thread t)
        : requests(std::move(sender)), backend(std::move(backend_id)), thread_id(t.get_id()), thread(std::move(t)) {}
    ~ControllerInner();

    static AudioController wrap(std::shared_ptr<ControllerInner> inner) { return AudioController(std::move(inner)); }

    // Runs `fn` (ControllerState& -> Result<R, Error>) on the controller thread and waits.
    template <class R, class F>
    Result<R, Error> call(F fn);

    RequestSender requests;
    std::string backend;
    std::thread::id thread_id;
    std::mutex thread_mutex;
    std::thread thread;
};

// Set on a controller thread while its request loop runs: a request made from inside an
// operation runs at once instead of waiting for itself.
void set_running_state(ControllerState* state);
ControllerState* running_state();

template <class R, class F>
Result<R, Error> ControllerInner::call(F fn) {
    if (std::this_thread::get_id() == thread_id) {
        if (ControllerState* state = running_state()) return fn(*state);
        return Err(ErrorCode::AudioControllerClosed, "audio controller closed");
    }
    Reply<Result<R, Error>> reply;
    auto op = [fn = std::move(fn), tx = reply.sender()](ControllerState& state) mutable { tx.send(fn(state)); };
    if (!requests.send(std::make_unique<OperationOf<decltype(op)>>(std::move(op)))) {
        return Err(ErrorCode::AudioControllerClosed, "audio controller closed");
    }
    std::optional<Result<R, Error>> answer = reply.wait();
    if (!answer) return Err(ErrorCode::AudioControllerClosed, "audio controller exited during operation");
    return std::move(*answer);
}

// Opens a stream as the open request; answered on the controller thread.
struct OpenRequest {
    DeviceSelection selection;
    DeviceDirection direction = DeviceDirection::Input;
    CaptureSink sink;
    std::shared_ptr<PlaybackQueue> queue;
    std::shared_ptr<SpeakMonitor> monitor;
};

struct OpenReply {
    AudioDevice device;
    std::shared_ptr<StreamStatus> status;
    std::uint64_t id = 0;
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    std::shared_ptr<CaptureStats> capture_stats;
};

Result<OpenReply, Error> open_stream(ControllerState& state, OpenRequest request);

// Ends, as the device-changed callback would, every registered stream whose device is no longer
// enumerated. PulseAudio moves the streams of a vanished device to the default device, which
// libcubeb's pulse back end neither prevents nor reports; the product's streams never move.
void end_streams_of_vanished_devices(ControllerState& state);

// The registry's record of one open stream; destroying it releases the stream in order.
class ControlledStream {
public:
    ControlledStream() = default;
    ControlledStream(const ControlledStream&) = delete;
    ControlledStream& operator=(const ControlledStream&) = delete;
    ~ControlledStream();

    Result<void, Error> start();
    // An output with nothing to play for half a second is stopped; its queues wake it.
    void pause_if_quiet();
    void pause();
    void resume();
    void report() const;
    Result<std::uint32_t, Error> output_latency();

    const CubebFunctions* api = nullptr;
    cubeb_stream* stream = nullptr;
    std::string device_id;
    std::string device_name;
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    DeviceDirection direction = DeviceDirection::Input;
    bool is_default = false;
    std::shared_ptr<StreamStatus> status;
    std::optional<CaptureWorker> capture_worker;
    std::shared_ptr<PlaybackQueue> queue;
    std::shared_ptr<SpeakMonitor> monitor;
    std::uint64_t id = 0;
    bool paused = false;
    // The callbacks' own states, freed once libcubeb has let go of the stream.
    std::shared_ptr<void> callback_state;
    std::shared_ptr<void> device_changed_state;
};

}  // namespace vokari::audio::detail
