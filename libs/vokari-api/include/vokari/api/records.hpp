#pragma once
// The shared records of the control wire: run identities, scopes, sample ranges, PCM formats,
// output deliveries, caption pieces and spans, with their strict readers and their writers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vokari/core/strict_json.hpp"

namespace vokari::api {

using json::Json;
using json::JsonError;
using json::JsonResult;

// Frames of the control and managed session channels nest no deeper than this.
inline constexpr std::size_t kMaxNestingDepth = 128;
// The one version of the control protocol.
inline constexpr std::uint16_t kControlProtocolVersion = 1;

inline constexpr std::string_view kInvalidOpaqueId = "invalid opaque session-media ID";
inline constexpr std::string_view kReversedSampleRange = "reversed sample range";
inline constexpr std::string_view kUnsupportedPcmRate = "unsupported canonical mono PCM rate";

enum class Direction : std::uint8_t { Speak, Listen };
enum class CaptionSide : std::uint8_t { Source, Translation };
enum class CaptionPhase : std::uint8_t { Delta, Snapshot, Final };
enum class ControlPhase : std::uint8_t { Preparing, Active, Recovering, Stopped };

// Wire names: "speak", "source", "delta", "preparing", ...
std::string_view to_string(Direction value);
std::string_view to_string(CaptionSide value);
std::string_view to_string(CaptionPhase value);
std::string_view to_string(ControlPhase value);

JsonResult<Direction> read_direction(const Json& value);
JsonResult<CaptionSide> read_caption_side(const Json& value);
JsonResult<CaptionPhase> read_caption_phase(const Json& value);
JsonResult<ControlPhase> read_control_phase(const Json& value);
JsonResult<std::vector<Direction>> read_directions(const Json& value);
Json directions_to_json(const std::vector<Direction>& directions);

// An identifier the service hands out: 1 to 96 bytes of ASCII letters, digits, '-', '.' and
// '_', the first a letter or digit. Returns the text unchanged, else kInvalidOpaqueId.
JsonResult<std::string_view> validate_opaque_id(std::string_view id);
bool is_opaque_id(std::string_view id);
// A JSON string passed through validate_opaque_id.
JsonResult<std::string> read_opaque_id(const Json& value);
// A u64 that refuses 0 ("a nonzero u64").
JsonResult<std::uint64_t> read_nonzero_u64(const Json& value);

// Accepts 8000 to 192000 Hz, else kUnsupportedPcmRate.
JsonResult<std::uint32_t> validate_pcm_rate(std::uint32_t rate_hz);

struct RunIdentity {
    std::string run_id;
    std::uint64_t generation = 1;

    static JsonResult<RunIdentity> from_json(const Json& value);
    static JsonResult<RunIdentity> deserialize(std::string_view text);
    Json to_json() const;
    bool operator==(const RunIdentity&) const = default;
};

struct Identity {
    RunIdentity run;
    std::string runtime_instance_id;
    std::string client_instance_id;

    static JsonResult<Identity> from_json(const Json& value);
    static JsonResult<Identity> deserialize(std::string_view text);
    Json to_json() const;
    bool operator==(const Identity&) const = default;
};

struct Scope {
    Identity identity;
    std::uint64_t control_epoch = 1;

    static JsonResult<Scope> from_json(const Json& value);
    Json to_json() const;
    bool operator==(const Scope&) const = default;
};

struct RangeWire {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;

    // The record alone, without the order check.
    static JsonResult<RangeWire> from_json(const Json& value);
    Json to_json() const;
    bool operator==(const RangeWire&) const = default;
};

// A RangeWire whose begin is not past its end, else kReversedSampleRange.
JsonResult<RangeWire> read_sample_range(const Json& value);

struct PcmWire {
    std::uint32_t rate_hz = 48000;

    static JsonResult<PcmWire> from_json(const Json& value);
    Json to_json() const;
    bool operator==(const PcmWire&) const = default;
};

struct OutputDelivery {
    RunIdentity run;
    Direction direction = Direction::Speak;
    std::uint64_t policy_epoch = 1;
    std::string delivery_id;
    std::string content_stream_id;
    std::string utterance_id;
    std::uint64_t utterance_sequence = 1;
    PcmWire format;
    std::uint64_t begin_sample = 0;

    static JsonResult<OutputDelivery> from_json(const Json& value);
    Json to_json() const;
    bool operator==(const OutputDelivery&) const = default;
};

struct OutputCaption {
    std::string source_id;
    std::string segment_id;
    std::uint64_t turn = 1;
    std::uint64_t provider_start_ms = 0;
    CaptionSide side = CaptionSide::Source;
    CaptionPhase phase = CaptionPhase::Delta;
    std::string text;

    static JsonResult<OutputCaption> from_json(const Json& value);
    Json to_json() const;
    bool operator==(const OutputCaption&) const = default;
};

struct Span {
    OutputDelivery delivery;
    std::uint64_t transport_epoch = 1;
    RangeWire range;
    std::uint32_t presentation_ms = 0;

    static JsonResult<Span> from_json(const Json& value);
    Json to_json() const;
    bool operator==(const Span&) const = default;
};

// Provider token counters; an absent counter was not reported, which differs from zero.
struct TokenUsage {
    std::optional<double> total_tokens;
    std::optional<double> input_tokens;
    std::optional<double> output_tokens;
    std::optional<double> input_audio_tokens;
    std::optional<double> input_text_tokens;
    std::optional<double> input_image_tokens;
    std::optional<double> output_audio_tokens;
    std::optional<double> output_text_tokens;

    // Adds every counter that `other` holds; an absent counter of this one counts as 0.
    void accumulate(const TokenUsage& other);
    // total_tokens, else input + output when both are present, else the sum of the detailed
    // counters present, else absent.
    std::optional<double> total() const;
    bool operator==(const TokenUsage&) const = default;
};

// Compact JSON text of a value, members in the order they were written. Fails only when a
// string holds invalid UTF-8 ("API_ENCODING").
Result<std::string> to_text(const Json& value);
// Parses one strict JSON value with the frames' nesting limit.
JsonResult<Json> parse_frame_text(std::string_view text);

}  // namespace vokari::api
