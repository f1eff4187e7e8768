#include "account/start_prefetch.hpp"
#include "session/rtc_route.hpp"

#include "vokari/core/log.hpp"

namespace vokari::actions {

void NodeChoiceCache::reset_session(std::string user_id, std::uint64_t generation, bool closing) {
    std::lock_guard lock(mutex_);
    user_id_ = std::move(user_id);
    generation_ = generation;
    closing_ = closing;
}

bool NodeChoiceCache::store_if_current(const engine::AccountIdentity& identity, std::optional<engine::NodeChoice> node,
                                       api::ProviderKind provider, std::chrono::steady_clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (closing_ || generation_ != identity.session_generation || user_id_ != identity.user_id) return false;
    entry_ = Entry{std::move(node), now, provider};
    return true;
}

std::optional<NodeChoiceCache::Entry> NodeChoiceCache::entry() const {
    std::lock_guard lock(mutex_);
    return entry_;
}

engine::Task<Status> start_prefetch(PrefetchAccount account, bool choose_node, api::ProviderKind provider,
                                    bool rtc_sdk_audio) {
    const auto t0 = std::chrono::steady_clock::now();
    if (account.check_account) {
        auto checked = co_await account.check_account();
        if (!checked) co_return checked;
    }
    if (choose_node && account.signed_in_identity && account.probe_nodes) {
        auto identity = account.signed_in_identity();
        if (identity) {
            NodeSelectionInput input;
            input.scope = api::SessionMode::Meeting;
            input.provider = provider;
            input.rtc_capable = account::rtc_capable_start(provider, rtc_sdk_audio);
            auto probed = co_await account.probe_nodes(std::move(input));
            // A sign-out or account switch during the probe must not leave its node behind.
            const bool current = !account.ensure_identity_current || account.ensure_identity_current(identity.value());
            if (current && account.cache) {
                std::optional<engine::NodeChoice> node;
                if (probed) node = std::move(probed).value();
                account.cache->store_if_current(identity.value(), std::move(node), provider,
                                                std::chrono::steady_clock::now());
            }
        }
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    log::err("VOKARI_START phase=prefetch elapsed_ms=" + std::to_string(elapsed.count()));
    co_return Status{};
}

}  // namespace vokari::actions
