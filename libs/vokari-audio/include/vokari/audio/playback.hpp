#pragma once
// The playback queue: a lock-free single-producer, single-consumer ring of mono float samples
// between the code that produces audio and the real-time callback that plays it, with the
// attached output's format, a generation that every reset advances by 2, a start/re-buffer
// policy, a linear volume and optional renderer and telemetry registrations.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "vokari/audio/generation.hpp"
#include "vokari/core/result.hpp"

namespace vokari::audio {

namespace detail {
struct RingProducer;
struct RingConsumer;
}  // namespace detail

// An outside render side that can take over a queue's consumer role (the RTC playback output).
class PlaybackRenderer {
public:
    virtual ~PlaybackRenderer() = default;
    // Fills `length` samples of interleaved frames; gives the frames written.
    virtual std::uint64_t render(float* buffer, std::uint64_t length, std::uint64_t channels) = 0;
    virtual std::optional<std::uint64_t> buffered_ms() = 0;
};

struct OutputFormat {
    std::uint64_t generation = 0;
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    bool operator==(const OutputFormat&) const = default;
};

struct BufferedWithServer {
    bool current = false;
    std::uint64_t total_ms = 0;
};

class PlaybackQueue {
public:
    // A capacity of 0 is taken as 1.
    static std::shared_ptr<PlaybackQueue> create(std::uint64_t capacity, std::uint32_t start_ms,
                                                 std::uint32_t rebuffer_ms);
    ~PlaybackQueue();
    PlaybackQueue(const PlaybackQueue&) = delete;
    PlaybackQueue& operator=(const PlaybackQueue&) = delete;

    // Attaches an output; a changed format resets the queue (the first attach keeps what was
    // queued while detached).
    void set_output_format(std::uint32_t rate, std::uint16_t channels);
    void detach_output();
    std::optional<OutputFormat> output_format();
    std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }
    // Drops all queued audio.
    void clear();

    // Gives the number of samples NOT taken; a push that overlaps a reset takes nothing.
    std::uint64_t push(std::span<const float> samples);
    // Nothing when the generation is refused, else the samples taken.
    std::optional<std::uint64_t> push_at_generation(std::span<const float> samples, std::uint64_t generation);
    // Writes the whole block, waiting 5 ms between partial writes, while `watched` holds
    // `expected` and the queue keeps `generation`. True when every sample was taken.
    boost::asio::awaitable<bool> push_all(std::span<const float> samples, GenerationCell watched,
                                          std::uint64_t expected, std::uint64_t generation);

    // The real-time consumer: never waits, never allocates. Gives the frames rendered.
    std::uint64_t render_into(float* buffer, std::uint64_t length, std::uint64_t channels);

    // Stores min(percent, 100) and gives it.
    std::uint32_t set_volume_percent(std::uint32_t percent);
    std::uint32_t volume_percent() const { return volume_percent_.load(std::memory_order_relaxed); }
    // Sets both targets to min(capacity, frames) until the next set_output_format; gives capacity.
    std::uint64_t override_buffer_target(std::uint64_t frames);
    std::uint64_t pending_samples() const;
    bool is_idle() const { return pending_samples() == 0; }
    std::uint64_t capacity() const { return capacity_; }
    std::uint64_t pushed_total() const { return pushed_total_.load(std::memory_order_acquire); }
    std::uint64_t consumed_total() const { return consumed_total_.load(std::memory_order_acquire); }
    std::uint64_t start_target() const { return start_target_.load(std::memory_order_relaxed); }
    std::uint64_t rebuffer_target() const { return rebuffer_target_.load(std::memory_order_relaxed); }

    Result<void, Error> attach_renderer(std::uint64_t generation, std::shared_ptr<PlaybackRenderer> renderer);
    void detach_renderer(std::uint64_t generation);
    bool renderer_attached();

    // An output paused while it has nothing to play is woken by the queue itself: the owner
    // registers `wake` and arms it before it pauses; the first push or renderer attach after
    // that calls `wake` once, from the producer's thread. Clearing takes only the owner's own.
    void set_wake(std::uint64_t owner, std::function<void()> wake);
    void clear_wake(std::uint64_t owner);
    void arm_wake() { wake_armed_.store(true, std::memory_order_seq_cst); }
    // True when the wake was still armed, so the caller resumes and no producer will.
    bool disarm_wake() { return wake_armed_.exchange(false, std::memory_order_seq_cst); }
    std::optional<std::uint64_t> buffered_ms();
    BufferedWithServer buffered_with_server();
    bool record_server_buffer(std::uint64_t generation, std::uint32_t level_ms);
    void clear_server_buffer(std::uint64_t generation);

private:
    PlaybackQueue(std::uint64_t capacity, std::uint32_t start_ms, std::uint32_t rebuffer_ms);
    // Resets the ring under the producer lock; gives the old ends for retirement, if any.
    struct Retired;
    struct ProducerSide;
    Retired reset_ring(ProducerSide& producer);
    // Clears the ring under the producer lock, advancing the generation by 2; `detach` also
    // forgets the output.
    void reset_queue(bool detach);
    std::uint64_t write_step(ProducerSide& producer, std::span<const float> samples);
    void recompute_targets();
    void wake_if_armed();

    const std::uint64_t capacity_;
    const std::uint32_t start_ms_;
    const std::uint32_t rebuffer_ms_;

    // The state behind the named locks "playback renderer", "playback telemetry", "server
    // buffer telemetry", "playback producer", "playback consumer" and "playback policy".
    struct Locked;
    std::unique_ptr<Locked> locked_;

    std::atomic<std::uint64_t> pushed_total_{0};
    std::atomic<std::uint64_t> consumed_total_{0};
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<std::uint64_t> start_target_{0};
    std::atomic<std::uint64_t> rebuffer_target_{0};
    std::atomic<std::uint32_t> rate_{0};
    std::atomic<std::uint16_t> channels_{0};
    std::atomic<std::uint32_t> volume_percent_{100};
    std::atomic<bool> wake_armed_{false};
};

namespace playback {

// Hands a retired ring to the process-wide thread "vokari-audio-retire" (started on first use),
// or frees it here when that thread cannot run. Never waits.
void retire_ring(std::unique_ptr<detail::RingProducer> producer, std::unique_ptr<detail::RingConsumer> consumer);

}  // namespace playback

}  // namespace vokari::audio
