// Opening a created run's control channel against a plain control service on the loopback
// address: the address and token rules, the headers, and the wait for the first renewal.
#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "rtc_meeting/control_opening.hpp"
#include "vokari/api/server_frame.hpp"
#include "vokari/peers/ws_server.hpp"

namespace vokari::account::rtc::testing {
namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

// Opens control channels against an unencrypted loopback server and checks both the accepted
// handshake and the refusals. The fixture starts its I/O thread at construction; its helpers spawn
// the coroutines there and block the test thread for the result. A successful open only yields a
// running channel, and waiting for the first renewal is a separate second step. Two flags choose
// what the server sends after a sync request, so a test sets them before it opens. Failures are
// compared mostly as the text that meeting_text gives them.
const api::Identity kOpeningRun{{"run-9", 1}, "rt-9", "client-9"};

std::string opening_frame(api::ServerFrame frame) { return *api::to_text(frame.to_json()); }

class ControlOpeningTest : public ::testing::Test {
public:
    ControlOpeningTest() {
        server.on_message([this](peers::WsConnection& c, const peers::ReceivedFrame& f) {
            auto request = api::parse_frame_text(f.data);
            // Only sync requests are answered. The client's own renewal gets no reply, because the
            // "renewed" frame is already sent along with the challenge.
            if (!request || !request->contains("expected_control_epoch")) return;
            // The bound epoch is one above the expected one: a first opening expects 0 and is
            // bound at 1.
            const auto epoch = (*request)["expected_control_epoch"].get<std::uint64_t>() + 1;
            const api::Scope scope{kOpeningRun, epoch};
            std::vector<std::string> frames{opening_frame({api::ServerFrame::Bound{1, scope, api::ControlPhase::Active, 5000}})};
            if (renew) {
                frames.push_back(opening_frame({api::ServerFrame::Challenge{scope, 1}}));
                frames.push_back(opening_frame({api::ServerFrame::Renewed{scope, 1, 5000}}));
            }
            // Goes last, so the client sees the binding, and the renewal if there is one, before
            // the channel is ended.
            if (end_after_bound) frames.push_back(opening_frame({api::ServerFrame::Error{"CONTROL_REVOKED"}}));
            for (auto& text : frames) c.send_text(text);
        });
        // Started in the body, when every member the thread uses has been built.
        thread = std::thread([this] { io.run(); });
    }
    // Stopping the context ends run() even while an opened channel is still active on it. The join
    // comes before the members are destroyed, and needs no check because the constructor started
    // the thread.
    ~ControlOpeningTest() override {
        work.reset();
        io.stop();
        thread.join();
    }

    // The node has to be a parsable URL, since the result is dereferenced unchecked. It carries no
    // path: open_control adds the run's control path itself.
    ControlOpening opening(std::string node, std::string token = "tok-9") {
        return {*parse_url(node), kOpeningRun, std::move(token), Clock::now(), {}};
    }
    // Blocks until the coroutine on the I/O thread finishes, so it must be called from the test's
    // thread; on the I/O thread it would wait for itself.
    Result<OpenedControl, Error> open(ControlOpening o) {
        return asio::co_spawn(io, open_control(std::move(o)), asio::use_future).get();
    }
    // Turns the limit into a deadline counted from now and gives back "renewed" or the failure's
    // text. The coroutine may refer to the caller's control because get() holds this call until it
    // is done.
    std::string wait_renewed(const OpenedControl& control, Clock::duration limit = 15s) {
        auto waited = asio::co_spawn(io, wait_lease_renewed(control, Clock::now() + limit), asio::use_future).get();
        return waited ? std::string("renewed") : meeting_text(waited.error());
    }
    std::string node() const { return "http://127.0.0.1:" + std::to_string(server.port()); }

    peers::WsServer server{peers::WsServer::Options{.tls = false}};
    bool renew = true;
    bool end_after_bound = false;
    asio::io_context io;
    // Without this guard run() could return before the first opening is spawned, and the futures
    // would then wait for good.
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    std::thread thread;
};

// A meeting failure travels to the engine as the text it always had: a code by its name, the
// control channel's by the shared name, a passed-on failure in its own words.
TEST(MeetingFailureText, EachKindTravelsAsItsText) {
    struct Case {
        Error error;
        const char* text;
    };
    // Where a code comes with a detail, only the code decides the text: StartCancelled with "the
    // stop came first" still reads "RTC_START_CANCELLED".
    const Case cases[] = {
        {meeting_error(ErrorCode::RtcLeaseConnect).error, "RTC_LEASE_CONNECT"},
        {meeting_error(ErrorCode::StartCancelled, "the stop came first").error, "RTC_START_CANCELLED"},
        {meeting_error(ErrorCode::RtcPersonalVoiceRequiresLocalApi).error, "RTC_PERSONAL_VOICE_REQUIRES_LOCAL_API"},
        {meeting_error(ErrorCode::ControlStopTimeout).error, "CONTROL_STOP_TIMEOUT"},
        {meeting_error(ErrorCode::RtcCreateSize).error, "RTC_CREATE_SIZE"},
        {meeting_error(ErrorCode::RtcCreateFrame).error, "RTC_CREATE_FRAME"},
        {meeting_error(ErrorCode::RtcCreateFailed).error, "RTC_CREATE_FAILED"},
        {passed_error("翻译已停止").error, "翻译已停止"},
        {passed_error("NODE_DRAINING").error, "NODE_DRAINING"},
        // A start refused because its admission was given up reads as the engine's stop, which
        // the session takes for no failure at all; a name here would show the user a fault.
        {meeting_error(ErrorCode::SessionStopped).error, "翻译已停止"},
        {meeting_error(ErrorCode::SessionStopped, "released").error, "翻译已停止"},
    };
    for (const auto& c : cases) EXPECT_EQ(meeting_text(c.error), c.text);
    // A stop does not travel as its code's name; each of the meeting's own steps has a name of its own,
    // which the shared table reads back.
    EXPECT_NE(meeting_text(Error(ErrorCode::SessionStopped)), error_code_name(ErrorCode::SessionStopped));
    std::set<std::string_view> names;
    // Walks the enum by number, so the meeting's step codes have to stay contiguous between these
    // two ends. A code inserted between them is checked here too and changes the count expected
    // below.
    for (auto n = static_cast<int>(ErrorCode::RtcAccountUnavailable); n <= static_cast<int>(ErrorCode::RtcVoiceUnsupported); ++n) {
        const auto code = static_cast<ErrorCode>(n);
        EXPECT_TRUE(meeting_step_code(code)) << n;
        const auto name = error_code_name(code);
        EXPECT_TRUE(name.starts_with("RTC_")) << n;
        // The name has to lead back to the same code, and the set insertion catches two codes
        // sharing one name.
        EXPECT_EQ(find_error_code(name), code) << name;
        EXPECT_TRUE(names.insert(name).second) << name;
    }
    EXPECT_EQ(names.size(), 50u);
    // An RTC_ code outside the range: the prefix alone does not make a code a meeting step.
    EXPECT_FALSE(meeting_step_code(ErrorCode::RtcSessionLimit));
}

TEST_F(ControlOpeningTest, RunAddressesBecomeWebsocketAddresses) {
    // A refused address turns into an empty string here, which fails the comparison instead of
    // dereferencing an error. The scheme changes from https to wss or http to ws, while host, port
    // and path stay.
    EXPECT_EQ(websocket_url(*parse_url("https://node.example/v1/rtc/runs/r/control")).value_or(""),
              "wss://node.example/v1/rtc/runs/r/control");
    EXPECT_EQ(websocket_url(*parse_url("http://127.0.0.1:81/x")).value_or(""), "ws://127.0.0.1:81/x");
    const auto refused = websocket_url(*parse_url("ws://127.0.0.1/x"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::RtcEndpoint);
    EXPECT_EQ(meeting_text(refused.error()), "RTC_ENDPOINT");
}

TEST_F(ControlOpeningTest, OpensWithTheBearerAndContinuousControlAndWaitsForTheFirstRenewal) {
    server.accept_upgrades({{"x-vokari-continuous-control", "1"}});
    auto opened = open(opening(node()));
    ASSERT_TRUE(opened) << meeting_text(opened.error());
    // Also orders the checks below: the renewal is sent in answer to the sync request, so by now
    // the server has received the text read with at(0).
    EXPECT_EQ(wait_renewed(*opened), "renewed");
    auto connection = server.wait_connection(1s);
    ASSERT_TRUE(connection);
    const auto request = connection->request();
    EXPECT_EQ(request.target, "/v1/rtc/runs/run-9/control");
    ASSERT_GE(request.headers.size(), 2u);
    EXPECT_EQ(request.header("authorization"), "Bearer tok-9");
    EXPECT_EQ(request.header("x-vokari-continuous-control"), "1");
    auto sync = api::parse_frame_text(connection->texts().at(0));
    ASSERT_TRUE(sync);
    EXPECT_FALSE(sync->contains("input_after_sequence"));
    EXPECT_FALSE(sync->contains("output_after_sequence"));
    EXPECT_EQ((*sync)["expected_control_epoch"], 0);
}

TEST_F(ControlOpeningTest, WhatTheOneAttemptRefuses) {
    struct Case {
        const char* name;
        std::string node;
        std::string token;
    };
    // A carriage return or line feed would end the authorization header line early. The token
    // cases use the running server's own address, so the token is the only thing that can refuse
    // them.
    const std::vector<Case> cases{
        {"line feed in the token", node(), "tok\n9"},
        {"carriage return in the token", node(), "tok\r9"},
        {"empty token", node(), ""},
        {"plain ws off the loopback", "http://node.example", "tok-9"},
        {"nobody listening", "http://127.0.0.1:1", "tok-9"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto opened = open(opening(test.node, test.token));
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().code, ErrorCode::RtcLeaseConnect);
        EXPECT_EQ(meeting_text(opened.error()), "RTC_LEASE_CONNECT");
    }
    // No connection was counted, so the bad tokens were refused before the reachable server was
    // contacted.
    EXPECT_EQ(server.connection_count(), 0u);
    // "localhost" in any case counts as loopback.
    auto opened = open(opening("http://LocalHost:" + std::to_string(server.port())));
    EXPECT_TRUE(opened) << meeting_text(opened.error());
}

TEST_F(ControlOpeningTest, ABindingAloneIsNotEnoughAndAnEndedChannelIsClosed) {
    renew = false;
    auto bound_only = open(opening(node()));
    ASSERT_TRUE(bound_only);
    // The short limit is enough because no renewal is coming. The state checked next is still
    // bound, which tells a wait that ran out from a channel that ended.
    EXPECT_EQ(wait_renewed(*bound_only, 300ms), "RTC_LEASE_TIMEOUT");
    EXPECT_EQ(bound_only->state->load(), kControlBound);

    // renew is still false, so this channel gets the binding and then the error. With the default
    // 15 s limit, the "closed" text shows that the wait noticed the end and did not simply run
    // out.
    end_after_bound = true;
    auto ended = open(opening(node()));
    ASSERT_TRUE(ended);
    EXPECT_EQ(wait_renewed(*ended), "RTC_LEASE_CLOSED");
}

}  // namespace
}  // namespace vokari::account::rtc::testing
