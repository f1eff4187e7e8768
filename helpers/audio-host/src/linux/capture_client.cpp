// Per-process and system capture on the sound server. Each qualifying playback stream (sink
// input) is recorded through its own monitor stream, and the monitors are mixed on a 10 ms
// clock into the stereo packets the capture loop reads. For one process the streams of its
// tree qualify; for the system, those on the default sink outside the excluded tree.
#include <algorithm>
#include <deque>
#include <map>
#include <vector>

#include "vokari/small_programs/pulse_connection.hpp"
#include "vokari/audio_host/host.hpp"

namespace vokari::audio_host {

namespace pulse = small_programs::pulse;

namespace {

constexpr std::uint32_t kTickFrames = kCaptureRate / 100;   // 10 ms
constexpr std::uint32_t kMaxPacketFrames = kCaptureRate / 5;  // 200 ms: a longer stall is skipped
constexpr std::size_t kPrebufferSamples = kCaptureRate * 4 / 100 * kCaptureChannels;  // 40 ms
constexpr std::size_t kMaxQueuedSamples = kCaptureRate * 5 / 2 * kCaptureChannels;  // 2.5 s
// A playing stream whose audio the sound server hands over late (its main thread held up on a
// busy machine) is waited for this long before the gap is filled with silence: filling it at once
// cuts a continuous sound into pieces and only adds the silence to the capture's delay.
constexpr std::uint64_t kLateWaitFrames = kCaptureRate * 3 / 20;  // 150 ms

struct Tap {
    std::uint32_t sink_input = 0;
    pa_stream* stream = nullptr;
    pa_operation* lookup = nullptr;  // of the sink whose monitor it records
    std::deque<float> samples;
    bool primed = false;
    bool dead = false;
};

class PulseCapture final : public CaptureClient {
public:
    PulseCapture(std::unique_ptr<pulse::Connection> connection, const CaptureRequest& request)
        : connection_(std::move(connection)), request_(request) {}
    ~PulseCapture() override { stop(); }

    Status activate(pulse::Clock::time_point deadline);

    std::string_view backend() const override { return "pulseaudio-monitor"; }
    std::uint32_t buffer_frames() const override { return kMaxPacketFrames; }
    Status start() override;
    void stop() override;
    Wake wait(std::chrono::milliseconds limit) override;
    Result<std::uint32_t, Error> next_packet_size() override { return pending_frames_; }
    Result<CapturePacket, Error> get_buffer() override {
        return CapturePacket{pending_.data(), pending_frames_, pending_flags_};
    }
    Status release_buffer(std::uint32_t) override {
        pending_frames_ = 0;
        pending_flags_ = 0;
        return {};
    }

private:
    pa_context* context() const { return connection_->context(); }
    void subscribe_events();
    void refresh_default_sink();
    void query_sink_input(std::uint32_t index);
    void rescan();
    void consider(const pa_sink_input_info& info);
    bool qualifies(const pa_sink_input_info& info) const;
    void open_tap(std::uint32_t sink_input, std::uint32_t sink);
    void remove_tap(std::uint32_t sink_input);
    void reap_dead_taps();
    void mix(pulse::Clock::time_point now);
    void track(pa_operation* op) {
        if (op != nullptr) operations_.push_back(op);
    }
    void drop_finished_operations();

    std::unique_ptr<pulse::Connection> connection_;
    CaptureRequest request_;
    std::uint32_t default_sink_ = PA_INVALID_INDEX;
    std::map<std::uint32_t, std::unique_ptr<Tap>> taps_;
    std::vector<pa_operation*> operations_;
    bool started_ = false;
    bool stopped_ = false;
    pulse::Clock::time_point clock_start_{};
    std::uint64_t emitted_frames_ = 0;
    std::vector<float> pending_;
    std::uint32_t pending_frames_ = 0;
    std::uint32_t pending_flags_ = 0;
};

Status PulseCapture::activate(pulse::Clock::time_point deadline) {
    subscribe_events();
    if (!request_.target_pid) refresh_default_sink();
    rescan();
    // Settled once every query and every new monitor stream has answered.
    const bool settled = connection_->run_until(
        [&] {
            drop_finished_operations();
            if (!operations_.empty()) return false;
            return std::all_of(taps_.begin(), taps_.end(), [](const auto& t) {
                const Tap& tap = *t.second;
                if (tap.dead) return true;
                const bool looking = tap.lookup != nullptr && pa_operation_get_state(tap.lookup) == PA_OPERATION_RUNNING;
                return !looking && pa_stream_get_state(tap.stream) != PA_STREAM_CREATING;
            });
        },
        deadline);
    if (settled) return {};
    if (connection_->failed()) return Err(failure("activate process loopback: " + connection_->error_text()));
    return Err(failure("process-loopback activation timed out"));
}

void PulseCapture::subscribe_events() {
    pa_context_set_subscribe_callback(
        context(),
        [](pa_context*, pa_subscription_event_type_t type, std::uint32_t index, void* user) {
            auto* self = static_cast<PulseCapture*>(user);
            const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
            const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
            if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT) {
                if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
                    self->remove_tap(index);
                } else {
                    self->query_sink_input(index);
                }
            } else if (facility == PA_SUBSCRIPTION_EVENT_SERVER && !self->request_.target_pid) {
                self->refresh_default_sink();
            }
        },
        this);
    const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SERVER);
    track(pa_context_subscribe(context(), mask, nullptr, nullptr));
}

void PulseCapture::refresh_default_sink() {
    track(pa_context_get_server_info(
        context(),
        [](pa_context* c, const pa_server_info* info, void* user) {
            auto* self = static_cast<PulseCapture*>(user);
            if (info == nullptr || info->default_sink_name == nullptr) return;
            self->track(pa_context_get_sink_info_by_name(
                c, info->default_sink_name,
                [](pa_context*, const pa_sink_info* sink, int eol, void* user2) {
                    auto* me = static_cast<PulseCapture*>(user2);
                    if (eol != 0 || sink == nullptr || sink->index == me->default_sink_) return;
                    me->default_sink_ = sink->index;
                    me->rescan();
                },
                self));
        },
        this));
}

void PulseCapture::rescan() {
    track(pa_context_get_sink_input_info_list(
        context(),
        [](pa_context*, const pa_sink_input_info* info, int eol, void* user) {
            if (eol == 0 && info != nullptr) static_cast<PulseCapture*>(user)->consider(*info);
        },
        this));
}

void PulseCapture::query_sink_input(std::uint32_t index) {
    track(pa_context_get_sink_input_info(
        context(), index,
        [](pa_context*, const pa_sink_input_info* info, int eol, void* user) {
            if (eol == 0 && info != nullptr) static_cast<PulseCapture*>(user)->consider(*info);
        },
        this));
}

bool PulseCapture::qualifies(const pa_sink_input_info& info) const {
    const auto pid = pulse::property_u32(info.proplist, PA_PROP_APPLICATION_PROCESS_ID);
    // A fresh snapshot: the tree may have grown children since the capture began.
    const auto in_tree = [&](std::uint32_t root) {
        if (!pid) return false;
        auto tree = process_tree_snapshot();
        if (!tree) return false;
        auto found = is_ancestor_or_self(*tree, root, *pid);
        return found && *found;
    };
    if (request_.target_pid) return in_tree(*request_.target_pid);
    return info.sink == default_sink_ && !in_tree(request_.excluded_pid);
}

void PulseCapture::consider(const pa_sink_input_info& info) {
    if (stopped_) return;
    const bool wanted = qualifies(info);
    const auto it = taps_.find(info.index);
    if (it != taps_.end() && !it->second->dead) {
        if (!wanted) remove_tap(info.index);
        return;
    }
    if (wanted) open_tap(info.index, info.sink);
}

void PulseCapture::open_tap(std::uint32_t sink_input, std::uint32_t sink) {
    remove_tap(sink_input);
    auto tap = std::make_unique<Tap>();
    tap->sink_input = sink_input;
    pa_sample_spec sample_format{PA_SAMPLE_FLOAT32NE, kCaptureRate, static_cast<std::uint8_t>(kCaptureChannels)};
    pa_channel_map map;
    pa_channel_map_init_stereo(&map);
    tap->stream = pa_stream_new(context(), "vokari-audio-host capture", &sample_format, &map);
    if (tap->stream == nullptr) return;
    pa_stream_set_monitor_stream(tap->stream, sink_input);
    pa_stream_set_read_callback(
        tap->stream,
        [](pa_stream* s, std::size_t, void* user) {
            auto* t = static_cast<Tap*>(user);
            const void* data = nullptr;
            std::size_t bytes = 0;
            while (pa_stream_readable_size(s) > 0 && pa_stream_peek(s, &data, &bytes) == 0 && bytes > 0) {
                const std::size_t count = bytes / sizeof(float) / kCaptureChannels * kCaptureChannels;
                if (data != nullptr) {
                    const auto* f = static_cast<const float*>(data);
                    t->samples.insert(t->samples.end(), f, f + count);
                } else {
                    t->samples.insert(t->samples.end(), count, 0.0f);  // a hole in the stream
                }
                pa_stream_drop(s);
            }
            if (t->samples.size() > kMaxQueuedSamples) {
                t->samples.erase(t->samples.begin(),
                                 t->samples.begin() + static_cast<std::ptrdiff_t>(t->samples.size() - kMaxQueuedSamples));
            }
        },
        tap.get());
    pa_stream_set_state_callback(
        tap->stream,
        [](pa_stream* s, void* user) {
            const pa_stream_state_t state = pa_stream_get_state(s);
            if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) static_cast<Tap*>(user)->dead = true;
        },
        tap.get());
    // The monitor of the sink the stream plays on, named by its index.
    Tap* raw = tap.get();
    taps_[sink_input] = std::move(tap);
    raw->lookup = pa_context_get_sink_info_by_index(
        context(), sink,
        [](pa_context*, const pa_sink_info* info, int eol, void* user) {
            auto* t = static_cast<Tap*>(user);
            if (eol != 0) {
                if (pa_stream_get_state(t->stream) == PA_STREAM_UNCONNECTED) t->dead = true;
                return;
            }
            if (info == nullptr || t->dead) return;
            const std::string source = std::to_string(info->monitor_source);
            pa_buffer_attr attr{};
            attr.maxlength = static_cast<std::uint32_t>(-1);
            attr.fragsize = kTickFrames * kCaptureChannels * sizeof(float);
            const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
            if (pa_stream_connect_record(t->stream, source.c_str(), &attr, flags) < 0) t->dead = true;
        },
        raw);
    if (raw->lookup == nullptr) raw->dead = true;
}

void PulseCapture::remove_tap(std::uint32_t sink_input) {
    const auto it = taps_.find(sink_input);
    if (it == taps_.end()) return;
    if (pa_operation* op = it->second->lookup) {
        if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_operation_cancel(op);
        pa_operation_unref(op);
    }
    pa_stream* s = it->second->stream;
    if (s != nullptr) {
        pa_stream_set_read_callback(s, nullptr, nullptr);
        pa_stream_set_state_callback(s, nullptr, nullptr);
        if (pa_stream_get_state(s) == PA_STREAM_READY || pa_stream_get_state(s) == PA_STREAM_CREATING) {
            pa_stream_disconnect(s);
        }
        pa_stream_unref(s);
    }
    taps_.erase(it);
}

void PulseCapture::reap_dead_taps() {
    std::vector<std::uint32_t> dead;
    for (const auto& [index, tap] : taps_) {
        if (tap->dead) dead.push_back(index);
    }
    for (const std::uint32_t index : dead) {
        remove_tap(index);
        // A stream that moved to another sink loses its monitor; ask again whether it still plays.
        query_sink_input(index);
    }
}

void PulseCapture::drop_finished_operations() {
    std::erase_if(operations_, [](pa_operation* op) {
        if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) return false;
        pa_operation_unref(op);
        return true;
    });
}

Status PulseCapture::start() {
    for (auto& [index, tap] : taps_) {
        tap->samples.clear();
        tap->primed = false;
    }
    clock_start_ = pulse::Clock::now();
    emitted_frames_ = 0;
    started_ = true;
    return {};
}

void PulseCapture::stop() {
    if (stopped_) return;
    stopped_ = true;
    started_ = false;
    while (!taps_.empty()) remove_tap(taps_.begin()->first);
    for (pa_operation* op : operations_) {
        if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_operation_cancel(op);
        pa_operation_unref(op);
    }
    operations_.clear();
    pa_context_set_subscribe_callback(context(), nullptr, nullptr);
}

void PulseCapture::mix(pulse::Clock::time_point now) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - clock_start_).count();
    const std::uint64_t due_total = static_cast<std::uint64_t>(elapsed) * kCaptureRate / 1'000'000;
    std::uint64_t due = due_total - emitted_frames_;
    if (due < kTickFrames) return;
    bool waiting_for_any = false;
    std::uint64_t at_hand = due;  // what every tap that is playing holds
    for (auto& [index, tap] : taps_) {
        if (!tap->primed && tap->samples.size() >= kPrebufferSamples) tap->primed = true;
        if (!tap->primed) continue;
        waiting_for_any = true;
        at_hand = std::min<std::uint64_t>(at_hand, tap->samples.size() / kCaptureChannels);
    }
    if (waiting_for_any && at_hand < due && due <= kLateWaitFrames) {
        if (at_hand < kTickFrames) return;
        due = at_hand;  // the rest stays due until its audio comes
    }
    std::uint32_t flags = 0;
    if (due > kMaxPacketFrames) {
        // The loop stalled: skip the lost time instead of bursting it out.
        emitted_frames_ = due_total - kTickFrames;
        due = kTickFrames;
        flags |= kFlagDiscontinuity;
    }
    emitted_frames_ += due;
    const std::size_t count = static_cast<std::size_t>(due) * kCaptureChannels;
    pending_.assign(count, 0.0f);
    bool heard = false;
    for (auto& [index, tap] : taps_) {
        if (!tap->primed) continue;
        const std::size_t n = std::min(count, tap->samples.size());
        for (std::size_t i = 0; i < n; ++i) pending_[i] += tap->samples[i];
        tap->samples.erase(tap->samples.begin(), tap->samples.begin() + static_cast<std::ptrdiff_t>(n));
        // Ran dry past the wait (paused or stopped): fill again before the next use.
        if (n < count) tap->primed = false;
        heard = heard || n > 0;
    }
    if (!heard) flags |= kFlagSilent;
    pending_frames_ = static_cast<std::uint32_t>(due);
    pending_flags_ = flags;
}

Wake PulseCapture::wait(std::chrono::milliseconds limit) {
    const auto deadline = pulse::Clock::now() + limit;
    while (true) {
        drop_finished_operations();
        reap_dead_taps();
        const auto now = pulse::Clock::now();
        if (started_ && pending_frames_ == 0) {
            // Take in what has arrived before mixing, so that a late wake does not read as a gap.
            if (!connection_->iterate(now)) return Wake::Failed;
            mix(pulse::Clock::now());
        }
        if (pending_frames_ != 0) return Wake::Signalled;
        if (now >= deadline) return Wake::TimedOut;
        const auto next_tick = now + std::chrono::milliseconds(10);
        if (!connection_->iterate(std::min(deadline, next_tick))) return Wake::Failed;
    }
}

}  // namespace

Result<std::unique_ptr<CaptureClient>, Error> open_capture_client(const CaptureRequest& request) {
    const auto deadline = pulse::Clock::now() + kActivationLimit;
    VOKARI_TRY(auto connection,
               pulse::Connection::open("vokari-audio-host", deadline, "process-loopback activation timed out",
                                               ErrorCode::AudioHost));
    auto capture = std::make_unique<PulseCapture>(std::move(connection), request);
    VOKARI_TRY_STATUS(capture->activate(deadline));
    return std::unique_ptr<CaptureClient>(std::move(capture));
}

}  // namespace vokari::audio_host
