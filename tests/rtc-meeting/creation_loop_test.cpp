// Creating a run: retries with the same request, recovery through the creation query, and the
// check of the created run against the request.
#include <chrono>

#include "rtc_meeting/create_meeting.hpp"
#include "rtc_meeting/creation_loop.hpp"
#include "meeting_fixture.hpp"

namespace vokari::account::rtc::testing {
namespace {

using namespace std::chrono_literals;
using peers::ScriptedAnswer;

constexpr std::string_view kCreatePath = "/v1/rtc/meetings";

class CreationLoopTest : public MeetingTest {
public:
    CreationInputs inputs(std::string create_id = "create-loop") {
        return CreationInputs{client.base(), client.http(), token, speak_request(std::move(create_id)),
                              std::chrono::steady_clock::now(), closed, nullptr, &events};
    }
    Result<Created, Error> create(const CreationInputs& in) { return run(create_run(in, progress)); }
    // The run a creation whose answer got lost left on the service.
    void lost_creation(const CreationInputs& in) {
        auto url = endpoint(kCreatePath);
        auto outcome = run(create_meeting(url, client.http(), token, in.request, std::chrono::steady_clock::now() + 30s));
        ASSERT_TRUE(std::holds_alternative<Created>(outcome));
    }
    std::shared_ptr<std::atomic<bool>> closed = std::make_shared<std::atomic<bool>>(false);
    CreationProgress progress;
    ClientEvents events = ClientEvents::begin(client, AccountIdentity{"u-1001", 1}, api::SessionMode::Meeting,
                                              std::chrono::steady_clock::now());
};

TEST_F(CreationLoopTest, TwoUnavailableAnswersThenTheSameRequestSucceeds) {
    peer.script(std::string(kCreatePath), ScriptedAnswer{503, {}, R"({"code":"BUSY","message":"later"})"});
    peer.script(std::string(kCreatePath), ScriptedAnswer{503, {}, R"({"code":"BUSY","message":"later"})"});
    auto in = inputs();
    auto created = create(in);
    ASSERT_TRUE(created.has_value()) << meeting_text(created.error());
    EXPECT_EQ(created->identity.run.run_id, "run-1");
    EXPECT_FALSE(progress.pending);
    EXPECT_EQ(progress.run_identity, created->identity);

    auto sent = peer.requests_to(kCreatePath);
    ASSERT_EQ(sent.size(), 3u);
    for (const auto& r : sent) EXPECT_EQ(r.body, sent[0].body);
    EXPECT_EQ(peer.requests_to("/v1/rtc/creations/query").size(), 2u);
    auto recovered = lines_starting("VOKARI_RTC_CREATE recovered=true attempt=3 elapsed_ms=");
    EXPECT_EQ(recovered.size(), 1u);
    // The start attempt learnt of the created task and moved on to the control phase.
    EXPECT_TRUE(events.has_recorded(ClientEventKind::TaskCreated, kNoDirection));
    EXPECT_EQ(events.furthest_phase(), ClientEventPhase::Control);
}

TEST_F(CreationLoopTest, ARefusalIsNotRetried) {
    peer.script(std::string(kCreatePath), ScriptedAnswer{403, {}, R"({"code":"ACCOUNT_BLOCKED","message":"no"})"});
    peer.script(std::string(kCreatePath), ScriptedAnswer{503, {}, R"({"code":"NODE_DRAINING","message":"no"})"});
    // A code only the service knows travels in its words; one of ours is raised as ours.
    const std::pair<ErrorCode, const char*> refusals[] = {{ErrorCode::None, "ACCOUNT_BLOCKED (HTTP 403)"},
                                                          {ErrorCode::NodeDraining, "NODE_DRAINING"}};
    for (const auto& [code, expected] : refusals) {
        const auto before = peer.requests_to(kCreatePath).size();
        auto created = create(inputs(std::string("create-") + expected[0]));
        ASSERT_FALSE(created.has_value());
        EXPECT_EQ(created.error().code, code);
        EXPECT_EQ(meeting_text(created.error()), expected);
        EXPECT_FALSE(progress.pending);
        EXPECT_EQ(peer.requests_to(kCreatePath).size(), before + 1);
    }
    EXPECT_FALSE(events.has_recorded(ClientEventKind::TaskCreated, kNoDirection));
    EXPECT_EQ(events.furthest_phase(), ClientEventPhase::Creation);
    EXPECT_TRUE(peer.requests_to("/v1/rtc/creations/query").empty());
}

TEST_F(CreationLoopTest, TheCreationQueryJudgesTheRunALostAnswerLeft) {
    {
        // Still in its first state: the next attempt with the same create id takes it over.
        auto in = inputs("create-initial");
        lost_creation(in);
        peer.script(std::string(kCreatePath), ScriptedAnswer{.reset = true});
        auto created = create(in);
        ASSERT_TRUE(created.has_value()) << meeting_text(created.error());
        EXPECT_EQ(peer.rtc_runs().size(), 1u);
        EXPECT_EQ(lines_starting("VOKARI_RTC_CREATE recovered=true attempt=2").size(), 1u);
    }
    {
        // Stopped meanwhile: the meeting cannot use it, but its stop will know the run.
        auto in = inputs("create-ended");
        lost_creation(in);
        api::StopRequest stop;
        ASSERT_EQ(peer.rtc_runs().back().run_id, "run-2");
        stop.identity = api::Identity{{"run-2", 1}, "rt-test-1", "client-1"};
        stop.stop_id = "stop-x";
        HttpRequest request;
        request.method = "POST";
        request.url = endpoint("/v1/rtc/runs/run-2/stop");
        request.set_header("Authorization", "Bearer " + token);
        request.set_json_body(*stop.serialize());
        ASSERT_TRUE(run(client.http().send(std::move(request))).has_value());
        peer.script(std::string(kCreatePath), ScriptedAnswer{503, {}, "{}"});
        auto created = create(in);
        ASSERT_FALSE(created.has_value());
        EXPECT_EQ(created.error().code, ErrorCode::RtcRunEnded);
        EXPECT_EQ(meeting_text(created.error()), "RTC_RUN_ENDED");
        ASSERT_TRUE(progress.run_identity.has_value());
        EXPECT_EQ(progress.run_identity->run.run_id, "run-2");
    }
    {
        // Already under control elsewhere.
        peer.script(std::string(kCreatePath), ScriptedAnswer{503, {}, "{}"});
        peer.script("/v1/rtc/creations/query",
                    ScriptedAnswer{200, {}, R"({"protocol_version":1,"create_id":"create-taken","run":{"identity":)"
                                            R"({"run":{"run_id":"run-x","generation":1},"runtime_instance_id":"rt",)"
                                            R"("client_instance_id":"client-1"},"local_control":{"control_epoch":0,)"
                                            R"("phase":"preparing","connected":true,"remaining_ms":5},)"
                                            R"("stop_recorded":false,"stop_applied":false,"usage_finalized":false}})"});
        auto created = create(inputs("create-taken"));
        ASSERT_FALSE(created.has_value());
        EXPECT_EQ(created.error().code, ErrorCode::RtcCreateNotInitial);
        EXPECT_EQ(meeting_text(created.error()), "RTC_CREATE_NOT_INITIAL");
    }
}

TEST_F(CreationLoopTest, AStoppedMeetingCreatesNothing) {
    closed->store(true);
    auto created = create(inputs());
    ASSERT_FALSE(created.has_value());
    EXPECT_EQ(created.error().code, ErrorCode::StartCancelled);
    EXPECT_EQ(meeting_text(created.error()), "RTC_START_CANCELLED");
    EXPECT_TRUE(peer.requests_to(kCreatePath).empty());
}

TEST(CreatedRunTest, TheRunMustAnswerTheRequest) {
    const auto request = speak_request();
    Created good;
    good.identity.client_instance_id = "client-1";
    good.continuous_playback = true;
    good.maximum_run_ms = 60000;
    good.channels.push_back(api::Channel{api::Direction::Speak, "ch", "tok", 1, 2, 3});
    EXPECT_TRUE(created_matches(request, good));
    struct Case {
        const char* name;
        void (*change)(Created&);
    };
    const Case cases[] = {
        {"another version", [](Created& c) { c.protocol_version = 2; }},
        {"another client", [](Created& c) { c.identity.client_instance_id = "client-2"; }},
        {"no continuous playback", [](Created& c) { c.continuous_playback = false; }},
        {"run of 0 ms", [](Created& c) { c.maximum_run_ms = 0; }},
        {"run over 8 hours", [](Created& c) { c.maximum_run_ms = 28'800'001; }},
        {"a direction not asked for", [](Created& c) { c.channels[0].direction = api::Direction::Listen; }},
        {"the direction twice", [](Created& c) { c.channels.push_back(c.channels[0]); }},
        {"no channel", [](Created& c) { c.channels.clear(); }},
    };
    for (const auto& c : cases) {
        Created changed = good;
        c.change(changed);
        EXPECT_FALSE(created_matches(request, changed)) << c.name;
    }
    Created longest = good;
    longest.maximum_run_ms = 28'800'000;
    EXPECT_TRUE(created_matches(request, longest));
}

}  // namespace
}  // namespace vokari::account::rtc::testing
