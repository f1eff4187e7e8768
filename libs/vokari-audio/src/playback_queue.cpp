#include <algorithm>
#include <cstring>
#include <limits>

#include "locks.hpp"
#include "ring.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/platform/memory.hpp"

namespace vokari::audio {

using detail::lock_or_die;
using detail::RingConsumer;
using detail::RingProducer;
using detail::RingStorage;

namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t s = a + b;
    return s < a ? std::numeric_limits<std::uint64_t>::max() : s;
}

// The ring's memory is mapped in as it is written, page by page, each page a fault on the
// writer's thread (the engine's): a fault every 21 ms of 48 kHz audio. Mapping it a stretch ahead
// in one call costs the kernel far less.
constexpr std::uint64_t kMapAheadBytes = 256 * 1024;
// The pages that the reader has left are given back in stretches of this size, so that a long
// session keeps only what is queued resident, at one call per 1.4 s of 48 kHz audio.
constexpr std::uint64_t kReleaseBytes = 256 * 1024;

// Calls `act(first, count)` on the storage slots of the samples [from, to), counted since the
// ring was made; at most one capacity long.
template <typename Act>
void for_slots(const RingStorage& r, std::uint64_t from, std::uint64_t to, Act act) {
    const std::uint64_t pos = from % r.capacity;
    const std::uint64_t count = to - from;
    const std::uint64_t first = std::min(count, r.capacity - pos);
    act(pos, first);
    if (count > first) act(std::uint64_t{0}, count - first);
}

// Before a write of `count` samples, with `consumed` samples read so far: gives back the pages
// of the samples the reader has left behind since the last time, and maps in those the write and
// the next stretch will use. Only the producer runs it; the pages it gives back hold no sample
// the reader may still take, so the real-time reader never faults on them.
void manage_pages(RingStorage& r, std::uint64_t consumed, std::uint64_t count) {
    // Below `written - capacity` the slots already hold newer samples.
    const std::uint64_t reused = r.written > r.capacity ? r.written - r.capacity : 0;
    const std::uint64_t from = std::max(r.released, reused);
    if (consumed > from && (consumed - from) * sizeof(float) >= kReleaseBytes) {
        for_slots(r, from, consumed, [&](std::uint64_t pos, std::uint64_t n) {
            platform::release_pages(r.data.get() + pos, n * sizeof(float));
        });
        r.released = consumed;
        // Released slots ahead of the writer must be mapped in again.
        r.mapped = std::min(r.mapped, r.written);
    }
    const std::uint64_t end = r.written + count;
    if (end <= r.mapped) return;
    const std::uint64_t start = std::max(r.mapped, r.written);
    const std::uint64_t until = std::min(consumed + r.capacity, std::max(end, start + kMapAheadBytes / sizeof(float)));
    for_slots(r, start, until, [&](std::uint64_t pos, std::uint64_t n) {
        platform::populate_pages(r.data.get() + pos, n * sizeof(float));
    });
    r.mapped = until;
}

// An empty ring kept across a reset gives all its pages back.
void release_all(RingStorage& r) {
    platform::release_pages(r.data.get(), r.capacity * sizeof(float));
    r.mapped = r.written;
    r.released = r.written;
}

}  // namespace

struct PlaybackQueue::ProducerSide {
    std::unique_ptr<RingProducer> end;
};

struct PlaybackQueue::Locked {
    struct Renderer {
        std::shared_ptr<PlaybackRenderer> renderer;
        std::uint64_t generation = 0;
    };
    struct ServerReport {
        std::uint64_t generation;
        std::uint32_t level_ms;
        std::chrono::steady_clock::time_point reported_at;
    };
    struct ConsumerSide {
        std::unique_ptr<RingConsumer> end;
    };
    struct Policy {
        std::uint64_t waited_frames = 0;
        bool playing = false;
        bool rebuffering = false;
        std::uint64_t generation = 0;
    };
    PoisonMutex<Renderer> renderer;
    PoisonMutex<Renderer> telemetry;
    PoisonMutex<std::optional<ServerReport>> server;
    PoisonMutex<ProducerSide> producer;
    PoisonMutex<ConsumerSide> consumer;
    PoisonMutex<Policy> policy;
    struct Wake {
        std::uint64_t owner = 0;
        std::function<void()> wake;
    };
    PoisonMutex<Wake> wake;
};

namespace {
constexpr const char* kRendererLock = "playback renderer";
constexpr const char* kTelemetryLock = "playback telemetry";
constexpr const char* kServerLock = "server buffer telemetry";
constexpr const char* kProducerLock = "playback producer";
constexpr const char* kConsumerLock = "playback consumer";
constexpr const char* kWakeLock = "playback wake";
}  // namespace

struct PlaybackQueue::Retired {
    std::unique_ptr<RingProducer> producer;
    std::unique_ptr<RingConsumer> consumer;

    void retire() {
        if (producer || consumer) playback::retire_ring(std::move(producer), std::move(consumer));
    }
};

PlaybackQueue::PlaybackQueue(std::uint64_t capacity, std::uint32_t start_ms, std::uint32_t rebuffer_ms)
    : capacity_(std::max<std::uint64_t>(capacity, 1)),
      start_ms_(start_ms),
      rebuffer_ms_(rebuffer_ms),
      locked_(std::make_unique<Locked>()) {
    auto [p, c] = detail::make_ring(capacity_);
    locked_->producer.lock()->end = std::move(p);
    locked_->consumer.lock()->end = std::move(c);
}

PlaybackQueue::~PlaybackQueue() = default;

std::shared_ptr<PlaybackQueue> PlaybackQueue::create(std::uint64_t capacity, std::uint32_t start_ms,
                                                     std::uint32_t rebuffer_ms) {
    return std::shared_ptr<PlaybackQueue>(new PlaybackQueue(capacity, start_ms, rebuffer_ms));
}

void PlaybackQueue::recompute_targets() {
    const std::uint64_t rate = rate_.load(std::memory_order_relaxed);
    auto target = [&](std::uint32_t ms) {
        return std::min<std::uint64_t>(capacity_, (static_cast<std::uint64_t>(ms) * rate + 999) / 1000);
    };
    start_target_.store(target(start_ms_), std::memory_order_relaxed);
    rebuffer_target_.store(target(rebuffer_ms_), std::memory_order_relaxed);
}

PlaybackQueue::Retired PlaybackQueue::reset_ring(ProducerSide& producer) {
    auto consumer = lock_or_die(locked_->consumer, kConsumerLock);
    Retired old;
    RingConsumer& c = *consumer->end;
    c.cached_write = c.ring->write.load(std::memory_order_acquire);
    if (c.ring->readable(c.cached_write, c.read) > 0) {
        auto [p, fresh] = detail::make_ring(capacity_);
        old.producer = std::move(producer.end);
        old.consumer = std::move(consumer->end);
        producer.end = std::move(p);
        consumer->end = std::move(fresh);
    } else {
        release_all(*c.ring);
    }
    consumed_total_.store(pushed_total_.load(std::memory_order_acquire), std::memory_order_release);
    return old;
}

void PlaybackQueue::set_output_format(std::uint32_t rate, std::uint16_t channels) {
    rate = std::max<std::uint32_t>(rate, 1);
    if (channels < 2) channels = 1;
    Retired old;
    {
        auto producer = lock_or_die(locked_->producer, kProducerLock);
        if (rate == rate_.load(std::memory_order_relaxed) && channels == channels_.load(std::memory_order_relaxed)) {
            recompute_targets();
            return;
        }
        generation_.fetch_add(1, std::memory_order_acq_rel);
        if (rate_.load(std::memory_order_relaxed) != 0) old = reset_ring(*producer);
        rate_.store(rate, std::memory_order_release);
        channels_.store(channels, std::memory_order_release);
        recompute_targets();
        generation_.fetch_add(1, std::memory_order_acq_rel);
    }
    old.retire();
}

void PlaybackQueue::detach_output() { reset_queue(true); }

void PlaybackQueue::clear() { reset_queue(false); }

void PlaybackQueue::reset_queue(bool detach) {
    Retired old;
    {
        auto producer = lock_or_die(locked_->producer, kProducerLock);
        generation_.fetch_add(1, std::memory_order_acq_rel);
        old = reset_ring(*producer);
        if (detach) {
            rate_.store(0, std::memory_order_release);
            channels_.store(0, std::memory_order_release);
        }
        generation_.fetch_add(1, std::memory_order_acq_rel);
    }
    old.retire();
}

std::optional<OutputFormat> PlaybackQueue::output_format() {
    auto producer = lock_or_die(locked_->producer, kProducerLock);
    const std::uint32_t rate = rate_.load(std::memory_order_relaxed);
    if (rate == 0) return std::nullopt;
    return OutputFormat{generation(), rate, channels_.load(std::memory_order_relaxed)};
}

std::uint64_t PlaybackQueue::write_step(ProducerSide& producer, std::span<const float> samples) {
    RingProducer& p = *producer.end;
    RingStorage& r = *p.ring;
    p.cached_read = r.read.load(std::memory_order_acquire);
    const std::uint64_t queued = r.readable(p.write, p.cached_read);
    const std::uint64_t free = capacity_ - queued;
    const std::uint64_t count = std::min<std::uint64_t>(samples.size(), free);
    if (count == 0) return 0;
    manage_pages(r, r.written - queued, count);
    const std::uint64_t pos = r.slot(p.write);
    const std::uint64_t first = std::min(count, capacity_ - pos);
    std::memcpy(r.data.get() + pos, samples.data(), first * sizeof(float));
    std::memcpy(r.data.get(), samples.data() + first, (count - first) * sizeof(float));
    p.write = r.advance(p.write, count);
    r.written += count;
    r.write.store(p.write, std::memory_order_release);
    pushed_total_.fetch_add(count, std::memory_order_acq_rel);
    return count;
}

std::uint64_t PlaybackQueue::push(std::span<const float> samples) {
    std::uint64_t taken = 0;
    {
        const std::uint64_t before = generation();
        auto producer = lock_or_die(locked_->producer, kProducerLock);
        if ((before & 1) != 0 || generation() != before) return samples.size();
        taken = write_step(*producer, samples);
    }
    if (taken > 0) wake_if_armed();
    return samples.size() - taken;
}

std::optional<std::uint64_t> PlaybackQueue::push_at_generation(std::span<const float> samples,
                                                               std::uint64_t generation) {
    std::uint64_t taken = 0;
    {
        auto producer = lock_or_die(locked_->producer, kProducerLock);
        if ((generation & 1) != 0 || this->generation() != generation) return std::nullopt;
        taken = write_step(*producer, samples);
    }
    if (taken > 0) wake_if_armed();
    return taken;
}

void PlaybackQueue::set_wake(std::uint64_t owner, std::function<void()> wake) {
    auto guard = lock_or_die(locked_->wake, kWakeLock);
    guard->owner = owner;
    guard->wake = std::move(wake);
}

void PlaybackQueue::clear_wake(std::uint64_t owner) {
    std::function<void()> taken;
    {
        auto guard = lock_or_die(locked_->wake, kWakeLock);
        if (guard->owner != owner) return;
        taken = std::move(guard->wake);
        guard->wake = nullptr;
    }
}

void PlaybackQueue::wake_if_armed() {
    // The plain load keeps the exchange off the producer's every push.
    if (!wake_armed_.load(std::memory_order_seq_cst) || !disarm_wake()) return;
    std::function<void()> wake;
    {
        auto guard = lock_or_die(locked_->wake, kWakeLock);
        wake = guard->wake;
    }
    if (wake) wake();
}

std::uint64_t PlaybackQueue::render_into(float* buffer, std::uint64_t length, std::uint64_t channels) {
    const std::uint64_t c = channels == 0 ? 1 : channels;
    std::fill(buffer, buffer + length, 0.0f);
    {
        auto rg = detail::try_lock_sound(locked_->renderer);
        if (!rg) return 0;
        const std::uint64_t g = generation();
        if ((*rg)->renderer && (*rg)->generation == g) {
            const std::uint64_t frames = (*rg)->renderer->render(buffer, length, c);
            if (frames > length / c || generation() != g) {
                std::fill(buffer, buffer + length, 0.0f);
                return 0;
            }
            const float gain = static_cast<float>(volume_percent_.load(std::memory_order_relaxed)) / 100.0f;
            for (std::uint64_t i = 0; i < length; ++i) buffer[i] *= gain;
            return frames;
        }
    }
    auto cg = detail::try_lock_sound(locked_->consumer);
    if (!cg) return 0;
    auto pg = detail::try_lock_sound(locked_->policy);
    if (!pg) return 0;
    Locked::Policy& policy = **pg;
    const std::uint64_t g = generation();
    if ((g & 1) != 0) return 0;
    if (g != policy.generation) {
        policy.playing = false;
        policy.rebuffering = false;
        policy.waited_frames = 0;
        policy.generation = g;
    }
    RingConsumer& cons = *(*cg)->end;
    RingStorage& r = *cons.ring;
    cons.cached_write = r.write.load(std::memory_order_acquire);
    const std::uint64_t available = r.readable(cons.cached_write, cons.read);
    const std::uint64_t requested = length / c + (length % c != 0 ? 1 : 0);
    if (available == 0) {
        policy.playing = false;
        policy.waited_frames = 0;
        return 0;
    }
    if (!policy.playing) {
        const std::uint64_t target = policy.rebuffering ? rebuffer_target() : start_target();
        if (available < target && policy.waited_frames < target) {
            policy.waited_frames = saturating_add(policy.waited_frames, requested);
            return 0;
        }
        policy.playing = true;
        policy.rebuffering = true;
        policy.waited_frames = 0;
    }
    const std::uint64_t take = std::min(available, requested);
    const float gain = static_cast<float>(volume_percent_.load(std::memory_order_relaxed)) / 100.0f;
    if (gain != 0.0f) {
        const float* data = r.data.get();
        std::uint64_t pos = r.slot(cons.read);
        for (std::uint64_t f = 0; f < take; ++f) {
            const float v = data[pos] * gain;
            if (++pos == capacity_) pos = 0;
            float* frame = buffer + f * c;
            const std::uint64_t n = std::min(c, length - f * c);
            for (std::uint64_t k = 0; k < n; ++k) frame[k] = v;
        }
    }
    cons.read = r.advance(cons.read, take);
    r.read.store(cons.read, std::memory_order_release);
    consumed_total_.fetch_add(take, std::memory_order_acq_rel);
    if (available < requested) {
        policy.playing = false;
        policy.waited_frames = 0;
    }
    if (generation() != g) {
        std::fill(buffer, buffer + length, 0.0f);
        return 0;
    }
    return take;
}

std::uint32_t PlaybackQueue::set_volume_percent(std::uint32_t percent) {
    const std::uint32_t v = std::min<std::uint32_t>(percent, 100);
    volume_percent_.store(v, std::memory_order_relaxed);
    return v;
}

std::uint64_t PlaybackQueue::override_buffer_target(std::uint64_t frames) {
    const std::uint64_t t = std::min(capacity_, frames);
    start_target_.store(t, std::memory_order_relaxed);
    rebuffer_target_.store(t, std::memory_order_relaxed);
    return capacity_;
}

std::uint64_t PlaybackQueue::pending_samples() const {
    const std::uint64_t consumed = consumed_total();
    const std::uint64_t pushed = pushed_total();
    return pushed > consumed ? std::min(capacity_, pushed - consumed) : 0;
}

Result<void, Error> PlaybackQueue::attach_renderer(std::uint64_t generation,
                                                   std::shared_ptr<PlaybackRenderer> renderer) {
    std::shared_ptr<PlaybackRenderer> replaced_renderer;
    std::shared_ptr<PlaybackRenderer> replaced_telemetry;
    {
        auto rg = locked_->renderer.lock();
        if (rg.poisoned()) return Err(ErrorCode::AudioPlayback, "playback renderer unavailable");
        if ((generation & 1) != 0 || generation != this->generation()) return Err(ErrorCode::AudioPlayback, "stale playback renderer");
        if (rg->renderer && rg->generation == generation) return Err(ErrorCode::AudioPlayback, "playback renderer already attached");
        {
            auto tg = locked_->telemetry.lock();
            if (tg.poisoned()) return Err(ErrorCode::AudioPlayback, "playback telemetry unavailable");
            replaced_telemetry = std::move(tg->renderer);
            tg->renderer = renderer;
            tg->generation = generation;
        }
        replaced_renderer = std::move(rg->renderer);
        rg->renderer = std::move(renderer);
        rg->generation = generation;
    }
    wake_if_armed();
    return {};
}

bool PlaybackQueue::renderer_attached() {
    // Held only briefly by the callback: a busy lock counts as attached, which only delays a pause.
    auto rg = detail::try_lock_sound(locked_->renderer);
    return !rg || (*rg)->renderer != nullptr;
}

void PlaybackQueue::detach_renderer(std::uint64_t generation) {
    std::shared_ptr<PlaybackRenderer> taken_renderer;
    std::shared_ptr<PlaybackRenderer> taken_telemetry;
    {
        auto rg = lock_or_die(locked_->renderer, kRendererLock);
        if (rg->renderer && rg->generation == generation) taken_renderer = std::move(rg->renderer);
        auto tg = lock_or_die(locked_->telemetry, kTelemetryLock);
        if (tg->renderer && tg->generation == generation) taken_telemetry = std::move(tg->renderer);
    }
}

std::optional<std::uint64_t> PlaybackQueue::buffered_ms() {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::uint64_t g = generation();
        if ((g & 1) != 0) continue;
        std::shared_ptr<PlaybackRenderer> renderer;
        {
            auto tg = detail::try_lock_sound(locked_->telemetry);
            if (!tg) return std::nullopt;
            if ((*tg)->renderer && (*tg)->generation == g) renderer = (*tg)->renderer;
        }
        std::optional<std::uint64_t> value;
        if (renderer) {
            value = renderer->buffered_ms();
        } else if (const std::uint32_t rate = rate_.load(std::memory_order_acquire); rate != 0) {
            const unsigned __int128 ms = static_cast<unsigned __int128>(pending_samples()) * 1000 / rate;
            value = static_cast<std::uint64_t>(ms);
        }
        if (generation() == g) return value;
    }
    return std::nullopt;
}

BufferedWithServer PlaybackQueue::buffered_with_server() {
    const std::uint64_t g = generation();
    const std::optional<std::uint64_t> local = buffered_ms();
    if (!local) return {};
    std::uint64_t total = *local;
    {
        auto sg = detail::try_lock_sound(locked_->server);
        if (sg && **sg && (**sg)->generation == g) {
            const Locked::ServerReport& report = ***sg;
            const auto now = std::chrono::steady_clock::now();
            const auto age = now > report.reported_at ? now - report.reported_at : std::chrono::steady_clock::duration::zero();
            if (age <= std::chrono::seconds(2)) total = saturating_add(total, report.level_ms);
        }
    }
    return {generation() == g, total};
}

bool PlaybackQueue::record_server_buffer(std::uint64_t generation, std::uint32_t level_ms) {
    if (generation != this->generation() || level_ms > 60000 || (generation & 1) != 0) return false;
    auto guard = lock_or_die(locked_->server, kServerLock);
    if (generation != this->generation()) return false;
    *guard = Locked::ServerReport{generation, level_ms, std::chrono::steady_clock::now()};
    return true;
}

void PlaybackQueue::clear_server_buffer(std::uint64_t generation) {
    auto guard = lock_or_die(locked_->server, kServerLock);
    if (*guard && (*guard)->generation == generation) guard->reset();
}

}  // namespace vokari::audio
