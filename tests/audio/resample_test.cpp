#include "vokari/audio/resample.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>

namespace vokari::audio::resample {
namespace {

std::vector<float> sine(std::size_t frames, double freq, double rate, double amplitude, std::uint32_t channels = 1) {
    std::vector<float> out(frames * channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * freq * i / rate));
        for (std::uint32_t c = 0; c < channels; ++c) out[i * channels + c] = c == 0 ? v : -v;
    }
    return out;
}

// Runs a whole signal through a resampler block by block.
std::vector<float> run(Resampler& r, const std::vector<float>& in) {
    std::vector<float> out;
    const std::size_t block = r.block_frames() * r.channels();
    for (std::size_t at = 0; at + block <= in.size(); at += block) {
        auto got = r.process_into(std::span<const float>(in.data() + at, block), out);
        EXPECT_TRUE(got.has_value());
    }
    return out;
}

double rms(std::span<const float> x, std::size_t stride = 1, std::size_t offset = 0) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = offset; i < x.size(); i += stride, ++n) sum += double(x[i]) * x[i];
    return n ? std::sqrt(sum / n) : 0.0;
}

TEST(Resampler, RefusesZeroArgumentsAndWrongBlockSizes) {
    EXPECT_FALSE(Resampler::create(0, 48000, 1).has_value());
    EXPECT_FALSE(Resampler::create(48000, 0, 1).has_value());
    EXPECT_FALSE(Resampler::create(48000, 16000, 0).has_value());

    auto r = Resampler::create(48000, 16000, 2);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->block_frames(), 480u);
    std::vector<float> wrong(959);
    auto got = r->process(wrong);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message, "expected 480 frames x 2 channels, got 959 samples");
}

TEST(Resampler, BlockIsTenMillisecondsAndAtLeastOneFrame) {
    struct Case {
        std::uint32_t rate;
        std::size_t frames;
    };
    for (const Case c : {Case{48000, 480}, Case{44100, 441}, Case{24000, 240}, Case{8000, 80}, Case{99, 1}, Case{1, 1}}) {
        auto r = Resampler::create(c.rate, 48000, 1);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->block_frames(), c.frames) << c.rate;
    }
}

// The output count of a stream follows its input count exactly: after n blocks the total is
// ceil(n * block * out / in), whatever the ratio.
TEST(Resampler, OutputCountFollowsInputExactly) {
    const std::pair<std::uint32_t, std::uint32_t> rates[] = {
        {24000, 48000}, {48000, 16000}, {44100, 48000}, {48000, 44100}, {7919, 48000}, {768000, 8000}, {8000, 768000}};
    for (auto [in, out] : rates) {
        auto r = Resampler::create(in, out, 1);
        ASSERT_TRUE(r.has_value());
        std::vector<float> block(r->block_frames(), 0.25f);
        std::uint64_t total = 0;
        for (std::uint64_t n = 1; n <= 37; ++n) {
            auto got = r->process(block);
            ASSERT_TRUE(got.has_value());
            total += got->size();
            const std::uint64_t frames = n * r->block_frames();
            EXPECT_EQ(total, (frames * out + in - 1) / in) << in << " -> " << out << " after " << n;
        }
    }
}

TEST(Resampler, ConstantInputSettlesAtUnityGain) {
    for (auto [in, out] : {std::pair{24000u, 48000u}, {48000u, 16000u}, {44100u, 48000u}, {7919u, 48000u}}) {
        auto r = Resampler::create(in, out, 1);
        ASSERT_TRUE(r.has_value());
        const std::vector<float> dc(in / 2, 0.5f);
        const std::vector<float> y = run(*r, dc);
        ASSERT_GT(y.size(), 200u);
        for (std::size_t i = y.size() - 100; i < y.size(); ++i) EXPECT_NEAR(y[i], 0.5f, 0.5f * 0.002f) << in;
    }
}

// A tone well inside the pass band keeps its level and frequency; stereo channels stay apart.
TEST(Resampler, PassBandToneKeepsLevelAndChannels) {
    struct Case {
        std::uint32_t in, out, channels;
        double freq;
    };
    for (const Case c : {Case{24000, 48000, 2, 1000.0}, Case{48000, 16000, 1, 1000.0}, Case{44100, 48000, 2, 3000.0},
                         Case{7919, 48000, 1, 440.0}}) {
        auto r = Resampler::create(c.in, c.out, c.channels);
        ASSERT_TRUE(r.has_value());
        const std::vector<float> x = sine(c.in, c.freq, c.in, 0.5, c.channels);
        const std::vector<float> y = run(*r, x);
        // Skip the filter's start-up; compare the steady part.
        const std::size_t skip = 200 * c.channels;
        const std::span<const float> steady(y.data() + skip, y.size() - skip);
        EXPECT_NEAR(rms(steady, c.channels, 0), 0.5 / std::sqrt(2.0), 0.005) << c.in << " -> " << c.out;
        if (c.channels == 2) {
            for (std::size_t i = skip; i < y.size(); i += 2) ASSERT_NEAR(y[i], -y[i + 1], 1e-6f);
        }
        // Zero crossings give the frequency back.
        std::size_t crossings = 0;
        for (std::size_t i = c.channels; i < steady.size(); i += c.channels) {
            if ((steady[i - c.channels] < 0) != (steady[i] < 0)) ++crossings;
        }
        const double seconds = double(steady.size() / c.channels) / c.out;
        EXPECT_NEAR(crossings / (2.0 * seconds), c.freq, c.freq * 0.01);
    }
}

// The cut-off sits at 0.9 of the lower Nyquist frequency (7.2 kHz for 48 kHz -> 16 kHz, half
// level there); well above it a tone is gone instead of aliasing into the output.
TEST(Resampler, CutOffFollowsTheLowerNyquistFrequency) {
    struct Case {
        double freq, low, high;
    };
    for (const Case c : {Case{7200.0, 0.45, 0.55}, Case{12000.0, 0.0, 1e-4}, Case{20000.0, 0.0, 1e-4}}) {
        auto r = Resampler::create(48000, 16000, 1);
        ASSERT_TRUE(r.has_value());
        const std::vector<float> y = run(*r, sine(48000, c.freq, 48000, 0.5));
        const double gain = rms(std::span<const float>(y).subspan(200)) / (0.5 / std::sqrt(2.0));
        EXPECT_GE(gain, c.low) << c.freq;
        EXPECT_LE(gain, c.high) << c.freq;
    }
}

// The filter written out plainly in double precision: output frame f lies at input time
// T = f * in / out and estimates the input 32 frames earlier, from the 64 input frames up to
// and including floor(T), each weighted by the oversampled Blackman-Harris-squared sinc at its
// distance, read with linear interpolation between the table's points.
std::vector<double> reference_resample(const std::vector<float>& x, std::uint32_t in, std::uint32_t out,
                                       std::size_t frames) {
    constexpr int taps = 64, over = 128, points = taps * over;
    const double cutoff = 0.9 * std::min(1.0, double(out) / in);
    std::vector<double> table(points + 1);
    for (int m = 0; m <= points; ++m) {
        const double ph = 2.0 * std::numbers::pi * m / points;
        double w = 0.35875 - 0.48829 * std::cos(ph) + 0.14128 * std::cos(2 * ph) - 0.01168 * std::cos(3 * ph);
        const double d = cutoff * (m - points / 2) / double(over);
        table[m] = w * w * cutoff * (d == 0 ? 1.0 : std::sin(std::numbers::pi * d) / (std::numbers::pi * d));
    }
    const double norm = std::accumulate(table.begin(), table.end() - 1, 0.0) / over;
    const std::uint64_t g = std::gcd(in, out), in_step = in / g, out_step = out / g;
    std::vector<double> y(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        const std::int64_t newest = std::int64_t(f * in_step / out_step);
        const double frac = double(f * in_step % out_step) / double(out_step);
        double sum = 0;
        for (int j = 0; j < taps; ++j) {
            const std::int64_t s = newest - (taps - 1) + j;
            if (s < 0 || s >= std::int64_t(x.size())) continue;
            const double m = over * (j + 1 - frac);
            const auto lo = static_cast<std::size_t>(m);
            const double a = m - double(lo);
            const double k = lo >= std::size_t(points) ? table[points] : (1 - a) * table[lo] + a * table[lo + 1];
            sum += x[s] * k / norm;
        }
        y[f] = sum;
    }
    return y;
}

// Every sample agrees with the plain filter, for the engine's own pairs (48 kHz capture to 16 and
// 24 kHz, 24 and 16 kHz speech to 48 kHz), for blocks whose output is no whole number of steps,
// for pairs of many phases and for a pair with too many phases to keep one filter each; noise
// reaches every tap, and many blocks test the history carried from block to block.
TEST(Resampler, EverySampleMatchesThePlainFilter) {
    struct Case {
        std::uint32_t in, out, channels;
    };
    for (const Case c : {Case{48000, 16000, 1}, Case{48000, 24000, 1}, Case{24000, 48000, 1}, Case{16000, 48000, 1},
                         Case{8000, 48000, 1}, Case{8000, 16000, 1}, Case{11025, 22050, 1}, Case{96000, 16000, 1},
                         Case{44100, 22050, 1}, Case{44100, 16000, 1},
                         Case{24000, 44100, 1}, Case{48000, 44101, 1}, Case{48000, 16000, 2}, Case{24000, 48000, 2}}) {
        auto r = Resampler::create(c.in, c.out, c.channels);
        ASSERT_TRUE(r.has_value());
        const std::size_t frames = r->block_frames() * 23;
        std::vector<float> x(frames * c.channels);
        std::uint32_t seed = 12345;
        for (float& v : x) {
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<float>(seed >> 8) / float(1u << 24) * 1.6f - 0.8f;
        }
        const std::vector<float> y = run(*r, x);
        ASSERT_EQ(y.size() % c.channels, 0u);
        for (std::uint32_t ch = 0; ch < c.channels; ++ch) {
            std::vector<float> mono(frames);
            for (std::size_t i = 0; i < frames; ++i) mono[i] = x[i * c.channels + ch];
            const std::vector<double> want = reference_resample(mono, c.in, c.out, y.size() / c.channels);
            double worst = 0;
            for (std::size_t i = 0; i < want.size(); ++i) worst = std::max(worst, std::abs(y[i * c.channels + ch] - want[i]));
            EXPECT_LT(worst, 2e-5) << c.in << " -> " << c.out << " x" << c.channels << " channel " << ch;
        }
    }
}

TEST(ResampleStream, EqualRatesPassThroughAndDropTheResampler) {
    std::optional<Resampler> slot;
    std::vector<float> pending;
    std::vector<float> out;
    resample_stream(out, slot, pending, std::vector<float>(300, 0.1f), 24000, 48000);
    EXPECT_TRUE(slot.has_value());
    EXPECT_EQ(pending.size(), 60u);  // 300 - one block of 240

    const std::vector<float> block = {0.5f, -0.25f, 1.0f};
    out.clear();
    resample_stream(out, slot, pending, block, 16000, 16000);
    EXPECT_EQ(out, block);
    EXPECT_FALSE(slot.has_value());
    EXPECT_TRUE(pending.empty());

    // Rates of 0 count as 1 Hz.
    out.clear();
    resample_stream(out, slot, pending, block, 0, 1);
    EXPECT_EQ(out, block);
}

TEST(ResampleStream, KeepsTheRemainderAndRebuildsOnANewPair) {
    std::optional<Resampler> slot;
    std::vector<float> pending;
    std::vector<float> out;
    resample_stream(out, slot, pending, std::vector<float>(100, 0.1f), 16000, 48000);  // block of 160
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(pending.size(), 100u);
    resample_stream(out, slot, pending, std::vector<float>(100, 0.1f), 16000, 48000);
    EXPECT_EQ(pending.size(), 40u);
    EXPECT_EQ(out.size(), 480u);
    resample_stream(out, slot, pending, std::vector<float>(10, 0.1f), 24000, 48000);
    EXPECT_EQ(slot->input_rate(), 24000u);
    EXPECT_EQ(pending.size(), 10u);  // the old remainder was dropped with the old pair
}

// Pieces of any size, some whole blocks read in place and some joined to a remainder, give the
// same samples as one resampler fed block by block.
TEST(ResampleStream, PiecesOfAnySizeGiveTheSameSamplesAsWholeBlocks) {
    std::vector<float> signal(4800);
    for (std::size_t i = 0; i < signal.size(); ++i) signal[i] = std::sin(static_cast<float>(i) * 0.03f) * 0.5f;
    auto whole = Resampler::create(48000, 16000, 1);
    ASSERT_TRUE(whole);
    std::vector<float> want;
    for (std::size_t at = 0; at + 480 <= signal.size(); at += 480) {
        ASSERT_TRUE(whole->process_into(std::span<const float>(signal).subspan(at, 480), want));
    }

    std::optional<Resampler> slot;
    std::vector<float> pending;
    std::vector<float> got;
    std::size_t at = 0;
    for (const std::size_t piece : {960u, 480u, 100u, 860u, 960u, 1u, 479u, 960u}) {
        resample_stream(got, slot, pending, std::span<const float>(signal).subspan(at, piece), 48000, 16000);
        at += piece;
        EXPECT_EQ(pending.size(), at % 480) << at;
    }
    ASSERT_EQ(at, signal.size());
    EXPECT_EQ(got, want);
}

TEST(Downmix, AveragesFramesIncludingAPartialLastFrame) {
    EXPECT_EQ(downmix_to_mono(std::vector<float>{1, 3, 5, 7, 9}, 2), (std::vector<float>{2, 6, 4.5f}));
    EXPECT_EQ(downmix_to_mono(std::vector<float>{1, 2, 3}, 1), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(downmix_to_mono(std::vector<float>{1, 2, 3}, 0), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(downmix_to_mono(std::vector<float>{3, 3, 3, 6, 6, 6}, 3), (std::vector<float>{3, 6}));
    // Stereo runs of any length, each frame the mean of its own two samples.
    for (const std::size_t frames : {3u, 4u, 5u, 8u, 11u, 960u}) {
        std::vector<float> stereo(2 * frames);
        std::vector<float> want(frames);
        for (std::size_t f = 0; f < frames; ++f) {
            stereo[2 * f] = static_cast<float>(f) * 0.25f - 1.0f;
            stereo[2 * f + 1] = static_cast<float>(f % 7) * -0.125f;
            want[f] = (stereo[2 * f] + stereo[2 * f + 1]) / 2.0f;
        }
        EXPECT_EQ(downmix_to_mono(stereo, 2), want) << frames;
    }
}

TEST(F32ToI16, ClampsScalesAndTruncates) {
    const std::vector<float> in = {1.5f, -1.5f, 1.0f, -1.0f, 0.99999f, -0.99999f, 0.0f, NAN, 0.5f, -0.00001f,
                                   INFINITY, -INFINITY, -NAN, 0.25f, -0.5f};
    const std::vector<std::int16_t> want = {32767, -32767, 32767, -32767, 32766, -32766, 0, 0, 16383, 0,
                                            32767, -32767, 0, 8191, -16383};
    EXPECT_EQ(f32_to_i16(in), want);
    // Long inputs go through the vector loop and its tail: every position keeps its own value,
    // and appending keeps what the output held.
    for (const std::size_t copies : {1u, 3u, 7u, 20u}) {
        std::vector<float> many;
        std::vector<std::int16_t> expected = {7};
        for (std::size_t k = 0; k < copies; ++k) {
            many.insert(many.end(), in.begin(), in.end() - static_cast<std::ptrdiff_t>(k % 4));
            expected.insert(expected.end(), want.begin(), want.end() - static_cast<std::ptrdiff_t>(k % 4));
        }
        std::vector<std::int16_t> out = {7};
        f32_to_i16_into(many, out);
        EXPECT_EQ(out, expected) << copies;
    }
}

}  // namespace
}  // namespace vokari::audio::resample
