/*
 * Pins down how the session-media records read from JSON, which message each kind of fault gives,
 * and the exact text the records write. Many read cases take a valid fixture or literal, damage
 * one member and hand it to read_error, which gives an empty string when the record reads and the
 * error message otherwise. A repeated member goes through deserialize_error instead, since the
 * strict parse of the text is what catches it. The write cases compare complete strings, so member
 * order and escaping are part of the contract. The last cases cover TokenUsage arithmetic, where
 * an absent counter differs from a zero one.
 */
#include "vokari/api/records.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "wire_fixtures.hpp"

namespace vokari::api {
namespace {

using ::testing::HasSubstr;
using testing::parse;
using testing::read_error;

// The table fixes the rule: 1 to 96 characters, a letter or digit first, and after that also '-',
// '.' and '_'. Lengths 96 and 97 sit on either side of the upper limit. The case with an embedded
// NUL passes its length 3 explicitly, because a string built from the bare literal would end at
// "a" and be valid.
TEST(OpaqueId, Rule) {
    struct Case {
        std::string id;
        bool valid;
    };
    const Case cases[] = {
        {"a", true},
        {"7", true},
        {std::string(96, 'x'), true},
        {"", false},
        {std::string(97, 'x'), false},
        {"-a", false},
        {".a", false},
        {"_a", false},
        {"a-", true},
        {"a.", true},
        {"a_", true},
        {"A-b.c_9-._", true},
        {"0f8fad5b-d9cb-469f-a165-70867728950e", true},
        {"a b", false},
        {"a/b", false},
        {"a:b", false},
        {"a\xc3\xa9", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        auto r = validate_opaque_id(c.id);
        EXPECT_EQ(static_cast<bool>(r), c.valid) << c.id;
        // Both entry points are held to the same verdict, so a change to the rule in one of them
        // alone fails here.
        EXPECT_EQ(is_opaque_id(c.id), c.valid) << c.id;
        if (r) {
            EXPECT_EQ(*r, c.id);
        } else {
            EXPECT_EQ(r.error().message, "invalid opaque session-media ID");
        }
    }
}

// Both limits are inclusive: 8000 and 192000 pass, while 7999 and 192001 fail. Inside them 11025
// is accepted too, so a rate need not be a multiple of 8000.
TEST(PcmRate, Bounds) {
    for (std::uint32_t rate : {8000u, 11025u, 44100u, 48000u, 192000u}) EXPECT_TRUE(validate_pcm_rate(rate)) << rate;
    for (std::uint32_t rate : {0u, 7999u, 192001u, 4294967295u}) {
        auto r = validate_pcm_rate(rate);
        ASSERT_FALSE(r) << rate;
        EXPECT_EQ(r.error().message, "unsupported canonical mono PCM rate");
    }
}

TEST(RunIdentityRead, Table) {
    struct Case {
        const char* text;
        const char* error;  // "" when the record reads
    };
    // Either member order reads, and so does a positional array with exactly two elements. The
    // generation must be an integer token from 1 to 18446744073709551615: 1.0 and 1e0 equal one
    // but are refused as floating point. The value one above the maximum is reported as a wrong
    // type, whereas 0 and -1 are reported as wrong values.
    const Case cases[] = {
        {R"({"run_id":"r1","generation":1})", ""},
        {R"({"generation":1,"run_id":"r1"})", ""},
        {R"({"run_id":"r1","generation":18446744073709551615})", ""},
        {R"({"run_id":"r1","generation":0})", "invalid value: integer `0`, expected a nonzero u64"},
        {R"({"run_id":"r1","generation":-1})", "invalid value: integer `-1`, expected u64"},
        {R"({"run_id":"r1","generation":18446744073709551616})", "invalid type"},
        {R"({"run_id":"r1","generation":1.0})", "invalid type: floating point"},
        {R"({"run_id":"r1","generation":1e0})", "invalid type: floating point"},
        {R"({"run_id":"r1","generation":"1"})", "invalid type: string"},
        {R"({"run_id":"r1","generation":null})", "invalid type: null"},
        {R"({"run_id":"r1","generation":1,"extra":0})", "unknown field `extra`, expected `run_id` or `generation`"},
        {R"({"run_id":"r1"})", "missing field `generation`"},
        {R"({})", "missing field `run_id`"},
        {R"({"run_id":"-r1","generation":1})", "invalid opaque session-media ID"},
        {R"({"run_id":7,"generation":1})", "invalid type: integer `7`"},
        {R"(["r1",1])", ""},
        {R"(["r1"])", "invalid length 1, expected struct RunIdentity with 2 elements"},
        {R"([])", "invalid length 0, expected struct RunIdentity with 2 elements"},
        {R"(["r1",1,2])", "invalid length 3"},
        {R"("r1")", "invalid type: string \"r1\", expected struct RunIdentity"},
        {R"(null)", "expected struct RunIdentity"},
    };
    for (const Case& c : cases) {
        // Parsing and reading are separate steps that can both fail. Their messages are folded
        // into one string, so a case need not say which step refuses it.
        auto parsed = parse_frame_text(c.text);
        std::string error;
        if (!parsed) {
            error = parsed.error().message;
        } else {
            error = read_error<RunIdentity>(*parsed);
        }
        // Success needs its own equality check, because HasSubstr with an empty string matches any
        // message and would let an unexpected error pass.
        if (std::string_view(c.error).empty()) {
            EXPECT_EQ(error, "") << c.text;
        } else {
            EXPECT_THAT(error, HasSubstr(c.error)) << c.text;
        }
    }
    // A member given twice is refused by the strict parse, at any depth.
    EXPECT_THAT(testing::deserialize_error<RunIdentity>(R"({"run_id":"a","run_id":"b","generation":1})"),
                HasSubstr("duplicate field `run_id`"));
    // Here the repeated member sits inside "run", one level down, and the message names that inner
    // member.
    EXPECT_THAT(
        testing::deserialize_error<Identity>(
            R"({"run":{"run_id":"a","generation":1,"generation":2},"runtime_instance_id":"r","client_instance_id":"c"})"),
        HasSubstr("duplicate field `generation`"));
}

TEST(RecordRead, UnknownMembersAreRefusedAtEveryDepth) {
    Json scope = testing::scope_json();
    // The stray member goes two levels below the scope, so the refusal has to come from the nested
    // run identity reader and travel up unchanged.
    scope["identity"]["run"]["note"] = "x";
    EXPECT_THAT(read_error<Scope>(scope), HasSubstr("unknown field `note`"));
    Json span = testing::span_json();
    span["delivery"]["format"]["channels"] = 1;
    EXPECT_THAT(read_error<Span>(span), HasSubstr("unknown field `channels`, expected `rate_hz`"));
}

TEST(RecordRead, FirstFaultInTheTextDecides) {
    // Both members are wrong; the one that comes first in the text names the error.
    Json j = parse(R"({"generation":0,"run_id":"-"})");
    // The generation stands first in this text, so its zero is reported and the bad run_id is not.
    // This relies on Json keeping members in text order and on the reader walking them in that
    // order.
    EXPECT_THAT(read_error<RunIdentity>(j), HasSubstr("nonzero"));
    Json k = parse(R"({"run_id":"-","generation":0})");
    EXPECT_EQ(read_error<RunIdentity>(k), "invalid opaque session-media ID");
}

TEST(SampleRange, OrderCheck) {
    // Equal ends form a valid empty range; only begin greater than end is refused.
    EXPECT_TRUE(read_sample_range(parse(R"({"begin":5,"end":5})")));
    auto reversed = read_sample_range(parse(R"({"begin":6,"end":5})"));
    ASSERT_FALSE(reversed);
    EXPECT_EQ(reversed.error().message, "reversed sample range");
    // The record alone carries no order rule.
    EXPECT_TRUE(RangeWire::from_json(parse(R"({"begin":6,"end":5})")));
    // A span applies the order check to its range even though RangeWire alone does not, so 481 to
    // 480 fails when read as part of a span.
    Json span = testing::span_json();
    span["range"] = parse(R"({"begin":481,"end":480})");
    EXPECT_EQ(read_error<Span>(span), "reversed sample range");
}

TEST(OutputDeliveryRead, FormatRate) {
    struct Case {
        std::uint64_t rate;
        const char* error;
    };
    // The rate passes two checks in turn. 4294967296 is 2^32, one more than a u32 can hold, so it
    // fails as an integer before the 8000 to 192000 rule is applied and gives a different message.
    const Case cases[] = {
        {8000, ""},
        {192000, ""},
        {7999, "unsupported canonical mono PCM rate"},
        {192001, "unsupported canonical mono PCM rate"},
        {4294967296, "invalid value: integer `4294967296`, expected u32"},
    };
    for (const Case& c : cases) {
        Json j = testing::delivery_json();
        j["format"]["rate_hz"] = c.rate;
        // Full equality also covers the passing rows, since read_error gives an empty string when
        // the record reads.
        EXPECT_EQ(read_error<OutputDelivery>(j), c.error) << c.rate;
    }
}

TEST(OutputDeliveryRead, NonzeroAndOpaqueMembers) {
    for (const char* member : {"policy_epoch", "utterance_sequence"}) {
        // The fixture is built anew on each pass, so exactly one member is wrong at a time and the
        // error can only come from that one.
        Json j = testing::delivery_json();
        j[member] = 0;
        EXPECT_THAT(read_error<OutputDelivery>(j), HasSubstr("nonzero")) << member;
    }
    for (const char* member : {"delivery_id", "content_stream_id", "utterance_id"}) {
        Json j = testing::delivery_json();
        j[member] = "";
        EXPECT_EQ(read_error<OutputDelivery>(j), "invalid opaque session-media ID") << member;
    }
    Json j = testing::delivery_json();
    j["direction"] = "both";
    EXPECT_THAT(read_error<OutputDelivery>(j), HasSubstr("unknown variant `both`, expected `speak` or `listen`"));
    // Variant names are case-sensitive: the lower-case wire name "speak" is listed as expected,
    // and "Speak" is refused.
    j["direction"] = "Speak";
    EXPECT_THAT(read_error<OutputDelivery>(j), HasSubstr("unknown variant `Speak`"));
}

TEST(SpanRead, PresentationMs) {
    Json j = testing::span_json();
    // The largest u32, 2^32 - 1, still reads; the next value does not.
    j["presentation_ms"] = 4294967295ull;
    EXPECT_EQ(read_error<Span>(j), "");
    j["presentation_ms"] = 4294967296ull;
    EXPECT_THAT(read_error<Span>(j), HasSubstr("expected u32"));
    // Starting from a clean span removes the oversized presentation_ms, which could otherwise be
    // the fault that is reported.
    j = testing::span_json();
    j["transport_epoch"] = 0;
    EXPECT_THAT(read_error<Span>(j), HasSubstr("nonzero"));
}

TEST(OutputCaptionRead, Variants) {
    Json j = testing::caption_json("");
    EXPECT_EQ(read_error<OutputCaption>(j), "");
    j["phase"] = "Final";
    EXPECT_THAT(read_error<OutputCaption>(j),
                HasSubstr("unknown variant `Final`, expected one of `delta`, `snapshot`, `final`"));
    // The phase is made valid again before the side is broken, so that the side is the only
    // remaining fault.
    j["phase"] = "snapshot";
    j["side"] = "target";
    EXPECT_THAT(read_error<OutputCaption>(j), HasSubstr("expected `source` or `translation`"));
    j = testing::caption_json();
    j["turn"] = 0;
    EXPECT_THAT(read_error<OutputCaption>(j), HasSubstr("nonzero"));
}

// The expected strings follow the order of the members in the record with no blanks between
// tokens. Reordering what to_json emits breaks this even though readers accept members in any
// order.
TEST(RecordWrite, CompactInDeclarationOrder) {
    OutputDelivery d;
    d.run = {"run-1", 3};
    d.direction = Direction::Listen;
    d.policy_epoch = 1;
    d.delivery_id = "d\"1";  // writing applies no check, and escapes
    d.content_stream_id = "c";
    d.utterance_id = "u";
    // The largest u64 must come out with all its digits. A detour through double would round it,
    // as a double holds only 53 significant bits.
    d.utterance_sequence = 18446744073709551615ull;
    d.format.rate_hz = 16000;
    d.begin_sample = 0;
    EXPECT_EQ(*to_text(d.to_json()),
              R"({"run":{"run_id":"run-1","generation":3},"direction":"listen","policy_epoch":1,"delivery_id":"d\"1",)"
              R"("content_stream_id":"c","utterance_id":"u","utterance_sequence":18446744073709551615,)"
              R"("format":{"rate_hz":16000},"begin_sample":0})");
    Identity id{{"r", 1}, "rt", "cl"};
    EXPECT_EQ(*to_text(id.to_json()),
              R"({"run":{"run_id":"r","generation":1},"runtime_instance_id":"rt","client_instance_id":"cl"})");
    EXPECT_EQ(*to_text(RangeWire{1, 2}.to_json()), R"({"begin":1,"end":2})");
}

TEST(RecordWrite, InvalidUtf8IsAnEncodingError) {
    // The byte 0xff never occurs in valid UTF-8. Building the Json value does not report it; the
    // failure appears when to_text turns that value into text.
    RunIdentity bad{"r\xff", 1};
    auto text = to_text(bad.to_json());
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().kind, "API_ENCODING");
}

TEST(RecordWrite, RoundTrips) {
    testing::expect_round_trip(RunIdentity{"run.1", 7});
    testing::expect_round_trip(Identity{{"r", 1}, "rt", "cl"});
    testing::expect_round_trip(Scope{{{"r", 1}, "rt", "cl"}, 9});
    testing::expect_round_trip(RangeWire{5, 5});
    testing::expect_round_trip(PcmWire{8000});
    // The results of from_json are dereferenced unchecked here, so the fixtures must stay readable
    // or this has undefined behavior instead of a plain test failure.
    testing::expect_round_trip(*OutputDelivery::from_json(testing::delivery_json("listen")));
    testing::expect_round_trip(*OutputCaption::from_json(testing::caption_json("字幕 \"quoted\"\n")));
    testing::expect_round_trip(*Span::from_json(testing::span_json()));
}

TEST(Enumerations, WireNamesAndOneByteLayout) {
    EXPECT_EQ(to_string(Direction::Listen), "listen");
    EXPECT_EQ(to_string(CaptionSide::Translation), "translation");
    EXPECT_EQ(to_string(CaptionPhase::Snapshot), "snapshot");
    EXPECT_EQ(to_string(ControlPhase::Recovering), "recovering");
    // Checked at compile time, so widening the underlying type of either enumeration stops the
    // build.
    static_assert(sizeof(Direction) == 1 && sizeof(ControlPhase) == 1);
    EXPECT_EQ(*read_control_phase(Json("stopped")), ControlPhase::Stopped);
    // The list keeps the order of the text, here listen before speak. One unknown name refuses the
    // whole list, as the next check shows.
    EXPECT_EQ(*read_directions(parse(R"(["listen","speak"])")), (std::vector{Direction::Listen, Direction::Speak}));
    EXPECT_FALSE(read_directions(parse(R"(["listen","both"])")));
    EXPECT_EQ(*to_text(directions_to_json({})), "[]");
}

// A present total_tokens wins, even when it is 0. Next comes the sum of input_tokens and
// output_tokens, but only if both are present: 3 + 4 = 7. Otherwise the detailed counters that are
// present are added: in_detail ignores its input_tokens of 3 and gives 2, and details gives 1.5 +
// 2 + 0.25 = 3.75. Without any detailed counter, as in out_only, there is no total.
TEST(TokenUsageTotal, Table) {
    struct Case {
        TokenUsage usage;
        std::optional<double> total;
    };
    TokenUsage full;
    full.total_tokens = 10;
    full.input_tokens = 3;
    full.output_tokens = 4;
    TokenUsage in_out;
    in_out.input_tokens = 3;
    in_out.output_tokens = 4;
    TokenUsage in_detail;
    in_detail.input_tokens = 3;
    in_detail.input_audio_tokens = 2;
    TokenUsage out_only;
    out_only.output_tokens = 4;
    TokenUsage zero_total;
    zero_total.total_tokens = 0;
    TokenUsage details;
    details.input_text_tokens = 1.5;
    details.output_audio_tokens = 2;
    details.output_text_tokens = 0.25;
    const Case cases[] = {
        {full, 10},      {in_out, 7},     {in_detail, 2}, {out_only, std::nullopt}, {TokenUsage{}, std::nullopt},
        {zero_total, 0}, {details, 3.75},
    };
    for (const Case& c : cases) EXPECT_EQ(c.usage.total(), c.total);
}

TEST(TokenUsageTotal, SingleDetailedCounterComesBackUnchanged) {
    TokenUsage u;
    u.output_text_tokens = -0.0;
    ASSERT_TRUE(u.total());
    EXPECT_TRUE(std::signbit(*u.total()));
    u.output_text_tokens = 0.0;
    EXPECT_FALSE(std::signbit(*u.total()));
}

TEST(TokenUsageAccumulate, AddsPresentCounters) {
    TokenUsage mine;
    mine.input_tokens = 3;
    TokenUsage other;
    other.input_tokens = 2;
    other.output_tokens = 1;
    mine.accumulate(other);
    // 3 + 2 = 5 where both sides have a counter. Where only the other side has one, its value is
    // taken over, and where neither has one the counter stays absent instead of becoming 0.
    EXPECT_EQ(mine.input_tokens, 5);
    EXPECT_EQ(mine.output_tokens, 1);
    EXPECT_FALSE(mine.total_tokens);
    TokenUsage before = mine;
    mine.accumulate(TokenUsage{});
    EXPECT_EQ(mine, before);
    TokenUsage all;
    // The counters are set through pointers so that they all hold 1; adding the record twice must
    // then leave 2 in each.
    for (auto* c :
         {&all.total_tokens, &all.input_tokens, &all.output_tokens, &all.input_audio_tokens, &all.input_text_tokens,
          &all.input_image_tokens, &all.output_audio_tokens, &all.output_text_tokens}) {
        *c = 1;
    }
    TokenUsage sum;
    sum.accumulate(all);
    sum.accumulate(all);
    EXPECT_EQ(sum.output_text_tokens, 2);
    EXPECT_EQ(sum.input_image_tokens, 2);
    // The accumulated total_tokens is 1 + 1 = 2 and takes precedence; adding input and output
    // would have given 4.
    EXPECT_EQ(sum.total(), 2);
}

}  // namespace
}  // namespace vokari::api
