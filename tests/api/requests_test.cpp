/*
 * Fixes the exact JSON text of what the client sends: creation, query, stop, control and resume
 * requests, and the tagged client messages. Each text is compared as a whole, so member order and
 * the omission of absent members both count. Many records are then read back with from_json and
 * compared with the original, which ties writer and reader together. The last case covers the
 * heartbeat counter at the top of its range.
 */
#include "vokari/api/requests.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "wire_fixtures.hpp"

namespace vokari::api {
namespace {

// This record and kIdentityText describe the same identity by hand; a change to one needs the same
// change in the other.
const Identity kIdentity{{"run-1", 2}, "rt", "cl"};
const std::string kIdentityText =
    R"({"run":{"run_id":"run-1","generation":2},"runtime_instance_id":"rt","client_instance_id":"cl"})";

// Uses EXPECT instead of ASSERT because ASSERT can only return from a void function. After a
// failed serialize it records the failure and returns an empty string, so the caller's comparison
// fails as well but the test runs on.
template <class T>
std::string text_of(const T& record) {
    auto text = record.serialize();
    EXPECT_TRUE(text) << text.error().to_string();
    return text ? *text : std::string();
}

// The writer's text reads back as the same record.
template <class T>
void expect_reads_back(const T& record) {
    // The ASSERT checks below leave only this helper, not the calling test, which continues with
    // its next statement. They also keep the later dereferences from touching a failed result.
    std::string text = text_of(record);
    auto parsed = parse_frame_text(text);
    ASSERT_TRUE(parsed) << text;
    auto again = T::from_json(*parsed);
    ASSERT_TRUE(again) << again.error().message << " in " << text;
    EXPECT_TRUE(*again == record) << text;
}

// Leaves protocol_version, platform, venue_session_id and output_audio at their defaults. The
// version 1 and platform "windows" in the expected text therefore come from the record itself.
CreateRequest create_request() {
    CreateRequest r;
    r.create_id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    r.client_instance_id = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
    r.provider = "doubao";
    r.price_version = "3";
    r.options = ProviderOptions{ProviderOptions::Doubao{VoiceChoice{VoiceChoice::Builtin{"zh_female"}}, true}};
    r.directions = {{Direction::Speak, "zh", "en"}, {Direction::Listen, "en", "zh"}};
    return r;
}

TEST(CreateRequestWrite, MembersInOrder) {
    CreateRequest r = create_request();
    // The text is kept in two pieces so the venue session can be slotted in between. The first
    // piece ends with a comma, and the second lacks the closing brace so that output_audio can
    // still follow it.
    const std::string head =
        R"({"protocol_version":1,"create_id":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
        R"("client_instance_id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","platform":"windows","provider":"doubao",)"
        R"("price_version":"3","options":{"provider":"doubao","voice":{"mode":"builtin","name":"zh_female"},"auto_zh_en":true},)";
    const std::string directions =
        R"("directions":[{"direction":"speak","source_language":"zh","target_language":"en"},)"
        R"({"direction":"listen","source_language":"en","target_language":"zh"}])";
    // Without a venue session the options go straight to the directions, and output audio is never written.
    EXPECT_EQ(text_of(r), head + directions + "}");
    r.venue_session_id = "venue-1";
    EXPECT_EQ(text_of(r), head + R"("venue_session_id":"venue-1",)" + directions + "}");
    // False is the one value of output_audio that gets written; the default above left no trace in
    // the text.
    r.output_audio = false;
    EXPECT_EQ(text_of(r), head + R"("venue_session_id":"venue-1",)" + directions + R"(,"output_audio":false})");
    expect_reads_back(r);
    r.options.reset();
    r.directions.clear();
    // True is omitted again: the expected tail closes directly behind the directions. Missing
    // options vanish too, while an empty direction list is still written as []. The read-back
    // below then shows that an absent output_audio reads as true.
    r.output_audio = true;
    EXPECT_NE(text_of(r).find(R"("price_version":"3","venue_session_id":"venue-1","directions":[]})"),
              std::string::npos);
    expect_reads_back(r);
}

TEST(CreateRequestWrite, VoiceChoicesAndEscapes) {
    EXPECT_EQ(*to_text(VoiceChoice{VoiceChoice::Input{}}.to_json()), R"({"mode":"input"})");
    EXPECT_EQ(*to_text(VoiceChoice{VoiceChoice::Builtin{"a\"b\\c"}}.to_json()),
              R"({"mode":"builtin","name":"a\"b\\c"})");
    EXPECT_EQ(*to_text(ProviderOptions{ProviderOptions::Qwen{VoiceChoice{VoiceChoice::Input{}}}}.to_json()),
              R"({"provider":"qwen","voice":{"mode":"input"}})");
    EXPECT_EQ(*to_text(DirectionRequest{Direction::Speak, "z\"h", "en"}.to_json()),
              R"({"direction":"speak","source_language":"z\"h","target_language":"en"})");
    CreateRequest r = create_request();
    // A byte that is not valid UTF-8 fails the whole request with an error, not with repaired or
    // shortened text.
    r.price_version = "bad\xff";
    auto text = r.serialize();
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().kind, "API_ENCODING");
}

TEST(QueryAndStopWrite, MembersInOrder) {
    EXPECT_EQ(text_of(CreationQuery{1, "c-1", "i-1"}),
              R"({"protocol_version":1,"create_id":"c-1","client_instance_id":"i-1"})");
    EXPECT_EQ(text_of(RunQuery{1, kIdentity}), R"({"protocol_version":1,"identity":)" + kIdentityText + "}");
    // Both queries carry the same members, so their texts must be identical.
    EXPECT_EQ(text_of(ControlStateQuery{1, kIdentity}), text_of(RunQuery{1, kIdentity}));
    EXPECT_EQ(text_of(StopRequest{1, kIdentity, "stop-1"}),
              R"({"protocol_version":1,"identity":)" + kIdentityText + R"(,"stop_id":"stop-1"})");
    expect_reads_back(CreationQuery{1, "c-1", "i-1"});
    expect_reads_back(RunQuery{1, kIdentity});
    expect_reads_back(StopRequest{1, kIdentity, "stop-1"});
}

TEST(ControlSyncRequestWrite, OptionalCursors) {
    const std::string head = R"({"protocol_version":1,"identity":)" + kIdentityText + R"(,"expected_control_epoch":4)";
    ControlSyncRequest r{1, kIdentity, 4, std::nullopt, std::nullopt};
    EXPECT_EQ(text_of(r), head + "}");
    // Zero is a real cursor position and has to be written. A writer testing the value instead of
    // the presence of the optional would drop it.
    r.output_after_sequence = 0;
    EXPECT_EQ(text_of(r), head + R"(,"output_after_sequence":0})");
    r.input_after_sequence = 7;
    // The input cursor comes first although it was set last: the order is the writer's and does
    // not follow assignment.
    EXPECT_EQ(text_of(r), head + R"(,"input_after_sequence":7,"output_after_sequence":0})");
    expect_reads_back(r);
    // Leaves only the input cursor, so the reader must not take it for the output one.
    r.output_after_sequence.reset();
    expect_reads_back(r);
}

TEST(ControlOperationRequestWrite, TagFirst) {
    Scope scope{kIdentity, 3};
    const std::string head =
        R"({"protocol_version":1,"scope":{"identity":)" + kIdentityText + R"(,"control_epoch":3},)";
    ControlOperationRequest renew{1, scope, ControlOperation{ControlOperation::Renew{9, true, true}}};
    // The "type" tag is written inside the operation object, ahead of that variant's own members,
    // and the stop case below follows the same layout.
    EXPECT_EQ(text_of(renew),
              head + R"("operation":{"type":"renew","challenge_seq":9,"intent":true,"foreground":true}})");
    ControlOperationRequest stop{1, scope, ControlOperation{ControlOperation::Stop{"stop-1"}}};
    EXPECT_EQ(text_of(stop), head + R"("operation":{"type":"stop","stop_id":"stop-1"}})");
    expect_reads_back(renew);
    expect_reads_back(stop);
}

TEST(ResumeRequestWrite, ResumeAfterOnlyOnRecovery) {
    // An empty optional leaves resume_after out of the text entirely; the second request writes
    // its 42.
    ResumeRequest first{1, kIdentity, std::nullopt};
    EXPECT_EQ(text_of(first), R"({"protocol_version":1,"identity":)" + kIdentityText + "}");
    ResumeRequest again{1, kIdentity, 42};
    EXPECT_EQ(text_of(again), R"({"protocol_version":1,"identity":)" + kIdentityText + R"(,"resume_after":42})");
    expect_reads_back(first);
    expect_reads_back(again);
}

TEST(ClientMessageWrite, Variants) {
    struct Case {
        ClientMessage message;
        std::string text;
    };
    DeliveryProgress progress;
    progress.delivery = *OutputDelivery::from_json(testing::delivery_json());
    progress.transport_epoch = 2;
    progress.accepted = {{0, 480}};
    // The delivery text comes from the record's own writer, so the cases below check where it is
    // placed and not how it is formatted.
    const std::string delivery = *to_text(progress.delivery.to_json());
    DeliveryProgress ended = progress;
    // Differs from the first report only in receiver_end, which appears in the text when true and
    // is omitted when false. The empty consumed list is written in both.
    ended.receiver_end = true;
    const Case cases[] = {
        {{ClientMessage::Heartbeat{1}}, R"({"type":"heartbeat","nonce":1})"},
        {{ClientMessage::Ready{{Direction::Speak, Direction::Listen}}},
         R"({"type":"ready","directions":["speak","listen"]})"},
        {{ClientMessage::Ready{{}}}, R"({"type":"ready","directions":[]})"},
        {{ClientMessage::MobileReady{{Direction::Listen}, true}},
         R"({"type":"mobile_ready","directions":["listen"],"audible":true})"},
        {{ClientMessage::BeginTurn{Direction::Speak, 3, 100}},
         R"({"type":"begin_turn","direction":"speak","turn":3,"begin":100})"},
        {{ClientMessage::FinishTurn{Direction::Listen, 3, 200}},
         R"({"type":"finish_turn","direction":"listen","turn":3,"end":200})"},
        {{ClientMessage::Progress{progress}},
         R"({"type":"progress","progress":{"protocol_version":1,"delivery":)" + delivery +
             R"(,"transport_epoch":2,"accepted":[{"begin":0,"end":480}],"consumed":[]}})"},
        {{ClientMessage::Progress{ended}},
         R"({"type":"progress","progress":{"protocol_version":1,"delivery":)" + delivery +
             R"(,"transport_epoch":2,"accepted":[{"begin":0,"end":480}],"consumed":[],"receiver_end":true}})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_of(c.message), c.text);
        // Reading back also proves that the tag selects the right variant, as equality compares
        // the alternative held along with its members.
        expect_reads_back(c.message);
    }
}

// Each step adds one until the largest u64 and then stays there: max - 1 gives max, and max gives
// max again. Plain unsigned addition would wrap to 0 instead.
TEST(HeartbeatNonce, SaturatesAtTheLargestValue) {
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(next_heartbeat_nonce(0), 1u);
    EXPECT_EQ(next_heartbeat_nonce(41), 42u);
    EXPECT_EQ(next_heartbeat_nonce(max - 1), max);
    EXPECT_EQ(next_heartbeat_nonce(max), max);
    EXPECT_EQ(text_of(ClientMessage{ClientMessage::Heartbeat{next_heartbeat_nonce(max)}}),
              R"({"type":"heartbeat","nonce":18446744073709551615})");
}

}  // namespace
}  // namespace vokari::api
