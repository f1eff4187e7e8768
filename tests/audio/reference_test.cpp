/*
 * Tests the reference audio path from WAV bytes to playback: encoding and decoding clips,
 * collecting recorded blocks into a take, and feeding a clip to a playback queue. A small builder
 * assembles WAV files in memory, valid or broken in one place, and the decoder's results are
 * compared with exact error codes and figures. The player tests decode such a file first, then
 * call pump step by step, so they also depend on the decoder accepting it.
 */
#include "vokari/audio/reference.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "vokari/audio/playback.hpp"

namespace vokari::audio {
namespace {


// A WAV file built chunk by chunk, so that each test shows the one thing it breaks.
struct Wav {
    std::vector<std::uint8_t> bytes;

    void id(const char* text) { bytes.insert(bytes.end(), text, text + 4); }
    void u32(std::uint32_t v) {
        // Writes the lowest byte first, as RIFF requires, whatever the byte order of the host:
        // 16000 (0x3E80) becomes 80 3E 00 00.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u16(std::uint16_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    // The defaults describe 16-bit mono PCM (tag 1). Byte rate and block align are derived from
    // the other arguments, so a case that changes channels or bits still has a consistent header:
    // 16000 Hz stereo at 16 bits gives 64000 and 4.
    Wav& fmt(std::uint32_t rate, std::uint16_t channels = 1, std::uint16_t bits = 16, std::uint16_t tag = 1,
             std::uint32_t size = 16) {
        id("fmt ");
        u32(size);
        u16(tag);
        u16(channels);
        u32(rate);
        u32(rate * channels * bits / 8);
        u16(static_cast<std::uint16_t>(channels * bits / 8));
        u16(bits);
        // A size above 16 is filled up with zero bytes, so the declared and the written length
        // agree.
        for (std::uint32_t i = 16; i < size; ++i) bytes.push_back(0);
        return *this;
    }
    Wav& data(const std::vector<std::int16_t>& samples) {
        id("data");
        u32(static_cast<std::uint32_t>(samples.size() * 2));
        for (auto s : samples) u16(static_cast<std::uint16_t>(s));
        return *this;
    }
    Wav& chunk(const char* name, std::uint32_t size) {
        id(name);
        u32(size);
        // The declared size stays odd while the pad byte is written as well: size 5 puts 6 bytes
        // after the header. A reader that ignores the pad would look for the next chunk one byte
        // early.
        bytes.insert(bytes.end(), size + (size % 2), 0x55);
        return *this;
    }
    // RIFF header in front; `size_delta` breaks the declared size.
    std::vector<std::uint8_t> file(std::int64_t size_delta = 0) const {
        Wav w;
        w.id("RIFF");
        // The RIFF size leaves out its own 8-byte header but counts the "WAVE" id, hence the 4.
        // For three samples the chunks take 24 + 8 + 6 = 38 bytes, so the field holds 42 in a file
        // of 50.
        w.u32(static_cast<std::uint32_t>(bytes.size() + 4 + size_delta));
        w.id("WAVE");
        w.bytes.insert(w.bytes.end(), bytes.begin(), bytes.end());
        return w.bytes;
    }
};

std::vector<std::int16_t> samples(std::size_t n, std::int16_t value = 1000) { return std::vector<std::int16_t>(n, value); }

TEST(ReferenceWav, EncodesTheFortyFourByteHeaderAndDecodesItBack) {
    auto clip = reference::encode_reference_wav(24000, samples(3, 1200));
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->bytes.size(), 50u);
    EXPECT_EQ(clip->bytes, Wav().fmt(24000).data(samples(3, 1200)).file());
    EXPECT_EQ(clip->data_offset, 44u);
    EXPECT_EQ(clip->frames, 3u);
    EXPECT_EQ(clip->rate, 24000u);

    // 44 + 2 * 4,999,979 = 10,000,002 bytes, just above the size limit.
    EXPECT_EQ(reference::encode_reference_wav(24000, samples(4999979)).error().code, ErrorCode::ReferenceTooLarge);
    // At two bytes per sample this rate gives a byte rate of 2^32, one more than the 32-bit header
    // field can hold.
    EXPECT_EQ(reference::encode_reference_wav(2147483648ULL, samples(1)).error().code, ErrorCode::ReferenceNotUsable);
    EXPECT_EQ(reference::encode_reference_wav(24000, samples(3, 0)).error().code, ErrorCode::ReferenceNoAudio);
}

TEST(ReferenceWav, DecodeChecksSizesRatesAndFormats) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        std::optional<ErrorCode> code;  // none: decodes
    };
    auto trimmed = Wav().fmt(16000).data(samples(10)).file();
    trimmed.pop_back();
    auto data_past_end = Wav().fmt(16000).data(samples(10)).file();
    // Offset 40 follows from 12 bytes of RIFF header, 24 of fmt chunk and the 4-byte "data" id.
    // All four size bytes are set, giving 0xFFFFFFFF, which also catches a bounds check that wraps
    // when an offset is added.
    data_past_end[40] = 0xFF;  // data size far beyond the file
    data_past_end[41] = 0xFF;
    data_past_end[42] = 0xFF;
    data_past_end[43] = 0xFF;
    const Case cases[] = {
        {"plain", Wav().fmt(16000).data(samples(10)).file(), std::nullopt},
        {"8 kHz", Wav().fmt(8000).data(samples(10)).file(), std::nullopt},
        {"192 kHz", Wav().fmt(192000).data(samples(10)).file(), std::nullopt},
        {"7999 Hz", Wav().fmt(7999).data(samples(10)).file(), ErrorCode::ReferenceNotUsable},
        {"192001 Hz", Wav().fmt(192001).data(samples(10)).file(), ErrorCode::ReferenceNotUsable},
        {"RIFF size off by one", Wav().fmt(16000).data(samples(10)).file(1), ErrorCode::ReferenceNotUsable},
        {"truncated", trimmed, ErrorCode::ReferenceNotUsable},
        {"data past the end", data_past_end, ErrorCode::ReferenceNotUsable},
        {"second data", Wav().fmt(16000).data(samples(10)).data(samples(2)).file(), ErrorCode::ReferenceNotUsable},
        {"second fmt", Wav().fmt(16000).fmt(16000).data(samples(10)).file(), ErrorCode::ReferenceNotUsable},
        {"no data", Wav().fmt(16000).file(), ErrorCode::ReferenceNotUsable},
        {"no fmt", Wav().data(samples(10)).file(), ErrorCode::ReferenceNotUsable},
        {"empty data", Wav().fmt(16000).data({}).file(), ErrorCode::ReferenceNotUsable},
        {"odd LIST skipped with its pad", Wav().fmt(16000).chunk("LIST", 5).data(samples(10)).file(), std::nullopt},
        {"long fmt", Wav().fmt(16000, 1, 16, 1, 18).data(samples(10)).file(), std::nullopt},
        {"short fmt", Wav().fmt(16000, 1, 16, 1, 16).file(), ErrorCode::ReferenceNotUsable},
        {"stereo", Wav().fmt(16000, 2).data(samples(10)).file(), ErrorCode::ReferenceUnsupportedFormat},
        {"8-bit", Wav().fmt(16000, 1, 8).data(samples(10)).file(), ErrorCode::ReferenceUnsupportedFormat},
        {"24-bit", Wav().fmt(16000, 1, 24).data(samples(9)).file(), ErrorCode::ReferenceUnsupportedFormat},
        {"float", Wav().fmt(16000, 1, 32, 3).data(samples(10)).file(), ErrorCode::ReferenceUnsupportedFormat},
        {"silent", Wav().fmt(16000).data(samples(10, 0)).file(), ErrorCode::ReferenceNoAudio},
        {"too short", std::vector<std::uint8_t>(43, 0), ErrorCode::ReferenceNotUsable},
    };
    for (const Case& c : cases) {
        auto clip = reference::decode_reference_wav(c.file);
        if (!c.code) {
            // The streamed message is evaluated only when the check fails, so error() is not
            // called on a clip that decoded.
            EXPECT_TRUE(clip.has_value()) << c.what << " gave " << clip.error().to_string();
        } else {
            ASSERT_FALSE(clip.has_value()) << c.what;
            EXPECT_EQ(clip.error().code, *c.code) << c.what;
        }
    }
    // A fmt chunk cut short inside its 16 bytes.
    auto short_fmt = Wav().fmt(16000).data(samples(10)).file();
    // Offset 16 is the low byte of the fmt size. Only the declared size drops to 14; the bytes
    // that follow stay as they were.
    short_fmt[16] = 14;
    EXPECT_EQ(reference::decode_reference_wav(short_fmt).error().code, ErrorCode::ReferenceNotUsable);
}

// Chunks are word-aligned, so the largest file under the limit has 9,999,998 bytes.
TEST(ReferenceWav, SizeLimitIsTenMillionBytes) {
    auto fits = Wav().fmt(16000).data(samples((9'999'998 - 44) / 2)).file();
    ASSERT_EQ(fits.size(), 9'999'998u);
    EXPECT_TRUE(reference::decode_reference_wav(fits).has_value());

    auto over = Wav().fmt(16000).data(samples((10'000'000 - 44) / 2)).file();
    ASSERT_EQ(over.size(), 10'000'000u);
    EXPECT_EQ(reference::decode_reference_wav(over).error().code, ErrorCode::ReferenceTooLarge);
}

TEST(ReferenceWav, ReportsClippingPeakAndLevel) {
    auto s = samples(100, 0);
    // Ten full-scale samples among 90 zeros make each figure easy to work out: the level is about
    // sqrt(10 / 100) = 0.316, and 100 samples at 16 kHz last 6.25 ms, reported as 6.
    for (int i = 0; i < 10; ++i) s[i * 10] = 32767;
    auto clip = reference::decode_reference_wav(Wav().fmt(16000).data(s).file());
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->clipped, 10u);
    EXPECT_FLOAT_EQ(clip->peak, 32767.0f / 32768.0f);
    EXPECT_NEAR(clip->rms, std::sqrt(10.0 * 32767.0 * 32767.0 / 100.0) / 32768.0, 1e-6);
    EXPECT_EQ(clip->duration_ms, 6u);

    // The negative end reaches exactly 1.0 because samples are scaled by 32768, whereas 32767
    // stays just below it.
    auto low = reference::decode_reference_wav(Wav().fmt(16000).data({-32768, 5}).file());
    ASSERT_TRUE(low.has_value());
    EXPECT_EQ(low->peak, 1.0f);
    EXPECT_EQ(low->clipped, 1u);
}

TEST(RecordingState, StereoAt48kRecordsTenSecondsAsAHalfRateTake) {
    RecordingState state;
    const std::vector<float> block(1920, 0.25f);  // 20 ms of stereo
    // Each block holds 960 frames, so 500 blocks make 480000. recorded_frames counts input frames,
    // while the take is mono at half the rate.
    for (int i = 0; i < 500; ++i) state.append(block, 2, 48000);
    EXPECT_EQ(state.recorded_frames, 480000u);
    EXPECT_FALSE(state.failure.has_value());
    EXPECT_FLOAT_EQ(state.level, 0.25f);
    // The resampling clock still holds the last samples, so the take reaches 240000 only together
    // with the drained tail.
    auto tail = state.clock.drain();
    ASSERT_TRUE(tail.has_value());
    EXPECT_EQ(state.take.size() + tail->size(), 240000u);
}

TEST(RecordingState, StopsAtSixtySeconds) {
    RecordingState state;
    const std::vector<float> block(44100, 0.1f);
    // One block is one second, so the 61st arrives when 60 * 44100 = 2646000 frames are already
    // recorded and must add nothing.
    for (int i = 0; i < 61; ++i) state.append(block, 1, 44100);
    EXPECT_EQ(state.recorded_frames, 2646000u);
    state.append(block, 1, 44100);
    EXPECT_EQ(state.recorded_frames, 2646000u);
}

TEST(RecordingState, UnusableBlocksFailTheTakeForGood) {
    struct Case {
        std::vector<float> samples;
        std::uint16_t channels;
        std::uint32_t rate;
    };
    // In order: too many channels, a rate below 8 kHz, five samples that do not divide into stereo
    // frames, and two samples that are not finite.
    const Case cases[] = {
        {std::vector<float>(33, 0.1f), 33, 48000},
        {std::vector<float>(10, 0.1f), 1, 7999},
        {std::vector<float>(5, 0.1f), 2, 48000},
        {{0.1f, NAN}, 1, 48000},
        {{0.1f, INFINITY}, 1, 48000},
    };
    for (const Case& c : cases) {
        RecordingState state;
        state.append(c.samples, c.channels, c.rate);
        EXPECT_EQ(state.failure, ErrorCode::ReferenceUnusableAudio);
        // A good block after the bad one must still add nothing, since the failure is permanent.
        state.append(std::vector<float>(10, 0.1f), 1, 48000);
        EXPECT_EQ(state.recorded_frames, 0u);
    }
    RecordingState changed;
    changed.append(std::vector<float>(10, 0.1f), 1, 48000);
    // Both blocks are usable alone; the change of rate within one take is what fails it.
    changed.append(std::vector<float>(10, 0.1f), 1, 44100);
    EXPECT_EQ(changed.failure, ErrorCode::ReferenceUnusableAudio);
}

TEST(ReferencePlayer, ConvertsTwentyMillisecondsAtATimeAndEndsWithTheTail) {
    EXPECT_FALSE(ReferencePlayer::create(nullptr, 48000).has_value());
    auto clip = std::make_shared<ReferenceClip>(
        reference::decode_reference_wav(Wav().fmt(44100).data(samples(44100, 2000)).file()).value());
    EXPECT_FALSE(ReferencePlayer::create(clip, 7999).has_value());
    auto player = ReferencePlayer::create(clip, 48000);
    ASSERT_TRUE(player.has_value());
    // Room for 96000 samples, twice what the clip yields, so the queue never fills and the pump
    // count depends on the pieces alone.
    auto queue = PlaybackQueue::create(96000, 0, 0);
    queue->set_output_format(48000, 2);
    int pumps = 0;
    PumpStatus status;
    do {
        status = player->pump(*queue);
        ASSERT_NE(status.progress, 2);
        ++pumps;
    } while (!status.done && pumps < 1000);
    EXPECT_TRUE(status.done);
    EXPECT_EQ(pumps, 2 * 50 + 1);  // 50 pieces of 882 samples, each converted then pushed; then the tail
    EXPECT_EQ(player->pushed_total(), 48000u);
    // The count is that of mono samples, one second at 48 kHz, although the output format has two
    // channels.
    EXPECT_EQ(queue->pending_samples(), 48000u);
    EXPECT_EQ(player->pump(*queue).done, true);
}

TEST(ReferencePlayer, KeepsWhatAFullQueueDidNotTake) {
    auto clip = std::make_shared<ReferenceClip>(
        reference::decode_reference_wav(Wav().fmt(48000).data(samples(4800, 2000)).file()).value());
    auto player = ReferencePlayer::create(clip, 48000);
    auto queue = PlaybackQueue::create(1000, 0, 0);
    queue->set_output_format(48000, 1);
    EXPECT_EQ(player->pump(*queue).progress, 1);  // 960 samples converted
    EXPECT_EQ(player->pump(*queue).progress, 1);  // and pushed
    EXPECT_EQ(player->pump(*queue).progress, 1);  // 960 more converted
    EXPECT_EQ(player->pump(*queue).progress, 1);  // 40 of them fit
    EXPECT_EQ(player->pump(*queue).progress, 0);  // full: nothing moved
    // After the fourth pump 920 converted samples wait in the player. Rendering 1000 empties the
    // queue, so the next pump pushes those 920 without converting more: 960 + 40 + 920 = 1920,
    // with nothing lost or repeated.
    std::vector<float> out(1000);
    queue->render_into(out.data(), out.size(), 1);
    EXPECT_EQ(player->pump(*queue).progress, 1);
    EXPECT_EQ(player->pushed_total(), 1920u);
}

}  // namespace
}  // namespace vokari::audio
