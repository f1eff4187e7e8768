#include <atomic>
#include <cstdio>
#include <memory>

#include "controller_internal.hpp"
#include "log_line.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/core/poison_mutex.hpp"
#include "vokari/platform/device_tree.hpp"
#include "vokari/platform/sound_server_watch.hpp"
#include "thread_start.hpp"
#include "vokari/audio/monitor.hpp"
#include "vokari/audio/playback.hpp"

namespace vokari::audio {

namespace detail {
namespace {

#ifdef _WIN32
constexpr const char* kBackendName = "wasapi";
#else
constexpr const char* kBackendName = "pulse";
#endif

// Windows runs every controller thread in the multithreaded COM apartment; elsewhere there is
// no apartment to enter.
std::int32_t enter_audio_apartment() { return 0; }
void leave_audio_apartment() {}

thread_local ControllerState* t_state = nullptr;

using Startup = Result<std::string, Error>;

bool any_output_playing(const ControllerState& state) {
    for (const auto& [id, stream] : state.streams) {
        if (stream->direction == DeviceDirection::Output && stream->queue && !stream->paused) return true;
    }
    return false;
}

void run_controller(RequestReceiver& requests, RequestSender own_requests, Reply<Startup>::Sender startup,
                    bool diagnostics, const CubebFunctions& functions) {
    if (const std::int32_t hr = enter_audio_apartment(); hr < 0) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(hr));
        startup.send(Err(ErrorCode::AudioControllerStart, std::string("COM MTA initialization failed: ") + text));
        return;
    }
    ControllerState state;
    state.api = functions;
    state.requests.emplace(std::move(own_requests));
    if (const int r = state.api.init(&state.context, "Vokari", kBackendName); r != CUBEB_OK) {
        startup.send(Err(ErrorCode::AudioControllerStart, r, std::string("cubeb context: ") + cubeb_error_name(r)));
        leave_audio_apartment();
        return;
    }
    const char* backend = state.api.get_backend_id(state.context);
    state.backend = backend ? backend : "";
    log_line("VOKARI_AUDIO backend=" + state.backend + " binding=0.38.0");
    if (!startup.send(state.backend)) {
        state.api.destroy(state.context);
        leave_audio_apartment();
        return;
    }

    set_running_state(&state);
    auto reported_at = std::chrono::steady_clock::now();
    auto checked_at = reported_at;
    auto quiet_checked_at = reported_at;
    // Only the pulse back end lets a stream outlive its device.
    const bool watch_devices = state.backend == "pulse";
    // The sound server's news of its devices wakes the loop to end the streams of a device that
    // went, so that it sleeps while nothing plays; without news it looks every 250 ms. A burst
    // of news wakes it once. The watch also tells once when it begins to hear, so a device that
    // went while it was subscribing is not missed.
    auto devices_told = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<platform::SoundServerWatch> device_news;
    if (watch_devices) {
        device_news = platform::SoundServerWatch::start([devices_told, wake = *state.requests] {
            if (devices_told->exchange(true)) return;
            (void)wake.send(std::make_unique<OperationOf<void (*)(ControllerState&)>>([](ControllerState&) {}));
        }, platform::SoundServerWatch::First::Told);
    }
    for (;;) {
        // With nothing to watch, pause or report the thread sleeps until it is asked for something.
        const bool polling = diagnostics || (watch_devices && !device_news && !state.streams.empty()) ||
                             any_output_playing(state);
        auto got = polling ? requests.recv_for(std::chrono::milliseconds(250))
                           : requests.recv_until(std::chrono::steady_clock::time_point::max());
        if (got) {
            std::unique_ptr<Operation> op = std::move(got).value();
            if (!op) break;  // the shutdown message
            op->run(state);
        } else if (got.error().code == ErrorCode::ChannelClosed) {
            break;
        }
        const bool told = devices_told->exchange(false);
        if (watch_devices && !state.streams.empty() &&
            (device_news ? told : std::chrono::steady_clock::now() - checked_at >= std::chrono::milliseconds(250))) {
            end_streams_of_vanished_devices(state);
            checked_at = std::chrono::steady_clock::now();
        }
        if (std::chrono::steady_clock::now() - quiet_checked_at >= std::chrono::milliseconds(250)) {
            for (const auto& [id, stream] : state.streams) stream->pause_if_quiet();
            quiet_checked_at = std::chrono::steady_clock::now();
        }
        if (diagnostics && std::chrono::steady_clock::now() - reported_at >= std::chrono::seconds(1)) {
            for (const auto& [id, stream] : state.streams) stream->report();
            reported_at = std::chrono::steady_clock::now();
        }
    }
    // No news comes once the loop has ended.
    device_news.reset();
    set_running_state(nullptr);
    state.requests.reset();
    // Requests still waiting are dropped unrun, which closes their replies.
    requests.close();
    while (requests.try_recv()) {
    }
    state.streams.clear();
    state.api.destroy(state.context);
    leave_audio_apartment();
}

Result<AudioController, Error> start_controller(const CubebFunctions& functions) {
    auto [sender, receiver] = vokari::make_channel<std::unique_ptr<Operation>>();
    Reply<Startup> startup;
    const bool diagnostics = diagnostics_requested();
    auto thread = start_thread("vokari-audio-control", [receiver = std::move(receiver), own = sender,
                                                        tx = startup.sender(), diagnostics, functions]() mutable {
        run_controller(receiver, std::move(own), std::move(tx), diagnostics, functions);
    });
    if (!thread) return Err(with_context("audio control thread: ", std::move(thread).error()));
    std::optional<Startup> answer = startup.wait();
    if (!answer) {
        thread->detach();
        return Err(ErrorCode::AudioControllerClosed, "audio control thread exited");
    }
    if (!*answer) {
        thread->join();
        return Err(std::move(*answer).error());
    }
    auto inner = std::make_shared<ControllerInner>(std::move(sender), std::move(answer->value()),
                                                   std::move(thread).value());
    return ControllerInner::wrap(std::move(inner));
}

}  // namespace

void set_running_state(ControllerState* state) { t_state = state; }

ControllerState* running_state() { return t_state; }

ControllerInner::~ControllerInner() {
    requests.send(nullptr);
    std::lock_guard lock(thread_mutex);
    if (!thread.joinable()) return;
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
    } else {
        thread.join();
    }
}

const char* cubeb_error_name(int code) {
    switch (code) {
        case CUBEB_ERROR_INVALID_FORMAT:
            return "InvalidFormat";
        case CUBEB_ERROR_INVALID_PARAMETER:
            return "InvalidParameter";
        case CUBEB_ERROR_NOT_SUPPORTED:
            return "NotSupported";
        case CUBEB_ERROR_DEVICE_UNAVAILABLE:
            return "DeviceUnavailable";
        default:
            return "Error";
    }
}

}  // namespace detail

using detail::ControllerInner;
using detail::ControllerState;

Result<AudioController, Error> AudioController::start() { return detail::start_controller(CubebFunctions{}); }

#ifdef VOKARI_TEST_SEAMS
Result<AudioController, Error> AudioController::start_with(const CubebFunctions& functions) {
    return detail::start_controller(functions);
}
#endif

Result<AudioController, Error> AudioController::shared() {
    struct Registry {
        std::optional<AudioController> controller;
        // The sound server's run the controller was started against.
        std::optional<std::uint32_t> server_run;
    };
    // Never destroyed: the controller lives until the process ends, and no static destructor
    // joins its thread.
    static auto* registry = new PoisonMutex<Registry>();
    // Asked outside the lock: it is a question to the sound server.
    const auto server_run = platform::sound_server_run();
    auto guard = registry->lock();
    if (guard.poisoned()) return Err(ErrorCode::AudioControllerClosed, "audio controller registry poisoned");
    auto& held = guard->controller;
    // A controller whose thread has ended is replaced rather than answering "closed" forever.
    if (held && held->inner()->requests.is_closed()) held.reset();
    // A sound server started again since (or gone) leaves the controller's context talking to the
    // old one: it lists no devices for good. One of the new run replaces it; the old one's
    // streams keep it until they are released.
    if (held && guard->server_run != server_run) held.reset();
    if (!held) {
        auto started = start();
        if (!started) return Err(std::move(started).error());
        held.emplace(std::move(started).value());
        guard->server_run = server_run;
    }
    return *held;
}

const std::string& AudioController::backend() const { return inner_->backend; }

Result<std::vector<AudioDevice>, Error> AudioController::list_devices(DeviceDirection direction) const {
    return inner_->call<std::vector<AudioDevice>>(
        [direction](ControllerState& state) -> Result<std::vector<AudioDevice>, Error> {
            cubeb_device_collection collection{};
            const int r = state.api.enumerate_devices(
                state.context, direction == DeviceDirection::Input ? CUBEB_DEVICE_TYPE_INPUT : CUBEB_DEVICE_TYPE_OUTPUT,
                &collection);
            if (r != CUBEB_OK) return Err(ErrorCode::AudioEnumerate, r, std::string("cubeb enumerate: ") + detail::cubeb_error_name(r));
            Result<std::vector<AudioDevice>, Error> out = std::vector<AudioDevice>{};
            for (std::size_t i = 0; i < collection.count; ++i) {
                const cubeb_device_info& info = collection.device[i];
                if (info.state != CUBEB_DEVICE_STATE_ENABLED) continue;
                auto device = detail::convert_device(info, direction);
                if (!device) {
                    out = Err(std::move(device).error());
                    break;
                }
                out->push_back(std::move(device).value());
            }
            state.api.device_collection_destroy(state.context, &collection);
            return out;
        });
}

Result<AudioStream, Error> AudioController::request(DeviceSelection selection, DeviceDirection direction,
                                                    CaptureSink sink, std::shared_ptr<PlaybackQueue> queue,
                                                    std::shared_ptr<SpeakMonitor> monitor) const {
    detail::OpenRequest open{std::move(selection), direction, std::move(sink), std::move(queue), std::move(monitor)};
    auto reply = inner_->call<detail::OpenReply>(
        [open = std::move(open)](ControllerState& state) mutable { return detail::open_stream(state, std::move(open)); });
    if (!reply) return Err(std::move(reply).error());
    detail::OpenReply& r = reply.value();
    return AudioStream(std::move(r.device), std::move(r.status), r.id, *this, nullptr, r.rate, r.channels,
                       std::move(r.capture_stats));
}

Result<AudioStream, Error> AudioController::request_output(DeviceSelection selection,
                                                           std::shared_ptr<PlaybackQueue> queue,
                                                           std::shared_ptr<SpeakMonitor> monitor) const {
    return request(std::move(selection), DeviceDirection::Output, nullptr, std::move(queue), std::move(monitor));
}

Result<std::uint32_t, Error> AudioController::output_latency(const AudioStream& stream) {
    if (!stream.controller()) return Err(ErrorCode::AudioStream, "native output latency unavailable");
    const std::uint64_t id = stream.id();
    return stream.controller()->inner_->call<std::uint32_t>(
        [id](ControllerState& state) -> Result<std::uint32_t, Error> {
            auto it = state.streams.find(id);
            if (it == state.streams.end()) return Err(ErrorCode::AudioStreamClosed, "audio stream closed");
            return it->second->output_latency();
        });
}

void AudioController::hold_input(std::uint64_t stream_id, bool held) const {
    auto hold = [stream_id, held](ControllerState& state) {
        auto it = state.streams.find(stream_id);
        if (it == state.streams.end() || it->second->direction != DeviceDirection::Input) return;
        if (held) {
            it->second->pause();
        } else {
            it->second->resume();
        }
    };
    (void)inner_->requests.send(std::make_unique<detail::OperationOf<decltype(hold)>>(std::move(hold)));
}

AudioStream::AudioStream(AudioDevice device, std::shared_ptr<StreamStatus> status, std::uint64_t id,
                         std::optional<AudioController> controller, std::function<void()> closer, std::uint32_t rate,
                         std::uint16_t channels, std::shared_ptr<CaptureStats> capture_stats)
    : device_(std::move(device)),
      status_(std::move(status)),
      id_(id),
      controller_(std::move(controller)),
      closer_(std::move(closer)),
      rate_(rate),
      channels_(channels),
      capture_stats_(std::move(capture_stats)) {}

AudioStream::AudioStream(AudioStream&& o) noexcept
    : device_(std::move(o.device_)),
      status_(std::move(o.status_)),
      id_(o.id_),
      controller_(std::move(o.controller_)),
      closer_(std::move(o.closer_)),
      rate_(o.rate_),
      channels_(o.channels_),
      capture_stats_(std::move(o.capture_stats_)) {
    o.controller_.reset();
    o.closer_ = nullptr;
}

AudioStream& AudioStream::operator=(AudioStream&& o) noexcept {
    if (this != &o) {
        release();
        device_ = std::move(o.device_);
        status_ = std::move(o.status_);
        id_ = o.id_;
        controller_ = std::move(o.controller_);
        closer_ = std::move(o.closer_);
        rate_ = o.rate_;
        channels_ = o.channels_;
        capture_stats_ = std::move(o.capture_stats_);
        o.controller_.reset();
        o.closer_ = nullptr;
    }
    return *this;
}

AudioStream::~AudioStream() { release(); }

void AudioStream::release() {
    if (closer_) {
        auto closer = std::move(closer_);
        closer_ = nullptr;
        closer();
    } else if (controller_) {
        const std::uint64_t id = id_;
        // The outcome does not matter: a stream that is already gone is closed.
        (void)controller_->inner()->call<bool>([id](ControllerState& state) -> Result<bool, Error> {
            auto it = state.streams.find(id);
            if (it != state.streams.end()) {
                std::unique_ptr<detail::ControlledStream> stream = std::move(it->second);
                state.streams.erase(it);
            }
            return true;
        });
    }
    controller_.reset();
}

const char* stream_state_text(StreamState state) {
    switch (state) {
        case StreamState::Started:
            return "started";
        case StreamState::Stopped:
            return "stopped";
        case StreamState::Error:
            return "error";
        case StreamState::Drained:
            return "drained";
        case StreamState::DeviceChanged:
            return "device-changed";
        case StreamState::Created:
            break;
    }
    return "created";
}

}  // namespace vokari::audio
