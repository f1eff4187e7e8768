#pragma once
// What the account state keeps for node choice and client events: the probe measurements of the
// last automatic choice, the last automatic node, the start admission handed out last and the
// sending end of the client-event uploader.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vokari/api/languages.hpp"
#include "vokari/api/session_mode.hpp"

namespace vokari::account {

struct ServiceNode {
    std::string node_id;
    std::string origin;
    bool operator==(const ServiceNode&) const = default;
};

struct NodeLatency {
    std::string node_id;
    std::string origin;
    std::chrono::nanoseconds latency{0};
    bool operator==(const NodeLatency&) const = default;
};

struct NodeProbeCache {
    std::string user_id;
    std::vector<NodeLatency> measured;
    std::chrono::steady_clock::time_point stored_at;
    api::SessionMode scope = api::SessionMode::Meeting;
    std::uint64_t generation = 0;
    bool automatic = true;
    bool use_rtc = false;
    api::ProviderKind provider = api::ProviderKind::Doubao;
};

struct LastAutoNode {
    std::string user_id;
    std::string node_id;
    std::chrono::steady_clock::time_point chosen_at;
    api::SessionMode scope = api::SessionMode::Meeting;
    std::uint64_t generation = 0;
    api::ProviderKind provider = api::ProviderKind::Doubao;
    bool operator==(const LastAutoNode&) const = default;
};

struct NodeSelectionRequest;
struct ClientEventSink;

struct SessionNodeState {
    std::optional<NodeProbeCache> probe_cache;
    std::optional<LastAutoNode> last_auto_node;
    std::weak_ptr<NodeSelectionRequest> start_admission;
    // Kept across sign-outs: one uploader serves the whole run.
    std::shared_ptr<ClientEventSink> client_events;
};

}  // namespace vokari::account
