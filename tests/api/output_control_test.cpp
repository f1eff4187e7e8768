/*
 * Pins how two tagged unions, OutputControl and DirectionStatus, are read from JSON and written
 * back. Both readers take an object with the tag in any position or an array that starts with the
 * tag, and the tag may be a name or a zero-based index. The tables go through run_cases, which
 * checks only whether a text reads and with what error; separate tests then look at the variant
 * and the values. The last test fixes the written form, an object with the tag first and by name.
 */
#include "vokari/api/output_control.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "wire_fixtures.hpp"

namespace vokari::api {
namespace {

using ::testing::HasSubstr;
using testing::parse;
using testing::read_error;

struct Case {
    std::string text;
    std::string error;  // substring of the error; "" when the record reads
};

template <class T>
void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        Json j = parse(c.text);
        std::string error = read_error<T>(j);
        // The empty fragment needs its own branch, because every string contains the empty string
        // and HasSubstr would then accept any error.
        if (c.error.empty()) {
            EXPECT_EQ(error, "") << c.text;
        } else {
            EXPECT_THAT(error, HasSubstr(c.error)) << c.text;
        }
    }
}

// Valid inner records, so a row that embeds one can fail only through what surrounds it.
std::string caption_text() { return to_text(testing::caption_json()).value(); }
std::string delivery_text() { return to_text(testing::delivery_json()).value(); }

TEST(OutputControlRead, Table) {
    // An index follows the order of the names: 0 caption, 1 begin, 2 generation_end, 3 sender_end,
    // so 4 is out of range, while -1 and 1.0 have the wrong type. In an array the fields follow
    // the tag in order, and length errors count only what comes after it: ["generation_end","d1"]
    // has length 1. An empty array lacks its tag, so it reports the missing field instead. Only
    // sender_end takes a transport_epoch, which it requires and which must not be zero.
    run_cases<OutputControl>({
        {R"({"type":"caption","caption":)" + caption_text() + "}", ""},
        {R"({"caption":)" + caption_text() + R"(,"type":"caption"})", ""},
        {R"({"type":"begin","delivery":)" + delivery_text() + "}", ""},
        {R"({"type":"generation_end","delivery_id":"d1","final_end_sample":0})", ""},
        {R"({"type":"sender_end","delivery_id":"d1","final_end_sample":5,"transport_epoch":1})", ""},
        {R"({"type":"sender_end","delivery_id":"d1","final_end_sample":5,"transport_epoch":0})",
         "invalid value: integer `0`, expected a nonzero u64"},
        {R"({"type":"sender_end","delivery_id":"d1","final_end_sample":5})", "missing field `transport_epoch`"},
        {R"({"type":"generation_end","delivery_id":"d1","final_end_sample":5,"transport_epoch":1})",
         "unknown field `transport_epoch`, expected `delivery_id` or `final_end_sample`"},
        {R"({"type":"generation_end","delivery_id":"-d","final_end_sample":5})", "invalid opaque session-media ID"},
        {R"({"type":"generation_end","delivery_id":")" + std::string(97, 'd') + R"(","final_end_sample":5})",
         "invalid opaque session-media ID"},
        {R"({"type":"generation_end","delivery_id":"d","final_end_sample":-5})", "invalid value"},
        {R"({"type":"generation_end","delivery_id":"d","final_end_sample":5.0})", "invalid type"},
        {R"({"type":"Caption","caption":)" + caption_text() + "}",
         "unknown variant `Caption`, expected one of `caption`, `begin`, `generation_end`, `sender_end`"},
        {R"({"type":1,"delivery":)" + delivery_text() + "}", ""},
        {R"({"type":4,"delivery":)" + delivery_text() + "}", "invalid value: integer `4`"},
        {R"({"type":-1,"delivery":)" + delivery_text() + "}", "invalid type"},
        {R"({"type":1.0,"delivery":)" + delivery_text() + "}", "invalid type"},
        {R"({"type":null})", "invalid type"},
        {R"({"delivery_id":"d"})", "missing field `type`"},
        {R"(["generation_end","d1",5])", ""},
        {R"([2,"d1",5])", ""},
        {R"(["generation_end","d1"])",
         "invalid length 1, expected struct variant OutputControl::GenerationEnd with 2 elements"},
        {R"(["generation_end","d1",5,6])", "invalid length"},
        {R"([])", "missing field `type`"},
        {R"("caption")", "invalid type: string \"caption\", expected internally tagged enum OutputControl"},
        {R"(5)", "expected internally tagged enum OutputControl"},
        {R"(null)", "expected internally tagged enum OutputControl"},
        // A caption with a member of its own unknown fails as a whole.
        {R"({"type":"caption","caption":{"source_id":"s","segment_id":"g","turn":1,"provider_start_ms":0,)"
         R"("side":"source","phase":"delta","text":"","lang":"en"}})",
         "unknown field `lang`"},
    });
}

TEST(OutputControlRead, Variants) {
    // The table shows that index 1 reads, but not what it gives; here it has to select Begin.
    auto begin = OutputControl::from_json(parse(R"({"type":1,"delivery":)" + delivery_text() + "}"));
    ASSERT_TRUE(begin);
    EXPECT_TRUE(std::holds_alternative<OutputControl::Begin>(begin->value));
    // Position decides in the array form: "d1" becomes the delivery ID and 5 the final sample.
    auto end = OutputControl::from_json(parse(R"(["generation_end","d1",5])"));
    ASSERT_TRUE(end);
    EXPECT_EQ(std::get<OutputControl::GenerationEnd>(end->value), (OutputControl::GenerationEnd{"d1", 5}));
    // The tag's position does not matter.
    auto first = OutputControl::from_json(
        parse(R"({"type":"sender_end","delivery_id":"d","final_end_sample":1,"transport_epoch":2})"));
    auto last = OutputControl::from_json(
        parse(R"({"delivery_id":"d","final_end_sample":1,"transport_epoch":2,"type":"sender_end"})"));
    // Both results must hold a record before they are dereferenced for the comparison.
    ASSERT_TRUE(first && last);
    EXPECT_EQ(*first, *last);
}

TEST(DirectionStatusRead, Table) {
    // Only retrying reads further fields, and it is strict about them: both counts are required,
    // must fit 0 to 255, and no other member is allowed. For recovered and unavailable the rest of
    // the object is ignored, so even an attempt of "x" passes. The array form has no such
    // tolerance: one element after "recovered" is a length error. Indexes 0 to 2 name a state and
    // 3 is refused.
    run_cases<DirectionStatus>({
        {R"({"state":"retrying","attempt":2,"total":3})", ""},
        {R"({"attempt":5,"total":3,"state":"retrying"})", ""},  // the meeting client judges the counts
        {R"({"state":"retrying","attempt":256,"total":3})", "invalid value: integer `256`, expected u8"},
        {R"({"state":"retrying","attempt":-1,"total":3})", "invalid value"},
        {R"({"state":"retrying","attempt":2})", "missing field `total`"},
        {R"({"state":"retrying","attempt":2,"total":3,"reason":"x"})", "unknown field `reason`"},
        {R"({"state":"recovered","anything":[1,{"x":null}]})", ""},
        {R"({"state":"unavailable","attempt":"x"})", ""},
        {R"({"state":0,"attempt":1,"total":3})", ""},
        {R"({"state":2})", ""},
        {R"({"state":3})", "invalid value: integer `3`"},
        {R"({"state":"Recovered"})", "unknown variant `Recovered`"},
        {R"(["retrying",1,3])", ""},
        {R"(["retrying",1])", "expected struct variant DirectionStatus::Retrying with 2 elements"},
        {R"(["recovered"])", ""},
        {R"(["recovered",1])", "invalid length"},
        {R"({"total":3})", "missing field `state`"},
        {R"("recovered")", "expected internally tagged enum DirectionStatus"},
        {R"(null)", "expected internally tagged enum DirectionStatus"},
        {R"(3)", "expected internally tagged enum DirectionStatus"},
    });
    // The repeated key is refused by the frame parser, before a DirectionStatus reader sees the
    // value. That matters for recovered, whose reader lets extra members through.
    auto twice = parse_frame_text(R"({"state":"recovered","state":"recovered"})");
    ASSERT_FALSE(twice);
    EXPECT_THAT(twice.error().message, HasSubstr("duplicate field `state`"));
}

TEST(DirectionStatusRead, Values) {
    // Distinct counts show the order of the array: attempt 1 comes first, then total 3. Swapped
    // fields would still pass the table.
    auto retrying = DirectionStatus::from_json(parse(R"(["retrying",1,3])"));
    ASSERT_TRUE(retrying);
    EXPECT_EQ(std::get<DirectionStatus::Retrying>(retrying->value), (DirectionStatus::Retrying{1, 3}));
    auto recovered = DirectionStatus::from_json(parse(R"({"state":"recovered","x":1})"));
    ASSERT_TRUE(recovered);
    EXPECT_TRUE(std::holds_alternative<DirectionStatus::Recovered>(recovered->value));
}

TEST(OutputControlWrite, RoundTrips) {
    // The nested records come from the shared fixtures through their own readers, so this line
    // depends on those fixtures being readable.
    testing::expect_round_trip(
        OutputControl{OutputControl::Caption{*OutputCaption::from_json(testing::caption_json())}});
    testing::expect_round_trip(
        OutputControl{OutputControl::Begin{*OutputDelivery::from_json(testing::delivery_json())}});
    testing::expect_round_trip(OutputControl{OutputControl::GenerationEnd{"d", 0}});
    testing::expect_round_trip(OutputControl{OutputControl::SenderEnd{"d", 9, 2}});
    // 255 is the largest count that fits. A total below the attempt is kept as it stands, because
    // neither reading nor writing compares the two.
    testing::expect_round_trip(DirectionStatus{DirectionStatus::Retrying{255, 0}});
    testing::expect_round_trip(DirectionStatus{DirectionStatus::Recovered{}});
    testing::expect_round_trip(DirectionStatus{DirectionStatus::Unavailable{}});
    // Exact texts catch what a round trip cannot, such as a writer that used an index or an array:
    // the reader takes those too, so the record would still come back equal.
    EXPECT_EQ(*to_text(DirectionStatus{DirectionStatus::Retrying{1, 3}}.to_json()),
              R"({"state":"retrying","attempt":1,"total":3})");
    EXPECT_EQ(*to_text(OutputControl{OutputControl::GenerationEnd{"d", 4}}.to_json()),
              R"({"type":"generation_end","delivery_id":"d","final_end_sample":4})");
}

}  // namespace
}  // namespace vokari::api
