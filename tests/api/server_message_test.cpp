/*
 * Feeds JSON text to the reader of server messages and writes messages back out, checking both
 * what is accepted and how a refusal is worded. The decoding table pairs a text with a piece of
 * the expected error, and an empty expectation means the text must decode. Further tests pin down
 * the limits on frame size and nesting, the form of error codes, and that a written message reads
 * back equal. Larger nested values come from the shared fixtures, so the rows spell out just the
 * members they vary.
 */
#include "vokari/api/server_message.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "wire_fixtures.hpp"

namespace vokari::api {
namespace {

using ::testing::HasSubstr;

// Runs the whole text through Server::deserialize and keeps just the error, so an empty result
// means success.
std::string message_error(const std::string& text) { return testing::deserialize_error<Server>(text); }

TEST(ServerDecode, Table) {
    const std::string delivery = *to_text(testing::delivery_json("listen"));
    struct Case {
        std::string text;
        std::string error;  // substring; "" when the message decodes
    };
    // Several rows sit right at a limit: buffered_ms 4294967296 is one past the largest u32,
    // attempt 256 is one past the largest u8, and a stream_id of 97 characters is refused.
    // buffered_ms 60001 is accepted, as is an extra member on active, while heartbeat and error
    // refuse members they do not know. The type member need not come first.
    const Case cases[] = {
        {R"({"type":"heartbeat","nonce":5})", ""},
        {R"({"type":"heartbeat","nonce":5,"echo":true})", "unknown field `echo`, expected `nonce`"},
        {R"({"type":"heartbeat","nonce":5.0})", "invalid type: floating point"},
        {R"({"type":"heartbeat","nonce":-1})", "invalid value"},
        {R"({"type":"heartbeat","nonce":null})", "invalid type: null"},
        {R"({"type":"active"})", ""},
        {R"({"type":"active","phase":[1,2,{"a":[]}],"x":"y"})", ""},
        {R"({"x":1,"type":"stopped"})", ""},
        {R"({"type":"preparing","type2":0})", ""},
        {R"({"type":"Active"})", "unknown variant `Active`"},
        {R"({"type":7})", "invalid type: integer `7`"},
        {R"({"type":"turn_ready","direction":"speak","turn":0,"stream_id":"m","begin":0})", "a nonzero u64"},
        {R"({"type":"turn_ready","direction":"speak","turn":1,"stream_id":"m","begin":0})", ""},
        {R"({"type":"turn_ready","direction":"speak","turn":1,"stream_id":")" + std::string(97, 'm') +
             R"(","begin":0})",
         "invalid opaque session-media ID"},
        {R"({"type":"turn_ready","direction":"speak","turn":1,"stream_id":".m","begin":0})",
         "invalid opaque session-media ID"},
        {R"({"type":"turn_finished","direction":"listen","turn":2,"end":9})", ""},
        {R"({"type":"turn_finished","direction":"both","turn":2,"end":9})", "unknown variant `both`"},
        {R"({"type":"output_buffer","direction":"speak","buffered_ms":60001})", ""},
        {R"({"type":"output_buffer","direction":"speak","buffered_ms":4294967296})", "expected u32"},
        {R"({"type":"direction_status","direction":"speak","revision":1,"status":{"state":"retrying","attempt":2,"total":3}})",
         ""},
        {R"({"type":"direction_status","direction":"speak","revision":0,"status":{"state":"recovered","x":1}})", ""},
        {R"({"type":"direction_status","direction":"speak","revision":1,"status":{"state":"retrying","attempt":256,"total":3}})",
         "expected u8"},
        {R"({"type":"direction_status","direction":"speak","revision":1})", "missing field `status`"},
        {R"({"type":"renew_token","direction":"speak","token":"","expires_at_unix":4294967295})", ""},
        {R"({"type":"renew_token","direction":"speak","token":"t","expires_at_unix":-5})", "invalid value"},
        {R"({"type":"control","direction":"listen","event":{"type":"begin","delivery":)" + delivery + "}}", ""},
        {R"({"type":"control","direction":"listen","event":[3,"d",1,0]})", "a nonzero u64"},
        {R"({"type":"span","span":)" + *to_text(testing::span_json()) + "}", ""},
        {R"({"type":"error","code":"RTC_SPEAK_UNAVAILABLE"})", ""},
        {R"({"type":"error","code":"RTC_SPEAK_UNAVAILABLE","x":1})", "unknown field `x`"},
        {R"({"type":"output_page","page":{"identity":)" + *to_text(testing::identity_json()) +
             R"(,"after_sequence":0,"through":1,"snapshot_required":false,"more":false,"events":[]}})",
         ""},
        {R"({"type":"active"} x)", "trailing"},
        {R"({"type":"active"})"
         "\r\n",
         ""},
        {"", "EOF"},
        {R"(["active"])", "expected internally tagged enum Server"},
        {R"(true)", "invalid type: boolean `true`, expected internally tagged enum Server"},
        {R"({"direction":"speak"})", "missing field `type`"},
    };
    for (const Case& c : cases) {
        std::string error = message_error(c.text);
        // An empty expectation needs its own branch: HasSubstr of an empty string matches every
        // text, so a refused message would pass unnoticed.
        if (c.error.empty()) {
            EXPECT_EQ(error, "") << c.text;
        } else {
            EXPECT_THAT(error, HasSubstr(c.error)) << c.text;
        }
    }
}

TEST(ServerDecode, UnitVariantsIgnoreExtraMembers) {
    // The tag stands between two unknown members of different shapes, so the reader has to get
    // past one before it knows the variant.
    auto active = Server::deserialize(R"({"a":[1],"type":"active","b":{"c":null}})");
    ASSERT_TRUE(active);
    EXPECT_TRUE(std::holds_alternative<Server::Active>(active->value));
    // Duplicates are still refused, wherever they stand.
    EXPECT_THAT(message_error(R"({"type":"active","b":{"c":1,"c":2}})"), HasSubstr("duplicate field `c`"));
}

TEST(ServerDecode, FrameSizeLimit) {
    // The text around the code takes 26 bytes, 24 before it and 2 after, so 131046 letters fill
    // the frame exactly. A code that long is far beyond what is_well_formed_code accepts, yet it
    // decodes: reading does not check the code's form.
    std::string fits = R"({"type":"error","code":")" + std::string(kMaxFrameBytes - 26, 'A') + R"("})";
    ASSERT_EQ(fits.size(), kMaxFrameBytes);
    EXPECT_EQ(message_error(fits), "");
    // 131,073 bytes fail whatever they hold, even white space after a valid message.
    EXPECT_THAT(message_error(fits + " "), HasSubstr("exceeds 131072 bytes"));
}

TEST(ServerDecode, NestingLimit) {
    // The outer object counts as one level, so depth - 1 arrays go inside it: nested(128) holds
    // 127 arrays and still decodes, while one more array does not.
    auto nested = [](std::size_t depth) {
        std::string inner;
        for (std::size_t i = 0; i + 1 < depth; ++i) inner += "[";
        for (std::size_t i = 0; i + 1 < depth; ++i) inner += "]";
        return R"({"type":"active","x":)" + inner + "}";
    };
    EXPECT_EQ(message_error(nested(128)), "");
    EXPECT_NE(message_error(nested(129)), "");
}

TEST(ServerError, WellFormedCodes) {
    struct Case {
        std::string code;
        bool well_formed;
    };
    // Capital letters, digits and underscores pass up to 64 characters; a lower-case letter, a
    // hyphen or a blank fails the whole code.
    const Case cases[] = {
        {"RTC_SPEAK_UNAVAILABLE", true},
        {"A1_", true},
        {std::string(64, 'A'), true},
        {std::string(65, 'A'), false},
        {"RTC_speak", false},
        {"RTC-X", false},
        {"RTC X", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Server::Error{c.code}.is_well_formed_code(), c.well_formed) << c.code;
}

TEST(ServerWrite, RoundTrips) {
    OutputDelivery delivery = *OutputDelivery::from_json(testing::delivery_json());
    // The heartbeat carries the largest u64, a number a double cannot hold exactly, so a detour
    // through floating point would show as a difference.
    const Server messages[] = {
        {Server::OutputBuffer{Direction::Listen, 60000}},
        {Server::DirectionStatus{Direction::Speak, 4, DirectionStatus{DirectionStatus::Retrying{2, 3}}}},
        {Server::DirectionStatus{Direction::Listen, 5, DirectionStatus{DirectionStatus::Unavailable{}}}},
        {Server::Heartbeat{18446744073709551615ull}},
        {Server::OutputPage{OutputEventPage{{{"r", 1}, "rt", "cl"}, 0, 1, false, true, {}}}},
        {Server::TurnReady{Direction::Speak, 1, "m", 0}},
        {Server::TurnFinished{Direction::Listen, 2, 99}},
        {Server::Preparing{}},
        {Server::Active{}},
        {Server::RenewToken{Direction::Speak, "tok", 1700000000}},
        {Server::Control{Direction::Speak, OutputControl{OutputControl::Begin{delivery}}}},
        {Server::Span{*Span::from_json(testing::span_json())}},
        {Server::Stopped{}},
        {Server::Error{"RTC_LISTEN_UNAVAILABLE"}},
    };
    for (const Server& m : messages) {
        auto text = to_text(m.to_json());
        ASSERT_TRUE(text);
        // Reading starts from the text and not from the Json value, so the writer's output also
        // has to pass the frame checks.
        auto again = Server::deserialize(*text);
        ASSERT_TRUE(again) << again.error().message << " in " << *text;
        EXPECT_EQ(*again, m) << *text;
    }
}

}  // namespace
}  // namespace vokari::api
