// The choice rule, the official allow-list with its fallback node, and the relay address.
#include "vokari/account/managed_route.hpp"
#include "vokari/account/node_rules.hpp"
#include "nodes_fixture.hpp"

namespace vokari::account {
namespace {

using namespace std::chrono_literals;
using testing::official;

// Covers pick_node as a plain function over given latencies. In Auto the lowest latency wins and
// the preferred node only breaks a tie; a manual preference ignores latency.
TEST(PickNode, LatencyFirstThenThePreferredNode) {
    const std::vector<NodeLatency> tie{{"cn-shanghai-1", "a", 5ms}, {"sg-1", "b", 5ms}};
    EXPECT_EQ(pick_node(tie, std::string("sg-1"), NodePreference::Auto)->node_id, "sg-1");
    EXPECT_EQ(pick_node(tie, std::nullopt, NodePreference::Auto)->node_id, "cn-shanghai-1");
    // The gap is a single nanosecond, 999,999,999 ns against 1 s. That is enough to beat the
    // preferred sg-1, so latencies must not be rounded before they are compared.
    const std::vector<NodeLatency> close{{"sg-1", "b", 1s}, {"cn-shanghai-1", "a", 999'999'999ns}};
    EXPECT_EQ(pick_node(close, std::string("sg-1"), NodePreference::Auto)->node_id, "cn-shanghai-1");
    // Shanghai is chosen at 9 s against 1 ms, because a manual preference picks by region.
    const std::vector<NodeLatency> manual{{"sg-1", "b", 1ms}, {"cn-shanghai-1", "a", 9s}};
    EXPECT_EQ(pick_node(manual, std::nullopt, NodePreference::Shanghai)->node_id, "cn-shanghai-1");
    const auto not_offered = pick_node({{"cn-shanghai-1", "a", 1ms}}, std::nullopt, NodePreference::Singapore);
    EXPECT_EQ(account::failure_text(not_offered.error()), "所选翻译节点未在当前配置中提供");
    // Told by its code, so that the window does not take it for network trouble.
    EXPECT_EQ(not_offered.error().code, ErrorCode::NodeNotOffered);
    // An empty list has its own code, which keeps "nothing measured" apart from "measured, but not
    // the node you chose".
    EXPECT_EQ(pick_node({}, std::nullopt, NodePreference::Auto).error(), Error(ErrorCode::NodeNotMeasured, "尚无节点延迟测量结果"));
}

TEST(AllowList, OnlyOfficialOriginsOfTheNodesOwnRegion) {
    // The base is Singapore for every case, yet Shanghai nodes pass. The region an origin must
    // match comes from the node id, not from the base.
    const Url base = *parse_url(official(kRegionSg));
    const std::string cn = official(kRegionCn), sg = official(kRegionSg);
    const std::string cn_host = testing::host_of(kRegionCn);
    // For allowed rows refusal stays null and code is not looked at. The rows vary one part of the
    // origin at a time: scheme, port, path, query, user and host. An explicit ":443/" is accepted
    // as the same origin. An id in other letter case is unknown, and an origin that cannot be
    // parsed has a message of its own.
    struct Case {
        std::string node_id, origin;
        const char* refusal;  // nullptr: allowed
        ErrorCode code = ErrorCode::None;
    } cases[] = {
        {"cn-shanghai-1", cn, nullptr},
        {"cn-shanghai-1", cn + ":443/", nullptr},
        {"cn-shanghai-1", std::string(*api::official_region_origin(kRegionCn)), nullptr},
        {"sg-1", sg, nullptr},
        {"sg-1", cn, "翻译节点不在官方允许列表中", ErrorCode::NodeAddressInvalid},
        {"cn-shanghai-1", "http://" + cn_host, "翻译节点不在官方允许列表中", ErrorCode::NodeAddressInvalid},
        {"cn-shanghai-1", "https://" + cn_host + ":8443", "翻译节点不在官方允许列表中", ErrorCode::NodeAddressInvalid},
        {"cn-shanghai-1", cn + "/v1", "翻译节点不在官方允许列表中", ErrorCode::NodeAddressInvalid},
        {"cn-shanghai-1", cn + "/?x=1", "翻译节点不在官方允许列表中", ErrorCode::NodeAddressInvalid},
        {"cn-shanghai-1", "https://me@" + cn_host, "翻译节点不在官方允许列表中", ErrorCode::NodeAddressInvalid},
        {"cn-shanghai-1", "http://127.0.0.1:8080", "翻译节点不在官方允许列表中", ErrorCode::NodeAddressInvalid},
        {"SG-1", sg, "未知翻译节点", ErrorCode::NodeAddressInvalid},
        {"sg-1", "relay", "翻译节点地址无效", ErrorCode::NodeAddressInvalid},
    };
    for (const auto& c : cases) {
        // The false keeps the development switch off, which is why the loopback row in the table
        // is refused.
        auto allowed = ensure_allowed_node(ServiceNode{c.node_id, c.origin}, false, base);
        if (c.refusal) {
            ASSERT_FALSE(allowed) << c.origin;
            EXPECT_EQ(account::failure_text(allowed.error()), c.refusal) << c.origin;
            EXPECT_EQ(allowed.error().code, c.code) << c.origin;
        } else {
            EXPECT_TRUE(allowed) << c.origin << ": " << allowed.error();
        }
    }
    // The development switch lets loopback http in, and nothing else.
    EXPECT_TRUE(ensure_allowed_node({"sg-1", "http://127.0.0.1:8080"}, true, base));
    // The name localhost does not count as loopback here; the switch accepts the numeric address.
    EXPECT_FALSE(ensure_allowed_node({"sg-1", "http://localhost:8080"}, true, base));
    // The switch relaxes scheme, host and port only. A path is refused as it is for official
    // origins.
    EXPECT_FALSE(ensure_allowed_node({"sg-1", "http://127.0.0.1:8080/x"}, true, base));
}

TEST(AllowList, FallbackNodeOfTheBaseOrThePreference) {
    // The base ends in a slash, but the fallback origin expected below has none, so it is not a
    // copy of the base text.
    const Url cn = *parse_url(official(kRegionCn) + "/");
    EXPECT_EQ(official_fallback_node(cn, NodePreference::Auto), (ServiceNode{"cn-shanghai-1", official(kRegionCn)}));
    // A manual preference decides the region even when the base belongs to the other one.
    EXPECT_EQ(official_fallback_node(cn, NodePreference::Singapore), (ServiceNode{"sg-1", official(kRegionSg)}));
    // A base that is not official yields no fallback, even with a manual preference. Otherwise a
    // client on a private service would be sent to an official node.
    EXPECT_EQ(official_fallback_node(*parse_url("https://127.0.0.1:9443"), NodePreference::Shanghai), std::nullopt);
}

TEST(RelayAddress, HttpsBecomesWss) {
    using K = api::ProviderKind;
    // Only host and port survive from the node's origin: 8443 is kept, while "/base" and "?q" give
    // way to the proxy path.
    EXPECT_EQ(*provider_proxy_url(*parse_url("https://node.example:8443/base?q"), K::Qwen),
              "wss://node.example:8443/v1/proxy/qwen/realtime");
    EXPECT_EQ(*provider_proxy_url(*parse_url("https://node.example"), K::Doubao), "wss://node.example/v1/proxy/doubao/realtime");
    // Plain http maps to ws, which matches the loopback origins of the development switch.
    EXPECT_EQ(*provider_proxy_url(*parse_url("http://127.0.0.1:8080"), K::OpenAI),
              "ws://127.0.0.1:8080/v1/proxy/openai/realtime");
    EXPECT_EQ(*provider_proxy_url(*parse_url("https://node.example"), K::Gemini), "wss://node.example/v1/proxy/gemini/realtime");
    // Codes outside the four services.
    for (const auto other : {static_cast<K>(4), static_cast<K>(200)}) {
        // An unknown code has to end in an error, since there is no provider name to put in the
        // path.
        EXPECT_EQ(account::failure_text(provider_proxy_url(*parse_url("https://node.example"), other).error()), "不支持的供应商");
        EXPECT_EQ(provider_proxy_url(*parse_url("https://node.example"), other).error().code, ErrorCode::ProviderUnsupported);
    }
}

}  // namespace
}  // namespace vokari::account
