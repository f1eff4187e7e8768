#include "vokari/engine/convert.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace vokari::engine {
namespace {

using namespace std::chrono_literals;

CaptureInput block(std::vector<float> samples, std::uint16_t channels, std::uint32_t rate,
                   Direction direction = kSpeak) {
    CaptureInput in;
    in.audio.samples = std::move(samples);
    in.audio.channels = channels;
    in.audio.rate = rate;
    in.direction = direction;
    return in;
}

struct Gate {
    audio::RunningFlag running = std::make_shared<std::atomic<bool>>(true);
    audio::GenerationCell session = audio::make_generation_cell(1);
    audio::CaptureGate token(std::uint64_t generation) const {
        audio::CaptureGate g;
        g.running = running;
        g.session = session;
        g.generation = generation;
        return g;
    }
};

CaptureInput gated(std::vector<float> samples, const audio::CaptureGate& token) {
    auto in = block(std::move(samples), 1, 16000);
    in.audio.gate = token;
    in.gated = true;
    return in;
}

std::vector<std::int16_t> samples_of(const PcmBuffer& packet) { return drive::i16_from_le_bytes(*packet); }

TEST(InputConverter, DefaultsFollowTheProvider) {
    struct Case {
        ProviderKind kind;
        std::uint32_t rate;
        std::uint64_t bytes;
    };
    for (const auto& c : {Case{ProviderKind::Doubao, 16000, 2560}, Case{ProviderKind::Gemini, 16000, 3200},
                          Case{ProviderKind::OpenAI, 24000, 9600}, Case{ProviderKind::Qwen, 16000, 3200}}) {
        const auto conv = InputConverter::for_provider(c.kind, kListen);
        EXPECT_EQ(conv.target_rate, c.rate);
        EXPECT_EQ(conv.packet_bytes, c.bytes);
        EXPECT_EQ(conv.packetizer.chunk_size(), c.bytes);
        EXPECT_TRUE(conv.keep_alive);
        EXPECT_FALSE(conv.packet_duration);
    }
}

TEST(InputConverter, ConfigureAcceptsOnlyWholeSamplePackets) {
    struct Case {
        std::chrono::milliseconds duration;
        std::uint32_t rate;
        std::optional<std::uint64_t> bytes;
    };
    const Case cases[] = {
        {10ms, 44100, 882}, {1ms, 44100, std::nullopt},  {2000ms, 16000, std::nullopt}, {0ms, 16000, std::nullopt},
        {80ms, 7999, std::nullopt}, {80ms, 48001, std::nullopt}, {1000ms, 48000, 96000}, {200ms, 24000, 9600},
    };
    for (const auto& c : cases) {
        auto conv = InputConverter::for_provider(ProviderKind::Doubao, kSpeak);
        auto r = conv.configure(SessionAudioFormat{c.duration, c.rate, 16000, true});
        if (c.bytes) {
            ASSERT_TRUE(r) << c.duration.count() << " ms at " << c.rate;
            EXPECT_EQ(conv.packet_bytes, *c.bytes);
            EXPECT_EQ(conv.target_rate, c.rate);
        } else {
            ASSERT_FALSE(r) << c.duration.count() << " ms at " << c.rate;
            EXPECT_EQ(r.error().to_string(), "invalid session input format");
            EXPECT_EQ(conv.packet_bytes, 2560u) << "the earlier size stays";
        }
    }
}

TEST(InputConverter, SixteenKilohertzMonoPassesThroughWithTruncatedScaling) {
    auto conv = InputConverter::for_provider(ProviderKind::Doubao, kSpeak);
    std::vector<float> samples(1280, 0.0f);
    samples[0] = 1.5f;
    samples[1] = -1.5f;
    samples[2] = 0.99999f;
    samples[3] = -1.0f;
    samples[4] = std::nanf("");
    samples[5] = 0.5f;
    auto packets = conv.convert_block(block(samples, 1, 16000));
    ASSERT_EQ(packets.size(), 1u);
    ASSERT_EQ(packets[0]->size(), 2560u);
    const auto out = samples_of(packets[0]);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32767);
    EXPECT_EQ(out[2], 32766);
    EXPECT_EQ(out[3], -32767);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[5], 16383);
}

TEST(InputConverter, StereoIsAveragedAndAnOddTailDividedByTheChannelCount) {
    auto conv = InputConverter::preset(ProviderKind::Doubao, kSpeak, 16000, 6);
    auto packets = conv.convert_block(block({0.5f, 0.25f, -0.5f, -0.5f, 0.5f}, 2, 16000));
    ASSERT_EQ(packets.size(), 1u);
    const auto out = samples_of(packets[0]);
    EXPECT_EQ(out, (std::vector<std::int16_t>{12287, -16383, 8191}));
}

TEST(InputConverter, ResamplesFortyEightKilohertzStereoIntoDoubaoPackets) {
    auto conv = InputConverter::for_provider(ProviderKind::Doubao, kSpeak);
    std::size_t total_bytes = 0;
    std::size_t packets = 0;
    // 1 s of a 440 Hz tone in 20 ms blocks, as the capture reader cuts them.
    for (int b = 0; b < 50; ++b) {
        std::vector<float> stereo(960 * 2);
        for (int i = 0; i < 960; ++i) {
            const float v = 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 440.0f * float(b * 960 + i) / 48000.0f);
            stereo[2 * i] = v;
            stereo[2 * i + 1] = v;
        }
        for (const auto& p : conv.convert_block(block(std::move(stereo), 2, 48000))) {
            EXPECT_EQ(p->size(), 2560u);
            total_bytes += p->size();
            ++packets;
        }
    }
    // Exactly a third of the input frames come out: 12 whole 80 ms packets and 640 samples waiting.
    EXPECT_EQ(packets, 12u);
    EXPECT_EQ(total_bytes + conv.packetizer.pending(), 2u * 16000u);
}

// The session sleeps until the capture it is told completes the next packet is queued: the
// figure must never ask for more than a packet takes (the packet would wait), and not for much
// less (the session would wake for nothing).
TEST(InputConverter, TheCaptureUntilTheNextPacketIsALittleLessThanItTakes) {
    struct Case { ProviderKind kind; std::uint32_t rate; std::uint16_t channels; std::size_t frames; };
    const Case cases[] = {
        {ProviderKind::Qwen, 48000, 2, 960},      // 20 ms device blocks
        {ProviderKind::OpenAI, 48000, 2, 960},    // 24 kHz out
        {ProviderKind::Doubao, 44100, 1, 441},    // 10 ms blocks
        {ProviderKind::Doubao, 48000, 1, 1024},   // blocks across packet edges
        {ProviderKind::Gemini, 22050, 1, 256},    // a ratio that is no whole number
        {ProviderKind::Qwen, 16000, 1, 320},      // no resampler
    };
    for (const auto& c : cases) {
        auto conv = InputConverter::for_provider(c.kind, kSpeak);
        EXPECT_EQ(conv.capture_until_next_packet(), 0ns) << "nothing is known before the first block";
        int packets = 0;
        for (int b = 0; b < 200; ++b) {
            const auto wanted = b == 0 ? 0ns : conv.capture_until_next_packet();
            auto input = block(std::vector<float>(c.frames * c.channels, 0.25f), c.channels, c.rate);
            const auto length = audio_length(input);
            const bool packet = !conv.convert_block(input).empty();
            packets += packet ? 1 : 0;
            if (packet) EXPECT_GE(length, wanted) << c.rate << " Hz, block " << b;
            if (!packet && b > 0) EXPECT_LT(length, wanted + 11ms) << c.rate << " Hz, block " << b;
        }
        EXPECT_GT(packets, 0);
    }
}

TEST(InputConverter, TicksSendSilenceOnlyWithoutInput) {
    auto conv = InputConverter::for_provider(ProviderKind::Gemini, kSpeak);
    const auto t0 = std::chrono::steady_clock::time_point{} + 1h;
    const auto allowance = providers::SilencePacer::kAllowance;
    // Quiet from the start: silence once the input is later than the allowance, then each tick.
    auto at = t0;
    std::optional<PcmBuffer> silence;
    int quiet_ticks = 0;
    for (; !silence && quiet_ticks < 50; ++quiet_ticks, at += 100ms) silence = conv.tick(at);
    ASSERT_TRUE(silence);
    EXPECT_EQ(quiet_ticks, allowance / 100ms + 1);
    EXPECT_EQ((*silence)->size(), 3200u);
    EXPECT_EQ(std::count((*silence)->begin(), (*silence)->end(), 0), 3200);
    EXPECT_TRUE(conv.tick(at));
    // Input that keeps up with the clock is never topped up.
    for (int i = 0; i < 20; ++i) {
        (void)conv.convert_block(block(std::vector<float>(1600, 0.1f), 1, 16000));
        EXPECT_FALSE(conv.tick(at += 100ms)) << "tick " << i;
    }
    // Audio of the other direction does not count as input: its direction goes quiet.
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(conv.convert_block(block(std::vector<float>(1600, 0.1f), 1, 16000, kListen)).empty());
        silence = conv.tick(at += 100ms);
        if (silence) break;
    }
    EXPECT_TRUE(silence);
    conv.keep_alive = false;
    EXPECT_FALSE(conv.tick(at += 1s));
    conv.keep_alive = true;
    conv.closed = true;
    EXPECT_FALSE(conv.tick(at += 1s));
    EXPECT_TRUE(conv.convert_block(block(std::vector<float>(3200, 0.1f), 1, 16000)).empty());
}

// A microphone whose blocks come in bursts (several at once, then none for a while) is late, not
// quiet: what goes out keeps to the wall clock, with no silence between its blocks, also when
// the session began quiet. Once the microphone stops, silence keeps the service hearing audio at
// the same rate.
TEST(InputConverter, BurstyCaptureIsNotToppedUpWithSilence) {
    struct Case { const char* name; std::chrono::milliseconds block; int per_burst; };
    const Case cases[] = {
        {"two 100 ms blocks every 200 ms", 100ms, 2},
        {"three 100 ms blocks every 300 ms", 100ms, 3},
        {"ten 30 ms blocks every 300 ms", 30ms, 10},
        {"one 350 ms block every 350 ms", 350ms, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto conv = InputConverter::for_provider(ProviderKind::Qwen, kSpeak);
        const auto t0 = std::chrono::steady_clock::time_point{} + 1h;
        const auto burst_every = c.block * c.per_burst;
        const auto frames = static_cast<std::size_t>(16 * c.block.count());
        // Three quiet seconds first, kept alive with silence.
        auto now = t0 + 100ms;
        int quiet_silence = 0;
        for (; now < t0 + 3s; now += 100ms) quiet_silence += conv.tick(now) ? 1 : 0;
        EXPECT_GE(quiet_silence, 25);
        const auto began = now;
        std::chrono::nanoseconds sent{};
        auto next_burst = began + burst_every;
        const auto until = began + 60s;
        // Ticks every 100 ms; a burst lands just after its tick, the latest a block can be.
        for (; now <= until; now += 100ms) {
            if (auto silence = conv.tick(now)) sent += 100ms;
            while (next_burst <= now) {
                for (int i = 0; i < c.per_burst; ++i) {
                    for (const auto& p : conv.convert_block(block(std::vector<float>(frames, 0.2f), 1, 16000))) {
                        sent += std::chrono::nanoseconds(p->size() / 2 * 62'500);
                    }
                }
                next_burst += burst_every;
            }
        }
        const double ratio = std::chrono::duration<double>(sent) / std::chrono::duration<double>(until - began);
        EXPECT_GE(ratio, 0.99);
        EXPECT_LE(ratio, 1.01);

        // The microphone goes away: silence at real time, starting within the allowance.
        std::chrono::nanoseconds silence_sent{};
        for (now = until + 100ms; now <= until + 10s; now += 100ms) {
            if (conv.tick(now)) silence_sent += 100ms;
        }
        EXPECT_GE(silence_sent, 10s - providers::SilencePacer::kAllowance - burst_every - 200ms);
        EXPECT_LE(silence_sent, 10s);
    }
}

TEST(InputConverter, ANewGateTokenDiscardsThePartialPacketOfTheOldStream) {
    Gate gate;
    auto conv = InputConverter::preset(ProviderKind::Doubao, kSpeak, 16000, 8);
    EXPECT_TRUE(conv.convert_block(gated({0.5f, 0.5f, 0.5f}, gate.token(1))).empty());
    EXPECT_EQ(conv.packetizer.pending(), 6u);
    gate.session->store(2);
    // A block of the old generation is dropped whole.
    EXPECT_TRUE(conv.convert_block(gated({0.5f, 0.5f, 0.5f}, gate.token(1))).empty());
    auto packets = conv.convert_block(gated({0.25f, 0.25f, 0.25f, 0.25f}, gate.token(2)));
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(samples_of(packets[0]), (std::vector<std::int16_t>(4, 8191))) << "nothing of the old stream";
    // The capture session goes away: the bound token is dropped at the next tick.
    (void)conv.convert_block(gated({0.25f}, gate.token(2)));
    gate.running->store(false);
    (void)conv.tick(std::chrono::steady_clock::now());
    EXPECT_FALSE(conv.bound_token);
    EXPECT_EQ(conv.packetizer.pending(), 0u);
}

TEST(DriveHelpers, LittleEndianBytesIgnoreATrailingOddByte) {
    const std::vector<std::uint8_t> bytes{0x01, 0x00, 0xff, 0xff, 0x00, 0x80, 0x7f};
    EXPECT_EQ(drive::i16_from_le_bytes(bytes), (std::vector<std::int16_t>{1, -1, -32768}));
    Packetizer packetizer(2560);
    const auto packets = packetizer.push(std::vector<std::uint8_t>(6000, 1));
    EXPECT_EQ(packets.size(), 2u);
    EXPECT_EQ(packetizer.pending(), 880u);
}

}  // namespace
}  // namespace vokari::engine
