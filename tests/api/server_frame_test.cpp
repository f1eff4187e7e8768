/*
 * Checks that text from the server decodes into the right ServerFrame variant or is refused with a
 * telling message, and that frames written out read back equal. The "type" member picks the
 * variant, and the remaining members are then held to that variant's own rules. Separate cases
 * cover the limits on nesting and frame size. The mapping from an error frame's code to the
 * channel error kind is checked as well.
 */
#include "vokari/api/server_frame.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "wire_fixtures.hpp"

namespace vokari::api {
namespace {

using ::testing::HasSubstr;

std::string scope_text() { return *to_text(testing::scope_json()); }

// Gives an empty string when the frame decodes and the error message otherwise, so both outcomes
// can be compared as text.
std::string frame_error(const std::string& text) { return testing::deserialize_error<ServerFrame>(text); }

TEST(ServerFrameDecode, Table) {
    const std::string scope = scope_text();
    struct Case {
        std::string text;
        std::string error;  // substring; "" when the frame decodes
    };
    // Decoding checks form and integer range, not whether a value makes sense for the session:
    // protocol version 2 and a remaining_ms of 6001 both read. The challenge_seq of a challenge
    // must be a nonzero integer, so 0, -1 and 1.0 all fail, each with its own message. Unlike the
    // plain records, a frame has no positional form. Blanks around the value are accepted, but
    // text holding nothing else ends in an EOF error.
    const Case cases[] = {
        {R"({"type":"error","code":""})", ""},
        {R"({"type":"error"})", "missing field `code`"},
        {R"({"type":"error","code":"X","detail":"y"})", "unknown field `detail`, expected `code`"},
        {R"({"type":"error","code":5})", "invalid type"},
        {R"({"type":"challenge","scope":)" + scope + R"(,"challenge_seq":0})", "a nonzero u64"},
        {R"({"type":"challenge","scope":)" + scope + R"(,"challenge_seq":1})", ""},
        {R"({"type":"challenge","scope":)" + scope + R"(,"challenge_seq":1.0})", "invalid type: floating point"},
        {R"({"type":"challenge","scope":)" + scope + R"(,"challenge_seq":-1})", "invalid value"},
        {R"({"type":"bound","protocol_version":65536,"scope":)" + scope + R"(,"phase":"active","remaining_ms":6000})",
         "expected u16"},
        {R"({"type":"bound","protocol_version":2,"scope":)" + scope + R"(,"phase":"active","remaining_ms":6000})", ""},
        {R"({"type":"bound","protocol_version":1,"scope":)" + scope + R"(,"phase":"Active","remaining_ms":1})",
         "unknown variant `Active`"},
        {R"({"type":"bound","protocol_version":1,"scope":)" + scope + R"(,"phase":"recovering","remaining_ms":1})", ""},
        {R"({"type":"bound","protocol_version":1,"scope":)" + scope + R"(,"phase":"stopped","remaining_ms":1})", ""},
        {R"({"type":"renewed","scope":)" + scope + R"(,"challenge_seq":3,"remaining_ms":6001})", ""},
        {R"({"type":"renewed","scope":)" + scope + R"(,"challenge_seq":3})", "missing field `remaining_ms`"},
        {R"({"type":"Bound","protocol_version":1})", "unknown variant `Bound`"},
        {R"({"type":2,"protocol_version":1})", "invalid type: integer `2`"},
        {R"({"protocol_version":1})", "missing field `type`"},
        {R"({"type":"error","code":"A"} {"type":"error","code":"B"})", "trailing"},
        {R"({"type":"error","code":"A"})"
         "  \n\r\t",
         ""},
        {"  \n"
         R"({"type":"error","code":"A"})",
         ""},
        {R"({"code":"A","type":"error"})", ""},
        {R"({"type":"error","type":"error","code":"A"})", "duplicate field `type`"},
        {R"(["error","A"])", "expected internally tagged enum ServerFrame"},
        {R"("error")", "invalid type: string \"error\", expected internally tagged enum ServerFrame"},
        {R"(null)", "expected internally tagged enum ServerFrame"},
        {"", "EOF"},
        {"   ", "EOF"},
        {R"({"type":"stopped","status":{"run":{"run_id":"r","generation":1},"stop_id":"s","stop_recorded":true,)"
         R"("stop_applied":true,"usage_finalized":true}})",
         ""},
        {R"({"type":"stopped","status":{"run":{"run_id":"r","generation":1},"stop_id":"s","stop_recorded":true,)"
         R"("stop_applied":true,"usage_finalized":true,"x":1}})",
         "unknown field `x`"},
        {R"({"type":"input_submissions","batch":{"scope":)" + scope +
             R"(,"after_sequence":0,"through":0,"snapshot_required":false,"entries":[]}})",
         ""},
        {R"({"type":"output_events","scope":)" + scope + R"(,"page":{"identity":)" +
             *to_text(testing::identity_json()) +
             R"(,"after_sequence":0,"through":0,"snapshot_required":false,"more":false,"events":[]}})",
         ""},
        {R"({"type":"output_events","scope":)" + scope + "}", "missing field `page`"},
    };
    for (const Case& c : cases) {
        std::string error = frame_error(c.text);
        if (c.error.empty()) {
            EXPECT_EQ(error, "") << c.text;
        } else {
            EXPECT_THAT(error, HasSubstr(c.error)) << c.text;
        }
    }
}

// With the tag last, the decoder meets the scope and the sequence before it knows the variant, so
// it cannot settle members strictly as they arrive.
TEST(ServerFrameDecode, TagPositionDoesNotMatter) {
    const std::string scope = scope_text();
    auto first = ServerFrame::deserialize(R"({"type":"challenge","scope":)" + scope + R"(,"challenge_seq":4})");
    auto last = ServerFrame::deserialize(R"({"scope":)" + scope + R"(,"challenge_seq":4,"type":"challenge"})");
    ASSERT_TRUE(first && last);
    EXPECT_EQ(*first, *last);
    const auto& challenge = std::get<ServerFrame::Challenge>(first->value);
    EXPECT_EQ(challenge.challenge_seq, 4u);
    // The epoch 2 and the client "cl_1" come from the shared scope fixture; changing that fixture
    // means changing these values.
    EXPECT_EQ(challenge.scope.control_epoch, 2u);
    EXPECT_EQ(challenge.scope.identity.client_instance_id, "cl_1");
}

TEST(ServerFrameDecode, NestingLimit) {
    // Returns a frame whose total depth equals the argument: one level for the frame object and
    // depth - 1 brackets inside the unknown member. For 128 that makes 127 brackets.
    auto nested = [](std::size_t depth) {
        // The frame itself is depth 1; the error code holds nothing, so nesting goes in an unknown member.
        std::string inner;
        for (std::size_t i = 0; i + 1 < depth; ++i) inner += "[";
        for (std::size_t i = 0; i + 1 < depth; ++i) inner += "]";
        return R"({"type":"error","code":"A","x":)" + inner + "}";
    };
    // At depth 128 the text still parses, and the frame is refused merely for its unknown member.
    // At 129 the error must be a different one, showing that the nesting limit acts before the
    // members are looked at.
    EXPECT_THAT(frame_error(nested(128)), HasSubstr("unknown field `x`"));
    EXPECT_THAT(frame_error(nested(129)), ::testing::Not(HasSubstr("unknown field")));
}

TEST(ServerFrameDecode, OversizedFrameIsRefusedUnread) {
    // The code alone fills the limit, so the JSON around it pushes the frame 26 bytes over.
    std::string code(kMaxFrameBytes, 'A');
    std::string text = R"({"type":"error","code":")" + code + R"("})";
    EXPECT_THAT(frame_error(text), HasSubstr("exceeds 131072 bytes"));
    // The surrounding text takes 26 bytes, 24 before the code and 2 after it, so the frame is
    // exactly 131072 bytes long. That length is still accepted, which makes the limit inclusive.
    std::string fits = R"({"type":"error","code":")" + std::string(kMaxFrameBytes - 26, 'A') + R"("})";
    ASSERT_EQ(fits.size(), kMaxFrameBytes);
    EXPECT_EQ(frame_error(fits), "");
}

// Only the exact code CONTROL_EPOCH_MISMATCH keeps its own kind. A trailing blank, lower case, an
// empty code or an unknown one all become CONTROL_REMOTE_ENDED, so the comparison must neither
// trim nor fold case.
TEST(ServerFrameError, ChannelErrorKindByExactCode) {
    struct Case {
        const char* code;
        const char* kind;
    };
    const Case cases[] = {
        {"CONTROL_EPOCH_MISMATCH", "CONTROL_EPOCH_MISMATCH"}, {"CONTROL_EPOCH_MISMATCH ", "CONTROL_REMOTE_ENDED"},
        {"control_epoch_mismatch", "CONTROL_REMOTE_ENDED"},   {"", "CONTROL_REMOTE_ENDED"},
        {"SOMETHING_ELSE", "CONTROL_REMOTE_ENDED"},
    };
    for (const Case& c : cases) EXPECT_EQ(ServerFrame::Error{c.code}.channel_error_kind(), c.kind) << c.code;
}

TEST(ServerFrameWrite, RoundTrips) {
    Scope scope{{{"r", 1}, "rt", "cl"}, 3};
    // One frame per variant, with edge values among them: the largest u64 as challenge_seq, a
    // remaining_ms of 0, and empty event and entry lists.
    const ServerFrame frames[] = {
        {ServerFrame::OutputEvents{scope, OutputEventPage{scope.identity, 1, 2, false, false, {}}}},
        {ServerFrame::InputSubmissions{InputSubmissionBatch{scope, 0, 0, true, {}}}},
        {ServerFrame::Bound{1, scope, ControlPhase::Preparing, 6000}},
        {ServerFrame::Challenge{scope, 18446744073709551615ull}},
        {ServerFrame::Renewed{scope, 2, 0}},
        {ServerFrame::Stopped{StopStatus{{"r", 1}, "s", true, true, false}}},
        {ServerFrame::Error{"CONTROL_EPOCH_MISMATCH"}},
    };
    for (const ServerFrame& f : frames) {
        testing::expect_round_trip(f);
        auto text = to_text(f.to_json());
        ASSERT_TRUE(text);
        // The writer puts the tag first, although the decoder accepts it in any position.
        EXPECT_TRUE(text->starts_with(R"({"type":")")) << *text;
        auto again = ServerFrame::deserialize(*text);
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, f);
    }
}

}  // namespace
}  // namespace vokari::api
