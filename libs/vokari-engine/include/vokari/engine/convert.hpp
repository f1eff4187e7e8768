#pragma once
// Captured float audio of any rate and channel count becomes the provider's 16-bit mono packets:
// downmix, stream resampling to the provider's rate, conversion, and cutting into packets of
// the provider's duration. One converter per running direction, owned by its drive session.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "vokari/audio/capture.hpp"
#include "vokari/audio/resample.hpp"
#include "vokari/engine/direction.hpp"
#include "vokari/providers/provider.hpp"
#include "vokari/providers/runtime.hpp"
#include "vokari/providers/silence_pacer.hpp"

namespace vokari::engine {

using providers::PcmBuffer;
using providers::PcmPacket;
using providers::ProviderError;
using providers::ProviderKind;
using providers::ProviderStatus;
using providers::SessionAudioFormat;
using Packetizer = providers::runtime::PcmChunker;

// What each provider kind starts with, before its session reports its own format.
struct ProviderDefaults {
    std::uint32_t input_rate;
    std::uint64_t packet_bytes;
    std::chrono::milliseconds packet_duration;
    std::string_view log_name;    // "DoubaoAst", ...
    std::string_view route_name;  // "doubao", ...
    std::string_view model;       // the bill's model label
    bool reports_usage;           // false: the service never reports usage, so nothing is confirmed
};
const ProviderDefaults& provider_defaults(ProviderKind kind);

// One block of captured audio on its way to a drive session. `audio` carries the samples, their
// format, the capture instant and, when `gated`, the capture gate token it was taken under.
struct CaptureInput {
    audio::CaptureBlock audio;
    Direction direction = kSpeak;
    bool gated = false;
};
inline std::chrono::nanoseconds audio_length(const CaptureInput& input) { return audio::audio_length(input.audio); }

// A gate token is valid while its capture session is attached, its generations are current and
// its lease, if any, is current.
bool token_is_valid(const audio::CaptureGate& token);
// Same session, generation holder and generation, and lease with its generation.
bool same_token(const std::optional<audio::CaptureGate>& a, const std::optional<audio::CaptureGate>& b);

struct InputConverter {
    bool closed = false;
    ProviderKind provider_kind = ProviderKind::Doubao;
    Packetizer packetizer{2560};
    std::vector<float> pending;
    std::optional<audio::resample::Resampler> resampler;
    std::optional<std::chrono::nanoseconds> packet_duration;
    std::uint64_t packet_bytes = 2560;
    std::optional<audio::CaptureGate> bound_token;
    std::uint32_t target_rate = 16000;
    Direction direction = kSpeak;
    bool keep_alive = true;
    bool sent_since_tick = false;
    // The audio this direction sent against the wall clock, for the keep-alive silence.
    providers::SilencePacer pacer;
    // The rate of the last block converted (0: none yet).
    std::uint32_t input_rate = 0;
    // Used by the drive session's event step only.
    bool goaway_seen = false;
    bool reconnect_used = false;

    // The provider's defaults.
    static InputConverter for_provider(ProviderKind kind, Direction direction);
    // A given rate and packet size (the engine's pre-set form).
    static InputConverter preset(ProviderKind kind, Direction direction, std::uint32_t rate, std::uint64_t packet_bytes);

    // "invalid session input format" unless 8000 <= rate <= 48000 and the duration (not zero,
    // at most 1 s) holds a whole number of samples.
    ProviderStatus configure(const SessionAudioFormat& format);
    std::vector<PcmBuffer> convert_block(const CaptureInput& block);
    // One packet of silence when keep-alive is on and the audio accepted is behind the clock at
    // `now` by more than the pacer's allowance: the input is quiet or gone, not merely late.
    std::optional<PcmBuffer> tick(std::chrono::steady_clock::time_point now);
    void reset();
    // How much more capture, at the rate of the last block, completes the next packet; a little
    // less rather than more, and zero when it cannot tell. The session sleeps until that much
    // is queued, so it wakes once per packet instead of once per block.
    std::chrono::nanoseconds capture_until_next_packet() const;

    // Scratch space reused across blocks.
    std::vector<float> mono_scratch;
    std::vector<float> resampled_scratch;
    std::vector<std::int16_t> i16_scratch;
    std::vector<std::uint8_t> bytes_scratch;
};

namespace drive {

// The conversion step without the token handling.
std::vector<PcmBuffer> convert_input(InputConverter& converter, Direction direction, std::span<const float> samples,
                                     std::uint16_t channels, std::uint32_t rate);

// 16-bit little-endian samples; a trailing odd byte is ignored.
std::vector<std::int16_t> i16_from_le_bytes(std::span<const std::uint8_t> bytes);
// The same into `out`, whose storage is reused: the session decodes every frame of speech.
void i16_from_le_bytes_into(std::span<const std::uint8_t> bytes, std::vector<std::int16_t>& out);

}  // namespace drive

}  // namespace vokari::engine
