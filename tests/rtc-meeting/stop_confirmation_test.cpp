// The confirmed stop: the control channel's reply racing the stop over HTTP, the judgement of
// the service's answers, and a new meeting waiting for earlier stops.
#include <chrono>
#include <thread>

#include "rtc_meeting/create_meeting.hpp"
#include "rtc_meeting/stop_confirmation.hpp"
#include "meeting_fixture.hpp"

namespace vokari::account::rtc::testing {
namespace {

using namespace std::chrono_literals;
using peers::ScriptedAnswer;

// The run id is fixed here and in stop_status, so the fixture relies on the created meeting being
// run-1. Scripted answers and request counts are both looked up by this path.
constexpr std::string_view kStopPath = "/v1/rtc/runs/run-1/stop";

// With no arguments this is the answer that confirms a stop; each test changes one value to spoil
// it. The text in extra is pasted in before the closing brace, so it must bring its own leading
// comma, as in ,"extra":1.
std::string stop_status(std::string stop_id = "stop-1", int generation = 1, bool recorded = true,
                        std::string extra = {}) {
    return R"({"run":{"run_id":"run-1","generation":)" + std::to_string(generation) + R"(},"stop_id":")" + stop_id +
           R"(","stop_recorded":)" + (recorded ? "true" : "false") +
           R"(,"stop_applied":true,"usage_finalized":false)" + extra + "}";
}

class StopConfirmationTest : public MeetingTest {
protected:
    // A stop needs a run to end: the meeting is created on the peer first, so a stop without a
    // scripted answer gets the peer's own.
    void SetUp() override {
        auto url = endpoint("/v1/rtc/meetings");
        auto request = speak_request();
        auto outcome = run(create_meeting(url, client.http(), token, request, std::chrono::steady_clock::now() + 30s));
        ASSERT_TRUE(std::holds_alternative<Created>(outcome));
        identity = std::get<Created>(outcome).identity;
    }
    // Built afresh on each call but with equal content, since the identity and the stop id stay
    // the same. The id matches the default of stop_status, which makes an answer naming stop-9 a
    // foreign one.
    StopContext context() const {
        api::StopRequest request;
        request.identity = identity;
        request.stop_id = "stop-1";
        return StopContext{endpoint(kStopPath), token, request, client.http()};
    }
    // Without a reply channel only the HTTP side can decide. The budget is turned into a fixed
    // deadline when the call is made, so all attempts share it.
    bool confirm(std::optional<ControlStopReply> reply = std::nullopt, std::chrono::milliseconds budget = 10s) {
        auto ctx = context();
        return run(confirm_stop(ctx, std::chrono::steady_clock::now() + budget, std::move(reply)));
    }
    api::Identity identity;
};

TEST_F(StopConfirmationTest, TheHttpStopJudgesEachAnswer) {
    struct Case {
        const char* name;
        std::vector<ScriptedAnswer> answers;
        bool confirmed;
        // Stop requests this row adds. Each scripted row has as many answers as requests, so no
        // answer is left over for the next row.
        std::size_t requests;
    };
    // No row goes beyond two requests. A 503, a 429, a dropped connection or a 200 with the wrong
    // content earns a second try; a 404 or an oversized body does not. The oversized body is a
    // confirming answer followed by 4096 spaces, so only its length can refuse it.
    const std::vector<Case> cases{
        {"the service's own answer", {}, true, 1},
        {"unavailable, then confirmed", {{503, {}, "{}"}, {200, {}, stop_status()}}, true, 2},
        {"not recorded twice", {{200, {}, stop_status("stop-1", 1, false)}, {200, {}, stop_status("stop-1", 1, false)}},
         false, 2},
        {"a client error ends it", {{404, {}, "{}"}}, false, 1},
        {"throttled twice", {{429, {}, "{}"}, {429, {}, "{}"}}, false, 2},
        {"a sixth member is retried", {{200, {}, stop_status("stop-1", 1, true, R"(,"extra":1)")}, {200, {}, stop_status()}},
         true, 2},
        {"another generation twice", {{200, {}, stop_status("stop-1", 2)}, {200, {}, stop_status("stop-1", 2)}}, false, 2},
        {"another stop id, then ours", {{200, {}, stop_status("stop-9")}, {200, {}, stop_status()}}, true, 2},
        {"an answer over its limit", {{200, {}, stop_status() + std::string(4096, ' ')}}, false, 1},
        {"dropped, then confirmed", {{.reset = true}, {200, {}, stop_status()}}, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& a : c.answers) peer.script(std::string(kStopPath), a);
        // The peer's list keeps growing over the rows, so only the difference belongs to this one.
        const auto before = peer.requests_to(kStopPath).size();
        EXPECT_EQ(confirm(), c.confirmed);
        EXPECT_EQ(peer.requests_to(kStopPath).size() - before, c.requests);
    }
    auto sent = peer.requests_to(kStopPath);
    EXPECT_EQ(sent[0].header("authorization"), "Bearer " + token);
    EXPECT_EQ(sent[0].body, *context().request.serialize());
}

// The blocks share one peer and its request list: none after the first block, one after the
// second, two once the third has sent its own.
TEST_F(StopConfirmationTest, TheControlReplyRacesTheHttpStop) {
    {
        // A reply already there decides while the HTTP side is still in its first pause.
        auto [tx, rx] = async::make_bounded<bool>(1);
        ASSERT_EQ(tx.try_send(true), async::TrySend::Sent);
        EXPECT_TRUE(confirm(std::move(rx)));
        EXPECT_TRUE(peer.requests_to(kStopPath).empty());
    }
    {
        // The control channel went away: the HTTP side alone decides.
        auto [tx, rx] = async::make_bounded<bool>(1);
        // Closing without a value must count as no reply, not as a refusal.
        tx.reset();
        EXPECT_TRUE(confirm(std::move(rx)));
        EXPECT_EQ(peer.requests_to(kStopPath).size(), 1u);
    }
    {
        // The HTTP side refused at once; the control reply that comes later decides.
        peer.script(std::string(kStopPath), ScriptedAnswer{404, {}, "{}"});
        auto [tx, rx] = async::make_bounded<bool>(1);
        // Waiting for the second request in total, the first being the previous block's, keeps the
        // reply back until this block's HTTP stop has reached the peer.
        std::thread late([&peer = peer, tx = tx] {
            peer.wait_requests(kStopPath, 2);
            (void)tx.try_send(true);
        });
        // A 404 alone yields false, as the table shows, so true can only come from the control
        // reply.
        EXPECT_TRUE(confirm(std::move(rx)));
        late.join();
    }
    {
        // Both sides refuse: not confirmed.
        peer.script(std::string(kStopPath), ScriptedAnswer{404, {}, "{}"});
        auto [tx, rx] = async::make_bounded<bool>(1);
        ASSERT_EQ(tx.try_send(false), async::TrySend::Sent);
        EXPECT_FALSE(confirm(std::move(rx)));
    }
}

TEST_F(StopConfirmationTest, TheStopTaskLogsItsResultAndReleasesItsJob) {
    // The answer's 5 s outlast the 300 ms deadline below, so the first task ends unconfirmed.
    peer.script(std::string(kStopPath), ScriptedAnswer{503, {}, "{}", 5s});
    StopTaskInputs inputs{context(), std::chrono::steady_clock::now() + 300ms, std::nullopt, StopJob::counted()};
    // The job counts from its making, before the task runs; a new meeting can therefore not slip
    // in between.
    EXPECT_EQ(stops_in_flight(), 1);
    run(stop_task(std::move(inputs)));
    EXPECT_EQ(stops_in_flight(), 0);

    StopTaskInputs second{context(), std::chrono::steady_clock::now() + 10s, std::nullopt, StopJob::counted()};
    run(stop_task(std::move(second)));
    EXPECT_EQ(lines_starting("VOKARI_RTC_STOP"),
              (std::vector<std::string>{"VOKARI_RTC_STOP confirmed=false", "VOKARI_RTC_STOP confirmed=true"}));
    EXPECT_TRUE(peer.rtc_runs().at(0).stopped);
    for (auto& line : capture.texts(log::Stream::Err)) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(StopConfirmationTest, ANewMeetingWaitsForEarlierStops) {
    auto closed = std::make_shared<std::atomic<bool>>(false);
    EXPECT_TRUE(run(wait_previous_stops(closed)).has_value());

    auto job = std::make_unique<StopJob>(StopJob::counted());
    std::atomic<bool> released = false;
    std::thread finisher([&] {
        // Only room for a wait that does not wait to end first; a right one passes at any speed.
        std::this_thread::sleep_for(50ms);
        // Set before the release: in the other order the wait could return and the check below
        // still read false.
        released = true;
        job->release();
    });
    EXPECT_TRUE(run(wait_previous_stops(closed)).has_value());
    EXPECT_TRUE(released.load()) << "the wait ended before the earlier stop did";
    finisher.join();

    // Held to the end of the test, so the count cannot reach zero and only the closed flag can end
    // this wait.
    StopJob held = StopJob::counted();
    closed->store(true);
    auto cancelled = run(wait_previous_stops(closed));
    ASSERT_FALSE(cancelled.has_value());
    EXPECT_EQ(cancelled.error().code, ErrorCode::StartCancelled);
    EXPECT_EQ(meeting_text(cancelled.error()), "RTC_START_CANCELLED");
}

}  // namespace
}  // namespace vokari::account::rtc::testing
