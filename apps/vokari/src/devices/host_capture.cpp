/*
 * Starts, follows and stops the capture of the other side's audio. start_source ends the previous
 * capture, then either spawns a meeting-bus follower or launches the audio host and gives its two
 * output pipes to detached readers. The readers share a context: the event reader stores the
 * sample rate with which the audio pump tags its chunks, and either one can mark the capture as
 * ended. Nothing joins the readers; each compares its generation with the shared selection cell
 * and stops once that has moved on. The selection must therefore advance before a capture is
 * stopped on purpose, or its end counts as a loss.
 */
#include "devices/host_capture.hpp"

#include <array>
#include <thread>

#include "devices/texts.hpp"
#include "vokari/core/log.hpp"
#include "vokari/core/utf8.hpp"
#include "vokari/engine/direction.hpp"

namespace vokari::devices {

namespace {

// Tags the audio until an event line brings a rate of its own.
constexpr std::uint32_t kDefaultHostRate = 48000;

bool current(const audio::GenerationCell& selection, std::uint64_t generation) { return audio::holds(selection, generation); }

// The effect runs on the UI thread only while the capture is still the selection.
void post_if_current(const audio_sources::ReaderContext& c, std::function<void(ListenSessionLink&)> effect) {
    // The queued effect holds the link weakly, so a pending post does not keep it alive. The
    // generation is compared when the effect runs, since the selection can change while it waits
    // in the queue.
    std::weak_ptr<ListenSessionLink> weak = c.link;
    c.link->post_to_ui([weak, selection = c.selection, generation = c.capture_generation, effect = std::move(effect)] {
        if (!current(selection, generation)) return;
        if (auto link = weak.lock()) effect(*link);
    });
}

// Detached readers: a failure ends the reader, never the program.
void start_reader(std::function<void()> body) {
    // The thread is detached, so the body must own everything it touches; it may outlive the
    // control that started it.
    std::thread([body = std::move(body)] {
        // An exception leaving a thread's function would call std::terminate, hence the two
        // handlers.
        try {
            body();
        } catch (const std::exception& e) {
            log::err(std::string("VOKARI_TAP reader exited: ") + e.what());
        } catch (...) {
            log::err("VOKARI_TAP reader exited: unknown exception");
        }
    }).detach();
}

}  // namespace

namespace audio_sources {

std::vector<float> pcm16_to_f32_with_carry(std::span<const std::uint8_t> bytes, Carry& carry) {
    std::vector<float> out;
    if (bytes.empty()) return out;
    // Rounding up leaves room for a carried byte: 3 new bytes plus 1 carried make 2 samples, and
    // (3 + 1) / 2 is 2.
    out.reserve((bytes.size() + 1) / 2);
    std::size_t i = 0;
    auto sample = [](std::uint8_t lo, std::uint8_t hi) {
        // The bytes are joined unsigned and then reinterpreted as signed. Bytes 00 80 give 0x8000,
        // which is -32768 and scales to -1.0; FF 7F gives 32767, just below 1.0.
        const auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo) | (static_cast<std::uint16_t>(hi) << 8));
        return static_cast<float>(v) * (1.0f / 32768.0f);
    };
    // The carried byte is the low half of a sample split between two reads. It pairs with the
    // first new byte, and the loop below then starts at index 1 to stay aligned.
    if (carry.has_byte) {
        out.push_back(sample(carry.byte, bytes[0]));
        carry.has_byte = false;
        i = 1;
    }
    for (; i + 1 < bytes.size(); i += 2) out.push_back(sample(bytes[i], bytes[i + 1]));
    // At most one byte is left here. Dropping it would shift every later sample by a byte and turn
    // the audio into noise.
    if (i < bytes.size()) {
        carry.has_byte = true;
        carry.byte = bytes[i];
    }
    return out;
}

std::optional<std::uint32_t> sample_rate_in_line(std::string_view line) {
    constexpr std::string_view key = "\"sampleRate\":";
    const auto at = line.find(key);
    // Only the first occurrence of the key is examined, and the digits must follow the colon
    // directly: a space there gives no digits and so no rate.
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t i = at + key.size();
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits) {
        value = value * 10 + static_cast<std::uint64_t>(line[i] - '0');
        // Checking after each digit keeps the 64-bit value from overflowing however long the run
        // is. 4294967295 passes, 4294967296 is refused.
        if (value > 0xffffffffULL) return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

void mark_ended(const ReaderContext& c) {
    // The flag is set before the hook is told, so a listener that reads it at once sees the end.
    c.capture_ended->store(true);
    if (c.changed) c.changed->tell();
}

// Splits the host's standard error into lines and acts on each. handle_line returns false to end
// the reader, which happens on a line that is not valid UTF-8 or once the capture is stale.
void read_host_events(ReaderContext c, platform::PipeReader pipe) {
    std::array<std::uint8_t, 8192> buffer{};
    std::string pending;
    bool permission_renewed = false;
    auto handle_line = [&](std::string line) -> bool {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!utf8::valid(line)) return false;
        if (!current(c.selection, c.capture_generation)) return false;
        if (line.find("silent_no_permission") != std::string::npos) {
            mark_ended(c);
            // The host may repeat this line; the listen direction is renewed for the first one
            // alone, while each repeat still marks the end and posts the loss.
            if (!permission_renewed) {
                permission_renewed = true;
                c.link->renew_listen_if_current(c.selection, c.capture_generation);
            }
            post_if_current(c, [](ListenSessionLink& l) {
                l.show_capture_loss(CaptureLoss::NoPermission);
                l.listen_source_lost();
            });
        } else if (line.find("\"event\":\"error\"") != std::string::npos) {
            mark_ended(c);
            c.link->renew_listen_if_current(c.selection, c.capture_generation);
            post_if_current(c, [](ListenSessionLink& l) {
                l.show_capture_loss(CaptureLoss::Failed);
            });
        }
        // A rate of 0 is refused: audio would be tagged 1 Hz; the previous rate is kept.
        if (auto rate = sample_rate_in_line(line); rate && *rate != 0) c.sample_rate->store(*rate, std::memory_order_relaxed);
        return true;
    };
    for (;;) {
        auto n = pipe.read(buffer);
        if (!n || *n == 0) break;
        pending.append(reinterpret_cast<const char*>(buffer.data()), *n);
        std::size_t start = 0;
        bool keep_going = true;
        // A read may hold several lines or part of one. With "a\nb" the loop handles "a" and
        // leaves "b" in pending, to be completed by the next read.
        for (std::size_t nl; keep_going && (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
            keep_going = handle_line(pending.substr(start, nl - start));
        }
        pending.erase(0, start);
        if (!keep_going) break;
    }
    // A last line without its line feed still counts.
    if (!pending.empty()) handle_line(std::move(pending));
    pipe.close();
}

// Turns the host's standard output into capture chunks until the pipe ends, a read fails or the
// capture goes stale. It runs beside read_host_events and sees a new rate from the next chunk on.
void pump_host_audio(ReaderContext c, std::shared_ptr<engine::CaptureSender> sender, platform::PipeReader pipe) {
    std::array<std::uint8_t, 4096> buffer{};
    Carry carry;
    std::uint64_t dropped = 0;
    for (;;) {
        auto n = pipe.read(buffer);
        if (!n || *n == 0) break;
        // Tested after the read, which may have waited while the selection changed, so that old
        // audio is not sent under a new selection.
        if (!current(c.selection, c.capture_generation)) break;
        std::vector<float> samples = pcm16_to_f32_with_carry(std::span(buffer.data(), *n), carry);
        // A read of a single byte can yield no sample; the byte is in the carry and the next read
        // completes it.
        if (samples.empty()) continue;
        engine::CaptureInput input;
        input.audio.samples = std::move(samples);
        input.audio.channels = 1;
        const std::uint32_t rate = c.sample_rate->load(std::memory_order_relaxed);
        input.audio.rate = rate == 0 ? 1 : rate;
        input.direction = engine::kListen;
        input.gated = false;
        // A full queue costs this chunk rather than making the reader wait, so the host's pipe
        // keeps being drained.
        if (sender->try_send(std::move(input), std::nullopt, c.selection, c.capture_generation) ==
            engine::CaptureSend::Full) {
            ++dropped;
            // Logging at powers of two (1, 2, 4, 8) keeps a long overflow from writing a line for
            // each lost chunk.
            if (log::power_of_two(dropped)) log::err("VOKARI_TAP capture_queue_dropped_chunks=" + std::to_string(dropped));
        }
    }
    // The loop also ends for a stale capture, which is a deliberate stop and must stay silent.
    // Only a capture that is still selected has been lost.
    if (current(c.selection, c.capture_generation)) {
        mark_ended(c);
        c.link->renew_listen_if_current(c.selection, c.capture_generation);
        post_if_current(c, [](ListenSessionLink& l) {
            l.show_capture_loss(CaptureLoss::Ended);
            l.listen_source_lost();
        });
    }
    pipe.close();
}

}  // namespace audio_sources

ListenSourceControl::ListenSourceControl(std::filesystem::path audio_host, std::uint32_t own_pid,
                                         audio::GenerationCell selection, std::shared_ptr<engine::CaptureSender> sender,
                                         std::shared_ptr<ListenSessionLink> link)
    : audio_host_(std::move(audio_host)),
      own_pid_(own_pid),
      selection_(std::move(selection)),
      sender_(std::move(sender)),
      link_(std::move(link)) {}

ListenSourceControl::~ListenSourceControl() {
    // Must come before stop_current: killing the host ends its pipes, and the audio pump would
    // report a lost capture if its generation still matched.
    selection_->fetch_add(1);
    stop_current();
}

Result<bool, Error> ListenSourceControl::start_source(std::uint64_t generation, const ListenSource& source) {
    // A stale request returns before anything is stopped, so it cannot disturb the capture that a
    // newer request started.
    if (selection_->load() != generation) return false;
    stop_current();
    // Each capture gets its own flag. Readers of the previous one still hold the old flag and
    // cannot mark the new capture as ended.
    capture_ended_ = std::make_shared<std::atomic<bool>>(false);

    std::string target;
    switch (source.kind) {
        case ListenSource::Kind::Off:
        // Nothing is started for these kinds, but the previous capture has already been stopped
        // above.
        case ListenSource::Kind::App:
            return false;
        case ListenSource::Kind::MeetingBus: {
            auto wake = std::make_shared<std::atomic<std::uint64_t>>(0);
            engine::BusForwardContext context{selection_, generation, sender_};
            auto follower = MeetingBusFollower::spawn(std::move(wake), std::move(context));
            if (!follower) return Err(std::move(follower).error());
            // The listener holds the hook itself and not this object, so it stays valid on the
            // follower's thread.
            follower->on_change([changed = changed_] { changed->tell(); });
            // A follower that is not ready is still kept: it goes on retrying, and on_change tells
            // when its status moves.
            const bool ready = follower->status().ready;
            follower_.emplace(std::move(follower).value());
            return ready;
        }
        case ListenSource::Kind::System:
            target = "system";
            break;
        case ListenSource::Kind::Process:
            target = "pid:" + std::to_string(source.pid);
            break;
    }
    platform::ChildLaunch launch;
    launch.program = audio_host_;
    launch.args = {"--target", target, "--exclude-pids", std::to_string(own_pid_)};
    if (source.kind == ListenSource::Kind::Process) {
        // A process id can be reused after its process exits, so the id alone does not identify
        // the chosen program; the start time and executable name go to the host with it.
        if (!source.start_time) return Err(ErrorCode::Devices, "Windows process identity is missing; refresh the list");
        launch.args.insert(launch.args.end(),
                         {"--expected-exe", source.exe, "--expected-start", std::to_string(*source.start_time)});
    }
    launch.stdout_to = platform::ChildOutput::Pipe;
    launch.stderr_to = platform::ChildOutput::Pipe;
    auto child = platform::ChildProcess::spawn(launch);
    if (!child) return Err(std::move(child).error());

    // Both readers copy this context but share the objects behind its pointers, which is how the
    // rate found on standard error reaches the audio pump.
    audio_sources::ReaderContext context{selection_, generation, capture_ended_, link_,
                                         std::make_shared<std::atomic<std::uint32_t>>(kDefaultHostRate), changed_};
    if (auto err = child->take_stderr()) {
        // std::function needs a copyable callable, so the pipe sits behind a shared pointer and is
        // moved out when the reader runs.
        start_reader([context, pipe = std::make_shared<platform::PipeReader>(std::move(*err))]() mutable {
            audio_sources::read_host_events(context, std::move(*pipe));
        });
    }
    if (auto out = child->take_stdout()) {
        start_reader([context, sender = sender_, pipe = std::make_shared<platform::PipeReader>(std::move(*out))]() mutable {
            audio_sources::pump_host_audio(context, sender, std::move(*pipe));
        });
    }
    // Three outcomes: a failed query kills and reaps the child, an exit status means it died at
    // once, and an empty value means it is still running and can be kept.
    auto ended = child->try_wait();
    if (!ended) {
        (void)child->kill();
        (void)child->wait();
        return Err(ErrorCode::Devices, "capture helper startup wait: " + ended.error().message);
    }
    if (*ended) return Err(ErrorCode::Devices, "capture helper exited during startup: " + (*ended)->describe());
    child_.emplace(std::move(child).value());
    return true;
}

// Can be called with nothing running. It leaves the selection unchanged, so the caller must have
// advanced it for the readers to end quietly.
void ListenSourceControl::stop_current() {
    if (follower_) {
        follower_->stop();
        follower_.reset();
    }
    if (child_) {
        platform::ChildProcess child = std::move(*child_);
        child_.reset();
        const std::uint32_t pid = child.pid();
        (void)child.kill();
        // Waiting after the kill reaps the child, so no finished process is left behind before the
        // next capture starts.
        auto status = child.wait();
        log::err("VOKARI_TAP_CHILD reaped pid=" + std::to_string(pid) +
                 " status=" + (status ? status->describe() : status.error().message));
    }
}

// Empty for an audio host capture as well as when nothing runs, since only the follower keeps such
// a status.
std::optional<engine::CaptureStatus> ListenSourceControl::status() const {
    if (!follower_) return std::nullopt;
    return follower_->status();
}

std::optional<std::uint32_t> ListenSourceControl::child_pid() const {
    if (!child_) return std::nullopt;
    return child_->pid();
}

}  // namespace vokari::devices
