#include "vokari/account/node_rules.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "vokari/api/version.hpp"
#include "vokari/core/strict_json.hpp"

#ifndef VOKARI_DEV_NODE_ORIGIN_A
#define VOKARI_DEV_NODE_ORIGIN_A "https://dev-cn.vokari.dev"
#endif
#ifndef VOKARI_DEV_NODE_ORIGIN_B
#define VOKARI_DEV_NODE_ORIGIN_B "https://dev-sg.vokari.dev"
#endif

namespace vokari::account {

namespace {

using json::Json;
using json::ObjectReader;

void skip_others(ObjectReader& r, const Json& value, std::initializer_list<std::string_view> known) {
    for (const auto& [name, member] : value.items()) {
        if (std::find(known.begin(), known.end(), name) == known.end()) r.skip(name);
    }
}

json::JsonResult<ServiceNode> read_node(const Json& value) {
    if (!value.is_object()) return Err(json::invalid_type(value, "struct ServiceNode"));
    ObjectReader r(value, "struct ServiceNode", ObjectReader::Form::ObjectOnly);
    skip_others(r, value, {"node_id", "origin"});
    ServiceNode node;
    node.node_id = r.required<std::string>("node_id");
    node.origin = r.required<std::string>("origin");
    VOKARI_TRY_STATUS(r.finish());
    return node;
}

json::JsonResult<NodeTransport> read_transport(const Json& value) {
    if (value.is_string()) {
        if (value.get<std::string>() == "rtc") return NodeTransport::Rtc;
        if (value.get<std::string>() == "wss") return NodeTransport::Wss;
    }
    return Err(json::invalid_value(value, "`rtc` or `wss`"));
}

// Trailing "/" cut off the normalised form.
std::string bare(const Url& url) {
    std::string s = url.serialize();
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

bool is_region(std::string_view id) { return id == kRegionCn || id == kRegionSg; }

bool official_for(std::string_view region, std::string_view s) {
    auto service = api::official_service_origin(region);
    auto regional = api::official_region_origin(region);
    return (service && *service == s) || (regional && *regional == s);
}

}  // namespace

std::string_view provider_name(api::ProviderKind provider) {
    switch (provider) {
        case api::ProviderKind::Doubao: return "doubao";
        case api::ProviderKind::Gemini: return "gemini";
        case api::ProviderKind::OpenAI: return "openai";
        case api::ProviderKind::Qwen: return "qwen";
    }
    return {};
}

std::optional<std::string_view> preference_region(NodePreference preference) {
    if (preference == NodePreference::Shanghai) return kRegionCn;
    if (preference == NodePreference::Singapore) return kRegionSg;
    return std::nullopt;
}

std::optional<ServiceNodes> ServiceNodes::deserialize(std::string_view body) {
    auto parsed = json::parse_strict(body);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const Json& value = *parsed;
    ObjectReader r(value, "struct ServiceNodes", ObjectReader::Form::ObjectOnly);
    skip_others(r, value, {"api_version", "ttl_seconds", "preferred_node", "reason", "nodes", "geoip_attribution", "transport"});
    ServiceNodes out;
    out.api_version = r.required<std::uint32_t>("api_version");
    out.ttl_seconds = r.required<std::uint32_t>("ttl_seconds");
    out.preferred_node = r.optional<std::string>("preferred_node");
    out.reason = r.required<std::string>("reason");
    out.nodes = r.required("nodes", [](const Json& v) { return json::read_array(v, read_node); });
    out.geoip_attribution = r.required<std::string>("geoip_attribution");
    out.transport = r.optional("transport", read_transport);
    if (!r.finish()) return std::nullopt;
    return out;
}

std::optional<NodeProbe> NodeProbe::deserialize(std::string_view body) {
    auto parsed = json::parse_strict(body);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const Json& value = *parsed;
    // A null is refused everywhere, the optional "rtc" included.
    if (auto it = value.find("rtc"); it != value.end() && it->is_null()) return std::nullopt;
    ObjectReader r(value, "struct NodeProbe", ObjectReader::Form::ObjectOnly);
    skip_others(r, value, {"api_version", "node_id", "provider", "mode", "rtc"});
    NodeProbe out;
    out.api_version = r.required<std::uint32_t>("api_version");
    out.node_id = r.required<std::string>("node_id");
    out.provider = r.required<std::string>("provider");
    out.mode = r.required<std::string>("mode");
    out.rtc = r.optional<bool>("rtc").value_or(false);
    if (!r.finish()) return std::nullopt;
    return out;
}

Result<ServiceNode> pick_node(std::vector<NodeLatency> list, const std::optional<std::string>& preferred,
                                  NodePreference preference) {
    if (auto region = preference_region(preference)) {
        auto it = std::find_if(list.begin(), list.end(), [&](const NodeLatency& n) { return n.node_id == *region; });
        if (it == list.end()) return Fail(ErrorCode::NodeNotOffered, "所选翻译节点未在当前配置中提供");
        return ServiceNode{it->node_id, it->origin};
    }
    if (list.empty()) return Fail(ErrorCode::NodeNotMeasured, "尚无节点延迟测量结果");
    std::stable_sort(list.begin(), list.end(), [&](const NodeLatency& a, const NodeLatency& b) {
        if (a.latency != b.latency) return a.latency < b.latency;
        return preferred && a.node_id == *preferred && b.node_id != *preferred;
    });
    return ServiceNode{list.front().node_id, list.front().origin};
}

std::string form_urlencoded(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    auto put = [&](std::string_view text) {
        for (unsigned char c : text) {
            if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
                out += static_cast<char>(c);
            } else if (c == ' ') {
                out += '+';
            } else {
                out += '%';
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
    };
    for (const auto& [name, value] : pairs) {
        if (!out.empty()) out += '&';
        put(name);
        out += '=';
        put(value);
    }
    return out;
}

bool development_nodes_allowed() {
#ifdef VOKARI_DEV_SERVICE
    return true;
#else
    return false;
#endif
}

Result<Url> ensure_allowed_node(const ServiceNode& node, bool development, const Url& base) {
    if (!is_region(node.node_id)) return Fail(ErrorCode::NodeAddressInvalid, "未知翻译节点");
    auto parsed = parse_url(node.origin);
    if (!parsed) return Fail(ErrorCode::NodeAddressInvalid, "翻译节点地址无效");
    const Url& url = *parsed;
    const std::string s = bare(url);
    bool counts = official_for(node.node_id, s) && url.scheme == "https" && url.port_or_default() == 443;
    if (development) {
        const std::string base_bare = bare(base);
        if (base_bare == VOKARI_DEV_NODE_ORIGIN_A || base_bare == VOKARI_DEV_NODE_ORIGIN_B) {
            counts = node.node_id == kRegionCn && s == base_bare && url.port_or_default() == 443;
        } else if (url.scheme == "http" && (url.host == "127.0.0.1" || url.host == "[::1]")) {
            counts = true;
        }
    }
    const bool bare_origin = url.username.empty() && url.password.empty() && !url.query && !url.fragment && url.path == "/";
    if (!counts || !bare_origin) return Fail(ErrorCode::NodeAddressInvalid, kNodeNotOfficial);
    return url;
}

std::optional<std::string_view> official_region_of(const Url& base) {
    const std::string s = bare(base);
    if (official_for(kRegionCn, s)) return kRegionCn;
    if (official_for(kRegionSg, s)) return kRegionSg;
    return std::nullopt;
}

std::optional<ServiceNode> official_fallback_node(const Url& base, NodePreference preference) {
    auto region = official_region_of(base);
    if (!region) return std::nullopt;
    if (auto chosen = preference_region(preference)) region = chosen;
    auto origin = api::official_service_origin(*region);
    if (!origin) return std::nullopt;
    return ServiceNode{std::string(*region), std::string(*origin)};
}

}  // namespace vokari::account
