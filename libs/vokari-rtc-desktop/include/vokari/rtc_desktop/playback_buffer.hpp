#pragma once
// The RTC playback buffer: the translated audio of one meeting direction, between the task that
// receives it and the device callback that plays it. Bound to the run's client lease: audio
// comes out only while the lease is current, and a lease that ends during a read revokes the
// buffer for good. A C-style contract: plain pointers and counts, 32-bit results, nothing
// thrown out of an entry point.
#include <cstdint>

#include "vokari/audio/lease.hpp"

namespace vokari::rtc_desktop::rtc_playback {

// Results shared by every entry point.
constexpr std::int32_t kDone = 0;
constexpr std::int32_t kBadArguments = 1;
constexpr std::int32_t kRefused = 3;  // revoked buffer, or not the queue's generation
constexpr std::int32_t kFailed = 5;   // an exception inside, or the write lock was poisoned

constexpr std::uint32_t kMaxWriteSamples = 4096;
constexpr std::uint32_t kMaxReadFrames = 480;

struct PlaybackConfig {
    std::uint32_t version = 1;
    std::uint32_t start_ms = 100;
    std::uint32_t restart_ms = 100;
    std::uint32_t capacity_ms = 200;
};

// Channel masks.
constexpr std::uint32_t kLeftOnly = 1;
constexpr std::uint32_t kRightOnly = 2;
constexpr std::uint32_t kBoth = 3;

struct PlaybackStats {
    std::uint64_t written_samples = 0;
    std::uint64_t read_frames = 0;
    std::uint64_t pending_samples = 0;
    std::uint64_t capacity_samples = 0;
    std::uint64_t underrun_frames = 0;
    std::uint64_t read_calls = 0;
    std::uint64_t generation = 0;
    std::uint64_t is_closed = 0;
};

struct RtcPlaybackBuffer;

// `lease` may be empty (no lease); it is kept by the buffer, or released on a refusal.
std::int32_t playback_create(const PlaybackConfig* config, audio::ClientLease lease, std::uint32_t mode,
                             RtcPlaybackBuffer** out);
std::int32_t playback_destroy(RtcPlaybackBuffer* buffer);
// 16-bit mono samples in; `taken` gets the number the ring took (at most its free space).
std::int32_t playback_write(RtcPlaybackBuffer* buffer, const std::int16_t* samples, std::uint32_t count,
                            std::uint64_t generation, std::uint32_t* taken);
// Stereo frames (left, right) out; `delivered` gets the frames that carry audio, the rest are 0.
std::int32_t playback_read(RtcPlaybackBuffer* buffer, std::int16_t* frames, std::uint32_t count,
                           std::uint32_t* delivered);
std::int32_t playback_stats(const RtcPlaybackBuffer* buffer, PlaybackStats* stats);

}  // namespace vokari::rtc_desktop::rtc_playback
