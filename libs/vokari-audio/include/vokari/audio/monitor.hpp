#pragma once
// The ear monitor: the user's own translated voice, mixed quietly into their output. One shared
// record with its switch, volume, generation and running flag; a feed through which the speak
// direction's audio worker offers blocks; the writer task that resamples them into the
// monitor's queue; and the mixer that output callbacks use to add the queue on top.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "vokari/core/async_channel.hpp"
#include "vokari/audio/generation.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/core/poison_mutex.hpp"

namespace vokari::audio {

struct MonitorFeedMessage {
    enum class Kind : std::uint8_t { Samples, End };
    Kind kind = Kind::Samples;
    std::vector<std::int16_t> samples;
    std::uint64_t generation = 0;
    // The monitor's state word when the block was accepted.
    std::uint64_t state = 0;
    std::uint32_t rate = 0;
};

class SpeakMonitorFeed;

class SpeakMonitor {
public:
    static constexpr std::uint64_t kQueueCapacity = 192000;

    // The volume is stored as min(volume, 100).
    static std::shared_ptr<SpeakMonitor> create(GenerationCell speak_generation, bool enabled, std::uint8_t volume);
    ~SpeakMonitor();
    SpeakMonitor(const SpeakMonitor&) = delete;
    SpeakMonitor& operator=(const SpeakMonitor&) = delete;

    // Each change below serialises on "monitor control" and, where it bumps, gives a new state
    // word (monitor generation x 2 + enabled bit) and an empty queue.
    void reset();
    void set_volume(std::uint8_t volume);
    void set_enabled(bool enabled);
    void set_output_format(std::uint32_t rate, std::uint16_t channels);
    // True once the output that carries the monitor has started; false also resets.
    void set_running(bool running);

    struct Audibility {
        bool audible = false;
        std::uint64_t state = 0;
    };
    // Live: enabled, running and volume not 0.
    Audibility is_audible() const;
    bool is_active_for(std::uint64_t speak_generation, std::uint64_t state) const;

    std::uint32_t volume() const { return volume_.load(std::memory_order_acquire); }
    std::uint64_t state() const { return state_.load(std::memory_order_acquire); }
    bool running() const { return running_.load(std::memory_order_acquire); }
    std::uint64_t last_generation() const { return last_generation_.load(std::memory_order_acquire); }
    void set_last_generation(std::uint64_t g) { last_generation_.store(g, std::memory_order_release); }
    const std::shared_ptr<PlaybackQueue>& queue() const { return queue_; }
    const GenerationCell& generation_counter() const { return speak_generation_; }

    // The feed channel (room for 8) and its receiver, for the writer task.
    static std::pair<SpeakMonitorFeed, async::Receiver<MonitorFeedMessage>> feed_channel(
        const std::shared_ptr<SpeakMonitor>& monitor);

private:
    SpeakMonitor(GenerationCell speak_generation, bool enabled, std::uint8_t volume);
    bool live_with(std::uint64_t state) const;
    void bump(bool enabled);

    std::shared_ptr<PlaybackQueue> queue_;
    GenerationCell speak_generation_;
    std::atomic<std::uint64_t> state_;
    std::atomic<std::uint64_t> last_generation_{0};
    std::atomic<std::uint32_t> volume_;
    // "monitor control": serialises changes; readers never take it.
    PoisonMutex<std::monostate> control_;
    std::atomic<bool> running_{false};
};

// What the speak direction's audio worker holds to offer blocks to the monitor. Never waits: a
// full or closed feed resets the monitor.
class SpeakMonitorFeed {
public:
    SpeakMonitorFeed(std::shared_ptr<SpeakMonitor> monitor, async::Sender<MonitorFeedMessage> sender)
        : monitor_(std::move(monitor)), sender_(std::move(sender)) {}

    void send_samples(std::uint64_t speak_generation, std::uint32_t rate, std::span<const std::int16_t> samples);
    void send_end(std::uint64_t speak_generation);
    const std::shared_ptr<SpeakMonitor>& monitor() const { return monitor_; }

private:
    // The state word when the monitor is live and still at `speak_generation`.
    std::optional<std::uint64_t> accepting_state(std::uint64_t speak_generation) const;

    std::shared_ptr<SpeakMonitor> monitor_;
    async::Sender<MonitorFeedMessage> sender_;
};

// The ear-monitor step of an output callback: adds the monitor's queue on top of what the
// output's own queue rendered, fading in over 10 ms and never pushing a channel past full scale.
// Allocates nothing and never waits.
class MonitorMixer {
public:
    enum class Mode : std::uint32_t { Idle = 0, Mixing = 1, None = 2 };

    // For a stream opened without the monitor.
    MonitorMixer() = default;
    MonitorMixer(std::shared_ptr<SpeakMonitor> monitor, std::uint32_t rate);

    void mix_into(float* buffer, std::uint64_t frames, std::uint64_t channels);

    Mode mode() const { return mode_; }
    float gain() const { return gain_; }
    float step() const { return step_; }

private:
    bool matches(std::uint64_t state, std::uint64_t generation) const;

    Mode mode_ = Mode::None;
    std::uint64_t seen_state_ = 0;
    std::shared_ptr<SpeakMonitor> monitor_;
    std::array<float, 1024> scratch_{};
    float gain_ = 0.0f;
    float step_ = 1.0f;
};

namespace monitor {

// Resamples fed blocks to the monitor output's rate and pushes them into the monitor's queue;
// ends when the feed channel is closed and empty.
boost::asio::awaitable<void> monitor_writer(async::Receiver<MonitorFeedMessage> feed, std::shared_ptr<SpeakMonitor> monitor);

}  // namespace monitor

}  // namespace vokari::audio
