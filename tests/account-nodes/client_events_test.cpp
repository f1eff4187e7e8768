// Client events of a start attempt and their upload to the fake service.
#include "vokari/account/client_events.hpp"
#include "vokari/account/event_upload.hpp"
#include "nodes_fixture.hpp"

namespace vokari::account {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
constexpr auto kSpeak = api::Direction::Speak;
constexpr auto kListen = api::Direction::Listen;
using testing::run;

// Events are uploaded in the background, so these tests steer the uploader from outside: an
// invalid token holds the queue, a refresh releases it, and the fixture's clock decides when a
// retry is due.
class ClientEventsTest : public testing::TwoRegions {
protected:
    // Runs before the fixture's members are destroyed, so the uploader ends while the client and
    // the fake regions still exist.
    void TearDown() override { end_uploader(client); }
    // Initialised while the fixture is constructed, which is before SetUp runs.
    AccountClient client = signed_in_client();

    // A positive age puts the start into the past, so elapsed times can be tested without waiting.
    // Beginning an attempt already queues one event, start_requested, which the counts below
    // include.
    ClientEvents attempt(Clock::duration age = {}) {
        auto identity = signed_in_identity(client);
        EXPECT_TRUE(identity);
        return ClientEvents::begin(client, *identity, api::SessionMode::Meeting, client.now() - age);
    }
    // The events of every upload so far, one list per request.
    std::vector<std::vector<Json>> uploads() const {
        // The request boundaries are kept because the batch sizes are themselves under test.
        std::vector<std::vector<Json>> out;
        for (const auto& r : sg.requests_to("/v1/client-events")) {
            auto body = Json::parse(r.body);
            out.emplace_back(body["events"].begin(), body["events"].end());
        }
        return out;
    }
    // Holds the events back: without a usable token they wait in the uploader's queue.
    void drop_token() {
        auto token = valid_access_token(client);
        ASSERT_TRUE(token);
        ASSERT_TRUE(invalidate_access_token(client, *token));
    }
    // A refresh brings a new token, and the queued events can then leave.
    void renew_token() { ASSERT_TRUE(run(refresh_session(client))); }
    bool switch_on() { return client.state().lock()->client_events_enabled; }
    // The uploader of the first event; it outlives a sign-out.
    const UploaderProgress& uploader() {
        // The pointer is fetched once and kept. The first call must come after an event has
        // created the uploader and before any sign-out, since later reads use the kept copy.
        if (!progress_) progress_ = client.state().lock()->nodes.client_events->progress;
        return *progress_;
    }
    // Waits for `count` more passes of the uploader over its queue: the pass running now may have
    // read the account before the latest change, the one after it has not.
    [[nodiscard]] bool wait_passes(std::uint64_t count) {
        // With 7 passes done and a count of 2, this waits for 9: the eighth may be the one already
        // running, the ninth began after the change.
        const std::uint64_t target = uploader().passes + count;
        return eventually([&] { return uploader().passes >= target; });
    }
    [[nodiscard]] bool wait_held(std::size_t count) {
        return eventually([&] { return uploader().held == count; });
    }
    // False after 20 s, a bound no healthy run comes near.
    [[nodiscard]] static bool eventually(const std::function<bool()>& done) {
        // The deadline uses real time, because the fixture's own clock moves only when a test
        // advances it.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

private:
    std::shared_ptr<const UploaderProgress> progress_;
};

TEST(ClientEventJson, NineteenKeysInOrderWithNulls) {
    ClientEvent e;
    e.event_id = "e";
    e.attempt_id = "a";
    e.client_instance_id = "c";
    e.occurred_at_ms = 1700000000000;
    e.elapsed_ms = 12;
    e.kind = ClientEventKind::StartFailed;
    e.phase = ClientEventPhase::NodeSelection;
    e.code = "";
    e.scene = api::SessionMode::Venue;
    const auto j = Json::parse(e.to_json());
    std::vector<std::string> keys;
    // Json is the ordered variant, so the keys come out as they were written; the plain nlohmann
    // type would sort them and hide a changed order.
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"event_id", "attempt_id", "client_instance_id", "occurred_at_ms", "elapsed_ms",
                                              "kind", "phase", "reason", "code", "direction", "scene", "transport",
                                              "provider", "target_node", "run_id", "create_id", "client_version",
                                              "client_build", "platform"}));
    EXPECT_EQ(j["kind"], "start_failed");
    EXPECT_EQ(j["phase"], "node_selection");
    // A field without a value is written as null, not left out, so the key list stays the same for
    // any event.
    EXPECT_TRUE(j["reason"].is_null());
    EXPECT_EQ(j["code"], "");  // an empty code is not null
    EXPECT_TRUE(j["direction"].is_null());
    EXPECT_EQ(j["scene"], "venue");
    EXPECT_TRUE(j["transport"].is_null());
    EXPECT_EQ(j["platform"], "windows");
    EXPECT_EQ(j["client_version"], api::client_version().version);
    // No blank anywhere means compact output without padding after colons or commas.
    EXPECT_EQ(e.to_json().find(' '), std::string::npos);
}

TEST_F(ClientEventsTest, OncePerKindAndDirectionWithTheRouteOfItsMoment) {
    // The token is dropped before the first event, so the queue fills completely and the single
    // request awaited below can carry the four events together.
    drop_token();
    auto events = attempt(25h);
    events.set_route(std::string("sg-1"), "doubao", kTransportWebsocket);
    events.record(ClientEventKind::TranslationReady, ClientEventPhase::Runtime, kNoReason, std::nullopt, kSpeak);
    events.set_route(std::nullopt, "qwen", kTransportRtc);
    // Same kind and direction as the event before, so it is ignored, and the first one keeps its
    // sg-1 and websocket route. The listen event that follows is a new pair and takes the new
    // route.
    events.record(ClientEventKind::TranslationReady, ClientEventPhase::Runtime, kNoReason, std::nullopt, kSpeak);
    events.record(ClientEventKind::TranslationReady, ClientEventPhase::Runtime, kNoReason, std::nullopt, kListen);
    events.record(ClientEventKind::StartFailed, ClientEventPhase::Admission, 1, std::string("X"), kListen);
    EXPECT_TRUE(events.has_recorded(ClientEventKind::TranslationReady, kListen));
    EXPECT_FALSE(events.has_recorded(ClientEventKind::StartFailed, kSpeak));

    events.advance_phase(ClientEventPhase::Creation);
    // NodeSelection comes before Creation, so the furthest phase must not move back.
    events.advance_phase(ClientEventPhase::NodeSelection);
    EXPECT_EQ(events.furthest_phase(), ClientEventPhase::Creation);
    // Nodes selected now must not alter events that are already waiting: all[2] below still has to
    // arrive with a null target_node.
    events.set_selected_node(std::string("cn-shanghai-1"), "doubao");
    events.set_selected_node(std::string("sg-1"), "qwen");

    renew_token();
    ASSERT_TRUE(sg.wait_requests("/v1/client-events", 1));
    const auto sent = uploads();
    std::vector<Json> all;
    for (const auto& u : sent) all.insert(all.end(), u.begin(), u.end());
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0]["kind"], "start_requested");
    EXPECT_TRUE(all[0]["provider"].is_null());
    EXPECT_EQ(all[1]["target_node"], "sg-1");
    EXPECT_EQ(all[1]["transport"], "websocket");
    EXPECT_EQ(all[1]["direction"], "speak");
    EXPECT_TRUE(all[2]["target_node"].is_null());
    EXPECT_EQ(all[2]["transport"], "rtc");
    EXPECT_EQ(all[2]["direction"], "listen");
    // 25 hours are 90000000 ms, and the cap brings them down to 24 hours, 86400000 ms.
    for (const auto& e : all) EXPECT_EQ(e["elapsed_ms"], 86400000);  // 25 h after the start, capped
    EXPECT_EQ(all[3]["reason"], "network");
    for (const auto& e : all) EXPECT_EQ(e["attempt_id"], events.attempt_id());
}

TEST_F(ClientEventsTest, FortyDueEventsGoAsSixteenSixteenAndEight) {
    drop_token();
    std::vector<std::string> order;
    for (int a = 0; a < 4; ++a) {
        auto events = attempt();
        for (std::uint8_t kind = 1; kind <= 3; ++kind) {
            // Three kinds with speak, listen and no direction give nine different pairs, so none
            // is dropped as a repeat. The attempt object ends with each outer round, yet its
            // queued events are still sent.
            for (const auto direction : {std::optional(kSpeak), std::optional(kListen), kNoDirection}) {
                events.record(static_cast<ClientEventKind>(kind), ClientEventPhase::Runtime, kNoReason, std::nullopt, direction);
            }
        }
    }  // 4 attempts x (1 + 9) events
    // The token returns only after the fortieth event. Earlier, the batch sizes would depend on
    // how fast the uploader ran.
    renew_token();
    ASSERT_TRUE(sg.wait_requests("/v1/client-events", 3));
    const auto sent = uploads();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].size(), 16u);
    EXPECT_EQ(sent[1].size(), 16u);
    EXPECT_EQ(sent[2].size(), 8u);
    const auto first = sg.requests_to("/v1/client-events")[0];
    // The held events go out under the renewed token, not the one that was valid when they were
    // recorded.
    EXPECT_EQ(first.header("authorization"), "Bearer " + sg.current_access_token());
    const auto body = Json::parse(first.body);
    EXPECT_EQ(body.begin().key(), "expected_user_id");
    EXPECT_EQ(body["expected_user_id"], "u-1001");
    EXPECT_EQ(sent[0][0]["kind"], "start_requested");
}

TEST_F(ClientEventsTest, APartialAcknowledgementRetriesTheRestAfterTwoSeconds) {
    sg.set_client_event_ack_limit(3);
    drop_token();
    auto events = attempt();
    // Four kinds and the start's own event make five; with three acknowledged, two remain held.
    for (std::uint8_t kind = 1; kind <= 4; ++kind)
        events.record(static_cast<ClientEventKind>(kind), ClientEventPhase::Runtime, kNoReason, std::nullopt, kSpeak);
    renew_token();
    ASSERT_TRUE(sg.wait_requests("/v1/client-events", 1));
    ASSERT_EQ(uploads()[0].size(), 5u);
    // The two unacknowledged events wait for their retry through passes on a clock that has not
    // moved, and through passes a millisecond before it is due.
    ASSERT_TRUE(wait_held(2));
    ASSERT_TRUE(wait_passes(2));
    EXPECT_EQ(sg.requests_to("/v1/client-events").size(), 1u);
    clock.advance(1999ms);
    ASSERT_TRUE(wait_passes(2));
    EXPECT_EQ(sg.requests_to("/v1/client-events").size(), 1u);
    EXPECT_EQ(uploader().held, 2u);
    // 1999 ms and this one make exactly 2000 ms, the moment the retry falls due.
    clock.advance(1ms);
    ASSERT_TRUE(sg.wait_requests("/v1/client-events", 2));
    const auto sent = uploads();
    ASSERT_EQ(sent[1].size(), 2u);
    // The retry keeps the event ids and their order: entries 3 and 4 of the first batch are
    // entries 0 and 1 of the second.
    EXPECT_EQ(sent[1][0]["event_id"], sent[0][3]["event_id"]);
    EXPECT_EQ(sent[1][1]["event_id"], sent[0][4]["event_id"]);
}

TEST_F(ClientEventsTest, A404SwitchesEventsOffAndA401OnlyDropsTheBatch) {
    // Scripted before the attempt begins, because with a valid token the start's event is uploaded
    // at once.
    sg.script("/v1/client-events", peers::ScriptedAnswer{401, {}, "{}"});
    auto events = attempt();
    ASSERT_TRUE(sg.wait_requests("/v1/client-events", 1));
    EXPECT_TRUE(switch_on());

    sg.script("/v1/client-events", peers::ScriptedAnswer{404, {}, "{}"});
    events.record(ClientEventKind::TaskCreated, ClientEventPhase::Creation, kNoReason, std::nullopt, kSpeak);
    ASSERT_TRUE(sg.wait_requests("/v1/client-events", 2));
    ASSERT_TRUE(wait_passes(2));  // the 404 answer has been read
    EXPECT_FALSE(switch_on());
    // Nothing more leaves while the switch is off; the next profile answer turns it on again.
    events.record(ClientEventKind::TranslationReady, ClientEventPhase::Runtime, kNoReason, std::nullopt, kSpeak);
    ASSERT_TRUE(wait_passes(2));
    EXPECT_EQ(sg.requests_to("/v1/client-events").size(), 2u);
    // Events recorded while the switch is off are discarded, not kept for later.
    EXPECT_EQ(uploader().held, 0u);
    ASSERT_TRUE(run(sync_profile(client)));
    EXPECT_TRUE(switch_on());
    events.record(ClientEventKind::TranslationReady, ClientEventPhase::Runtime, kNoReason, std::nullopt, kListen);
    ASSERT_TRUE(sg.wait_requests("/v1/client-events", 3));
    // A single event shows that the speak event recorded while off does not follow, and neither do
    // the batches answered with 401 and 404.
    EXPECT_EQ(uploads()[2].size(), 1u);
}

TEST_F(ClientEventsTest, SigningOutDropsQueuedEvents) {
    drop_token();
    auto events = attempt();
    // Besides proving that the event is queued, this fetches the uploader's progress while the
    // account is still signed in.
    ASSERT_TRUE(wait_held(1)) << "the event waits for a token";
    ASSERT_TRUE(run(logout(client)));
    // Two passes are needed, since the one running during the sign-out may have read the account
    // before it.
    ASSERT_TRUE(wait_passes(2));
    EXPECT_EQ(uploader().held, 0u);
    EXPECT_TRUE(sg.requests_to("/v1/client-events").empty());
}

}  // namespace
}  // namespace vokari::account
