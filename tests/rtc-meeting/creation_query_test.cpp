// The creation query and the clean-up that stops the run of a creation whose meeting was
// stopped before its answer arrived.
#include <chrono>

#include "rtc_meeting/create_meeting.hpp"
#include "rtc_meeting/creation_query.hpp"
#include "meeting_fixture.hpp"

namespace vokari::account::rtc::testing {
namespace {

using namespace std::chrono_literals;
using peers::ScriptedAnswer;

constexpr std::string_view kQueryPath = "/v1/rtc/creations/query";

api::CreationQuery query_for(const api::CreateRequest& request) {
    api::CreationQuery query;
    query.create_id = request.create_id;
    query.client_instance_id = request.client_instance_id;
    return query;
}

std::string run_json(bool recorded, bool applied, bool finalized, std::string client = "client-1") {
    return R"({"identity":{"run":{"run_id":"run-7","generation":1},"runtime_instance_id":"rt","client_instance_id":")" +
           client + R"("},"stop_recorded":)" + (recorded ? "true" : "false") + R"(,"stop_applied":)" +
           (applied ? "true" : "false") + R"(,"usage_finalized":)" + (finalized ? "true" : "false") + "}";
}

std::string status_json(std::string run = "null", std::string create_id = "create-1", int version = 1) {
    return R"({"protocol_version":)" + std::to_string(version) + R"(,"create_id":")" + create_id + R"(","run":)" +
           run + "}";
}

class CreationQueryTest : public MeetingTest {
protected:
    // Makes the run of a creation on the service, as an answer lost on its way would leave it.
    void create_on_service(const api::CreateRequest& request) {
        auto url = endpoint("/v1/rtc/meetings");
        auto outcome = run(create_meeting(url, client.http(), token, request, std::chrono::steady_clock::now() + 30s));
        ASSERT_TRUE(std::holds_alternative<Created>(outcome));
    }
    PendingCreation pending(const api::CreateRequest& request) {
        return PendingCreation{client.base(),  query_for(request), std::chrono::steady_clock::now(), token,
                               "stop-1",       client.http(),      StopJob::counted()};
    }
};

TEST_F(CreationQueryTest, AnswersAreCheckedBeforeTheyAreBelieved) {
    const std::string padded = status_json() + std::string(8192 - status_json().size(), ' ');
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        std::string expected;  // the failure's code, or "" for an answer accepted
    };
    const std::vector<Case> cases{
        {"no run yet", {200, {}, status_json()}, ""},
        {"answer exactly at its limit", {200, {}, padded}, ""},
        {"answer one byte over", {200, {}, padded + " "}, "CONTROL_QUERY_SIZE"},
        {"a run stopped and applied", {200, {}, status_json(run_json(true, true, true))}, ""},
        {"not signed in", {401, {}, "{}"}, "CONTROL_QUERY_UNAUTHORIZED"},
        {"another success status", {204, {}, ""}, "CONTROL_QUERY_HTTP"},
        {"service unavailable", {503, {}, "{}"}, "CONTROL_QUERY_HTTP"},
        {"not the record", {200, {}, R"({"protocol_version":1})"}, "CONTROL_QUERY_RESPONSE"},
        {"unknown member", {200, {}, R"({"protocol_version":1,"create_id":"create-1","x":1})"}, "CONTROL_QUERY_RESPONSE"},
        {"another version", {200, {}, status_json("null", "create-1", 2)}, "CONTROL_QUERY_VERSION"},
        {"another creation", {200, {}, status_json("null", "create-2")}, "CONTROL_QUERY_SCOPE"},
        {"another client", {200, {}, status_json(run_json(false, false, false, "client-2"))}, "CONTROL_QUERY_SCOPE"},
        {"finalised before applied", {200, {}, status_json(run_json(true, false, true))}, "CONTROL_QUERY_STATE"},
        {"applied before recorded", {200, {}, status_json(run_json(false, true, false))}, "CONTROL_QUERY_STATE"},
        {"connection dropped", {.reset = true}, "CONTROL_QUERY_FAILED"},
    };
    const auto query = query_for(speak_request());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peer.script(std::string(kQueryPath), c.answer);
        auto result = run(query_creation(client.base(), query, token, client.http().options(),
                                         std::chrono::steady_clock::now() + 30s));
        if (c.expected.empty()) {
            EXPECT_TRUE(result.has_value()) << (result ? "" : error_code_name(result.error().code));
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(error_code_name(result.error().code), c.expected);
        }
    }
    // The query went out on a client of its own: none of the account client's default headers.
    auto sent = peer.requests_to(kQueryPath);
    ASSERT_FALSE(sent.empty());
    for (const auto& [name, value] : client.http().default_headers()) EXPECT_FALSE(sent[0].header(name)) << name;
    EXPECT_EQ(sent[0].header("authorization"), "Bearer " + token);
}

TEST_F(CreationQueryTest, RequestsThatCannotBeSentAreRefusedBeforeSending) {
    const auto query = query_for(speak_request());
    const auto later = std::chrono::steady_clock::now() + 30s;
    auto empty_token = run(query_creation(client.base(), query, "", client.http().options(), later));
    EXPECT_EQ(error_code_name(empty_token.error().code), "CONTROL_QUERY_AUTH");
    auto long_token = run(query_creation(client.base(), query, std::string(4097, 't'), client.http().options(), later));
    EXPECT_EQ(error_code_name(long_token.error().code), "CONTROL_QUERY_AUTH");
    auto past = run(query_creation(client.base(), query, token, client.http().options(),
                                   std::chrono::steady_clock::now() - 1ms));
    EXPECT_EQ(error_code_name(past.error().code), "CONTROL_QUERY_TIMEOUT");
    auto old = query;
    old.protocol_version = 2;
    EXPECT_EQ(error_code_name(run(query_creation(client.base(), old, token, client.http().options(), later)).error().code),
              "CONTROL_QUERY_VERSION");
    auto plain = *parse_url("http://relay.example.com:8080/");
    EXPECT_EQ(error_code_name(run(query_creation(plain, query, token, client.http().options(), later)).error().code),
              "CONTROL_QUERY_ENDPOINT");
    EXPECT_TRUE(peer.requests_to(kQueryPath).empty());
}

TEST_F(CreationQueryTest, TheEndpointRuleAndTheQueryAddress) {
    struct Case {
        const char* url;
        bool accepted;
    };
    for (const Case& c : std::initializer_list<Case>{{"https://svc.example.com/v1/q", true},
                                                      {"http://127.0.0.1:8080/v1/q", true},
                                                      {"http://127.9.9.9/v1/q", true},
                                                      {"http://LocalHost:9/v1/q", true},
                                                      {"http://[::1]:9/v1/q", true},
                                                      {"http://svc.example.com/v1/q", false},
                                                      {"http://128.0.0.1/v1/q", false},
                                                      {"https://user:pw@svc.example.com/v1/q", false},
                                                      {"https://svc.example.com/v1/q?x=1", false},
                                                      {"https://svc.example.com/v1/q#f", false},
                                                      {"wss://svc.example.com/v1/q", false},
                                                      {"not a url", false}}) {
        auto checked = check_query_endpoint(c.url);
        EXPECT_EQ(checked.has_value(), c.accepted) << c.url;
        if (!c.accepted) {
            EXPECT_EQ(error_code_name(checked.error().code), "CONTROL_QUERY_ENDPOINT") << c.url;
        }
    }
    struct Derived {
        const char* control;
        const char* query;  // "" when the control address is refused
    };
    for (const Derived& d : std::initializer_list<Derived>{
             {"wss://svc.example.com:8443/v1/rtc/runs/r1/control", "https://svc.example.com:8443/v1/rtc/runs/r1/query"},
             {"ws://127.0.0.1:5000/v1/rtc/runs/r1/control", "http://127.0.0.1:5000/v1/rtc/runs/r1/query"},
             {"wss://svc.example.com/v1/rtc/runs/r1/control/", ""},
             {"wss://svc.example.com/v1/rtc/runs/r1/meeting", ""},
             {"wss://svc.example.com/control", "https://svc.example.com/query"},
             {"wss://svc.example.com/x/control/../control", "https://svc.example.com/x/query"}}) {
        auto derived = query_url_from_control_url(d.control);
        if (*d.query) {
            ASSERT_TRUE(derived.has_value()) << d.control;
            EXPECT_EQ(*derived, d.query);
        } else {
            ASSERT_FALSE(derived.has_value()) << d.control;
            EXPECT_EQ(error_code_name(derived.error().code), "CONTROL_ENDPOINT");
        }
    }
    // ws on a host that is not local derives an http address the rule refuses.
    auto remote = query_url_from_control_url("ws://svc.example.com/v1/rtc/runs/r1/control");
    ASSERT_TRUE(remote.has_value());
    EXPECT_FALSE(check_query_endpoint(*remote).has_value());
}

TEST_F(CreationQueryTest, TheCleanUpFindsTheAbandonedRunAndStopsIt) {
    const auto request = speak_request("create-lost");
    create_on_service(request);
    // The first query meets an unavailable service, the first stop a failing one: both are
    // asked again.
    peer.script(std::string(kQueryPath), ScriptedAnswer{503, {}, "{}"});
    peer.script("/v1/rtc/runs/run-1/stop", ScriptedAnswer{500, {}, "{}"});
    auto job = pending(request);
    EXPECT_EQ(stops_in_flight(), 1);
    run(poll_creation(std::move(job)));
    EXPECT_EQ(stops_in_flight(), 0);
    EXPECT_EQ(peer.requests_to(kQueryPath).size(), 3u);
    EXPECT_EQ(lines_starting("VOKARI_RTC_CREATE cancelled_cleanup="),
              (std::vector<std::string>{"VOKARI_RTC_CREATE cancelled_cleanup=false",
                                        "VOKARI_RTC_CREATE cancelled_cleanup=true"}));
    auto runs = peer.rtc_runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].stopped);
    EXPECT_EQ(runs[0].stop_id, "stop-1");
    auto stops = peer.requests_to("/v1/rtc/runs/run-1/stop");
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[1].header("authorization"), "Bearer " + token);
}

TEST_F(CreationQueryTest, TheCleanUpEndsOnAFinalAnswer) {
    const auto request = speak_request("create-final");
    for (auto final : {ScriptedAnswer{401, {}, "{}"},
                       ScriptedAnswer{200, {}, status_json(run_json(false, false, true), "create-final")},
                       ScriptedAnswer{200, {}, status_json("null", "create-other")}}) {
        const auto before = peer.requests_to(kQueryPath).size();
        peer.script(std::string(kQueryPath), final);
        run(poll_creation(pending(request)));
        EXPECT_EQ(peer.requests_to(kQueryPath).size(), before + 1);
    }
    EXPECT_EQ(stops_in_flight(), 0);
    EXPECT_TRUE(lines_starting("VOKARI_RTC_CREATE").empty());
}

TEST_F(CreationQueryTest, TheCleanUpGivesUpSilentlyAfterTwelveQueries) {
    // The service never produced a run for this creation.
    run(poll_creation(pending(speak_request("create-never"))));
    EXPECT_EQ(peer.requests_to(kQueryPath).size(), 12u);
    EXPECT_TRUE(peer.rtc_runs().empty());
    EXPECT_TRUE(lines_starting("VOKARI_RTC_CREATE").empty());
    EXPECT_EQ(stops_in_flight(), 0);
}

}  // namespace
}  // namespace vokari::account::rtc::testing
