/*
 * Checks the hand-written protobuf reading and writing behind the speech translation messages.
 * Input is built from hex text or with the small Msg writer, which can also produce malformed or
 * unexpected fields, and is passed to the scanners, the event and usage readers and the audio
 * carry. The encoder tests go the other way: they compare exact bytes, or split the encoded
 * message and look at its fields. Many tests are tables, where a new case is one more row.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "vokari/provider_wire/doubao_wire.hpp"

using namespace vokari::doubao_wire;
namespace doubao = vokari::doubao;

namespace {

// Turns hex text into bytes, skipping spaces between them. The two digits of a byte have to stand
// together, and only hex digits and spaces are expected.
Bytes hex(std::string_view h) {
    Bytes out;
    // Setting bit 0x20 lowers a letter, so A and a both give 10.
    auto nib = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (std::size_t i = 0; i < h.size();) {
        if (h[i] == ' ') { ++i; continue; }
        out.push_back(static_cast<std::uint8_t>(nib(h[i]) << 4 | nib(h[i + 1])));
        i += 2;
    }
    return out;
}

// A tiny protobuf writer for fixtures (any field number, any wire type).
struct Msg {
    Bytes b;
    // Writes seven bits at a time, lowest first, with the top bit set while more follow. 150 is at
    // least 128, so it gives 0x96, then the remaining 1 gives 0x01.
    Msg& varint_raw(std::uint64_t v) {
        while (v >= 0x80) { b.push_back(static_cast<std::uint8_t>(v | 0x80)); v >>= 7; }
        b.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    // The tag packs the field number above three bits of wire type: field 2 as a varint is 0x10,
    // field 4 with a length is 0x22.
    Msg& tag(std::uint64_t n, int wt) { return varint_raw(n << 3 | static_cast<std::uint64_t>(wt)); }
    Msg& v(std::uint64_t n, std::uint64_t value) { return tag(n, 0).varint_raw(value); }
    // Writes a length-delimited field: tag, payload size, payload. Text and nested messages go
    // through here too, so a nested message has to be complete before it is added.
    Msg& s(std::uint64_t n, ByteView p) {
        tag(n, 2).varint_raw(p.size());
        b.insert(b.end(), p.begin(), p.end());
        return *this;
    }
    Msg& s(std::uint64_t n, std::string_view t) { return s(n, view_of(t)); }
    Msg& s(std::uint64_t n, const Msg& m) { return s(n, ByteView(m.b)); }
    Msg& f32(std::uint64_t n, float f) {
        tag(n, 5);
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        // Fixed32 values go out lowest byte first whatever the host's byte order: 1.0f,
        // 0x3F800000, becomes 00 00 80 3F.
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
        return *this;
    }
    // The view points into this message's buffer, so it is valid only while the message lives and
    // is not added to.
    operator ByteView() const { return b; }
};

// Builds a usage event the way the parser expects it: each name and value is an entry in field 1
// of a list, the list is field 5 of the header, and the header is field 1 of the message, next to
// the event code in field 2. Repeated names stay separate entries.
Msg usage_report(std::initializer_list<std::pair<std::string, float>> entries) {
    Msg list;
    for (const auto& [name, value] : entries) list.s(1, Msg().s(1, name).f32(2, value));
    return Msg().s(1, Msg().v(3, 0).s(5, list)).v(2, kUsageReport);
}

}  // namespace

TEST(DoubaoVarint, DecodesAndRefusesTable) {
    // length is the number of bytes the varint took, which may be fewer than were given: 05 ff
    // decodes as 5 with length 1.
    struct Case { const char* bytes; std::optional<std::uint64_t> value; std::size_t length; };
    // Nine bytes carry 63 bits, which leaves a single bit of a 64-bit value for the tenth. That is
    // why 01 is accepted there and 02 is refused.
    const Case cases[] = {
        {"00", 0, 1},
        {"96 01", 150, 2},
        {"ff ff ff ff ff ff ff ff ff 01", std::numeric_limits<std::uint64_t>::max(), 10},
        {"80 80 80 80 80 80 80 80 80 01", std::uint64_t{1} << 63, 10},
        {"80 80 80 80 80 80 80 80 80 02", std::nullopt, 0},    // tenth byte beyond bit 63
        {"80 80 80 80 80 80 80 80 80 81 00", std::nullopt, 0}, // tenth byte continues
        {"80 80 80 80 80 80 80 80 80", std::nullopt, 0},       // ends mid-varint
        {"", std::nullopt, 0},
        {"05 ff", 5, 1},
    };
    for (const auto& c : cases) {
        auto r = decode_varint(hex(c.bytes));
        // Compared before the value is read, so a case that should have been refused never
        // dereferences an empty result.
        ASSERT_EQ(r.has_value(), c.value.has_value()) << c.bytes;
        if (r) {
            EXPECT_EQ(r->value, *c.value) << c.bytes;
            EXPECT_EQ(r->length, c.length) << c.bytes;
        }
    }
}

TEST(DoubaoFieldScan, FindStopsAtFixedWidthButSplitWalksOver) {
    // Field 1 is a fixed32 of four zero bytes, followed by field 2 with the varint 150. The
    // single-field search gives up at the fixed32, while the splitter knows its width and goes on
    // to the second field.
    Bytes m = hex("0D 00 00 00 00 10 96 01");
    EXPECT_FALSE(find_varint_field(m, 2));
    auto fields = split_fields(m);
    ASSERT_TRUE(fields);
    ASSERT_EQ(fields->size(), 2u);
    EXPECT_EQ((*fields)[0].kind, FieldKind::Fixed32);
    EXPECT_EQ((*fields)[1].value, 150u);
}

TEST(DoubaoFieldScan, FindRulesTable) {
    // When a field is repeated, the search returns its first occurrence. The usage parser differs
    // and takes the last header and list.
    Msg two_texts = Msg().s(4, "first").s(4, "second");
    auto first = find_bytes_field(two_texts, 4);
    ASSERT_TRUE(first);
    EXPECT_EQ(text_of(*first), "first");

    // The wanted number with the other wire type is passed over.
    Msg mixed = Msg().s(2, "x").v(2, 7);
    EXPECT_EQ(find_varint_field(mixed, 2), 7u);
    EXPECT_EQ(text_of(*find_bytes_field(mixed, 2)), "x");

    // A payload running past the end, a truncated tag, and a missing field all give nothing.
    EXPECT_FALSE(find_bytes_field(hex("22 05 61 62"), 4));
    // The byte is the tag of the wanted field with no value behind it.
    EXPECT_FALSE(find_varint_field(hex("10"), 2));
    EXPECT_FALSE(find_varint_field(hex("08 01"), 2));
    EXPECT_FALSE(find_varint_field(Bytes{}, 2));
    // An empty length-delimited field 1 comes first and has to be stepped over to reach the code
    // in field 2.
    EXPECT_EQ(find_event_code(hex("0A 00 10 96 01")), 150u);
}

TEST(DoubaoFieldScan, SplitRefusesTable) {
    const char* refused[] = {
        "1B",          // group start, field 3
        "1C",          // group end
        "0E 00",       // wire type 6
        "0F 00",       // wire type 7
        "00 01",       // field number 0
        "09 00 00 00", // fixed64 cut short
        "0D 00 00",    // fixed32 cut short
        "12 03 61",    // length past the end
        "10 80",       // varint cut short
    };
    // One bad field refuses the whole message; the fields before it are not returned.
    for (const char* h : refused) EXPECT_FALSE(split_fields(hex(h))) << h;
    auto empty = split_fields(Bytes{});
    // No bytes at all is a valid message without fields, so the result holds an empty list instead
    // of being a refusal.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    auto f64 = split_fields(hex("09 01 02 03 04 05 06 07 08 10 01"));
    ASSERT_TRUE(f64);
    ASSERT_EQ(f64->size(), 2u);
    EXPECT_EQ((*f64)[0].kind, FieldKind::Fixed64);
    // The eight bytes are stepped over but not handed out, so a caller learns only that the field
    // was there.
    EXPECT_TRUE((*f64)[0].bytes.empty());
}

TEST(DoubaoSubtitle, EventsTable) {
    struct Case {
        std::uint64_t code;
        std::optional<std::string> text;  // field 4; nullopt: none
        std::optional<SubtitleEvent> want;
    };
    // The end events always produce a Final event, with empty text when field 4 is missing or not
    // valid UTF-8, so the end of a sentence is not lost. A snapshot in the same state gives
    // nothing.
    const Case cases[] = {
        {kSourceSubtitle, "你好", SubtitleEvent{"你好", Side::Source, Stage::Snapshot}},
        {kSourceSubtitleEnd, "hello", SubtitleEvent{"hello", Side::Source, Stage::Final}},
        {kTranslationSubtitle, "hi", SubtitleEvent{"hi", Side::Translation, Stage::Snapshot}},
        {kTranslationSubtitleEnd, "hi", SubtitleEvent{"hi", Side::Translation, Stage::Final}},
        {kTranslationSubtitleEnd, std::nullopt, SubtitleEvent{"", Side::Translation, Stage::Final}},
        {kSourceSubtitleEnd, std::nullopt, SubtitleEvent{"", Side::Source, Stage::Final}},
        {kTranslationSubtitle, std::nullopt, std::nullopt},
        {kSourceSubtitle, std::nullopt, std::nullopt},
        {kSourceSubtitle, std::string("\xC0\xAF"), std::nullopt},                          // overlong
        {kSourceSubtitleEnd, std::string("\xED\xA0\x80"), SubtitleEvent{"", Side::Source, Stage::Final}},  // surrogate
        {kSessionStarted, "x", std::nullopt},
    };
    for (const auto& c : cases) {
        Msg m = Msg().v(2, c.code);
        // Leaving field 4 out differs from sending it empty, so the table uses nullopt for a
        // missing field.
        if (c.text) m.s(4, *c.text);
        EXPECT_EQ(read_subtitle_event(m), c.want) << c.code;
    }
}

TEST(DoubaoUsage, ReportsTable) {
    UsageCounters summed;
    // The sum of the two entries, 10 and 5, under the same name in the first case.
    summed.output_audio_tokens = 15;
    UsageCounters pair;
    pair.input_tokens = 3;
    pair.output_tokens = 4;
    UsageCounters neg_zero;
    neg_zero.total_tokens = -0.0;
    UsageCounters neg_sub;
    // Widened from float, because the field travels as one. The double literal would be a slightly
    // different number, as the float rounds to the nearest subnormal.
    neg_sub.input_audio_tokens = static_cast<double>(-1e-45f);
    struct Case {
        const char* name;
        Msg msg;
        std::optional<UsageCounters> want;
    };
    // One unusable number voids the whole report: the valid total of 5 is dropped along with the
    // input count of -1. Names the parser does not know are skipped, so the entry called other
    // does not disturb the input and output counts beside it.
    const Case cases[] = {
        {"same counter twice adds", usage_report({{"output_audio_tokens", 10}, {"output_audio_tokens", 5}}), summed},
        {"input and output", usage_report({{"input_tokens", 3}, {"output_tokens", 4}, {"other", 9}}), pair},
        {"negative normal voids", usage_report({{"total_tokens", 5}, {"input_tokens", -1}}), std::nullopt},
        {"negative zero passes", usage_report({{"total_tokens", -0.0f}}), neg_zero},
        {"negative subnormal passes", usage_report({{"input_audio_tokens", -1e-45f}}), neg_sub},
        {"infinite voids", usage_report({{"total_tokens", std::numeric_limits<float>::infinity()}}), std::nullopt},
        {"nan voids", usage_report({{"total_tokens", std::numeric_limits<float>::quiet_NaN()}}), std::nullopt},
        {"unknown names only", usage_report({{"audio_seconds", 4}}), std::nullopt},
        {"input alone has no total", usage_report({{"input_tokens", 4}}), std::nullopt},
        {"other event", Msg().s(1, Msg().s(5, Msg().s(1, Msg().s(1, "total_tokens").f32(2, 1)))).v(2, 152), std::nullopt},
        {"no header", Msg().v(2, kUsageReport), std::nullopt},
        {"value of the wrong wire type", Msg().s(1, Msg().s(5, Msg().s(1, Msg().s(1, "total_tokens").v(2, 4)))).v(2, kUsageReport), std::nullopt},
        {"entry without a name", Msg().s(1, Msg().s(5, Msg().s(1, Msg().f32(2, 4)))).v(2, kUsageReport), std::nullopt},
        {"name not UTF-8", Msg().s(1, Msg().s(5, Msg().s(1, Msg().s(1, "\xff").f32(2, 4)))).v(2, kUsageReport), std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = parse_translation_response(c.msg);
        // Checked first, as the comparison below dereferences both sides.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(*got, *c.want) << c.name;
        }
    }
}

TEST(DoubaoUsage, TakesTheLastHeaderAndList) {
    Msg early = Msg().s(5, Msg().s(1, Msg().s(1, "total_tokens").f32(2, 1)));
    Msg late = Msg().s(5, Msg().s(1, Msg().s(1, "total_tokens").f32(2, 2)))
                   .s(5, Msg().s(1, Msg().s(1, "total_tokens").f32(2, 3)));
    // The event code stands between the two headers, so the parser cannot stop at the code or at
    // the first header. Within the later header the second list wins, which makes the total 3 and
    // not 2 or a sum.
    auto got = parse_translation_response(Msg().s(1, early).v(2, kUsageReport).s(1, late));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->total_tokens, 3.0);
    // An entry without a value counts as 0.
    auto zero = parse_translation_response(Msg().s(1, Msg().s(5, Msg().s(1, Msg().s(1, "total_tokens")))).v(2, kUsageReport));
    ASSERT_TRUE(zero);
    // A missing value is accepted here, while a value of the wrong wire type in the table above
    // yields no report.
    EXPECT_EQ(zero->total_tokens, 0.0);
}

TEST(DoubaoAudio, CarryKeepsSamplesWhole) {
    AudioByteCarry carry;
    // Half a sample cannot be passed on, so the byte is held and nothing comes out.
    EXPECT_EQ(carry_odd_byte(carry, hex("01")), Bytes{});
    // The held 01 goes in front of the three new bytes, making four, and nothing is left to carry.
    EXPECT_EQ(carry_odd_byte(carry, hex("02 03 04")), hex("01 02 03 04"));
    EXPECT_FALSE(carry.pending);

    // Chunks of 3, 3 and 2 bytes come out as 2, 4 and 2.
    AudioByteCarry c2;
    EXPECT_EQ(carry_odd_byte(c2, hex("0a 0b 0c")).size(), 2u);
    // 0c was left over from the first chunk and leads this one, so the order of the bytes is kept
    // across chunks.
    EXPECT_EQ(carry_odd_byte(c2, hex("0d 0e 0f")), hex("0c 0d 0e 0f"));
    EXPECT_EQ(carry_odd_byte(c2, hex("10 11")).size(), 2u);
    EXPECT_FALSE(c2.pending);

    EXPECT_EQ(audio_bytes(Msg().v(2, kSpeechAudio).s(3, "abc")), hex("61 62 63"));
    // A speech event without field 3 gives empty audio, not an error.
    EXPECT_TRUE(audio_bytes(Msg().v(2, kSpeechAudio)).empty());
}

TEST(DoubaoEncode, FixedMessages) {
    EXPECT_EQ(encode_finish_session(), hex("10 66"));
    // Without samples the chunk holds only its format fields, 12 bytes in all.
    EXPECT_EQ(encode_audio_chunk(std::nullopt), hex("22 03 70 63 6D 38 80 7D 40 10 48 01"));
    Bytes frame(2560, 0x11);
    Bytes up = encode_audio_event(frame);
    // The chunk is 12 format bytes, 3 for the tag and length of the samples, and 2560 samples
    // bytes, 2575 together. The event code and the chunk's own tag and length take 3 bytes each,
    // which gives 2581.
    ASSERT_EQ(up.size(), 2581u);
    EXPECT_EQ(Bytes(up.begin(), up.begin() + 8), hex("10 C8 01 22 8F 14 22 03"));
    EXPECT_EQ(Bytes(up.end() - 2560, up.end()), frame);
    EXPECT_EQ(find_event_code(up), kAudioUpload);
}

// The upload is written in one pass; its lengths must match the chunk built on its own, also where
// a length takes one more varint byte.
TEST(DoubaoEncode, AudioEventHoldsItsChunk) {
    // The sizes sit around places where a length grows. With 113 bytes the chunk is 12 + 2 + 113 =
    // 127 long and its length fits one byte; with 114 it is 128 and needs two. From 127 to 128 the
    // same happens to the length of the samples themselves.
    for (std::size_t samples_bytes : {0u, 1u, 113u, 114u, 127u, 128u, 2560u, 16371u, 16372u, 40000u}) {
        SCOPED_TRACE(samples_bytes);
        Bytes frame(samples_bytes);
        // A varying pattern, so shifted or misplaced samples would not compare equal.
        for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 7);
        const Bytes up = encode_audio_event(frame);
        auto fields = split_fields(up);
        ASSERT_TRUE(fields);
        ASSERT_EQ(fields->size(), 2u);
        EXPECT_EQ((*fields)[0].number, 2u);
        EXPECT_EQ((*fields)[0].value, kAudioUpload);
        EXPECT_EQ((*fields)[1].number, 4u);
        EXPECT_EQ(Bytes((*fields)[1].bytes.begin(), (*fields)[1].bytes.end()), encode_audio_chunk(ByteView(frame)));
        // The string form must carry exactly the same bytes as the byte form.
        const std::string message = encode_audio_message(frame);
        EXPECT_EQ(Bytes(message.begin(), message.end()), up);
    }
}

TEST(DoubaoEncode, StartSessionFields) {
    // Dereferences without a check, so it is only for messages that the encoder is expected to
    // have built correctly.
    auto fields_of = [](ByteView m) { return *split_fields(m); };
    auto numbers = [](const std::vector<FieldEntry>& fs) {
        std::vector<std::uint64_t> n;
        for (const auto& f : fs) n.push_back(f.number);
        return n;
    };
    Bytes plain = doubao::encode_start_session("sid-1", "zh", "en", std::nullopt, "macos");
    auto top = fields_of(plain);
    // Comparing the whole list of numbers pins the order as well, and shows up any field that was
    // added or left out. The indexes below rely on it: top[5] is field 6.
    EXPECT_EQ(numbers(top), (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(top[1].value, kStartSession);
    // Fields 4 and 5 both hold the chunk without samples, so they describe the format and carry no
    // audio.
    EXPECT_EQ(Bytes(top[3].bytes.begin(), top[3].bytes.end()), encode_audio_chunk(std::nullopt));
    EXPECT_EQ(Bytes(top[4].bytes.begin(), top[4].bytes.end()), encode_audio_chunk(std::nullopt));

    auto header = fields_of(top[0].bytes);
    EXPECT_EQ(numbers(header), (std::vector<std::uint64_t>{4, 6, 7}));
    EXPECT_EQ(text_of(header[0].bytes), "volc.service_type.10053");
    EXPECT_EQ(text_of(header[1].bytes), "sid-1");
    EXPECT_EQ(header[2].kind, FieldKind::Varint);
    // The zero is written out as a field of its own instead of being omitted as a default.
    EXPECT_EQ(header[2].value, 0u);

    auto client = fields_of(top[2].bytes);
    EXPECT_EQ(numbers(client), (std::vector<std::uint64_t>{1, 3}));
    EXPECT_EQ(text_of(client[0].bytes), "vokari");
    EXPECT_EQ(text_of(client[1].bytes), "macos");

    auto request = fields_of(top[5].bytes);
    // Without a speaker setting the request ends at field 3; the speaker fields below appear only
    // when one is given.
    EXPECT_EQ(numbers(request), (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(text_of(request[0].bytes), "s2s");
    EXPECT_EQ(text_of(request[1].bytes), "zh");
    EXPECT_EQ(text_of(request[2].bytes), "en");

    Bytes fixed_msg = doubao::encode_start_session(
        "s", "zh", "en", doubao::SpeakerSetting{"zh_female_vv_uranus_bigtts", "seed-tts-2.0", false}, "macos");
    auto fixed = fields_of(fields_of(fixed_msg)[5].bytes);
    // With the flag false, field 7 is absent altogether, not sent as 0, so index 4 is field 8.
    EXPECT_EQ(numbers(fixed), (std::vector<std::uint64_t>{1, 2, 3, 4, 8}));
    EXPECT_EQ(text_of(fixed[4].bytes), "seed-tts-2.0");

    Bytes cloned_msg =
        doubao::encode_start_session("s", "zh", "en", doubao::SpeakerSetting{"S_abc", "seed-icl-2.0", true}, "macos");
    auto cloned = fields_of(fields_of(cloned_msg)[5].bytes);
    // With the flag true, field 7 appears with the value 1 and moves field 8 to index 5.
    EXPECT_EQ(numbers(cloned), (std::vector<std::uint64_t>{1, 2, 3, 4, 7, 8}));
    EXPECT_EQ(text_of(cloned[3].bytes), "S_abc");
    EXPECT_EQ(cloned[4].value, 1u);
}

TEST(DoubaoUtf8, ValidatorTable) {
    struct Case { std::string bytes; bool ok; };
    // The refused rows cover overlong forms, a surrogate, code points above U+10FFFF, a sequence
    // cut short and a continuation byte on its own.
    const Case cases[] = {
        {"", true}, {"abc", true}, {"\xE4\xBD\xA0", true}, {"\xF0\x9F\x98\x80", true},
        {"\xC0\x80", false}, {"\xE0\x80\x80", false}, {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false},
        {"\xE4\xBD", false}, {"\x80", false}, {"\xF5\x80\x80\x80", false},
    };
    // A failure prints the length of the input, since the bytes themselves may not be valid text.
    for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(view_of(c.bytes)), c.ok) << c.bytes.size();
}
