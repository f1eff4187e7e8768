/*
 * Passes 16-bit audio from a writer to a reader of stereo frames through a float PlaybackQueue.
 * playback_create makes the buffer, playback_write feeds it under a generation, and playback_read
 * takes frames only while the lease and generation hold. The two sides share the revoked flag: a
 * read that finds its audio stale sets it, after which writes are refused and reads give silence.
 * Exceptions are turned into kFailed at each entry point.
 */
#include "vokari/rtc_desktop/playback_buffer.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <variant>

#include "vokari/audio/playback.hpp"
#include "vokari/core/poison_mutex.hpp"

namespace vokari::rtc_desktop::rtc_playback {

// The counters and flags are atomic because reads, writes and stats do not share a lock. Written
// audio is counted in samples, read audio in frames of two values.
struct RtcPlaybackBuffer {
    std::shared_ptr<audio::PlaybackQueue> queue;
    audio::ClientLease lease;
    std::uint32_t mode = kBoth;
    std::uint64_t capacity_samples = 0;
    std::atomic<std::uint64_t> written_samples{0};
    std::atomic<std::uint64_t> read_frames{0};
    std::atomic<std::uint64_t> underrun_frames{0};
    std::atomic<std::uint64_t> read_calls{0};
    // Set by the first read that gets audio and not cleared again; underruns are counted only from
    // then on.
    std::atomic<bool> playing{false};
    // Serializes writers only; playback_read does not take it.
    PoisonMutex<std::monostate> write_lock;
    std::atomic<bool> revoked{false};
    std::atomic<bool> is_closed{false};
};

namespace {

constexpr std::uint32_t kRate = 48000;
constexpr std::uint64_t kSamplesPerMs = 48;

std::int16_t to_frame_value(float x) {
    const float scaled = std::clamp(x * 32768.0f, -32768.0f, 32767.0f);
    return static_cast<std::int16_t>(scaled);  // toward zero
}

}  // namespace

// Accepts a capacity of 20 to 500 ms, with start and restart levels no greater than it. Once both
// pointers are known to be present, out is null on every failure.
std::int32_t playback_create(const PlaybackConfig* config, audio::ClientLease lease, std::uint32_t mode,
                             RtcPlaybackBuffer** out) {
    try {
        if (!config || !out) return kBadArguments;
        *out = nullptr;
        if (mode < kLeftOnly || mode > kBoth || config->version != 1 || config->capacity_ms < 20 ||
            config->capacity_ms > 500 || config->start_ms > config->capacity_ms ||
            config->restart_ms > config->capacity_ms) {
            return kBadArguments;
        }
        auto buffer = std::make_unique<RtcPlaybackBuffer>();
        // A capacity of 200 ms gives 9600 samples.
        buffer->capacity_samples = config->capacity_ms * kSamplesPerMs;
        buffer->queue = audio::PlaybackQueue::create(buffer->capacity_samples, config->start_ms, config->restart_ms);
        buffer->queue->set_output_format(kRate, 2);
        buffer->lease = std::move(lease);
        buffer->mode = mode;
        *out = buffer.release();
        return kDone;
    } catch (...) {
        return kFailed;
    }
}

// Frees the buffer at once, so no other call may still be using it.
std::int32_t playback_destroy(RtcPlaybackBuffer* buffer) {
    if (!buffer) return kBadArguments;
    try {
        delete buffer;
        return kDone;
    } catch (...) {
        return kFailed;
    }
}

// Callers must go by taken, not by count, to know how much was queued; it is 0 on every refusal or
// failure. A null samples pointer is accepted only with a count of 0.
std::int32_t playback_write(RtcPlaybackBuffer* buffer, const std::int16_t* samples, std::uint32_t count,
                            std::uint64_t generation, std::uint32_t* taken) {
    if (!taken) return kBadArguments;
    *taken = 0;
    if (count > kMaxWriteSamples || !buffer || (count > 0 && !samples)) return kBadArguments;
    try {
        auto guard = buffer->write_lock.lock();
        if (guard.poisoned()) return kFailed;
        if (buffer->revoked.load()) return kRefused;
        // Placed after the revoked test, so an empty write can be used to learn whether the buffer
        // still accepts audio.
        if (count == 0) return kDone;
        float scratch[kMaxWriteSamples];
        for (std::uint32_t i = 0; i < count; ++i) scratch[i] = samples[i] * (1.0f / 32768.0f);
        auto pushed = buffer->queue->push_at_generation(std::span<const float>(scratch, count), generation);
        if (!pushed) return kRefused;
        buffer->written_samples.fetch_add(*pushed);
        *taken = static_cast<std::uint32_t>(*pushed);
        return kDone;
    } catch (...) {
        return kFailed;
    }
}

// frames must have room for two values per frame. It is zeroed before the buffer is examined, so
// even a null buffer leaves silence behind and not old memory.
std::int32_t playback_read(RtcPlaybackBuffer* buffer, std::int16_t* frames, std::uint32_t count,
                           std::uint32_t* delivered) {
    if (count == 0 || count > kMaxReadFrames || !frames || !delivered) return kBadArguments;
    *delivered = 0;
    std::memset(frames, 0, sizeof(std::int16_t) * 2 * count);
    if (!buffer) return kBadArguments;
    try {
        buffer->read_calls.fetch_add(1);
        if (buffer->revoked.load()) return kDone;
        std::optional<audio::LeaseTicket> ticket;
        // An empty lease means no lease check. With a lease but no ticket, the read returns before
        // touching the queue, so no audio is consumed.
        if (buffer->lease) {
            ticket = audio::ticket_at(buffer->lease, audio::MonoClock::now());
            if (!ticket) return kDone;
        }
        // Taken before rendering and compared afterwards, to notice a generation change during the
        // read.
        const std::uint64_t generation = buffer->queue->generation();
        float mix[kMaxReadFrames * 2];
        const std::uint64_t n = std::min<std::uint64_t>(buffer->queue->render_into(mix, count * 2ull, 2), count);
        // Frames the queue failed to supply once it had started playing.
        if (n > 0) buffer->playing.store(true);
        // If 480 frames are wanted and 300 come, 180 are counted. Silence before the first audio
        // is not an underrun.
        if (buffer->playing.load() && n < count) buffer->underrun_frames.fetch_add(count - n);
        for (std::uint64_t i = 0; i < n; ++i) {
            frames[2 * i] = (buffer->mode & kLeftOnly) ? to_frame_value(mix[2 * i]) : 0;
            frames[2 * i + 1] = (buffer->mode & kRightOnly) ? to_frame_value(mix[2 * i + 1]) : 0;
        }
        const bool stale = buffer->queue->generation() != generation ||
                           (ticket && !ticket->is_current(audio::MonoClock::now()));
        // Audio that went stale while being rendered is wiped and reported as 0 frames. If any had
        // been taken from the queue, the buffer is also revoked for good.
        if (stale) {
            std::memset(frames, 0, sizeof(std::int16_t) * 2 * count);
            if (n > 0) buffer->revoked.store(true);
            return kDone;
        }
        buffer->read_frames.fetch_add(n);
        *delivered = static_cast<std::uint32_t>(n);
        return kDone;
    } catch (...) {
        return kFailed;
    }
}

// Each value is loaded on its own, so during playback the figures may come from slightly different
// moments.
std::int32_t playback_stats(const RtcPlaybackBuffer* buffer, PlaybackStats* stats) {
    if (!buffer || !stats) return kBadArguments;
    try {
        stats->written_samples = buffer->written_samples.load();
        stats->read_frames = buffer->read_frames.load();
        stats->pending_samples = buffer->queue->pending_samples();
        stats->capacity_samples = buffer->capacity_samples;
        stats->underrun_frames = buffer->underrun_frames.load();
        stats->read_calls = buffer->read_calls.load();
        stats->generation = buffer->queue->generation();
        stats->is_closed = buffer->is_closed.load() ? 1 : 0;
        return kDone;
    } catch (...) {
        return kFailed;
    }
}

}  // namespace vokari::rtc_desktop::rtc_playback
