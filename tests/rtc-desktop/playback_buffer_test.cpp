// The RTC playback buffer's entry points: argument rules, conversion and channel masks,
// generation-bound writes and the lease that gates reads.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "vokari/rtc_desktop/playback_buffer.hpp"

namespace {

using namespace vokari::rtc_desktop::rtc_playback;

struct BufferDeleter {
    void operator()(RtcPlaybackBuffer* b) const { playback_destroy(b); }
};
using Buffer = std::unique_ptr<RtcPlaybackBuffer, BufferDeleter>;

Buffer make(PlaybackConfig config, std::uint32_t mode = kBoth, vokari::audio::ClientLease lease = nullptr) {
    RtcPlaybackBuffer* raw = nullptr;
    EXPECT_EQ(playback_create(&config, std::move(lease), mode, &raw), kDone);
    return Buffer(raw);
}

std::uint64_t generation_of(const Buffer& b) {
    PlaybackStats stats;
    EXPECT_EQ(playback_stats(b.get(), &stats), kDone);
    return stats.generation;
}

TEST(RtcPlaybackBuffer, CreateRulesAsATable) {
    struct Case {
        PlaybackConfig config;
        std::uint32_t mode;
        std::int32_t expected;
    };
    const Case cases[] = {
        {{1, 100, 100, 200}, 3, kDone},        {{1, 0, 0, 20}, 1, kDone},           {{1, 500, 500, 500}, 2, kDone},
        {{1, 100, 100, 19}, 3, kBadArguments}, {{1, 100, 100, 501}, 3, kBadArguments},
        {{1, 201, 100, 200}, 3, kBadArguments}, {{1, 100, 201, 200}, 3, kBadArguments},
        {{2, 100, 100, 200}, 3, kBadArguments}, {{1, 100, 100, 200}, 0, kBadArguments},
        {{1, 100, 100, 200}, 4, kBadArguments},
    };
    for (const auto& c : cases) {
        RtcPlaybackBuffer* raw = nullptr;
        const auto r = playback_create(&c.config, nullptr, c.mode, &raw);
        EXPECT_EQ(r, c.expected) << c.config.version << " " << c.config.start_ms << " " << c.config.capacity_ms
                                 << " mode " << c.mode;
        EXPECT_EQ(raw != nullptr, r == kDone);
        playback_destroy(raw);
    }
    RtcPlaybackBuffer* raw = nullptr;
    EXPECT_EQ(playback_create(nullptr, nullptr, 3, &raw), kBadArguments);
    EXPECT_EQ(playback_destroy(nullptr), kBadArguments);
}

TEST(RtcPlaybackBuffer, WritesAndReadsWithTheirLimits) {
    auto b = make({1, 0, 0, 200});
    std::uint32_t taken = 99;
    const std::vector<std::int16_t> big(4097, 100);
    EXPECT_EQ(playback_write(b.get(), big.data(), 4097, generation_of(b), &taken), kBadArguments);
    EXPECT_EQ(taken, 0u);
    EXPECT_EQ(playback_write(b.get(), nullptr, 0, generation_of(b), &taken), kDone);
    EXPECT_EQ(playback_write(b.get(), nullptr, 5, generation_of(b), &taken), kBadArguments);
    // A generation that is not the queue's is refused.
    EXPECT_EQ(playback_write(b.get(), big.data(), 10, generation_of(b) + 2, &taken), kRefused);
    // The ring (200 ms = 9600 samples) takes what fits.
    const std::vector<std::int16_t> block(4096, 100);
    std::uint64_t total = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(playback_write(b.get(), block.data(), 4096, generation_of(b), &taken), kDone);
        total += taken;
    }
    EXPECT_EQ(total, 9600u);

    std::int16_t frames[2 * 481];
    std::uint32_t delivered = 7;
    EXPECT_EQ(playback_read(b.get(), frames, 0, &delivered), kBadArguments);
    EXPECT_EQ(playback_read(b.get(), frames, 481, &delivered), kBadArguments);
    EXPECT_EQ(playback_read(b.get(), frames, 480, &delivered), kDone);
    EXPECT_EQ(delivered, 480u);
    PlaybackStats stats;
    ASSERT_EQ(playback_stats(b.get(), &stats), kDone);
    EXPECT_EQ(stats.written_samples, 9600u);
    EXPECT_EQ(stats.read_frames, 480u);
    EXPECT_EQ(stats.pending_samples, 9120u);
    EXPECT_EQ(stats.capacity_samples, 9600u);
    EXPECT_EQ(stats.read_calls, 1u);
    EXPECT_EQ(stats.is_closed, 0u);
}

TEST(RtcPlaybackBuffer, ConversionAndChannelMasks) {
    for (const std::uint32_t mode : {kLeftOnly, kRightOnly, kBoth}) {
        auto b = make({1, 0, 0, 200}, mode);
        const std::vector<std::int16_t> samples{-32768, 32767, 16384, -1};
        std::uint32_t taken = 0;
        ASSERT_EQ(playback_write(b.get(), samples.data(), 4, generation_of(b), &taken), kDone);
        std::int16_t frames[8];
        std::uint32_t delivered = 0;
        ASSERT_EQ(playback_read(b.get(), frames, 4, &delivered), kDone);
        ASSERT_EQ(delivered, 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(frames[2 * i], (mode & kLeftOnly) ? samples[i] : 0) << "mode " << mode << " frame " << i;
            EXPECT_EQ(frames[2 * i + 1], (mode & kRightOnly) ? samples[i] : 0) << "mode " << mode << " frame " << i;
        }
    }
}

TEST(RtcPlaybackBuffer, AnEmptyBufferCountsUnderrunsOnlyOnceItPlayed) {
    auto b = make({1, 0, 0, 200});
    std::int16_t frames[960];
    std::uint32_t delivered = 1;
    ASSERT_EQ(playback_read(b.get(), frames, 480, &delivered), kDone);
    EXPECT_EQ(delivered, 0u);
    PlaybackStats stats;
    playback_stats(b.get(), &stats);
    EXPECT_EQ(stats.underrun_frames, 0u);
    const std::vector<std::int16_t> some(100, 5);
    std::uint32_t taken = 0;
    ASSERT_EQ(playback_write(b.get(), some.data(), 100, generation_of(b), &taken), kDone);
    ASSERT_EQ(playback_read(b.get(), frames, 480, &delivered), kDone);
    EXPECT_EQ(delivered, 100u);
    playback_stats(b.get(), &stats);
    EXPECT_EQ(stats.underrun_frames, 380u);
}

TEST(RtcPlaybackBuffer, ALeaseThatIsNotLiveGivesSilenceWithoutRevoking) {
    auto lease = vokari::audio::make_client_lease();
    lease->grant(vokari::audio::MonoClock::now());
    auto b = make({1, 0, 0, 200}, kBoth, lease);
    const std::vector<std::int16_t> some(480, 1000);
    std::uint32_t taken = 0;
    ASSERT_EQ(playback_write(b.get(), some.data(), 480, generation_of(b), &taken), kDone);
    lease->revoke();
    std::int16_t frames[960];
    std::uint32_t delivered = 1;
    ASSERT_EQ(playback_read(b.get(), frames, 480, &delivered), kDone);
    EXPECT_EQ(delivered, 0u);
    EXPECT_TRUE(std::all_of(std::begin(frames), std::end(frames), [](std::int16_t s) { return s == 0; }));
    // Not revoked: writes still go in.
    EXPECT_EQ(playback_write(b.get(), some.data(), 10, generation_of(b), &taken), kDone);
}

}  // namespace
