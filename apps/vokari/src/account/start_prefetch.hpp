#pragma once
// What a start click fetches ahead on its worker: the account's confirmation that it may start
// and, for the managed service, the chosen service node, cached in the account session so the
// engine's node step finds it ready.
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "vokari/api/languages.hpp"
#include "vokari/api/session_mode.hpp"
#include "vokari/engine/async.hpp"
#include "vokari/engine/services.hpp"

namespace vokari::actions {

// The node choice kept in the account session, under the session's lock.
class NodeChoiceCache {
public:
    struct Entry {
        std::optional<engine::NodeChoice> node;  // none: the probe failed
        std::chrono::steady_clock::time_point chosen_at;
        api::ProviderKind provider = api::ProviderKind::Doubao;
    };

    // The account session moved on: a new sign-in, or the session is closing.
    void reset_session(std::string user_id, std::uint64_t generation, bool closing = false);
    // Stores only while the identity still owns the session; a failed probe clears the entry.
    bool store_if_current(const engine::AccountIdentity& identity, std::optional<engine::NodeChoice> node,
                          api::ProviderKind provider, std::chrono::steady_clock::time_point now);
    std::optional<Entry> entry() const;

private:
    mutable std::mutex mutex_;
    std::string user_id_;
    std::uint64_t generation_ = 0;
    bool closing_ = false;
    std::optional<Entry> entry_;
};

struct NodeSelectionInput {
    api::SessionMode scope = api::SessionMode::Meeting;
    api::ProviderKind provider = api::ProviderKind::Doubao;
    bool rtc_capable = false;
};

// The account calls of the prefetch.
struct PrefetchAccount {
    // The profile fetch of a start.
    std::function<engine::Task<Status>()> check_account;
    std::function<Result<engine::AccountIdentity>()> signed_in_identity;
    std::function<engine::Task<Result<engine::NodeChoice>>(NodeSelectionInput)> probe_nodes;
    // Succeeds while the identity is still the signed-in one.
    std::function<Status(const engine::AccountIdentity&)> ensure_identity_current;
    std::shared_ptr<NodeChoiceCache> cache;
};

// Fails with the account check's failure only; every later step is best effort.
// Logs "VOKARI_START phase=prefetch elapsed_ms=" once it succeeded.
engine::Task<Status> start_prefetch(PrefetchAccount account, bool choose_node, api::ProviderKind provider,
                                                        bool rtc_sdk_audio);

}  // namespace vokari::actions
