// The account as the engine drives it: node choice, then the relay transport on that node.
#include "session/managed_account.hpp"
#include "nodes_fixture.hpp"
#include "venue/venue_rtc.hpp"
#include "vokari/account/managed_route.hpp"
#include "vokari/engine/meeting_transport.hpp"
#include "vokari/engine/session_error.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <thread>

namespace vokari::account {
namespace {

using testing::official;
using testing::run;

class ManagedAccountTest : public testing::TwoRegions {
protected:
    using Json = nlohmann::ordered_json;
    void TearDown() override { end_uploader(client); }
    // The events the service has received, once `count` have come (or all there are after 20 s,
    // a bound no healthy run comes near).
    std::vector<Json> received_events(std::size_t count) const {
        std::vector<Json> received;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (received.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            received.clear();
            for (const auto& r : sg.requests_to("/v1/client-events")) {
                const Json body = Json::parse(r.body);
                for (const auto& e : body["events"]) received.push_back(e);
            }
        }
        return received;
    }
    AccountClient client = signed_in_client();
    ManagedAccount account{client};
};

TEST_F(ManagedAccountTest, TheRelayTransportIsBuiltOnTheChosenNodeAndHoldsTheAdmission) {
    sg.set_service_nodes(node_list({{"cn-shanghai-1", official(kRegionCn)}}));
    testing::CapturedLines lines;
    Result<engine::NodeChoice> node = Err(Error());
    lines = testing::capture([&] { node = run(account.select_node(engine::ProviderKind::Doubao, api::SessionMode::Meeting, NodePreference::Auto)); });
    ASSERT_TRUE(node) << node.error().to_string();
    EXPECT_EQ(node->node_id, "cn-shanghai-1");
    EXPECT_EQ(node->origin, official(kRegionCn));
    EXPECT_FALSE(node->rtc);

    auto held = acquire_start_admission(client, api::ProviderKind::Doubao, api::SessionMode::Meeting, NodePreference::Auto, false);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->admission()->holders, 2u);  // the choice's share and this one
    EXPECT_EQ(held->admission()->pinned_node, (ServiceNode{"cn-shanghai-1", official(kRegionCn)}));

    engine::AccountServices::ManagedRequest request;
    request.node = *node;
    request.kind = engine::ProviderKind::Doubao;
    request.config.managed_route = providers::ManagedRoute{};
    request.config.managed_route->mode = api::SessionMode::Meeting;
    auto transport = run(account.create_managed_transport(request));
    ASSERT_TRUE(transport) << transport.error().to_string();
    EXPECT_EQ(held->admission()->holders, 2u);
    (*transport)->stop_now();
    (*transport)->stop_now();
    EXPECT_EQ(held->admission()->holders, 1u);
    // Nothing chosen any more: a second transport has no node to go to.
    const auto again = run(account.create_managed_transport(request));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().code, ErrorCode::SessionStopped);
}

// The engine's failures reach the service as its client events: failed starts in the furthest
// phase reached, a failed translation once its direction was ready, each with the code and reason
// derived from the failure; a cancelled start tells nothing and leaves its direction's event free.
TEST_F(ManagedAccountTest, StartsOfASignedInUserRecordTheirEvents) {
    using providers::ProviderError;
    auto admission = account.new_start_admission(api::SessionMode::Meeting, api::AccessMode::Managed);
    ASSERT_TRUE(admission);
    auto* events = dynamic_cast<EngineClientEvents*>((*admission)->client_events.get());
    ASSERT_NE(events, nullptr);
    events->record(engine::ClientEventKind::TranslationReady, engine::ClientEventPhase::Runtime, std::nullopt,
                   ErrorCode::None, engine::kSpeak);
    EXPECT_TRUE(events->has_recorded(engine::ClientEventKind::TranslationReady, engine::kSpeak));
    EXPECT_FALSE(events->has_recorded(engine::ClientEventKind::TranslationReady, engine::kListen));
    events->events().advance_phase(ClientEventPhase::Creation);
    EXPECT_EQ(events->furthest_phase(), engine::ClientEventPhase::Creation);

    struct Case {
        ProviderError failure;
        std::optional<engine::Direction> direction;
    };
    const Case failures[] = {
        {ProviderError::message_error("RTC_SERVER_STOPPED: bye").coded(ErrorCode::RtcServerStopped), engine::kSpeak},
        {ProviderError::text_error("RTC_START_CANCELLED").coded(ErrorCode::StartCancelled), engine::kListen},
        {ProviderError::network("provider connection timed out").coded(ErrorCode::ProviderConnectionTimeout), engine::kListen},
        {ProviderError::network("socket read failed"), std::nullopt},
    };
    for (const auto& f : failures) engine::report_session_error(events, f.failure, f.direction);
    EXPECT_TRUE(events->events().has_recorded(ClientEventKind::StartFailed, api::Direction::Listen));
    ASSERT_TRUE(sg.wait_requests("/v1/client-events", 1));

    // What the service received, by kind and direction: the start's request, the speak
    // direction's readiness and the three failures.
    const std::vector<Json> received = received_events(5);
    struct Expected {
        const char* kind;
        const char* phase;
        Json reason, code, direction;
    };
    const Expected expected[] = {
        {"start_requested", "admission", nullptr, nullptr, nullptr},
        {"translation_ready", "runtime", nullptr, nullptr, "speak"},
        {"translation_failed", "runtime", "peer_closed", "RTC_SERVER_STOPPED", "speak"},
        {"start_failed", "creation", "timeout", "PROVIDER_CONNECTION_TIMEOUT", "listen"},
        {"start_failed", "creation", "network", nullptr, nullptr},
    };
    ASSERT_EQ(received.size(), std::size(expected));
    for (const auto& e : expected) {
        const auto found = std::find_if(received.begin(), received.end(), [&](const Json& j) {
            return j["kind"] == e.kind && j["direction"] == e.direction;
        });
        ASSERT_NE(found, received.end()) << e.kind;
        EXPECT_EQ((*found)["phase"], e.phase) << e.kind;
        EXPECT_EQ((*found)["reason"], e.reason) << e.kind;
        EXPECT_EQ((*found)["code"], e.code) << e.kind;
    }
    EXPECT_EQ(account.new_start_admission(api::SessionMode::Meeting, static_cast<api::AccessMode>(7)).error(),
              Error(ErrorCode::TranslationModeInvalid, "翻译模式无效"));
    EXPECT_EQ(*account.provider_proxy_url(engine::ProviderKind::Qwen), "wss://" + testing::host_of(kRegionSg) + "/v1/proxy/qwen/realtime");
}

// Every kind, phase and reason of the engine's vocabulary reaches the service under its own name.
TEST_F(ManagedAccountTest, TheEnginesVocabularyReachesTheServiceByItsNames) {
    using K = engine::ClientEventKind;
    using P = engine::ClientEventPhase;
    using R = engine::ClientEventReason;
    struct Case {
        K kind;
        P phase;
        std::optional<R> reason;
        engine::Direction direction;
        const char* names[3];  // kind, phase, reason (none: null)
    };
    const Case cases[] = {
        {K::StartRequested, P::Admission, R::Timeout, engine::kSpeak, {"start_requested", "admission", "timeout"}},
        {K::TaskCreated, P::NodeSelection, R::Network, engine::kSpeak, {"task_created", "node_selection", "network"}},
        {K::TranslationReady, P::Creation, R::PeerClosed, engine::kSpeak, {"translation_ready", "creation", "peer_closed"}},
        {K::ConnectionInterrupted, P::Control, R::Authentication, engine::kSpeak,
         {"connection_interrupted", "control", "authentication"}},
        {K::ConnectionRecovered, P::Media, R::Permission, engine::kSpeak, {"connection_recovered", "media", "permission"}},
        {K::StartFailed, P::Runtime, R::Provider, engine::kSpeak, {"start_failed", "runtime", "provider"}},
        {K::TranslationFailed, P::Stop, R::RtcSdk, engine::kSpeak, {"translation_failed", "stop", "rtc_sdk"}},
        {K::UnexpectedDisconnect, P::Runtime, R::Device, engine::kSpeak, {"unexpected_disconnect", "runtime", "device"}},
        {K::Stopped, P::Stop, std::nullopt, engine::kSpeak, {"stopped", "stop", nullptr}},
        {K::StartFailed, P::Admission, R::Buffer, engine::kListen, {"start_failed", "admission", "buffer"}},
        {K::TranslationFailed, P::Media, R::Protocol, engine::kListen, {"translation_failed", "media", "protocol"}},
        {K::UnexpectedDisconnect, P::Runtime, R::UserStop, engine::kListen, {"unexpected_disconnect", "runtime", "user_stop"}},
        {K::Stopped, P::Stop, R::Unknown, engine::kListen, {"stopped", "stop", "unknown"}},
    };
    auto admission = account.new_start_admission(api::SessionMode::Meeting, api::AccessMode::Managed);
    ASSERT_TRUE(admission);
    auto& events = *(*admission)->client_events;
    for (const auto& c : cases) events.record(c.kind, c.phase, c.reason, ErrorCode::RtcJoin, c.direction);

    const std::vector<Json> received = received_events(std::size(cases) + 1);
    ASSERT_EQ(received.size(), std::size(cases) + 1) << "the start's own request, then each case";
    for (const auto& c : cases) {
        const char* direction = c.direction == engine::kSpeak ? "speak" : "listen";
        const auto found = std::find_if(received.begin(), received.end(), [&](const Json& j) {
            return j["kind"] == c.names[0] && j["direction"] == direction;
        });
        ASSERT_NE(found, received.end()) << c.names[0] << " " << direction;
        EXPECT_EQ((*found)["phase"], c.names[1]) << c.names[0] << " " << direction;
        EXPECT_EQ((*found)["reason"], c.names[2] ? Json(c.names[2]) : Json(nullptr)) << c.names[0] << " " << direction;
        EXPECT_EQ((*found)["code"], "RTC_JOIN") << c.names[0] << " " << direction;
    }
}

// A venue run on the product's service goes where a meeting's relay start goes: the relay of the
// node the choice gave it (by the user's node preference), never the account service's address.
TEST_F(ManagedAccountTest, AVenueRunOnTheRelayGoesThroughTheRelayOfTheChosenNode) {
    struct Case {
        const char* name;
        NodePreference preference;
        std::string nodes;
        std::string_view region;  // the node whose relay the run takes
    };
    const std::vector<Case> cases = {
        {"one node, automatic choice", NodePreference::Auto, node_list({{"cn-shanghai-1", official(kRegionCn)}}), kRegionCn},
        {"the user picked Singapore", NodePreference::Singapore,
         node_list({{"cn-shanghai-1", official(kRegionCn)}, {"sg-1", official(kRegionSg)}}), kRegionSg},
        {"the user picked Shanghai", NodePreference::Shanghai,
         node_list({{"cn-shanghai-1", official(kRegionCn)}, {"sg-1", official(kRegionSg)}}), kRegionCn},
    };
    for (const auto& k : cases) {
        sg.set_service_nodes(k.nodes);
        forget_node_measurements(client, *signed_in_identity(client));
        auto choice = venue::service_route_choice([this] { return std::optional<AccountClient>(client); }, nullptr);
        // What the plan put there before a node was known.
        providers::ProviderSessionConfig voices;
        voices.managed_route = providers::ManagedRoute{"wss://" + testing::host_of(kRegionSg) + "/v1/proxy/qwen/realtime", "",
                                                       std::nullopt, api::SessionMode::Venue, api::Direction::Speak};
        auto route = choice(engine::ProviderKind::Qwen, voices, k.preference, std::nullopt);
        ASSERT_TRUE(route) << k.name << ": " << route.error().to_string();
        EXPECT_FALSE(route->rtc) << k.name;
        ASSERT_TRUE(route->relay) << k.name;
        ASSERT_TRUE(route->admission) << k.name;
        EXPECT_EQ(route->relay->url, "wss://" + testing::host_of(k.region) + "/v1/proxy/qwen/realtime") << k.name;
        EXPECT_EQ(route->relay->mode, api::SessionMode::Venue) << k.name;
        EXPECT_EQ(route->relay->session_run, route->admission->admission()->id) << k.name;
        EXPECT_FALSE(route->relay->access_token.empty()) << k.name;
    }
}

// The check the engine starts beside a meeting's listen direction: its rounds come at the
// account's period (shortened here), a revoked sign-in is reported once and ends it, and the
// engine's stop ends it without a request.
TEST_F(ManagedAccountTest, TheMeetingCheckReportsARevokedSignInAndEndsOnTheEnginesStop) {
    account.set_meeting_check_period(std::chrono::milliseconds(20));
    boost::asio::io_context io;
    const auto before = sg.requests_to("/v1/me").size();
    for (int i = 0; i < 2; ++i) sg.script("/v1/me", {401, {}, R"({"code":"SESSION_REVOKED","message":"revoked"})"});
    std::vector<std::string> reported;
    engine::StopSender stop(false);
    account.spawn_meeting_account_check(io.get_executor(), false, audio::make_generation_cell(3), 3,
                                        stop.subscribe(), [&](std::string text) { reported.push_back(text); });
    ::testing::internal::CaptureStderr();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (reported.empty() && std::chrono::steady_clock::now() < deadline) io.run_one_for(std::chrono::milliseconds(100));
    (void)::testing::internal::GetCapturedStderr();
    ASSERT_EQ(reported.size(), 1u);
    stop.send(true);  // the engine's stop after the window stopped the meeting
    EXPECT_FALSE(reported[0].empty());
    EXPECT_GT(sg.requests_to("/v1/me").size(), before);

    // Stopped by the engine before its first round: no request at all.
    account.set_meeting_check_period(std::chrono::hours(1));
    io.restart();
    const auto quiet = sg.requests_to("/v1/me").size();
    engine::StopSender second(false);
    account.spawn_meeting_account_check(io.get_executor(), true, audio::make_generation_cell(1), 1,
                                        second.subscribe(), [&](std::string text) { reported.push_back(text); });
    boost::asio::post(io, [&] { second.send(true); });
    io.run_for(std::chrono::seconds(30));
    EXPECT_TRUE(io.stopped()) << "both tasks ended";
    EXPECT_EQ(sg.requests_to("/v1/me").size(), quiet);
    EXPECT_EQ(reported.size(), 1u);
}

}  // namespace
}  // namespace vokari::account
