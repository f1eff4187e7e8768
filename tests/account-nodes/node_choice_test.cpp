// Node discovery, probing, the 30 s measurement cache and the allow-list against two fake regions.
#include "vokari/account/cached_node.hpp"

#include <algorithm>

#include "vokari/account/node_selection.hpp"
#include "nodes_fixture.hpp"

namespace vokari::account {
namespace {

using namespace std::chrono_literals;
using testing::capture;
using testing::has_line;
using testing::official;
using testing::run;

// Runs node selection from start to finish against the two peers of TwoRegions. The sg peer serves
// discovery and account calls, and both peers answer probes. The tests then read the peers'
// request logs, the captured lines and the request object. Time for the cache rules comes from the
// test clock, so ages are set with advance and not by sleeping.
class NodeChoice : public testing::TwoRegions {
protected:
    // Built during fixture construction, so the sign-in runs before SetUp. It relies on home, sg
    // and clock, which are base members and therefore already exist.
    AccountClient client = signed_in_client();

    // Each call makes a separate selection for Doubao in Meeting mode. Failure and a pinned node
    // live in the request, so a test that checks them must keep the pointer; measurements outlive
    // it, as the cache test shows.
    std::shared_ptr<NodeSelectionRequest> request(NodePreference preference = NodePreference::Auto, bool rtc = false) {
        auto identity = signed_in_identity(client);
        EXPECT_TRUE(identity);
        return NodeSelectionRequest::make(*identity, api::SessionMode::Meeting, rtc, preference, api::ProviderKind::Doubao);
    }
    // Counts the plain probe path only. RTC probes and the legacy health probe use other paths and
    // are not included, so this number suits tests that use neither.
    std::size_t probes() const {
        return cn.requests_to("/v1/node-probe").size() + sg.requests_to("/v1/node-probe").size();
    }
};

TEST_F(NodeChoice, TheFasterRegionWinsAndItsMeasurementsServeThirtySeconds) {
    // sg-1 is both first in the list and preferred, so a win for cn-shanghai-1 can come only from
    // its latency. The quotes inside the reason exercise the escaping checked below.
    sg.set_service_nodes(node_list({{"sg-1", official(kRegionSg)}, {"cn-shanghai-1", official(kRegionCn)}}, "sg-1",
                                   "geo \"asia\""));
    // The delay is far larger than local jitter between two loopback peers, which keeps the winner
    // predictable.
    sg.set_delay("/v1/node-probe", 1500ms);
    // Starts as a failure because the lambda assigns the real result; the ASSERT would catch a run
    // that never did.
    Result<ServiceNode> chosen = Fail(ErrorCode::None);
    auto lines = capture([&] { chosen = run(probe_service_nodes(client, request())); });
    ASSERT_TRUE(chosen) << chosen.error();
    EXPECT_EQ(chosen->node_id, "cn-shanghai-1");
    EXPECT_EQ(chosen->origin, official(kRegionCn));
    // has_line compares the start of a line, so the text stops at the equals sign and the varying
    // time is not compared.
    EXPECT_TRUE(has_line(lines.err, "VOKARI_START phase=node cached=false elapsed_ms=")) << lines.err;
    EXPECT_TRUE(has_line(lines.out, "VOKARI_NODE cn-shanghai-1 reason=\"geo \\\"asia\\\"\"")) << lines.out;

    const auto discovery = sg.requests_to("/v1/service-nodes");
    ASSERT_EQ(discovery.size(), 1u);
    EXPECT_EQ(discovery[0].target, "/v1/service-nodes?provider=doubao&mode=meeting&rtc_capable=false");
    EXPECT_EQ(discovery[0].header("cache-control"), "no-cache, no-store");
    // Discovery goes to the account service and carries the access token. The probes checked next
    // must not carry it.
    EXPECT_EQ(discovery[0].header("authorization"), "Bearer " + sg.current_access_token());
    const auto cn_probes = cn.requests_to("/v1/node-probe");
    // Without this check an empty list would let the loop below pass with nothing tested.
    ASSERT_FALSE(cn_probes.empty());
    for (const auto& probe : cn_probes) {
        EXPECT_EQ(probe.target, "/v1/node-probe?provider=doubao&mode=meeting");
        EXPECT_FALSE(probe.header("authorization"));
        EXPECT_FALSE(probe.header("cache-control"));
        EXPECT_EQ(probe.header("x-vokari-regional-origins"), "cn-v1");
    }

    // 5 s later a new request takes the measurements; discovery still runs.
    clock.advance(5s);
    // Taken before the second selection, so that equality afterwards means not one more probe
    // reached either region.
    const std::size_t probed = probes();
    lines = capture([&] { chosen = run(probe_service_nodes(client, request())); });
    ASSERT_TRUE(chosen) << chosen.error();
    EXPECT_EQ(chosen->node_id, "cn-shanghai-1");
    EXPECT_EQ(probes(), probed);
    // The peer's log keeps growing: one discovery from the first selection and one from this one.
    EXPECT_EQ(sg.requests_to("/v1/service-nodes").size(), 2u);
    EXPECT_TRUE(has_line(lines.err, "VOKARI_START phase=node cached=true elapsed_ms=")) << lines.err;
    // The VOKARI_NODE line seen after the first selection is absent when the measurements come
    // from the cache.
    EXPECT_EQ(lines.out, "");

    // 31 s after the probing the cache is stale: the nodes are probed again.
    clock.advance(26s);
    // The age is 5 s + 26 s = 31 s, past the 30 s limit. It also shows that the cached use at 5 s
    // did not renew the measurements, since they would then be only 26 s old and still valid.
    lines = capture([&] { chosen = run(probe_service_nodes(client, request())); });
    ASSERT_TRUE(chosen) << chosen.error();
    // Compares with "more than" because the number of samples per node is not part of what this
    // test fixes.
    EXPECT_GT(probes(), probed);
    EXPECT_TRUE(has_line(lines.err, "VOKARI_START phase=node cached=false")) << lines.err;
}

TEST_F(NodeChoice, NoSuccessfulProbeTakesThePreferredNode) {
    // The preferred node stands second here, so choosing it cannot be mistaken for taking the
    // first entry.
    sg.set_service_nodes(node_list({{"cn-shanghai-1", official(kRegionCn)}, {"sg-1", official(kRegionSg)}}, "sg-1"));
    for (auto* peer : {&cn, &sg}) {
        // A 503 answer counts as an unsuccessful sample. Both nodes therefore end with
        // successful_samples=0 and there is no latency to compare.
        for (int i = 0; i < 2; ++i) peer->script("/v1/node-probe", peers::ScriptedAnswer{503, {}, "busy"});
    }
    Result<ServiceNode> chosen = Fail(ErrorCode::None);
    auto lines = capture([&] { chosen = run(probe_service_nodes(client, request())); });
    ASSERT_TRUE(chosen) << chosen.error();
    // With no measurement to go by, selection still succeeds: it returns preferred_node from the
    // list instead of an error.
    EXPECT_EQ(chosen->node_id, "sg-1");
    // Both probes ended on their own, so both wrote their line.
    EXPECT_TRUE(has_line(lines.err, "VOKARI_PROBE node=cn-shanghai-1 successful_samples=0")) << lines.err;
    EXPECT_TRUE(has_line(lines.err, "VOKARI_PROBE node=sg-1 successful_samples=0")) << lines.err;
}

TEST_F(NodeChoice, ANodeOutsideTheAllowListIsRefusedWithoutAProbe) {
    // The first entry is a proper official node and only the second is foreign. One bad entry is
    // enough to refuse the whole selection.
    sg.set_service_nodes(node_list({{"cn-shanghai-1", official(kRegionCn)}, {"sg-1", "https://relay.example.com"}}));
    // Kept in a variable because the second call below has to meet the same, already failed
    // request.
    auto req = request();
    auto chosen = run(probe_service_nodes(client, req));
    ASSERT_FALSE(chosen);
    EXPECT_EQ(chosen.error(), Error(ErrorCode::NodeAddressInvalid, "翻译节点不在官方允许列表中"));
    // Zero for both regions: the allow-list is applied before any probing, so even the valid node
    // is not contacted.
    EXPECT_EQ(probes(), 0u);
    EXPECT_TRUE(req->failed);
    // A failed request stays failed and asks the service nothing more.
    const auto asked = sg.requests().size();
    chosen = run(probe_service_nodes(client, req));
    // The repeat call gives a general selection error, not the address error that caused the
    // failure.
    EXPECT_EQ(chosen.error(), Error(ErrorCode::NodeSelectionFailed, "本场翻译连接失败，请停止后重试"));
    // Compares all requests to the service, not just discovery, so a token or profile call would
    // be noticed too.
    EXPECT_EQ(sg.requests().size(), asked);
}

TEST_F(NodeChoice, BothDirectionsShareOneSelection) {
    sg.set_service_nodes(node_list({{"sg-1", official(kRegionSg)}}));
    auto req = request();
    // Both coroutines are queued before run() starts and share one thread, so the second can enter
    // while the first waits on the network. When run() returns both have finished, and the get()
    // calls do not block.
    boost::asio::io_context io;
    auto first = boost::asio::co_spawn(io, probe_service_nodes(client, req), boost::asio::use_future);
    auto second = boost::asio::co_spawn(io, probe_service_nodes(client, req), boost::asio::use_future);
    io.run();
    auto a = first.get();
    auto b = second.get();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    // Equal nodes alone could come from two separate selections that happened to agree. The single
    // discovery request shows that the second caller took the first one's result.
    EXPECT_EQ(sg.requests_to("/v1/service-nodes").size(), 1u);
}

TEST_F(NodeChoice, AManualPreferenceFallsBackToTheOfficialNodeOfItsRegion) {
    // Offers Shanghai only, while the request below asks for Singapore. pick_node by itself would
    // answer NodeNotOffered for that combination.
    sg.set_service_nodes(node_list({{"cn-shanghai-1", official(kRegionCn)}}));
    auto chosen = run(probe_service_nodes(client, request(NodePreference::Singapore)));
    ASSERT_TRUE(chosen) << chosen.error();
    EXPECT_EQ(*chosen, (ServiceNode{"sg-1", official(kRegionSg)}));
    // A manual choice settled by the fallback needs no latency, so the listed Shanghai node is not
    // probed either.
    EXPECT_EQ(probes(), 0u);
}

TEST_F(NodeChoice, RtcSelectionsProbeTheRtcPathUnlessTheListSaysWss) {
    sg.set_service_nodes(node_list({{"sg-1", official(kRegionSg)}}));
    auto req = request(NodePreference::Auto, true);
    ASSERT_TRUE(run(probe_service_nodes(client, req)));
    // use_rtc holds the outcome of the selection, so it is read after the run and may differ from
    // what the request asked for.
    EXPECT_TRUE(req->use_rtc);
    EXPECT_FALSE(sg.requests_to("/v1/rtc/node-probe").empty());

    // node_list writes no transport field, which leaves RTC allowed above. The field is added by
    // hand to get the other case.
    auto body = nlohmann::json::parse(node_list({{"sg-1", official(kRegionSg)}}));
    body["transport"] = "wss";
    sg.set_service_nodes(body.dump());
    // Lets the first selection's measurements pass the 30 s limit, so the second one cannot lean
    // on them.
    clock.advance(31s);
    auto wss = request(NodePreference::Auto, true);
    ASSERT_TRUE(run(probe_service_nodes(client, wss)));
    // The list overrules the request: rtc was passed as true, yet "wss" turns it off.
    EXPECT_FALSE(wss->use_rtc);
}

// A service without discovery: its own account node, probed on "/health/ready". The mainland
// service's node keeps its region, so the allow-list lets it through.
TEST_F(NodeChoice, ALegacyServiceOffersItsOwnNodeInEitherRegion) {
    // A second client, signed in at the cn peer. No node list is set on that peer, which is what
    // makes its service a legacy one. The identity must come from this client, so the request()
    // helper does not fit.
    auto mainland = signed_in_client(kRegionCn);
    auto identity = signed_in_identity(mainland);
    ASSERT_TRUE(identity);
    auto req = NodeSelectionRequest::make(*identity, api::SessionMode::Meeting, false, NodePreference::Auto, api::ProviderKind::Qwen);
    auto chosen = run(probe_service_nodes(mainland, req));
    ASSERT_TRUE(chosen) << chosen.error();
    EXPECT_EQ(*chosen, (ServiceNode{"cn-shanghai-1", official(kRegionCn)}));
    EXPECT_TRUE(req->legacy_discovery);
    EXPECT_FALSE(cn.requests_to("/health/ready").empty());
    EXPECT_TRUE(cn.requests_to("/v1/node-probe").empty());
}

// One discovery answer and the failure it must lead to. The name serves only to identify the case
// in a failed expectation.
struct DiscoveryCase {
    const char* name;
    peers::ScriptedAnswer answer;
    const char* text;
    ErrorCode code;
};

TEST_F(NodeChoice, DiscoveryRefusals) {
    // The two quotes added in the table bring the body to 16385 bytes, one more than 16 KiB. It is
    // still a valid JSON string, so the size and not the syntax decides the message.
    const std::string big(16385 - 2, 'x');
    const DiscoveryCase cases[] = {
        {"401", {401, {}, "{}"}, "登录或节点使用授权已失效，请刷新账户后重试", ErrorCode::NodeAccessRefused},
        {"502", {502, {}, "{}"}, "翻译链路配置暂不可用，请稍后重试", ErrorCode::NodeListUnavailable},
        {"empty 204", {204, {}, ""}, "翻译节点响应无效", ErrorCode::NodeListInvalid},
        {"too large", {200, {}, "\"" + big + "\""}, "翻译节点响应过大", ErrorCode::NodeListInvalid},
        {"ttl 301", {200, {}, R"({"api_version":1,"ttl_seconds":301,"reason":"r","nodes":[],"geoip_attribution":""})"},
         "翻译节点协议不兼容，请更新客户端", ErrorCode::ServiceUpdateRequired},
        {"negative ttl", {200, {}, R"({"api_version":1,"ttl_seconds":-1,"reason":"r","nodes":[],"geoip_attribution":""})"},
         "翻译节点响应无效", ErrorCode::NodeListInvalid},
        {"transport websocket",
         {200, {}, R"({"api_version":1,"ttl_seconds":1,"reason":"r","nodes":[],"geoip_attribution":"","transport":"websocket"})"},
         "翻译节点响应无效", ErrorCode::NodeListInvalid},
        {"same region twice",
         {200, {}, node_list({{"sg-1", official(kRegionSg)}, {"sg-1", official(kRegionSg) + ":443/"}})},
         "翻译节点响应重复", ErrorCode::NodeListInvalid},
        {"three nodes",
         {200, {}, node_list({{"sg-1", "x"}, {"sg-1", "y"}, {"sg-1", "z"}})},
         "翻译节点协议不兼容，请更新客户端", ErrorCode::ServiceUpdateRequired},
    };
    // Every round calls request() anew, because a request that failed once would answer
    // NodeSelectionFailed for all later cases. In the table, note that the three-node list has
    // repeated ids and unusable origins but still reports an incompatible protocol, so the count
    // is judged first. The repeated region is found although ":443/" spells its origin
    // differently.
    for (const auto& c : cases) {
        sg.script("/v1/service-nodes", c.answer);
        Result<ServiceNode> chosen = Fail(ErrorCode::None);
        capture([&] { chosen = run(probe_service_nodes(client, request())); });
        ASSERT_FALSE(chosen) << c.name;
        EXPECT_EQ(account::failure_text(chosen.error()), c.text) << c.name;
        EXPECT_EQ(chosen.error().code, c.code) << c.name;
    }
    // No answer at all: its own code, in words that stay as they were on the way to the session.
    sg.set_listening(false);
    Result<ServiceNode> unreachable = Fail(ErrorCode::None);
    capture([&] { unreachable = run(probe_service_nodes(client, request())); });
    ASSERT_FALSE(unreachable);
    // Differs from NodeListUnavailable, which the 502 case gets: there the service did answer.
    EXPECT_EQ(unreachable.error().code, ErrorCode::NodeDiscoveryUnreachable);
    EXPECT_EQ(coded_failure_text(unreachable.error()), kDiscoveryUnreachable);
}

}  // namespace
}  // namespace vokari::account

namespace vokari::account {
namespace {

using NodeRefresh = NodeChoice;

TEST_F(NodeRefresh, KeepsTheAutomaticNodeAndClearsItWhenTheChoiceFails) {
    sg.set_service_nodes(node_list({{"sg-1", official(kRegionSg)}}));
    testing::CapturedLines lines;
    Status refreshed = Fail(ErrorCode::None);
    lines = capture([&] { refreshed = run(refresh_node_probe(client, api::ProviderKind::Qwen, api::SessionMode::Venue, true)); });
    ASSERT_TRUE(refreshed) << refreshed.error();
    // The lock is a temporary and is released at the end of this statement; last is a copy that
    // can be read without it.
    auto last = client.state().lock()->nodes.last_auto_node;
    ASSERT_TRUE(last);
    EXPECT_EQ(last->node_id, "sg-1");
    EXPECT_EQ(last->scope, api::SessionMode::Venue);
    EXPECT_EQ(last->provider, api::ProviderKind::Qwen);
    // Qwen with the SDK's own devices selects for RTC.
    EXPECT_FALSE(sg.requests_to("/v1/rtc/node-probe").empty());

    // A 403 leads to the same error as the 401 in DiscoveryRefusals. The clock has not moved, so
    // the node vanishes because of the refusal and not through age.
    sg.script("/v1/service-nodes", peers::ScriptedAnswer{403, {}, "{}"});
    refreshed = run(refresh_node_probe(client, api::ProviderKind::Qwen, api::SessionMode::Venue, true));
    EXPECT_EQ(refreshed.error(), Error(ErrorCode::NodeAccessRefused, "登录或节点使用授权已失效，请刷新账户后重试"));
    EXPECT_FALSE(client.state().lock()->nodes.last_auto_node);
}

// The route label reads the automatic node without waiting: the last choice for the same
// provider and mode, for one minute; or a session's settled automatic selection.
TEST_F(NodeRefresh, TheCachedNodeIsTheLastAutomaticChoiceOfTheLastMinute) {
    sg.set_service_nodes(node_list({{"sg-1", official(kRegionSg)}}));
    Status refreshed = Fail(ErrorCode::None);
    capture([&] { refreshed = run(refresh_node_probe(client, api::ProviderKind::Qwen, api::SessionMode::Meeting, false)); });
    ASSERT_TRUE(refreshed) << refreshed.error();
    EXPECT_EQ(cached_node_id(client, api::ProviderKind::Qwen, api::SessionMode::Meeting), std::optional<std::string>("sg-1"));
    // Provider and mode must both match; these two lookups each change one of them and find
    // nothing.
    EXPECT_EQ(cached_node_id(client, api::ProviderKind::Doubao, api::SessionMode::Meeting), std::nullopt);
    EXPECT_EQ(cached_node_id(client, api::ProviderKind::Qwen, api::SessionMode::Venue), std::nullopt);
    clock.advance(59s);
    EXPECT_EQ(cached_node_id(client, api::ProviderKind::Qwen, api::SessionMode::Meeting), std::optional<std::string>("sg-1"));
    // Now exactly 60 s old, which is already too old. The lookup at 59 s did not extend the life.
    clock.advance(1s);
    EXPECT_EQ(cached_node_id(client, api::ProviderKind::Qwen, api::SessionMode::Meeting), std::nullopt);

    // A session's automatic selection, once pinned, is what the label shows.
    auto held = request();
    // Pinned by hand, with no network involved. The choice stored by the refresh has expired and
    // was for Qwen, so a Doubao answer can come only from this request.
    held->pinned_node = ServiceNode{"cn-shanghai-1", official(kRegionCn)};
    // The client state shares the object with held, so the later change to failed is visible to
    // the lookup.
    client.state().lock()->nodes.start_admission = held;
    EXPECT_EQ(cached_node_id(client, api::ProviderKind::Doubao, api::SessionMode::Meeting), std::optional<std::string>("cn-shanghai-1"));
    // Still selecting (its lock held): not settled yet.
    {
        // busy keeps the lock until the closing brace. The lookup must return empty at once, as
        // waiting here would hang the test.
        auto busy = held->pinned_lock->try_lock();
        ASSERT_TRUE(busy);
        EXPECT_EQ(cached_node_id(client, api::ProviderKind::Doubao, api::SessionMode::Meeting), std::nullopt);
    }
    // The lock is free again and the node is still pinned, so the empty result follows from failed
    // alone.
    held->failed = true;
    EXPECT_EQ(cached_node_id(client, api::ProviderKind::Doubao, api::SessionMode::Meeting), std::nullopt);
}

// The node choice's latency line reads the measurement of the same provider and mode, for one minute.
TEST_F(NodeRefresh, TheMeasuredLatenciesAreShownForTheLastMinuteOfTheirScope) {
    sg.set_service_nodes(node_list({{"sg-1", official(kRegionSg)}, {"cn-shanghai-1", official(kRegionCn)}}));
    EXPECT_FALSE(cached_latencies(client, api::ProviderKind::Qwen, api::SessionMode::Meeting));
    Status refreshed = Fail(ErrorCode::None);
    capture([&] { refreshed = run(refresh_node_probe(client, api::ProviderKind::Qwen, api::SessionMode::Meeting, false)); });
    ASSERT_TRUE(refreshed) << refreshed.error();
    auto shown = cached_latencies(client, api::ProviderKind::Qwen, api::SessionMode::Meeting);
    ASSERT_TRUE(shown);
    std::vector<std::string> nodes;
    for (const auto& m : shown->measured) nodes.push_back(m.node_id);
    // Sorted because the order of the measurements is not something the test depends on.
    std::sort(nodes.begin(), nodes.end());
    EXPECT_EQ(nodes, (std::vector<std::string>{"cn-shanghai-1", "sg-1"}));
    // Exact equality works because the test clock has not moved since the measurement, so the full
    // life remains.
    EXPECT_EQ(shown->remaining, std::chrono::duration_cast<Clock::duration>(kCachedNodeLife));
    EXPECT_FALSE(cached_latencies(client, api::ProviderKind::Doubao, api::SessionMode::Meeting));
    EXPECT_FALSE(cached_latencies(client, api::ProviderKind::Qwen, api::SessionMode::Venue));
    clock.advance(59s);
    // At 59 s the figures may still be shown, although a new selection would no longer reuse them
    // after 30 s.
    EXPECT_TRUE(cached_latencies(client, api::ProviderKind::Qwen, api::SessionMode::Meeting));
    clock.advance(1s);
    EXPECT_FALSE(cached_latencies(client, api::ProviderKind::Qwen, api::SessionMode::Meeting));
}

}  // namespace
}  // namespace vokari::account
