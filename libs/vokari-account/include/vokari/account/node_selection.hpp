#pragma once
// Node discovery, probing and choice for one managed session, and the route settings' refresh of
// the account's automatic node.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vokari/account/node_rules.hpp"
#include "vokari/api/session_mode.hpp"

namespace vokari::account {

// The words of a discovery that got no answer (NodeDiscoveryTimeout, NodeDiscoveryUnreachable).
inline constexpr const char* kDiscoveryTimedOut = "翻译链路配置请求超时，请稍后重试";
inline constexpr const char* kDiscoveryUnreachable = "翻译链路配置连接失败，请稍后重试";

// One session's node choice; as a start admission it is shared by the session's holders.
struct NodeSelectionRequest {
    AccountIdentity identity;
    std::string id;
    api::SessionMode scope = api::SessionMode::Meeting;
    std::atomic<std::uint64_t> holders{0};
    std::shared_ptr<AsyncMutex> pinned_lock = AsyncMutex::make();
    std::optional<ServiceNode> pinned_node;  // under pinned_lock
    bool rtc_capable = false;
    NodePreference node_preference = NodePreference::Auto;
    api::ProviderKind provider = api::ProviderKind::Doubao;
    std::atomic<bool> failed{false};
    std::atomic<bool> legacy_discovery{false};
    std::atomic<bool> use_rtc{false};

    static std::shared_ptr<NodeSelectionRequest> make(AccountIdentity identity, api::SessionMode scope, bool rtc_capable,
                                                      NodePreference node_preference, api::ProviderKind provider);
};

// GET "/v1/service-nodes": the checked node list, or the user text. A service without
// discovery (404) gives its own account node and marks the request legacy.
Task<Result<ServiceNodes>> fetch_service_nodes(const AccountClient& client, NodeSelectionRequest& request);

// Discovery, the allow-list, the user's preference and (automatic) probes reused for 30 s; the
// node is pinned on the request, and a failed request stays failed.
Task<Result<ServiceNode>> probe_service_nodes(const AccountClient& client,
                                                  std::shared_ptr<NodeSelectionRequest> request);

// One automatic choice outside any session, kept as the account's last automatic node.
// `rtc_installed`: the RTC installation plays through the SDK's own audio devices.
Task<Status> refresh_node_probe(const AccountClient& client, api::ProviderKind provider, api::SessionMode scope,
                                    bool rtc_installed);

}  // namespace vokari::account
