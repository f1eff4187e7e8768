/*
 * Writes and reads mono 16-bit PCM WAV data held in memory. The encoder builds the 44-byte header
 * and the samples, then passes the result through the decoder, so a clip from either route has met
 * the same checks and carries the same measurements. The decoder walks the chunks, checks the
 * format, and then scans the samples for peak, RMS and clipping.
 */
#include <cmath>
#include <cstring>

#include "vokari/audio/reference.hpp"

namespace vokari::audio::reference {
namespace {

// Little-endian: bytes 80 BB 00 00 (hex) give 48000. There is no bounds check, so callers first
// make sure that at + 3 lies inside the buffer.
std::uint32_t read_u32(const std::vector<std::uint8_t>& b, std::uint64_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t read_u16(const std::vector<std::uint8_t>& b, std::uint64_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Compares four bytes only; the fifth element of id is the literal's terminating zero.
bool id_is(const std::vector<std::uint8_t>& b, std::uint64_t at, const char (&id)[5]) {
    return std::memcmp(b.data() + at, id, 4) == 0;
}

void put_u32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_u16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_id(std::vector<std::uint8_t>& b, const char (&id)[5]) { b.insert(b.end(), id, id + 4); }

}  // namespace

// Empty input, silence, or a rate outside 8000 to 192000 is turned down by the decoder call at the
// end.
Result<ReferenceClip> encode_reference_wav(std::uint64_t rate, std::span<const std::int16_t> samples) {
    if (samples.size() > kMaxEncodedSamples) return Err(Error(ErrorCode::ReferenceTooLarge));
    // The byte rate is twice this value and must fit in 32 bits.
    if (rate >= 2'147'483'648ULL) return Err(Error(ErrorCode::ReferenceNotUsable));
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> b;
    b.reserve(44 + data_bytes);
    put_id(b, "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 480 samples make 960 data bytes, a size of
    // 996 and a file of 1004 bytes.
    put_u32(b, 36 + data_bytes);
    put_id(b, "WAVE");
    put_id(b, "fmt ");
    put_u32(b, 16);
    put_u16(b, 1);
    put_u16(b, 1);
    put_u32(b, static_cast<std::uint32_t>(rate));
    put_u32(b, static_cast<std::uint32_t>(rate * 2));
    put_u16(b, 2);
    put_u16(b, 16);
    put_id(b, "data");
    put_u32(b, data_bytes);
    for (const std::int16_t s : samples) put_u16(b, static_cast<std::uint16_t>(s));
    return decode_reference_wav(std::move(b));
}

// Takes the buffer by value and moves it into the clip on success, so the samples are not copied.
// Chunks may come in any order and unknown ones are skipped, but "fmt " and "data" must each
// appear exactly once.
Result<ReferenceClip> decode_reference_wav(std::vector<std::uint8_t> bytes) {
    const std::uint64_t length = bytes.size();
    if (length >= kMaxFileBytes) return Err(Error(ErrorCode::ReferenceTooLarge));
    if (length < 44 || !id_is(bytes, 0, "RIFF") || !id_is(bytes, 8, "WAVE") ||
        static_cast<std::uint64_t>(read_u32(bytes, 4)) + 8 != length) {
        return Err(Error(ErrorCode::ReferenceNotUsable));
    }
    bool have_fmt = false;
    bool have_data = false;
    std::uint32_t rate = 0;
    std::uint64_t data_offset = 0;
    std::uint64_t data_size = 0;
    // All offsets are 64-bit: a 32-bit chunk size can never wrap them.
    for (std::uint64_t at = 12; at < length;) {
        if (at + 8 > length) return Err(Error(ErrorCode::ReferenceNotUsable));
        const std::uint64_t size = read_u32(bytes, at + 4);
        const std::uint64_t body = at + 8;
        // The whole body must lie inside the file. The field reads below and the sample loop rely
        // on this.
        if (body + size > length) return Err(Error(ErrorCode::ReferenceNotUsable));
        if (id_is(bytes, at, "fmt ")) {
            // The fields read below reach up to body + 15, hence at least 16 bytes.
            if (have_fmt || size < 16) return Err(Error(ErrorCode::ReferenceNotUsable));
            have_fmt = true;
            const std::uint16_t tag = read_u16(bytes, body);
            const std::uint16_t channels = read_u16(bytes, body + 2);
            rate = read_u32(bytes, body + 4);
            const std::uint32_t byte_rate = read_u32(bytes, body + 8);
            const std::uint16_t align = read_u16(bytes, body + 12);
            const std::uint16_t bits = read_u16(bytes, body + 14);
            if (tag != 1 || channels != 1 || bits != 16) return Err(Error(ErrorCode::ReferenceUnsupportedFormat));
            if (static_cast<std::uint64_t>(byte_rate) != 2ULL * rate || align != 2) return Err(Error(ErrorCode::ReferenceNotUsable));
            if (rate < 8000 || rate > 192000) return Err(Error(ErrorCode::ReferenceNotUsable));
        } else if (id_is(bytes, at, "data")) {
            if (have_data || size == 0 || size % 2 != 0) return Err(Error(ErrorCode::ReferenceNotUsable));
            have_data = true;
            data_offset = body;
            data_size = size;
        }
        // Chunks are padded to an even length: a body of 5 bytes puts the next header at body + 6.
        // The pad byte must be present even after the last chunk.
        const std::uint64_t next = body + size + (size % 2);
        if (next > length) return Err(Error(ErrorCode::ReferenceNotUsable));
        at = next;
    }
    if (!have_fmt || !have_data) return Err(Error(ErrorCode::ReferenceNotUsable));

    const std::uint64_t frames = data_size / 2;
    std::uint64_t clipped = 0;
    std::uint32_t peak = 0;
    double sum_squares = 0.0;
    for (std::uint64_t i = 0; i < frames; ++i) {
        const auto s = static_cast<std::int16_t>(read_u16(bytes, data_offset + 2 * i));
        if (s == 32767 || s == -32768) ++clipped;
        // Widened before negation because 32768, the magnitude of -32768, does not fit in 16 bits.
        const auto magnitude = static_cast<std::uint32_t>(s < 0 ? -static_cast<std::int32_t>(s) : s);
        if (magnitude > peak) peak = magnitude;
        sum_squares += static_cast<double>(s) * static_cast<double>(s);
    }
    // Every sample is zero, so there is nothing to use as a reference.
    if (peak == 0) return Err(Error(ErrorCode::ReferenceNoAudio));
    ReferenceClip clip;
    clip.bytes = std::move(bytes);
    clip.data_offset = data_offset;
    clip.frames = frames;
    // rate is at least 8000 once a "fmt " chunk was accepted, so this cannot divide by zero.
    clip.duration_ms = frames * 1000 / rate;
    clip.clipped = clipped;
    clip.rate = rate;
    // Scaled so that -32768 gives 1.0 and a peak of 16384 gives 0.5.
    clip.peak = static_cast<float>(peak) / 32768.0f;
    clip.rms = static_cast<float>(std::sqrt(sum_squares / static_cast<double>(frames)) / 32768.0);
    return clip;
}

}  // namespace vokari::audio::reference
