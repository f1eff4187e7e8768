// The open request, run on the controller thread, and the real-time callbacks of the streams it
// creates.
#include <algorithm>
#include <chrono>
#include <limits>
#include <string_view>

#include "controller_internal.hpp"
#include "log_line.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/audio/monitor.hpp"
#include "vokari/audio/playback.hpp"

namespace vokari::audio::detail {
namespace {

// Its presence in CallbackState is what makes data_callback treat a stream as an output; an input
// stream leaves it empty and goes through the capture writer instead.
struct OutputSide {
    std::shared_ptr<PlaybackQueue> queue;
    MonitorMixer mixer;
    // The ear monitor's queue: what the mixer took from it is sound too.
    std::shared_ptr<PlaybackQueue> monitor_queue;
};

// libcubeb's user data for the data and state callbacks of one stream; only they touch it.
struct CallbackState {
    // Shared with the controller's stream object and the open reply, so progress and the final
    // state can be read outside the callback.
    std::shared_ptr<StreamStatus> status;
    std::uint64_t channels = 1;
    // Read once when the stream is created, so a later change of the setting does not reach
    // streams already open.
    bool diagnostics = false;
    std::optional<OutputSide> output;
    std::optional<CaptureWriter> input;
    // Taken from the capture worker for an input and left empty for an output, which is why each
    // user tests it before storing false.
    RunningFlag running;
};

struct DeviceChangedState {
    std::shared_ptr<StreamStatus> status;
    RunningFlag running;
};

// Raises the slot to value if that is larger, without a lock. A failed exchange reloads current,
// so the loop ends once the slot holds at least value: with 300 stored, 250 changes nothing and
// 400 replaces it, unless another writer has put 500 there in the meantime.
void raise_max(std::atomic<std::uint64_t>& slot, std::uint64_t value) {
    std::uint64_t current = slot.load(std::memory_order_relaxed);
    while (value > current && !slot.compare_exchange_weak(current, value, std::memory_order_relaxed)) {
    }
}

// Runs on libcubeb's audio thread for each block. An output is filled from the queue and then
// mixed with the ear monitor; an input is handed to the capture writer. Results leave only through
// the atomics in the status, which the controller reads to decide on pausing.
long data_callback(cubeb_stream*, void* user, const void* input, void* output, long nframes) {
    auto* cb = static_cast<CallbackState*>(user);
    StreamStatus& status = *cb->status;
    const auto started = cb->diagnostics ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    // A negative count becomes zero here, since the conversion to unsigned would otherwise turn it
    // into a huge sample count.
    const std::uint64_t frames = nframes > 0 ? static_cast<std::uint64_t>(nframes) : 0;
    const std::uint64_t samples = frames * cb->channels;
    // Read once per block, so a state that changes during the callback takes effect from the next
    // block. An ended stream writes silence to an output and drops its input.
    const bool ended = is_terminal_state(status.state.load(std::memory_order_acquire));
    if (cb->output) {
        auto* out = static_cast<float*>(output);
        std::uint64_t taken = 0;
        bool monitor_heard = false;
        if (!ended) {
            taken = cb->output->queue->render_into(out, samples, cb->channels);
            if (cb->output->mixer.mode() != MonitorMixer::Mode::None) {
                const PlaybackQueue* monitored = cb->output->monitor_queue.get();
                // mix_into reports nothing here about what it took, so the monitor queue's
                // consumed total is compared before and after the mix. A difference means the
                // monitor contributed to this block, even if the main queue gave nothing.
                const std::uint64_t heard_before = monitored ? monitored->consumed_total() : 0;
                cb->output->mixer.mix_into(out, frames, cb->channels);
                monitor_heard = monitored && monitored->consumed_total() != heard_before;
            }
        } else {
            std::fill(out, out + samples, 0.0f);
        }
        // fetch_add returns the count before the addition, so frames is added again to get the
        // position at the end of this block. With blocks of 480 frames, the third one gives 1440.
        const std::uint64_t requested = status.requested_frames.fetch_add(frames, std::memory_order_relaxed) + frames;
        status.played_frames.fetch_add(taken, std::memory_order_relaxed);
        if (taken > 0 || monitor_heard) {
            // Marks the end of the last block that had sound, on the same scale as
            // requested_frames. pause_if_quiet takes the distance between the two as the length of
            // the silence so far.
            status.sounding_until.store(requested, std::memory_order_relaxed);
        }
    } else {
        // Frames are counted below even when the block is not written, so the count shows that the
        // device is still calling back.
        if (!ended && input != nullptr && cb->input) cb->input->write_block(static_cast<const float*>(input), samples);
        status.requested_frames.fetch_add(frames, std::memory_order_relaxed);
    }
    status.callback_count.fetch_add(1, std::memory_order_relaxed);
    if (cb->diagnostics) {
        const auto spent = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
        raise_max(status.max_callback_us, static_cast<std::uint64_t>(spent.count()));
    }
    // libcubeb takes a smaller return value as the end of the stream and begins to drain it. The
    // full count is returned even when there was nothing to play, so an empty queue gives silence
    // and the stream goes on.
    return nframes;
}

// Translates libcubeb's state into the shared status and, once that is terminal, lets the capture
// side and the followers know. States it does not recognise leave the status as it was.
void state_callback(cubeb_stream*, void* user, cubeb_state state) {
    auto* cb = static_cast<CallbackState*>(user);
    StreamState next = StreamState::Created;
    switch (state) {
        case CUBEB_STATE_STARTED:
            next = StreamState::Started;
            break;
        // pause() sets the flag before it stops the stream, and resume() clears it only after the
        // restart, so the stop that belongs to a pause is not recorded as the stream's own.
        case CUBEB_STATE_STOPPED:
            // The controller's own pause of a quiet output.
            if (cb->status->paused.load(std::memory_order_acquire)) return;
            next = StreamState::Stopped;
            break;
        case CUBEB_STATE_DRAINED:
            next = StreamState::Drained;
            break;
        case CUBEB_STATE_ERROR:
            next = StreamState::Error;
            break;
        default:
            return;
    }
    std::atomic<StreamState>& word = cb->status->state;
    StreamState current = word.load(std::memory_order_acquire);
    // The first terminal state stays.
    while (!is_terminal_state(current) && !word.compare_exchange_weak(current, next, std::memory_order_acq_rel)) {
    }
    // The word is read again because the loop may have stored nothing: what counts is the state
    // that stands now, whether it came from this call or an earlier one.
    if (is_terminal_state(word.load(std::memory_order_acquire))) {
        if (cb->running) cb->running->store(false, std::memory_order_release);
        cb->status->ended.tell();
    }
}

void device_changed_callback(void* user) {
    auto* cb = static_cast<DeviceChangedState*>(user);
    cb->status->state.store(StreamState::DeviceChanged, std::memory_order_release);
    if (cb->running) cb->running->store(false, std::memory_order_release);
    cb->status->ended.tell();
}

// Slots of an input stream's capture queue.
constexpr std::size_t kCaptureSlots = 32;

// libcubeb's PulseAudio back ends hand the server a buffer of the latency they are given and
// refill or drain it in quarters of it: at their 25 ms minimum, 160 wake-ups a second a stream,
// where WASAPI wakes once a device period. Quarters of one capture block (20 ms) are what the
// capture works in anyway, and the 80 ms the server then holds stay under the playback queues'
// shortest buffering (100 ms). An input's quarter also fits half its capture queue, so that a
// callback never fills the queue before its worker has drained it.
std::uint32_t latency_for_backend(std::string_view backend, std::uint32_t latency, std::uint32_t rate,
                                  std::uint16_t channels, DeviceDirection direction) {
    // Other back ends keep the latency the caller worked out from the device's minimum.
    if (backend != "pulse" && backend != "pulse-rust") return latency;
    // A fiftieth of a second in frames: 960 at 48000 Hz, which gives 3840 frames, or 80 ms, for
    // the whole buffer.
    std::uint64_t quarter = std::max<std::uint32_t>(rate / 50, 1);
    if (direction == DeviceDirection::Input && channels > 0) {
        const std::uint64_t chunk_frames = kChunkSamples / channels;
        // Half of the queue's slots, each holding chunk_frames frames, is the most that one
        // quarter may fill. More channels mean fewer frames in a chunk and so a smaller quarter.
        quarter = std::min<std::uint64_t>(quarter, kCaptureSlots / 2 * chunk_frames);
    }
    // The result never falls below the latency passed in. The caller has already limited that to
    // 96000, which keeps the lower bound of the clamp from passing the upper one.
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(4 * quarter, latency, 96000));
}

// Accepts 1 to 16, 24, 32 and 64; open_stream refuses a device with any other count before a
// stream is created.
bool supported_channel_count(std::uint64_t n) { return (n >= 1 && n <= 16) || n == 24 || n == 32 || n == 64; }

// Only mono and stereo have a speaker order that can be named from the count alone; other counts
// are passed on without one.
cubeb_channel_layout layout_for(std::uint16_t n) {
    if (n == 1) return CUBEB_LAYOUT_MONO;
    if (n == 2) return CUBEB_LAYOUT_STEREO;
    return CUBEB_LAYOUT_UNDEFINED;
}

// Gives an enumerated collection back to libcubeb exactly once, either through release() or when
// the scope is left by an early return. It holds references, so the controller state and the
// collection must outlive it.
class CollectionGuard {
public:
    CollectionGuard(ControllerState& state, cubeb_device_collection& collection)
        : state_(state), collection_(collection) {}
    ~CollectionGuard() { release(); }
    void release() {
        // The destructor calls this again after an explicit release, so the flag keeps the
        // collection from being destroyed twice.
        if (released_) return;
        released_ = true;
        state_.api.device_collection_destroy(state_.context, &collection_);
    }

private:
    ControllerState& state_;
    cubeb_device_collection& collection_;
    bool released_ = false;
};

// Builds the callback state, creates the libcubeb stream and wraps both in a ControlledStream that
// has not been started. It takes ownership of the worker, so a failed return also lets go of the
// capture side. The caller assigns the id later.
Result<std::unique_ptr<ControlledStream>, Error> create_stream(ControllerState& state, const AudioDevice& device,
                                                               cubeb_devid devid, std::uint32_t rate,
                                                               std::shared_ptr<StreamStatus> status,
                                                               std::optional<CaptureWorker> worker,
                                                               std::shared_ptr<PlaybackQueue> queue,
                                                               std::shared_ptr<SpeakMonitor> monitor) {
    const std::uint16_t n = device.channels;
    cubeb_stream_params params{};
    params.format = CUBEB_SAMPLE_FLOAT32LE;
    params.rate = rate;
    params.channels = n;
    params.layout = layout_for(n);
    // The stream stays on the device that was selected instead of following a change of the system
    // default. A device that goes away is dealt with by end_streams_of_vanished_devices.
    params.prefs = CUBEB_STREAM_PREF_DISABLE_DEVICE_SWITCHING;
    std::uint32_t minimum = 0;
    // Without an answer from the back end, 20 ms is assumed, which is 960 frames at 48000 Hz.
    if (state.api.get_min_latency(state.context, &params, &minimum) != CUBEB_OK) minimum = rate / 50;
    // Starts from 10 ms or the device's minimum, whichever is longer. At 48000 Hz a minimum of
    // 1200 frames wins over 480; the PulseAudio back ends then get 3840 instead, the others keep
    // 1200.
    const std::uint32_t latency = latency_for_backend(
        state.backend, std::clamp<std::uint32_t>(std::max(rate / 100, minimum), 1, 96000), rate, n, device.direction);

    auto cb = std::make_shared<CallbackState>();
    cb->status = status;
    cb->channels = n;
    cb->diagnostics = diagnostics_requested();
    if (device.direction == DeviceDirection::Output) {
        // An output needs a queue and an input needs a worker, since the data callback has no
        // other place to take samples from or put them. Both are checked before libcubeb is asked
        // for anything.
        if (!queue) return Err(ErrorCode::AudioStream, "output queue missing");
        cb->output.emplace(OutputSide{queue, monitor ? MonitorMixer(monitor, rate) : MonitorMixer(),
                                      monitor ? monitor->queue() : nullptr});
    } else {
        if (!worker) return Err(ErrorCode::AudioStream, "capture writer missing");
        // The writer moves into the callback state while the worker itself stays with the stream,
        // so the audio thread writes and the controller can still stop the thread that drains.
        cb->input.emplace(worker->take_writer());
        cb->running = worker->running();
    }
    std::shared_ptr<DeviceChangedState> changed;
    if (state.backend == "audiounit-rust") changed = std::make_shared<DeviceChangedState>(DeviceChangedState{status, cb->running});

    const bool output = device.direction == DeviceDirection::Output;
    cubeb_stream* handle = nullptr;
    // Only one direction gets a device and parameters; null parameters tell libcubeb that the
    // other side is not wanted. The callbacks receive a bare pointer to the callback state, so
    // that object must live until the stream has been destroyed.
    const int r = state.api.stream_init(state.context, &handle, "Vokari audio", output ? nullptr : devid,
                                        output ? nullptr : &params, output ? devid : nullptr, output ? &params : nullptr,
                                        latency, data_callback, state_callback, cb.get());
    if (r != CUBEB_OK) {
        return Err(ErrorCode::AudioStream, r, "cubeb stream " + device.name + " at " + std::to_string(rate) + " Hz / " + std::to_string(n) +
                   " channels: " + cubeb_error_name(r));
    }
    auto stream = std::make_unique<ControlledStream>();
    stream->api = &state.api;
    stream->device_id = device.id;
    stream->device_name = device.name;
    stream->rate = rate;
    stream->channels = n;
    stream->direction = device.direction;
    stream->is_default = device.is_default;
    stream->status = std::move(status);
    stream->capture_worker = std::move(worker);
    stream->queue = std::move(queue);
    stream->monitor = std::move(monitor);

    stream->stream = handle;
    // From here the stream object owns the callback state, and its destructor releases it only
    // after stream_destroy.
    stream->callback_state = std::move(cb);
    if (changed) {
        state.api.register_device_changed_callback(handle, device_changed_callback);
        stream->device_changed_state = std::move(changed);
    }
    return stream;
}

}  // namespace

// Finds exactly one enabled device for the request, settles its rate, creates and starts the
// stream, and registers it under a new id. Each failure returns before registration, and the local
// objects then undo what was set up, including a stream that was already started.
Result<OpenReply, Error> open_stream(ControllerState& state, OpenRequest request) {
    cubeb_device_collection collection{};
    const int r = state.api.enumerate_devices(
        state.context, request.direction == DeviceDirection::Input ? CUBEB_DEVICE_TYPE_INPUT : CUBEB_DEVICE_TYPE_OUTPUT,
        &collection);
    if (r != CUBEB_OK) return Err(ErrorCode::AudioEnumerate, r, std::string("cubeb enumerate: ") + cubeb_error_name(r));
    CollectionGuard collection_guard(state, collection);

    // The ids in these pairs come from the collection, so the collection is kept until
    // create_stream has used the chosen one.
    std::vector<std::pair<AudioDevice, cubeb_devid>> candidates;
    for (std::size_t i = 0; i < collection.count; ++i) {
        const cubeb_device_info& info = collection.device[i];
        if (info.state != CUBEB_DEVICE_STATE_ENABLED) continue;
        auto device = convert_device(info, request.direction);
        if (!device) return Err(std::move(device).error());
        candidates.emplace_back(std::move(device).value(), info.devid);
    }
    // Points into candidates, which must not grow after this. The first match is remembered and
    // the rest are only counted, so that two matches end in an error and not in a silent choice.
    const std::pair<AudioDevice, cubeb_devid>* chosen = nullptr;
    std::size_t matches = 0;
    for (const auto& candidate : candidates) {
        if (!request.selection.matches(candidate.first)) continue;
        if (matches++ == 0) chosen = &candidate;
    }
    if (matches == 0) {
        std::string text = "selected device unavailable: " + request.selection.describe();
        // A selection by id has its own error code and carries the id, so a caller can tell one
        // missing device from a selection that nothing fits.
        if (request.selection.kind == DeviceSelection::Kind::Id) {
            return Err(Error(ErrorCode::DeviceMissing, std::move(text)).about(request.selection.text));
        }
        return Err(ErrorCode::AudioDeviceUnavailable, std::move(text));
    }
    if (matches > 1) {
        return Err(ErrorCode::AudioDeviceAmbiguous, "ambiguous device selection: " + request.selection.describe() + "; choose a stable device id");
    }
    // libcubeb reads a null device id as the system default, which could open a different device
    // from the one selected.
    if (chosen->second == nullptr) return Err(ErrorCode::AudioDeviceUnusable, "explicit device resolved to default-device sentinel");

    AudioDevice device = chosen->first;
    std::uint32_t rate = device.rate;
    // A device that reports no rate takes the back end's preferred one. Both then pass the same
    // range check, so a preferred rate of zero is refused too.
    if (rate == 0) {
        std::uint32_t preferred = 0;
        if (const int pr = state.api.get_preferred_sample_rate(state.context, &preferred); pr != CUBEB_OK) {
            return Err(ErrorCode::AudioDeviceUnusable, pr, std::string("device client rate unavailable: ") + cubeb_error_name(pr));
        }
        rate = preferred;
    }
    if (rate < 8000 || rate > 768000) return Err(ErrorCode::AudioDeviceUnusable, "unsupported device rate " + std::to_string(rate));
    device.rate = rate;

    auto status = std::make_shared<StreamStatus>();
    std::optional<CaptureWorker> worker;
    if (request.sink) {
        auto spawned = cubeb_backend::spawn_capture_thread(device.channels, rate, kCaptureSlots, nullptr, std::move(request.sink));
        if (!spawned) return Err(std::move(spawned).error());
        worker.emplace(std::move(spawned).value());
    }
    const std::uint16_t n = device.channels;
    if (!supported_channel_count(n)) {
        return Err(ErrorCode::AudioDeviceUnusable, "unsupported client channel count " + std::to_string(n) + "; refusing to reinterpret audio");
    }
    // Taken now because the worker is moved into create_stream below.
    std::shared_ptr<CaptureStats> capture_stats = worker ? worker->stats() : nullptr;
    auto created = create_stream(state, device, chosen->second, rate, status, std::move(worker), request.queue,
                                 request.monitor);
    collection_guard.release();
    if (!created) return Err(std::move(created).error());
    std::unique_ptr<ControlledStream> stream = std::move(created).value();

    // The format is set before the start because the data callback may ask the queue for samples
    // as soon as the stream runs.
    if (request.queue) request.queue->set_output_format(rate, n);
    if (request.monitor) request.monitor->set_output_format(rate, n);
    if (auto started = stream->start(); !started) return Err(std::move(started).error());

    if (request.monitor) request.monitor->set_running(true);
    // One more increment would wrap to zero and could hand out an id again, and both the stream
    // map and the wakes rely on ids being unique.
    if (state.last_id == std::numeric_limits<std::uint64_t>::max()) return Err(ErrorCode::AudioStream, "audio stream id exhausted");
    const std::uint64_t id = ++state.last_id;
    const char* backend = state.api.get_backend_id(state.context);
    log_line(std::string("VOKARI_AUDIO_OPEN backend=") + (backend ? backend : "") + " id=" + device.id +
             " rate=" + std::to_string(rate) + " channels=" + std::to_string(n) + " float32=true");
    stream->id = id;
    // The wake holds the id and a copy of the sender, not the stream. A resume that is handled
    // after the stream has gone finds no entry in the map and does nothing.
    if (state.requests) {
        // Posted to this thread: libcubeb's stream calls are the controller's alone.
        auto wake = [requests = *state.requests, id] {
            auto resume = [id](ControllerState& s) {
                if (auto it = s.streams.find(id); it != s.streams.end()) it->second->resume();
            };
            (void)requests.send(std::make_unique<OperationOf<decltype(resume)>>(std::move(resume)));
        };
        // The wake can be set before the stream is in the map: it only posts a request to this
        // thread, which handles it after this function has returned.
        if (stream->queue) stream->queue->set_wake(id, wake);
        if (stream->monitor) stream->monitor->queue()->set_wake(id, wake);
    }
    state.streams.emplace(id, std::move(stream));
    return OpenReply{std::move(device), std::move(status), id, rate, n, std::move(capture_stats)};
}

// Compares the open streams with the devices that are enabled now and marks those whose device has
// gone. The streams stay in the map; their followers learn of the end through the status.
void end_streams_of_vanished_devices(ControllerState& state) {
    for (const DeviceDirection direction : {DeviceDirection::Input, DeviceDirection::Output}) {
        bool any = false;
        for (const auto& [id, stream] : state.streams) any = any || stream->direction == direction;
        // A direction without an open stream is not enumerated at all.
        if (!any) continue;
        cubeb_device_collection collection{};
        if (state.api.enumerate_devices(state.context,
                                        direction == DeviceDirection::Input ? CUBEB_DEVICE_TYPE_INPUT : CUBEB_DEVICE_TYPE_OUTPUT,
                                        &collection) != CUBEB_OK) {
            // A failed enumeration says nothing about which devices exist, so the streams of this
            // direction are left alone.
            continue;
        }
        std::vector<std::string> present;
        for (std::size_t i = 0; i < collection.count; ++i) {
            const cubeb_device_info& info = collection.device[i];
            if (info.state != CUBEB_DEVICE_STATE_ENABLED) continue;
            if (auto device = convert_device(info, direction)) present.push_back(std::move(device->id));
        }
        state.api.device_collection_destroy(state.context, &collection);
        for (const auto& [id, stream] : state.streams) {
            if (stream->direction != direction) continue;
            if (std::find(present.begin(), present.end(), stream->device_id) != present.end()) continue;
            // The exchange returns the earlier state, so a stream already marked as changed is not
            // told again each time this runs.
            if (stream->status->state.exchange(StreamState::DeviceChanged, std::memory_order_acq_rel) == StreamState::DeviceChanged) continue;
            if (stream->capture_worker && stream->capture_worker->running()) {
                stream->capture_worker->running()->store(false, std::memory_order_release);
            }
            stream->status->ended.tell();
        }
    }
}

// The order matters: the wakes go first, so that no later push posts a resume for this id, then
// the stream, and the capture worker last.
ControlledStream::~ControlledStream() {
    if (queue) queue->clear_wake(id);
    if (monitor) monitor->queue()->clear_wake(id);
    if (monitor) monitor->set_running(false);
    if (capture_worker && capture_worker->running()) capture_worker->running()->store(false, std::memory_order_release);
    if (stream) {
        cubeb_stream* handle = stream;
        stream = nullptr;
        (void)api->stream_stop(handle);
        // Callbacks can still arrive while the stream is being stopped and destroyed, and they use
        // the callback state, so that is released only afterwards. The capture writer goes with
        // it, before the worker is stopped.
        api->stream_destroy(handle);
        callback_state.reset();
        device_changed_state.reset();
    }
    if (capture_worker) capture_worker->stop();
}

Result<void, Error> ControlledStream::start() {
    if (!stream) return Err(ErrorCode::AudioStreamClosed, "stream closed");
    if (const int r = api->stream_start(stream); r != CUBEB_OK) return Err(ErrorCode::AudioStream, r, std::string("cubeb start: ") + cubeb_error_name(r));
    return {};
}

namespace {

// The caller must have checked that the queue exists. An attached renderer counts as something to
// play even while the queue is idle, and so does a monitor queue that is not idle.
bool nothing_to_play(const ControlledStream& s) {
    return s.queue->is_idle() && !s.queue->renderer_attached() && (!s.monitor || s.monitor->queue()->is_idle());
}

}  // namespace

void ControlledStream::pause_if_quiet() {
    if (paused || !stream || direction != DeviceDirection::Output || !queue || status->has_ended()) return;
    // Read before sounding_until: the callback may advance both between the two loads, so the
    // second can be the larger. The min below then gives a distance of zero where the unsigned
    // subtraction would wrap to a huge silence.
    const std::uint64_t requested = status->requested_frames.load(std::memory_order_relaxed);
    const std::uint64_t sounding = status->sounding_until.load(std::memory_order_relaxed);
    // Half a second of silence after the last sound: what the server still holds is silence too.
    if (requested - std::min(requested, sounding) < rate / 2 || !nothing_to_play(*this)) return;
    pause();
    // A push between the check and the stop found the wake armed and posted a resume, or it
    // lands here: either way the stream plays it.
    if (paused && !nothing_to_play(*this)) resume();
}

// The shared flag is set before the stop so that state_callback ignores the resulting notice, and
// the wakes are armed before it so that a push during the stop is not missed.
void ControlledStream::pause() {
    if (paused || !stream || status->has_ended()) return;
    status->paused.store(true, std::memory_order_release);
    if (queue) queue->arm_wake();
    if (monitor) monitor->queue()->arm_wake();
    // Set before the stop because resume(), which undoes a failed stop, returns at once when this
    // is false.
    paused = true;
    if (api->stream_stop(stream) != CUBEB_OK) resume();
}

// Does nothing unless paused, so a wake that arrives late or twice is harmless.
void ControlledStream::resume() {
    if (!paused) return;
    paused = false;
    if (queue) queue->disarm_wake();
    if (monitor) monitor->queue()->disarm_wake();
    // Starts the count of silence afresh. With 120000 frames requested, the next pause is possible
    // at 144000 for a rate of 48000; the old mark would already satisfy the half-second test.
    status->sounding_until.store(status->requested_frames.load(std::memory_order_relaxed), std::memory_order_relaxed);
    const int r = api->stream_start(stream);
    status->paused.store(false, std::memory_order_release);
    if (r != CUBEB_OK) {
        // A stream that cannot start again has ended: its follower opens a new one.
        StreamState current = status->state.load(std::memory_order_acquire);
        // Keeps the rule of state_callback: an earlier terminal state is not replaced by this
        // error.
        while (!is_terminal_state(current) &&
               !status->state.compare_exchange_weak(current, StreamState::Error, std::memory_order_acq_rel)) {
        }
        if (capture_worker && capture_worker->running()) capture_worker->running()->store(false, std::memory_order_release);
        status->ended.tell();
        log_line(std::string("VOKARI_AUDIO_RESUME failed id=") + device_id + " error=" + cubeb_error_name(r));
    }
}

Result<std::uint32_t, Error> ControlledStream::output_latency() {
    if (!stream) return Err(ErrorCode::AudioStreamClosed, "stream closed");
    std::uint32_t frames = 0;
    if (api->stream_get_latency(stream, &frames) != CUBEB_OK) return Err(ErrorCode::AudioStream, "output latency unavailable");
    return frames;
}

// The counters are loaded one after another while callbacks may be running, so a line is not one
// consistent moment. queued_ms covers the main queue and not the monitor's, and max_callback_us is
// raised only when the stream was created with diagnostics on.
void ControlledStream::report() const {
    std::uint64_t queued_ms = 0;
    if (queue) queued_ms = queue->pending_samples() * 1000 / std::max<std::uint32_t>(rate, 1);
    log_line("VOKARI_CUBEB device=" + device_name + " rate=" + std::to_string(rate) +
             " channels=" + std::to_string(channels) + " state=" + stream_state_text(status->state.load()) +
             " requested_frames=" + std::to_string(status->requested_frames.load()) +
             " played_frames=" + std::to_string(status->played_frames.load()) + " queued_ms=" +
             std::to_string(queued_ms) + " max_callback_us=" + std::to_string(status->max_callback_us.load()));
}

}  // namespace vokari::audio::detail
