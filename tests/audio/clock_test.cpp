/*
 * Tests a clock that turns 16-bit samples of one rate into float samples of another and keeps the
 * total length exact. Each process call returns the frames that are ready, and drain returns what
 * is still owed and then resets the clock. The tests therefore judge the sum of both, and read the
 * counters before they drain.
 */
#include "vokari/audio/clock.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vokari::audio {
namespace {

// The phase is the number of frames already sent, so that pieces made one after another join into
// one unbroken sine.
std::vector<std::int16_t> tone(std::size_t n, double freq, double rate, std::size_t phase = 0) {
    std::vector<std::int16_t> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * freq * (i + phase) / rate));
    }
    return out;
}

TEST(AudioClock, EqualRatesPassThroughOneForOne) {
    AudioClock clock(16000);
    const std::vector<std::int16_t> in = {0, 16384, -32768, 32767, 1};
    const std::vector<float> out = clock.process(in, 16000);
    ASSERT_EQ(out.size(), in.size());
    // Samples are divided by 32768, so 16384 becomes 0.5 and -32768 becomes -1. These quotients
    // are exact in a float, which allows an exact comparison.
    for (std::size_t i = 0; i < in.size(); ++i) EXPECT_EQ(out[i], in[i] / 32768.0f);
    auto tail = clock.drain();
    ASSERT_TRUE(tail.has_value());
    EXPECT_TRUE(tail->empty());
}

// However the stream is cut, process + drain gives floor(input x out / in) frames.
TEST(AudioClock, DrainOwesExactlyTheInputsDuration) {
    struct Case {
        std::uint32_t in, out;
        std::vector<std::size_t> blocks;
    };
    const Case cases[] = {
        {24000, 44100, {1, 7, 239, 241, 1000, 3, 4513, 17}},  // 6021 frames in odd pieces
        {24000, 44100, {24000}},
        {16000, 48000, {1000}},
        {48000, 16000, {479, 1, 480, 481, 13}},
        {44100, 48000, {4410, 1, 1, 1}},
        {22050, 24000, {333, 333, 333}},
    };
    for (const Case& c : cases) {
        AudioClock clock(c.out);
        std::size_t in_frames = 0;
        std::size_t out_frames = 0;
        for (std::size_t n : c.blocks) {
            // The count before this piece is its phase, so it is raised only after the call.
            out_frames += clock.process(tone(n, 440, c.in, in_frames), c.in).size();
            in_frames += n;
        }
        EXPECT_EQ(clock.input_frames(), in_frames);
        EXPECT_EQ(clock.output_frames(), out_frames);
        auto tail = clock.drain();
        ASSERT_TRUE(tail.has_value()) << tail.error().message;
        // Multiplying first rounds only once, at the end: 6021 frames from 24000 to 44100 Hz are
        // 11063.58, so 11063 are owed, whatever the single calls returned.
        const std::uint64_t expected = std::uint64_t(in_frames) * c.out / c.in;
        EXPECT_EQ(out_frames + tail->size(), expected) << c.in << " -> " << c.out;
        // The clock is as new afterwards.
        EXPECT_FALSE(clock.input_rate().has_value());
        EXPECT_EQ(clock.input_frames(), 0u);
        // A second drain gives nothing, so the tail is handed out only once.
        auto again = clock.drain();
        ASSERT_TRUE(again.has_value());
        EXPECT_TRUE(again->empty());
    }
}

TEST(AudioClock, TwentyFourThousandFramesBecomeOneSecondAtCdRate) {
    AudioClock clock(44100);
    std::size_t out = 0;
    for (std::size_t sent = 0; sent < 24000; sent += 1234) {
        // The last piece is shorter: nineteen pieces of 1234 make 23446 frames, and 554 remain.
        const std::size_t n = std::min<std::size_t>(1234, 24000 - sent);
        out += clock.process(tone(n, 300, 24000, sent), 24000).size();
    }
    auto tail = clock.drain();
    ASSERT_TRUE(tail.has_value());
    EXPECT_EQ(out + tail->size(), 44100u);
}

TEST(AudioClock, ARateChangeRestartsTheCounts) {
    AudioClock clock(48000);
    clock.process(tone(24000, 440, 24000), 24000);
    const std::size_t after_change = clock.process(tone(1600, 440, 16000), 16000).size();
    EXPECT_EQ(clock.input_rate(), 16000u);
    EXPECT_EQ(clock.input_frames(), 1600u);
    auto tail = clock.drain();
    ASSERT_TRUE(tail.has_value());
    // 1600 frames at 16000 Hz last a tenth of a second, which is 4800 frames at 48000 Hz. The sum
    // is exact, so nothing of the earlier 24000 Hz stretch is mixed into the new count.
    EXPECT_EQ(after_change + tail->size(), 4800u);
}

TEST(AudioClock, ZeroRatesCountAsOneHertz) {
    AudioClock clock(0);
    EXPECT_EQ(clock.output_rate(), 1u);
    const std::vector<std::int16_t> in = {100, 200};
    // Both rates become 1 Hz and are therefore equal, so two frames in give two frames out and
    // nothing is divided by zero.
    EXPECT_EQ(clock.process(in, 0).size(), 2u);
    EXPECT_EQ(clock.input_rate(), 1u);
}

TEST(AudioClock, DrainWithoutInputLeavesNoTrace) {
    AudioClock clock(48000);
    auto tail = clock.drain();
    ASSERT_TRUE(tail.has_value());
    EXPECT_TRUE(tail->empty());
    EXPECT_EQ(clock.output_frames(), 0u);
}

}  // namespace
}  // namespace vokari::audio
