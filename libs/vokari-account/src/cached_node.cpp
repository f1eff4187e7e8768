/*
 * Answers from memory which node or latencies a start could reuse, without any network call. Each
 * lookup holds the session's state lock and gives nothing when that lock is poisoned, the user is
 * signed out or no profile is loaded. Entries are compared with the current generation, user,
 * provider and mode, so results of an earlier sign-in are never returned.
 */
#include "vokari/account/cached_node.hpp"

#include "vokari/account/node_selection.hpp"

namespace vokari::account {

std::optional<CachedNode> cached_node(const AccountClient& client, api::ProviderKind provider, api::SessionMode mode) {
    auto guard = client.state().lock();
    if (guard.poisoned()) return std::nullopt;
    const AccountSession& s = *guard;
    if (s.logged_out || !s.profile) return std::nullopt;
    const std::string& user = s.profile->user.id;
    if (auto shared = s.nodes.start_admission.lock()) {
        // Only automatic selections qualify; a node the user chose by hand says nothing about the
        // automatic choice.
        const bool fits = shared->identity.generation == s.generation && shared->identity.user_id == user &&
                          shared->provider == provider && shared->scope == mode && !shared->failed.load() &&
                          shared->node_preference == NodePreference::Auto;
        // A selection still running holds its lock: its node is not settled yet.
        if (fits) {
            // try_lock keeps this from waiting for a running selection while the state lock is
            // held. The node comes back without a remaining life, because it is tied to the shared
            // record and not to a clock.
            if (auto held = shared->pinned_lock->try_lock(); held && shared->pinned_node) {
                return CachedNode{shared->pinned_node->node_id, std::nullopt};
            }
        }
    }
    if (const auto& last = s.nodes.last_auto_node) {
        if (last->generation == s.generation && last->user_id == user && last->provider == provider &&
            last->scope == mode) {
            // An entry exactly kCachedNodeLife old has zero left and is no longer returned.
            const auto remaining = last->chosen_at + kCachedNodeLife - client.now();
            if (remaining > Clock::duration::zero()) return CachedNode{last->node_id, remaining};
        }
    }
    return std::nullopt;
}

std::optional<CachedLatencies> cached_latencies(const AccountClient& client, api::ProviderKind provider,
                                                api::SessionMode mode) {
    auto guard = client.state().lock();
    if (guard.poisoned()) return std::nullopt;
    const AccountSession& s = *guard;
    if (s.logged_out || !s.profile) return std::nullopt;
    const auto& entry = s.nodes.probe_cache;
    if (!entry || entry->user_id != s.profile->user.id || entry->generation != s.generation ||
        entry->provider != provider || entry->scope != mode || !entry->automatic || entry->measured.empty()) {
        // Measurements from a selection that was not automatic, or an empty set, count as no cache
        // at all.
        return std::nullopt;
    }
    const auto remaining = entry->stored_at + kCachedNodeLife - client.now();
    if (remaining <= Clock::duration::zero()) return std::nullopt;
    return CachedLatencies{entry->measured, remaining};
}

std::optional<std::string> cached_node_id(const AccountClient& client, api::ProviderKind provider,
                                          api::SessionMode mode) {
    auto found = cached_node(client, provider, mode);
    if (!found) return std::nullopt;
    return std::move(found->node_id);
}

}  // namespace vokari::account
