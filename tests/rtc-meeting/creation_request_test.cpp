// The creation exchange: what a success carries, how each rejection reads and whether it may be
// retried, and the lines written on the way.
#include <chrono>

#include "rtc_meeting/create_meeting.hpp"
#include "meeting_fixture.hpp"

namespace vokari::account::rtc::testing {
namespace {

using namespace std::chrono_literals;
using peers::ScriptedAnswer;

constexpr std::string_view kPath = "/v1/rtc/meetings";

std::string created_body(std::string extra = {}, bool optionals = true) {
    std::string body = R"({"protocol_version":1,"identity":{"run":{"run_id":"run-9","generation":1},)"
                       R"("runtime_instance_id":"rt-1","client_instance_id":"client-1"},"app_id":"app",)"
                       R"("channels":[{"direction":"speak","name":"ch","token":"tok","uid":1,"gateway_uid":2,)"
                       R"("expires_at_unix":100}],"playback_buffer_ms":200,"continuous_playback":true,)"
                       R"("maximum_run_ms":60000)";
    if (optionals) body += R"(,"packet_media":true,"billing_group_id":"bg-1","direction_status":true)";
    return body + extra + "}";
}

ScriptedAnswer answer(unsigned status, std::string body) { return ScriptedAnswer{status, {}, std::move(body)}; }

CreateOutcome create(MeetingTest& t, std::chrono::milliseconds budget = 30s) {
    auto request = speak_request();
    auto url = t.endpoint(kPath);
    const auto deadline = std::chrono::steady_clock::now() + budget;
    return run(create_meeting(url, t.client.http(), t.token, request, deadline));
}

class CreationRequestTest : public MeetingTest {};

TEST_F(CreationRequestTest, SuccessCarriesTheRecordWithItsDefaults) {
    peer.script(std::string(kPath), answer(201, created_body()));
    auto full = create(*this);
    ASSERT_TRUE(std::holds_alternative<Created>(full));
    const auto& created = std::get<Created>(full);
    EXPECT_EQ(created.identity.run.run_id, "run-9");
    EXPECT_TRUE(created.packet_media);
    EXPECT_EQ(created.billing_group_id, "bg-1");
    ASSERT_EQ(created.channels.size(), 1u);

    // Without the three optional members (and with a null billing group) they default.
    peer.script(std::string(kPath), answer(200, created_body({}, false)));
    peer.script(std::string(kPath), answer(200, created_body(R"(,"billing_group_id":null)", false)));
    for (int i = 0; i < 2; ++i) {
        auto bare = create(*this);
        ASSERT_TRUE(std::holds_alternative<Created>(bare));
        EXPECT_FALSE(std::get<Created>(bare).packet_media);
        EXPECT_FALSE(std::get<Created>(bare).billing_group_id.has_value());
        EXPECT_FALSE(std::get<Created>(bare).direction_status);
    }

    // The request carried the direction-status header and the bearer token, the token nowhere
    // in the lines written.
    auto sent = peer.requests_to(kPath);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].header("x-vokari-direction-status"), "1");
    EXPECT_EQ(sent[0].header("authorization"), "Bearer " + token);
    EXPECT_EQ(sent[0].header("content-type"), "application/json");
    EXPECT_EQ(sent[0].body, *speak_request().serialize());
    for (auto& line : capture.texts(log::Stream::Err)) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(CreationRequestTest, EachAnswerIsJudgedAsTheServiceMeantIt) {
    const std::string exact_limit = created_body() + std::string(32768 - created_body().size(), ' ');
    struct Case {
        const char* name;
        unsigned status;
        std::string body;
        std::optional<CreateFailure> failure;  // none: a success
        std::string status_line;               // empty: no http_status line
    };
    const std::vector<Case> cases{
        {"success body exactly at its limit", 200, exact_limit, std::nullopt, ""},
        {"success body one byte over", 200, exact_limit + " ", CreateFailure{Error(ErrorCode::RtcCreateSize), true}, ""},
        {"unknown member", 200, created_body(R"(,"surprise":1)"), CreateFailure{Error(ErrorCode::RtcCreateFrame), true}, ""},
        {"version too wide", 200, created_body().replace(created_body().find("\"protocol_version\":1"), 20,
                                                          "\"protocol_version\":70000"),
         CreateFailure{Error(ErrorCode::RtcCreateFrame), true}, ""},
        {"final 5xx code", 500, R"({"code":"NODE_CAPACITY","message":"full"})",
         CreateFailure{Error(ErrorCode::NodeCapacity).about("HTTP 500"), false}, "VOKARI_RTC_CREATE http_status=500 code=NODE_CAPACITY"},
        {"other 5xx code", 503, R"({"code":"TEMPORARY","message":"later"})",
         CreateFailure{passed_on("TEMPORARY (HTTP 503)"), true}, "VOKARI_RTC_CREATE http_status=503 code=TEMPORARY"},
        {"html gateway page", 502, "<html>bad gateway</html>", CreateFailure{Error(ErrorCode::RtcCreateRejected).about("HTTP 502"), true},
         "VOKARI_RTC_CREATE http_status=502 code=RTC_CREATE_REJECTED"},
        {"code with lower case", 400, R"({"code":"bad-code","message":"m"})",
         CreateFailure{Error(ErrorCode::RtcCreateRejected).about("HTTP 400"), false},
         "VOKARI_RTC_CREATE http_status=400 code=RTC_CREATE_REJECTED"},
        {"code of 65 characters", 400, R"({"code":")" + std::string(65, 'A') + R"(","message":"m"})",
         CreateFailure{Error(ErrorCode::RtcCreateRejected).about("HTTP 400"), false},
         "VOKARI_RTC_CREATE http_status=400 code=RTC_CREATE_REJECTED"},
        {"code of 64 characters", 403, R"({"code":")" + std::string(64, 'B') + R"(","message":"m"})",
         CreateFailure{passed_on(std::string(64, 'B') + " (HTTP 403)"), false},
         "VOKARI_RTC_CREATE http_status=403 code=" + std::string(64, 'B')},
        {"throttled", 429, R"({"code":"SLOW_DOWN","message":"m"})", CreateFailure{passed_on("SLOW_DOWN (HTTP 429)"), false},
         "VOKARI_RTC_CREATE http_status=429 code=SLOW_DOWN"},
        {"rejection body over its limit", 400, std::string(4097, 'x'), CreateFailure{Error(ErrorCode::RtcCreateSize), true}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peer.script(std::string(kPath), answer(c.status, c.body));
        const auto before = lines_starting("VOKARI_RTC_CREATE").size();
        auto outcome = create(*this);
        if (!c.failure) {
            EXPECT_TRUE(std::holds_alternative<Created>(outcome));
        } else {
            ASSERT_TRUE(std::holds_alternative<CreateFailure>(outcome));
            EXPECT_EQ(std::get<CreateFailure>(outcome), *c.failure);
        }
        auto lines = lines_starting("VOKARI_RTC_CREATE");
        if (c.status_line.empty()) {
            EXPECT_EQ(lines.size(), before);
        } else {
            ASSERT_EQ(lines.size(), before + 1);
            EXPECT_EQ(lines.back(), c.status_line);
        }
    }
}

TEST_F(CreationRequestTest, TransportFailuresAreRetryableAndSayWhereTheyArose) {
    // A connection closed without an answer: the server was reached.
    peer.script(std::string(kPath), ScriptedAnswer{.reset = true});
    auto dropped = create(*this);
    ASSERT_TRUE(std::holds_alternative<CreateFailure>(dropped));
    EXPECT_EQ(std::get<CreateFailure>(dropped), (CreateFailure{Error(ErrorCode::RtcCreateFailed), true}));
    EXPECT_EQ(lines_starting("VOKARI_RTC_CREATE").back(),
              "VOKARI_RTC_CREATE transport_failed=true timeout=false connect=false request=true body=false");

    // Nobody listening: refused while connecting.
    Url closed = endpoint(kPath);
    {
        peers::AccountPeer gone;
        closed.port = gone.port();
    }
    auto request = speak_request();
    auto refused = run(create_meeting(closed, client.http(), token, request, std::chrono::steady_clock::now() + 30s));
    ASSERT_TRUE(std::holds_alternative<CreateFailure>(refused));
    EXPECT_EQ(std::get<CreateFailure>(refused), (CreateFailure{Error(ErrorCode::RtcCreateFailed), true}));
    EXPECT_EQ(lines_starting("VOKARI_RTC_CREATE").back(),
              "VOKARI_RTC_CREATE transport_failed=true timeout=false connect=true request=true body=false");
}

TEST_F(CreationRequestTest, TheCallersDeadlineAbandonsTheCallSilently) {
    peer.script(std::string(kPath), ScriptedAnswer{200, {}, created_body(), 5s});
    auto outcome = create(*this, 200ms);
    EXPECT_TRUE(std::holds_alternative<CreateDeadlinePassed>(outcome));
    EXPECT_TRUE(lines_starting("VOKARI_RTC_CREATE").empty());
}

}  // namespace
}  // namespace vokari::account::rtc::testing
