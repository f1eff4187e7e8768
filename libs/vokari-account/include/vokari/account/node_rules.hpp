#pragma once
// The translation nodes of the product's service: the node list and probe answers as the service
// writes them, the official allow-list with each region's fallback node, and the choice rule.
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vokari/account/node_state.hpp"
#include "vokari/account/session.hpp"
#include "vokari/account/url.hpp"

namespace vokari::account {

inline constexpr std::string_view kRegionCn = "cn-shanghai-1";
inline constexpr std::string_view kRegionSg = "sg-1";

using api::NodePreference;

// "doubao", "gemini", "openai", "qwen" by provider code; empty for any other code.
std::string_view provider_name(api::ProviderKind provider);
// The region a manual preference names; none for auto.
std::optional<std::string_view> preference_region(NodePreference preference);

enum class NodeTransport : std::uint8_t { Rtc, Wss };

struct ServiceNodes {
    std::uint32_t api_version = 0;
    std::uint32_t ttl_seconds = 0;
    std::optional<std::string> preferred_node;
    std::string reason;
    std::vector<ServiceNode> nodes;
    std::string geoip_attribution;
    std::optional<NodeTransport> transport;
    // Nothing when the body is no readable node list.
    static std::optional<ServiceNodes> deserialize(std::string_view body);
};

struct NodeProbe {
    std::uint32_t api_version = 0;
    std::string node_id;
    std::string provider;
    std::string mode;
    bool rtc = false;
    static std::optional<NodeProbe> deserialize(std::string_view body);
};

// Lowest latency first; the preferred node breaks exact ties; a manual preference takes the
// first node of its region.
Result<ServiceNode> pick_node(std::vector<NodeLatency> list, const std::optional<std::string>& preferred,
                                  NodePreference preference);

inline constexpr std::string_view kNodeNotOfficial = "翻译节点不在官方允许列表中";

// The node's origin when it is an official node of its own region (https, port 443, bare
// origin); with the development switch, loopback http and the development servers count too.
Result<Url> ensure_allowed_node(const ServiceNode& node, bool development, const Url& base);
// The official node of the base's region (or of the preference's); none for an unofficial base.
std::optional<ServiceNode> official_fallback_node(const Url& base, NodePreference preference);
// The region whose official origin the base is; none for any other base.
std::optional<std::string_view> official_region_of(const Url& base);

// application/x-www-form-urlencoded pairs, in the given order.
std::string form_urlencoded(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs);

// Off in release builds.
bool development_nodes_allowed();

}  // namespace vokari::account
