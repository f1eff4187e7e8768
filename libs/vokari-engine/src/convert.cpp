/*
 * Turns captured float audio into 16-bit little-endian PCM packets of a fixed size at the
 * service's sample rate. A block passes its gate check, then is mixed to mono, resampled,
 * converted to integers and bytes, and cut into packets. The resampler, the pending samples and
 * the packetizer carry leftovers from one block to the next, so a change of capture token must
 * reset them. The pacer is told how much audio went in, and tick asks it whether a silent packet
 * is due.
 */
#include "vokari/engine/convert.hpp"

#include <array>
#include <bit>
#include <cstring>

namespace vokari::engine {
namespace {

// Rows are picked by the numeric value of ProviderKind, so their order must follow that enum.
// Rate, bytes and duration must agree at 2 bytes per sample: 16000 Hz for 80 ms is 1280 samples,
// or 2560 bytes.
constexpr std::array<ProviderDefaults, 4> kDefaults{{
    {16000, 2560, std::chrono::milliseconds(80), "DoubaoAst", "doubao", "Doubao AST 2.0", true},
    {16000, 3200, std::chrono::milliseconds(100), "GeminiLiveTranslate", "gemini", "gemini-3.5-live-translate-preview", false},
    {24000, 9600, std::chrono::milliseconds(200), "OpenAiTranslate", "openai", "gpt-realtime-translate", false},
    {16000, 3200, std::chrono::milliseconds(100), "QwenLiveTranslate", "qwen", "qwen3.8-livetranslate-flash-realtime", true},
}};

ProviderError invalid_format() { return ProviderError::message_error("invalid session input format"); }

}  // namespace

const ProviderDefaults& provider_defaults(ProviderKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    // A kind beyond the table falls back to the first row instead of reading out of bounds.
    return kDefaults[index < kDefaults.size() ? index : 0];
}

bool token_is_valid(const audio::CaptureGate& token) {
    // is_open takes a whole block, so the token is wrapped in an otherwise empty one.
    audio::CaptureBlock probe;
    probe.gate = token;
    return audio::gate::is_open(probe);
}

// Two absent tokens are equal, and one absent token differs from a present one. Otherwise the four
// compared fields must all match.
bool same_token(const std::optional<audio::CaptureGate>& a, const std::optional<audio::CaptureGate>& b) {
    if (!a || !b) return !a && !b;
    return a->running == b->running && a->session == b->session && a->generation == b->generation &&
           a->ticket == b->ticket;
}

InputConverter InputConverter::preset(ProviderKind kind, Direction direction, std::uint32_t rate,
                                      std::uint64_t packet_bytes) {
    InputConverter c;
    c.provider_kind = kind;
    c.direction = direction;
    c.target_rate = rate;
    c.packet_bytes = packet_bytes;
    c.packetizer = Packetizer(packet_bytes);
    return c;
}

InputConverter InputConverter::for_provider(ProviderKind kind, Direction direction) {
    const auto& d = provider_defaults(kind);
    return preset(kind, direction, d.input_rate, d.packet_bytes);
}

// The checks come before the first assignment, so a refused format leaves the converter as it was.
ProviderStatus InputConverter::configure(const SessionAudioFormat& format) {
    const auto d = std::chrono::duration_cast<std::chrono::nanoseconds>(format.packet_duration);
    const std::uint64_t r = format.input_sample_rate;
    if (r < 8000 || r > 48000) return Err(invalid_format());
    if (d.count() <= 0 || d > std::chrono::seconds(1)) return Err(invalid_format());
    // Both factors are small enough that the product fits in 64 bits (1e9 x 48000).
    const unsigned __int128 product = static_cast<unsigned __int128>(d.count()) * r;
    // A packet must hold a whole number of samples. 16000 Hz for 100 ms gives 1600, while 44100 Hz
    // for 1 ms gives 44.1 and is refused.
    if (product % 1'000'000'000u != 0) return Err(invalid_format());
    const std::uint64_t samples = static_cast<std::uint64_t>(product / 1'000'000'000u);
    target_rate = static_cast<std::uint32_t>(r);
    packet_duration = d;
    packet_bytes = 2 * samples;
    keep_alive = format.keep_alive;
    reset();
    // A new session: the service's audio clock starts afresh.
    pacer.restart();
    return {};
}

// Drops buffered audio and starts a packetizer of the current packet_bytes, so that size must be
// set first. The pacer and the bound token are left alone.
void InputConverter::reset() {
    resampler.reset();
    pending.clear();
    packetizer = Packetizer(packet_bytes);
    sent_since_tick = false;
}

std::vector<PcmBuffer> InputConverter::convert_block(const CaptureInput& block) {
    const bool has_token = block.gated;
    // A closed gate rejects the block before any converter state changes.
    if (has_token && !token_is_valid(block.audio.gate)) return {};
    std::optional<audio::CaptureGate> token;
    if (has_token) token = block.audio.gate;
    // Must run before conversion, or the tail of audio held under the old token would be joined to
    // the first packet of the new one.
    if (!same_token(token, bound_token)) reset();
    bound_token = std::move(token);
    auto packets = drive::convert_input(*this, block.direction, block.audio.samples, block.audio.channels, block.audio.rate);
    // The gate can close while the block is being converted, so it is tested again. The finished
    // packets are then dropped along with the buffered tail.
    if (bound_token && !token_is_valid(*bound_token)) {
        reset();
        return {};
    }
    return packets;
}

std::optional<PcmBuffer> InputConverter::tick(std::chrono::steady_clock::time_point now) {
    if (bound_token && !token_is_valid(*bound_token)) {
        reset();
        bound_token.reset();
    }
    sent_since_tick = false;
    if (closed || packet_bytes == 0 || !keep_alive || target_rate == 0) return std::nullopt;
    // The play time of one packet: 3200 bytes at 16000 Hz are 1600 samples, or 100 ms. The check
    // above rules out a zero rate here.
    const auto packet = std::chrono::nanoseconds(packet_bytes / 2 * 1'000'000'000u / target_rate);
    if (!pacer.owes_silence(now, packet)) return std::nullopt;
    // Zero bytes are silence in signed 16-bit PCM.
    return providers::make_pcm(std::vector<std::uint8_t>(packet_bytes, 0));
}

// Gives a lower bound on the capture time still needed; zero means no wait can be promised. With
// 48000 Hz in, 16000 Hz out, a 3200-byte packet and nothing buffered, 1600 samples are wanted, so
// 1599 x 3 = 4797 frames, just under 100 ms.
std::chrono::nanoseconds InputConverter::capture_until_next_packet() const {
    if (closed || input_rate == 0 || target_rate == 0 || packet_bytes <= packetizer.pending()) return {};
    // Adding 1 rounds an odd number of missing bytes up to a whole sample.
    const std::uint64_t wanted = (packet_bytes - packetizer.pending() + 1) / 2;
    std::uint64_t frames = wanted;
    if (input_rate != target_rate) {
        // n samples out of the resampler take more than (n - 1) x in / out frames in beyond
        // what it already holds, whatever its phase.
        frames = (wanted - 1) * input_rate / target_rate;
        if (frames <= pending.size()) return {};
        frames -= pending.size();
    }
    return std::chrono::nanoseconds(frames * 1'000'000'000u / input_rate);
}

namespace drive {

std::vector<PcmBuffer> convert_input(InputConverter& c, Direction direction, std::span<const float> samples,
                                     std::uint16_t channels, std::uint32_t rate) {
    if (c.closed) return {};
    std::span<const float> mono = samples;
    // Mono input is used in place; more channels are mixed into a scratch buffer kept on the
    // converter for reuse.
    if (channels >= 2) {
        audio::resample::downmix_to_mono_into(samples, channels, c.mono_scratch);
        mono = c.mono_scratch;
    }
    if (direction != c.direction) return {};
    c.sent_since_tick = true;
    // Counts capture time at the input rate, before resampling: 480 mono samples at 48000 Hz are
    // 10 ms. A zero rate is skipped because it would divide by zero.
    if (rate != 0) c.pacer.sent(std::chrono::nanoseconds(mono.size() * 1'000'000'000u / rate));
    c.input_rate = rate;
    c.resampled_scratch.clear();
    audio::resample::resample_stream(c.resampled_scratch, c.resampler, c.pending, mono, rate, c.target_rate);
    c.i16_scratch.clear();
    audio::resample::f32_to_i16_into(c.resampled_scratch, c.i16_scratch);
    c.bytes_scratch.resize(c.i16_scratch.size() * 2);
    if constexpr (std::endian::native == std::endian::little) {
        // The samples' own bytes are already little-endian.
        if (!c.i16_scratch.empty()) std::memcpy(c.bytes_scratch.data(), c.i16_scratch.data(), c.bytes_scratch.size());
    } else {
        for (std::size_t i = 0; i < c.i16_scratch.size(); ++i) {
            const auto v = static_cast<std::uint16_t>(c.i16_scratch[i]);
            c.bytes_scratch[2 * i] = static_cast<std::uint8_t>(v & 0xff);
            c.bytes_scratch[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
        }
    }
    std::vector<PcmBuffer> out;
    // The result may be empty: bytes short of a full packet wait in the packetizer for the next
    // block.
    for (auto& packet : c.packetizer.push(c.bytes_scratch)) out.push_back(providers::make_pcm(std::move(packet)));
    return out;
}

std::vector<std::int16_t> i16_from_le_bytes(std::span<const std::uint8_t> bytes) {
    std::vector<std::int16_t> out;
    i16_from_le_bytes_into(bytes, out);
    return out;
}

// A trailing odd byte is ignored, so 5 bytes give 2 samples.
void i16_from_le_bytes_into(std::span<const std::uint8_t> bytes, std::vector<std::int16_t>& out) {
    // Every element is written below, so the old contents need no clearing.
    out.resize(bytes.size() / 2);
    if constexpr (std::endian::native == std::endian::little) {
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 2);
        return;
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The low byte comes first: 0x34 then 0x12 becomes 0x1234.
        out[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[2 * i]) |
                                           static_cast<std::uint16_t>(bytes[2 * i + 1]) << 8);
    }
}

}  // namespace drive
}  // namespace vokari::engine
