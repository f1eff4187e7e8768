#pragma once
// The node the automatic choice currently lands on, read without waiting: the shared start
// admission's pinned node when it is settled, else the last automatic choice of the last minute.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vokari/account/node_state.hpp"
#include "vokari/account/session.hpp"
#include "vokari/api/session_mode.hpp"

namespace vokari::account {

// How long a stored automatic choice is shown without a new measurement.
inline constexpr std::chrono::seconds kCachedNodeLife{60};

struct CachedNode {
    std::string node_id;
    // How much longer a stored automatic choice counts; none for the admission's pinned node,
    // which lasts while the admission does.
    std::optional<Clock::duration> remaining;
};

// The last automatic measurement of the nodes and how much longer it is shown.
struct CachedLatencies {
    std::vector<NodeLatency> measured;
    Clock::duration remaining{};
};

// Nothing while signed out, after a sign-out began, or when the state lock is poisoned.
std::optional<CachedNode> cached_node(const AccountClient& client, api::ProviderKind provider, api::SessionMode mode);
// The measurement of the provider and mode by the signed-in user, while at most a minute old.
std::optional<CachedLatencies> cached_latencies(const AccountClient& client, api::ProviderKind provider,
                                                api::SessionMode mode);
std::optional<std::string> cached_node_id(const AccountClient& client, api::ProviderKind provider,
                                          api::SessionMode mode);

}  // namespace vokari::account
