#pragma once
// The Doubao AST 2.0 protobuf messages: a reader for the subset of the wire format the service
// replies with, and encoders for the messages the client sends. Pure functions on bytes: the
// readers never fail loudly, malformed input simply yields no result.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vokari::doubao_wire {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Event codes carried in varint field 2 of every message.
enum EventCode : std::uint64_t {
    kStartSession = 100,
    kFinishSession = 102,
    kAudioUpload = 200,
    kSessionStarted = 150,
    kSessionFinished = 152,
    kSessionFailed = 153,
    kUsageReport = 154,
    kSpeechAudio = 352,
    kSourceSubtitle = 651,
    kSourceSubtitleEnd = 652,
    kTranslationSubtitle = 654,
    kTranslationSubtitleEnd = 655,
};

inline ByteView view_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline std::string_view text_of(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

struct Varint {
    std::uint64_t value = 0;
    std::size_t length = 0;  // bytes read
};

// At most 10 bytes; the tenth may only supply bit 63 (value 0 or 1, no continuation).
std::optional<Varint> decode_varint(ByteView bytes);

enum class FieldKind : std::uint8_t { Varint, Bytes, Fixed32, Fixed64 };

struct FieldEntry {
    std::uint64_t number = 0;
    FieldKind kind = FieldKind::Varint;
    std::uint64_t value = 0;    // Varint
    std::uint32_t fixed32 = 0;  // Fixed32, little-endian
    ByteView bytes;             // Bytes: a view into the message

    float as_float() const;
};

// The first varint (or length-delimited) field with that number. The scan stops, with no result,
// at any fixed-width or group field, even when the wanted field comes later.
std::optional<std::uint64_t> find_varint_field(ByteView message, std::uint64_t field);
std::optional<ByteView> find_bytes_field(ByteView message, std::uint64_t field);

// Every field in message order; no result when the message is malformed, has field number 0
// or a group or reserved wire type. A fixed64 field is listed but its bytes are not kept.
std::optional<std::vector<FieldEntry>> split_fields(ByteView message);

std::optional<std::uint64_t> find_event_code(ByteView message);

// Field 3 (translated speech) where it lies in the message, or a copy; empty when there is none.
ByteView audio_view(ByteView message);
Bytes audio_bytes(ByteView message);

enum class Side : std::uint8_t { Source = 0, Translation = 1 };
enum class Stage : std::uint8_t { Delta = 0, Snapshot = 1, Final = 2 };

struct SubtitleEvent {
    std::string text;
    Side side = Side::Source;
    Stage stage = Stage::Snapshot;
    bool operator==(const SubtitleEvent&) const = default;
};

// One of the four subtitle events; a final event without valid text still completes its side.
std::optional<SubtitleEvent> read_subtitle_event(ByteView message);

// The token counters a usage report may carry, by the service's names.
struct UsageCounters {
    std::optional<double> input_tokens;
    std::optional<double> output_tokens;
    std::optional<double> total_tokens;
    std::optional<double> input_text_tokens;
    std::optional<double> input_audio_tokens;
    std::optional<double> input_image_tokens;
    std::optional<double> output_text_tokens;
    std::optional<double> output_audio_tokens;
    bool operator==(const UsageCounters&) const = default;
};

// The counters of a UsageReport. No result for another event, a malformed report, an infinite,
// NaN or negative value, or counters that give no total.
std::optional<UsageCounters> parse_translation_response(ByteView message);

// Keeps 16-bit samples whole across chunks of odd length.
struct AudioByteCarry {
    bool pending = false;
    std::uint8_t byte = 0;
};
Bytes carry_odd_byte(AudioByteCarry& carry, ByteView chunk);

// Strict UTF-8: no overlong forms, surrogates or code points above U+10FFFF.
bool is_valid_utf8(ByteView bytes);

// The audio format 16 kHz / 16 bit / mono "pcm", with the samples when given.
Bytes encode_audio_chunk(std::optional<ByteView> audio);
Bytes encode_audio_event(ByteView audio);
// The same event as the websocket message that carries it.
std::string encode_audio_message(ByteView audio);
Bytes encode_finish_session();

}  // namespace vokari::doubao_wire

namespace vokari::doubao {

// The resource id of the translation product, sent as a header and in the start request.
inline constexpr std::string_view kServiceResourceId = "volc.service_type.10053";
std::string service_resource_id();

struct SpeakerSetting {
    std::string speaker;  // a fixed voice name or a cloned voice's speaker id
    std::string model;
    bool cloned = false;
};

// The StartSession request. No checks of its own: callers choose speaker, model and platform.
doubao_wire::Bytes encode_start_session(std::string_view session_id, std::string_view source_language,
                                        std::string_view target_language,
                                        const std::optional<SpeakerSetting>& speaker, std::string_view platform);

}  // namespace vokari::doubao
