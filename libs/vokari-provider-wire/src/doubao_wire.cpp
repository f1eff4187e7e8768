/*
 * Reads and writes protobuf messages by hand. On the way in, decode_varint feeds read_field, which
 * cuts one field off the front of a message; find_field uses it to look for a single field, and
 * split_fields to list them all, and the event, subtitle and usage readers are built on those two.
 * Payloads stay views into the caller's bytes until a reader copies them, so the message must
 * outlive them. On the way out, small put helpers append fields to a byte vector or a string, and
 * nested messages need their size known before they are written.
 */
#include "vokari/provider_wire/doubao_wire.hpp"

#include <bit>
#include <cmath>
#include <cstring>

#include "vokari/core/utf8.hpp"

namespace vokari::doubao_wire {
namespace {

constexpr std::uint64_t kWireVarint = 0;
constexpr std::uint64_t kWireFixed64 = 1;
constexpr std::uint64_t kWireBytes = 2;
constexpr std::uint64_t kWireFixed32 = 5;

// One tag plus its payload, read from the front of `rest`.
struct RawField {
    std::uint64_t number = 0;
    std::uint64_t wire_type = 0;
    std::uint64_t value = 0;
    ByteView payload;
    std::size_t length = 0;  // bytes consumed, tag included
};

std::optional<ByteView> take(ByteView rest, std::size_t at, std::uint64_t count) {
    // Compares by subtraction because at + count could wrap around for a huge length. With 10
    // bytes, at 4 and a count of 7, 7 exceeds the 6 that remain and there is no result.
    if (at > rest.size() || count > rest.size() - at) return std::nullopt;
    return rest.subspan(at, static_cast<std::size_t>(count));
}

// Reads one field of any accepted wire type; the caller decides which types it walks over.
std::optional<RawField> read_field(ByteView rest) {
    // The bytes 10 96 01 (hex) read as tag 0x10, field 2 of type varint, then the value 22 + 128 =
    // 150, with length 3.
    auto tag = decode_varint(rest);
    if (!tag) return std::nullopt;
    RawField f;
    f.number = tag->value >> 3;
    f.wire_type = tag->value & 7;
    std::size_t at = tag->length;
    switch (f.wire_type) {
        case kWireVarint: {
            auto v = decode_varint(rest.subspan(at));
            if (!v) return std::nullopt;
            f.value = v->value;
            at += v->length;
            break;
        }
        case kWireBytes: {
            auto len = decode_varint(rest.subspan(at));
            if (!len) return std::nullopt;
            at += len->length;
            auto payload = take(rest, at, len->value);
            if (!payload) return std::nullopt;
            f.payload = *payload;
            at += payload->size();
            break;
        }
        case kWireFixed64:
        case kWireFixed32: {
            std::uint64_t width = f.wire_type == kWireFixed64 ? 8 : 4;
            auto payload = take(rest, at, width);
            if (!payload) return std::nullopt;
            f.payload = *payload;
            at += payload->size();
            break;
        }
        // Types 3 and 4 are groups, 6 and 7 are reserved.
        default:
            return std::nullopt;
    }
    f.length = at;
    return f;
}

// The shared scan of the find readers: only varint and length-delimited fields are walked over.
std::optional<RawField> find_field(ByteView message, std::uint64_t number, std::uint64_t wire_type) {
    while (!message.empty()) {
        auto tag = decode_varint(message);
        if (!tag) return std::nullopt;
        std::uint64_t type = tag->value & 7;
        // Checked before read_field, which would accept the fixed-width types.
        if (type != kWireVarint && type != kWireBytes) return std::nullopt;
        auto f = read_field(message);
        if (!f) return std::nullopt;
        // The first match wins. A field with the right number but another wire type is walked
        // past.
        if (f->number == number && f->wire_type == wire_type) return f;
        // A field read successfully is at least two bytes long, so the loop moves forward each
        // time.
        message = message.subspan(f->length);
    }
    return std::nullopt;
}

// When a field is repeated the last one counts, as protobuf does for single values. With
// bytes_only, entries of another kind are ignored instead of hiding an earlier match. The pointer
// is into the given vector and is valid as long as that is unchanged.
const FieldEntry* last_of(const std::vector<FieldEntry>& fields, std::uint64_t number, bool bytes_only) {
    const FieldEntry* found = nullptr;
    for (const auto& f : fields) {
        if (f.number == number && (!bytes_only || f.kind == FieldKind::Bytes)) found = &f;
    }
    return found;
}

// Says whether a total is given or can be worked out: directly, from input plus output, or from at
// least one of the finer counters. Input tokens alone are not enough.
bool has_total(const UsageCounters& u) {
    if (u.total_tokens) return true;
    if (u.input_tokens && u.output_tokens) return true;
    return u.input_audio_tokens || u.input_text_tokens || u.input_image_tokens || u.output_audio_tokens ||
           u.output_text_tokens;
}

// Returns the slot inside u to add to, or null for a name that is not counted here.
std::optional<double>* counter_named(UsageCounters& u, std::string_view name) {
    if (name == "input_tokens") return &u.input_tokens;
    if (name == "output_tokens") return &u.output_tokens;
    if (name == "total_tokens") return &u.total_tokens;
    if (name == "input_text_tokens") return &u.input_text_tokens;
    if (name == "input_audio_tokens") return &u.input_audio_tokens;
    if (name == "input_image_tokens") return &u.input_image_tokens;
    if (name == "output_text_tokens") return &u.output_text_tokens;
    if (name == "output_audio_tokens") return &u.output_audio_tokens;
    return nullptr;
}

// Encoders: every field number used is below 16, so a tag is one byte.
// Each writes into the frame as it is kept (bytes) or as it is sent (a websocket message).
template <class Out>
void put_tag(Out& out, std::uint8_t number, std::uint8_t wire_type) {
    // Field 14 with wire type 2 gives 14 * 8 + 2 = 114. Numbers up to 15 keep the tag below 128,
    // so no continuation bit is needed.
    out.push_back(static_cast<typename Out::value_type>(number << 3 | wire_type));
}
template <class Out>
void put_varint(Out& out, std::uint64_t v) {
    // Low seven bits go first, and the cast drops what lies above the eighth bit. 16000 is written
    // as 80 7D (hex): its low seven bits are 0, and 16000 >> 7 is 125.
    while (v >= 0x80) {
        out.push_back(static_cast<typename Out::value_type>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<typename Out::value_type>(v));
}
// Must agree with put_varint, because audio_event writes a length computed from it ahead of the
// data. Zero still takes one byte.
std::size_t varint_size(std::uint64_t v) {
    std::size_t n = 1;
    for (; v >= 0x80; v >>= 7) ++n;
    return n;
}
template <class Out>
void put_varint_field(Out& out, std::uint8_t number, std::uint64_t v) {
    put_tag(out, number, kWireVarint);
    put_varint(out, v);
}
template <class Out>
void put_bytes_field(Out& out, std::uint8_t number, ByteView payload) {
    put_tag(out, number, kWireBytes);
    put_varint(out, payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
}
template <class Out>
void put_text_field(Out& out, std::uint8_t number, std::string_view text) {
    put_bytes_field(out, number, view_of(text));
}

// 16 kHz / 16 bit / mono "pcm": the fields of an audio chunk before its samples.
template <class Out>
void put_audio_format(Out& out) {
    put_text_field(out, 4, "pcm");
    put_varint_field(out, 7, 16000);
    put_varint_field(out, 8, 16);
    put_varint_field(out, 9, 1);
}
// The bytes put_audio_format writes: 5 for "pcm", 3 for 16000, 2 for 16 and 2 for 1. A change
// there must be matched here, or the chunk length in audio_event will be wrong.
constexpr std::size_t kAudioFormatBytes = 12;

// The upload event with its chunk written in place, so the samples are copied once.
template <class Out>
Out audio_event(ByteView audio) {
    // The size of the nested chunk, needed before its content is written. For 3200 bytes of
    // samples it is 12 + 1 + 2 + 3200 = 3215, and the whole message takes 3221.
    const std::size_t chunk = kAudioFormatBytes + 1 + varint_size(audio.size()) + audio.size();
    Out out;
    out.reserve(1 + varint_size(kAudioUpload) + 1 + varint_size(chunk) + chunk);
    put_varint_field(out, 2, kAudioUpload);
    put_tag(out, 4, kWireBytes);
    put_varint(out, chunk);
    put_audio_format(out);
    put_bytes_field(out, 14, audio);
    return out;
}

}  // namespace

// Reinterprets the bits without converting the number. For an entry of another kind fixed32 is
// still 0, so the result is 0.0.
float FieldEntry::as_float() const { return std::bit_cast<float>(fixed32); }

std::optional<Varint> decode_varint(ByteView bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 10; ++i) {
        std::uint8_t b = bytes[i];
        // Nine bytes have filled bits 0 to 62, so just one bit of room is left.
        if (i == 9 && b > 1) return std::nullopt;
        value |= static_cast<std::uint64_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) return Varint{value, i + 1};
    }
    // Reached when the input ends inside a number, and for empty input.
    return std::nullopt;
}

std::optional<std::uint64_t> find_varint_field(ByteView message, std::uint64_t field) {
    auto f = find_field(message, field, kWireVarint);
    if (!f) return std::nullopt;
    return f->value;
}

std::optional<ByteView> find_bytes_field(ByteView message, std::uint64_t field) {
    auto f = find_field(message, field, kWireBytes);
    if (!f) return std::nullopt;
    return f->payload;
}

std::optional<std::vector<FieldEntry>> split_fields(ByteView message) {
    std::vector<FieldEntry> out;
    while (!message.empty()) {
        auto f = read_field(message);
        // One bad field discards the whole list, including the fields already read.
        if (!f || f->number == 0) return std::nullopt;
        FieldEntry e;
        e.number = f->number;
        switch (f->wire_type) {
            case kWireVarint:
                e.kind = FieldKind::Varint;
                e.value = f->value;
                break;
            case kWireBytes:
                e.kind = FieldKind::Bytes;
                e.bytes = f->payload;
                break;
            case kWireFixed32:
                e.kind = FieldKind::Fixed32;
                // Assembled byte by byte, so the result does not depend on the machine's byte
                // order: 00 00 80 3F (hex) becomes 0x3F800000, which as_float reads as 1.0.
                e.fixed32 = static_cast<std::uint32_t>(f->payload[0]) | static_cast<std::uint32_t>(f->payload[1]) << 8 |
                            static_cast<std::uint32_t>(f->payload[2]) << 16 |
                            static_cast<std::uint32_t>(f->payload[3]) << 24;
                break;
            // read_field lets four wire types through, so what is left here is fixed64.
            default:
                e.kind = FieldKind::Fixed64;
                break;
        }
        out.push_back(e);
        message = message.subspan(f->length);
    }
    return out;
}

std::optional<std::uint64_t> find_event_code(ByteView message) { return find_varint_field(message, 2); }

// A missing field and an empty one look the same to the caller. The view is valid while the
// message's memory is.
ByteView audio_view(ByteView message) { return find_bytes_field(message, 3).value_or(ByteView{}); }

Bytes audio_bytes(ByteView message) {
    const ByteView payload = audio_view(message);
    return Bytes(payload.begin(), payload.end());
}

std::optional<SubtitleEvent> read_subtitle_event(ByteView message) {
    auto code = find_event_code(message);
    if (!code) return std::nullopt;
    SubtitleEvent ev;
    switch (*code) {
        case kSourceSubtitle: ev = {{}, Side::Source, Stage::Snapshot}; break;
        case kSourceSubtitleEnd: ev = {{}, Side::Source, Stage::Final}; break;
        case kTranslationSubtitle: ev = {{}, Side::Translation, Stage::Snapshot}; break;
        case kTranslationSubtitleEnd: ev = {{}, Side::Translation, Stage::Final}; break;
        default: return std::nullopt;
    }
    auto text = find_bytes_field(message, 4);
    // Invalid text is treated like missing text: a snapshot is dropped, while a final event is
    // returned with empty text.
    if (text && is_valid_utf8(*text)) {
        ev.text.assign(text_of(*text));
    } else if (ev.stage != Stage::Final) {
        return std::nullopt;
    }
    return ev;
}

// Walks down the nesting: field 1 of the message is the header, its field 5 holds the list, and
// each field 1 in that is an entry with a name in field 1 and a float in field 2. A level that is
// missing or malformed ends the read with no result.
std::optional<UsageCounters> parse_translation_response(ByteView message) {
    auto fields = split_fields(message);
    if (!fields) return std::nullopt;
    bool is_usage = false;
    for (const auto& f : *fields) {
        // A match in any field 2 is enough, unlike find_event_code, which goes by the first one.
        if (f.number == 2 && f.kind == FieldKind::Varint && f.value == kUsageReport) is_usage = true;
    }
    if (!is_usage) return std::nullopt;

    const FieldEntry* header = last_of(*fields, 1, true);
    if (!header) return std::nullopt;
    auto header_fields = split_fields(header->bytes);
    if (!header_fields) return std::nullopt;
    const FieldEntry* list = last_of(*header_fields, 5, true);
    if (!list) return std::nullopt;
    auto entries = split_fields(list->bytes);
    if (!entries) return std::nullopt;

    UsageCounters usage;
    for (const auto& entry : *entries) {
        if (entry.number != 1 || entry.kind != FieldKind::Bytes) continue;
        auto parts = split_fields(entry.bytes);
        // A single bad entry voids the report, so a partial sum is never returned.
        if (!parts) return std::nullopt;
        const FieldEntry* name = last_of(*parts, 1, true);
        if (!name || !is_valid_utf8(name->bytes)) return std::nullopt;
        // Protobuf may leave out a value equal to zero, so a missing field 2 counts as 0 and still
        // marks the counter as present.
        float value = 0.0f;
        if (const FieldEntry* v = last_of(*parts, 2, false)) {
            if (v->kind != FieldKind::Fixed32) return std::nullopt;
            value = v->as_float();
        }
        // Judged as the 32-bit float it was sent as (its subnormals are normal doubles): negative
        // zero and negative subnormals pass, only a real negative count voids the report.
        if (!std::isfinite(value) || (value < 0.0f && std::isnormal(value))) return std::nullopt;
        // Entries with the same name add up: 100 and 50 give 150. An unknown name is passed over,
        // but its value has already been checked.
        if (auto* counter = counter_named(usage, text_of(name->bytes))) {
            *counter = counter->value_or(0.0) + static_cast<double>(value);
        }
    }
    if (!has_total(usage)) return std::nullopt;
    return usage;
}

// A 3-byte chunk returns 2 bytes and keeps the third; the next 3-byte chunk then returns 4,
// starting with the kept byte. The same carry must be passed for each chunk of one stream, in
// order. A byte still pending after the last chunk stays in the carry.
Bytes carry_odd_byte(AudioByteCarry& carry, ByteView chunk) {
    Bytes out;
    out.reserve(chunk.size() + 1);
    if (carry.pending) out.push_back(carry.byte);
    out.insert(out.end(), chunk.begin(), chunk.end());
    // Cleared after its byte has been used and before a new leftover is stored.
    carry = {};
    if (out.size() % 2 == 1) {
        carry.pending = true;
        carry.byte = out.back();
        out.pop_back();
    }
    return out;
}

bool is_valid_utf8(ByteView s) { return utf8::valid({reinterpret_cast<const char*>(s.data()), s.size()}); }

Bytes encode_audio_chunk(std::optional<ByteView> audio) {
    Bytes out;
    out.reserve(16 + (audio ? audio->size() : 0));
    put_audio_format(out);
    // No audio leaves field 14 out, while an empty view writes it with length 0.
    if (audio) put_bytes_field(out, 14, *audio);
    return out;
}

Bytes encode_audio_event(ByteView audio) { return audio_event<Bytes>(audio); }

std::string encode_audio_message(ByteView audio) { return audio_event<std::string>(audio); }

Bytes encode_finish_session() {
    Bytes out;
    // The whole message is two bytes, 10 66 (hex): the tag of field 2 and the value 102.
    put_varint_field(out, 2, kFinishSession);
    return out;
}

}  // namespace vokari::doubao_wire

namespace vokari::doubao {

using namespace vokari::doubao_wire;

std::string service_resource_id() { return std::string(kServiceResourceId); }

// Builds the inner messages first, because each is written behind its own length, and then joins
// them in field order.
Bytes encode_start_session(std::string_view session_id, std::string_view source_language,
                           std::string_view target_language, const std::optional<SpeakerSetting>& speaker,
                           std::string_view platform) {
    Bytes header;
    put_text_field(header, 4, kServiceResourceId);
    put_text_field(header, 6, session_id);
    // The zero is written out, although a protobuf reader would assume it for a missing number.
    put_varint_field(header, 7, 0);

    Bytes client;
    put_text_field(client, 1, "vokari");
    put_text_field(client, 3, platform);

    Bytes request;
    put_text_field(request, 1, "s2s");
    put_text_field(request, 2, source_language);
    put_text_field(request, 3, target_language);
    // Without a speaker, fields 4, 7 and 8 are all absent; for a voice that is not cloned just
    // field 7 is.
    if (speaker) {
        put_text_field(request, 4, speaker->speaker);
        if (speaker->cloned) put_varint_field(request, 7, 1);
        put_text_field(request, 8, speaker->model);
    }

    // The format fields without samples, sent twice below as fields 4 and 5. Field 4 is also where
    // audio_event puts its chunk.
    Bytes format = encode_audio_chunk(std::nullopt);
    Bytes out;
    put_bytes_field(out, 1, header);
    put_varint_field(out, 2, kStartSession);
    put_bytes_field(out, 3, client);
    put_bytes_field(out, 4, format);
    put_bytes_field(out, 5, format);
    put_bytes_field(out, 6, request);
    return out;
}

}  // namespace vokari::doubao
