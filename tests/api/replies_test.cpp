/*
 * Checks how server replies about creation, run status and channels are read from text and written
 * back. Shared string helpers assemble each reply around one valid identity, so a case spells out
 * only the part it varies. The check template then deserializes the text and compares the outcome
 * with an expected error, while channel lists are parsed first and read in a second step. A final
 * group writes records and reads them again.
 */
#include "vokari/api/replies.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "wire_fixtures.hpp"

namespace vokari::api {
namespace {

using ::testing::HasSubstr;

// Initialized at namespace scope, so identity_json and to_text are called before any test body
// runs and must not depend on setup done by a test.
const std::string kReplyIdentity = *to_text(testing::identity_json());
const std::string kLease = R"({"control_epoch":4,"phase":"active","connected":true,"remaining_ms":5000})";

// The lease_member argument is pasted directly behind the identity and must bring its own leading
// comma, as in ,"local_control":null. An empty argument leaves the member out altogether. The
// flags get their comma here and so must not start with one.
std::string query(const std::string& lease_member,
                  const std::string& flags = R"("stop_recorded":false,"stop_applied":false,"usage_finalized":false)") {
    return R"({"identity":)" + kReplyIdentity + lease_member + "," + flags + "}";
}

// An empty error means the text must read; any other value must appear somewhere in the message. T
// has to be named by the caller because no argument mentions it.
template <class T>
void check(const std::string& text, const std::string& error) {
    std::string got = testing::deserialize_error<T>(text);
    if (error.empty()) {
        EXPECT_EQ(got, "") << text;
    } else {
        EXPECT_THAT(got, HasSubstr(error)) << text;
    }
}

TEST(CreationStatusRead, Table) {
    struct Case {
        std::string text;
        std::string error;
    };
    // In object form "run" may be null or missing, but the positional form needs all three
    // elements, so [1,"c1"] fails. The protocol version is checked only for fitting a u16: 0 reads
    // and 65536 does not. A newline after the value is accepted, a second value is not.
    const Case cases[] = {
        {R"({"protocol_version":1,"create_id":"c1","run":null})", ""},
        {R"({"protocol_version":1,"create_id":"c1"})", ""},
        {R"({"protocol_version":1,"create_id":"c1","run":)" + query("") + "}", ""},
        {R"({"protocol_version":1,"create_id":"c1","extra":null})", "unknown field `extra`"},
        {R"({"protocol_version":65536,"create_id":"c1"})", "invalid value: integer `65536`, expected u16"},
        {R"({"protocol_version":0,"create_id":"c1"})", ""},
        {R"({"protocol_version":1,"create_id":"_c1"})", "invalid opaque session-media ID"},
        {R"({"protocol_version":1,"create_id":"-c1"})", "invalid opaque session-media ID"},
        {R"({"protocol_version":1,"create_id":""})", "invalid opaque session-media ID"},
        {R"({"protocol_version":1})", "missing field `create_id`"},
        {R"([1,"c1",null])", ""},
        {R"([1,"c1"])", "invalid length 2, expected struct CreationStatus with 3 elements"},
        {R"("c1")", "expected struct CreationStatus"},
        {R"({"protocol_version":1,"create_id":"c1"})"
         "\n",
         ""},
        {R"({"protocol_version":1,"create_id":"c1"}{})", "trailing"},
        {R"({"protocol_version":1,"create_id":"c1","run":{"identity":)" + kReplyIdentity + "}}",
         "missing field `stop_recorded`"},
    };
    for (const Case& c : cases) check<CreationStatus>(c.text, c.error);
    auto none = CreationStatus::deserialize(R"({"protocol_version":1,"create_id":"c1","run":null})");
    ASSERT_TRUE(none);
    // A null run must arrive as an empty optional, which the table cannot show because it looks
    // only at errors.
    EXPECT_FALSE(none->run);
}

TEST(QueryStatusRead, Table) {
    struct Case {
        std::string text;
        std::string error;
    };
    // The phase may also be written as an object with the variant name as key and null as its
    // value. In positional form the lease keeps its slot and must be null when absent: without
    // that null, true lands in the lease's place and fails with a type error.
    const Case cases[] = {
        {query(""), ""},
        {query(R"(,"local_control":null)"), ""},
        {query(R"(,"local_control":)" + kLease), ""},
        {query("", R"("stop_recorded":true,"stop_applied":true,"usage_finalized":true)"), ""},
        {query("", R"("stop_recorded":false,"usage_finalized":false)"), "missing field `stop_applied`"},
        {query(R"(,"local_control":{"control_epoch":4,"phase":"Active","connected":true,"remaining_ms":5})"),
         "unknown variant `Active`"},
        {query(R"(,"local_control":{"control_epoch":4,"phase":{"active":null},"connected":true,"remaining_ms":5})"),
         ""},
        {query(R"(,"local_control":{"control_epoch":4,"phase":"active","connected":true,"remaining_ms":-1})"),
         "invalid value"},
        {query(R"(,"local_control":{"control_epoch":4,"phase":"active","connected":true,"remaining_ms":0})"), ""},
        {query(R"(,"local_control":[4,"stopped",false,0])"), ""},
        {query(R"(,"local_control":[4,"stopped",false])"), "expected struct LeaseView with 4 elements"},
        {query(R"(,"local_control":{"control_epoch":4,"phase":"active","connected":1,"remaining_ms":0})"),
         "expected a boolean"},
        {"[" + kReplyIdentity + ",null,true,false,false]", ""},
        {"[" + kReplyIdentity + ",true,false,false]", "invalid type"},
        {R"({"identity":{"run":{"run_id":"r","generation":0},"runtime_instance_id":"a","client_instance_id":"b"},)"
         R"("stop_recorded":false,"stop_applied":false,"usage_finalized":false})",
         "nonzero"},
    };
    for (const Case& c : cases) check<QueryStatus>(c.text, c.error);
    auto with_lease = QueryStatus::deserialize(query(R"(,"local_control":)" + kLease));
    ASSERT_TRUE(with_lease);
    ASSERT_TRUE(with_lease->local_control);
    // Compares the decoded values themselves, since the table would not notice two members that
    // were read into each other's place.
    EXPECT_EQ(*with_lease->local_control, (LeaseView{4, ControlPhase::Active, true, 5000}));
}

TEST(ChannelRead, Table) {
    // The uid and expiry arrive as raw JSON text, not integers, so a case can write 4294967296,
    // which no u32 could carry.
    auto channel = [](const std::string& uid, const std::string& expires, const std::string& direction = "speak",
                      const std::string& token = "tok") {
        return R"({"direction":")" + direction + R"(","name":"ch","token":")" + token + R"(","uid":)" + uid +
               R"(,"gateway_uid":1,"expires_at_unix":)" + expires + "}";
    };
    struct Case {
        std::string text;
        std::string error;
    };
    // An empty token is accepted, and so is an empty list. One bad channel refuses the whole list,
    // even behind a good one, and a positional channel with five elements instead of six is
    // refused.
    const Case cases[] = {
        {"[" + channel("7", "4294967295") + "]", ""},
        {"[" + channel("4294967296", "1") + "]", "expected u32"},
        {"[" + channel("1", "1", "speak", "") + "]", ""},
        {"[" + channel("1", "1") + "," + channel("2", "2", "both") + "]", "unknown variant `both`"},
        {"[]", ""},
        {"{}", "expected a sequence"},
        {R"([{"direction":"listen","name":"","token":"t","uid":1,"gateway_uid":1,"expires_at_unix":1,"x":0}])",
         "unknown field `x`"},
        {R"([["listen","","t",1,1]])", "expected struct Channel with 6 elements"},
    };
    for (const Case& c : cases) {
        auto parsed = parse_frame_text(c.text);
        // Parsing must succeed in each case, so that every expected error comes from
        // read_channels.
        ASSERT_TRUE(parsed) << c.text;
        auto r = read_channels(*parsed);
        if (c.error.empty()) {
            // The streamed message is evaluated only when the expectation fails, so error() is not
            // called on a successful result.
            EXPECT_TRUE(r) << c.text << ": " << r.error().message;
        } else {
            ASSERT_FALSE(r) << c.text;
            EXPECT_THAT(r.error().message, HasSubstr(c.error)) << c.text;
        }
    }
}

TEST(NestedReadersFromText, IdentityAndRunIdentity) {
    EXPECT_TRUE(Identity::deserialize(kReplyIdentity + " "));
    EXPECT_THAT(testing::deserialize_error<RunIdentity>(R"({"run_id":"r","generation":0})"), HasSubstr("nonzero"));
    // The outer value is positional and the run inside it is an object, so the two forms mix. It
    // fails only because two of the three elements are given.
    EXPECT_THAT(testing::deserialize_error<Identity>(R"([{"run_id":"r","generation":1},"a"])"),
                HasSubstr("expected struct Identity with 3 elements"));
}

TEST(RepliesWrite, RoundTrips) {
    Identity identity{{"r", 1}, "rt", "cl"};
    // The three trailing flags are plain bools filled by position; swapping those members in the
    // struct would still compile but change what these records mean.
    QueryStatus with_lease{identity, LeaseView{3, ControlPhase::Recovering, false, 0}, true, true, false};
    QueryStatus without{identity, std::nullopt, false, false, false};
    testing::expect_round_trip(with_lease);
    testing::expect_round_trip(without);
    testing::expect_round_trip(CreationStatus{1, "c1", with_lease});
    testing::expect_round_trip(CreationStatus{1, "c1", std::nullopt});
    testing::expect_round_trip(Channel{Direction::Listen, "name", "token", 1, 2, 3});
    // An absent run is left out of the text instead of being written as null, although both forms
    // read back alike.
    EXPECT_EQ(*to_text(CreationStatus{1, "c1", std::nullopt}.to_json()), R"({"protocol_version":1,"create_id":"c1"})");
    std::vector<Channel> channels{{Direction::Speak, "a", "t", 1, 2, 3}, {Direction::Listen, "b", "u", 4, 5, 6}};
    // Two channels that differ in every member show that neither the order of the list nor the
    // member values get mixed up.
    EXPECT_EQ(*read_channels(channels_to_json(channels)), channels);
}

}  // namespace
}  // namespace vokari::api
