/*
 * Paces account refreshes: a pending marker for one user shortens the poll interval from 30 s to 5
 * s for up to 900 s. Neither function records a refresh; last_refresh is only read here, or
 * cleared so that the next permitted poll refreshes at once.
 */
#include "vokari/account/account_sync.hpp"

namespace vokari::account {

using namespace std::chrono_literals;

void set_pending_marker(AccountSyncState& state, std::string_view user_id, std::chrono::steady_clock::time_point now) {
    if (user_id.empty()) {
        state.pending.reset();
    } else {
        state.pending = AccountSyncState::Pending{std::string(user_id), now + 900s};
    }
    state.last_refresh.reset();
}

bool poll_wants_refresh(AccountSyncState& state, std::string_view current_user_id, bool session_active,
                        std::chrono::steady_clock::time_point now) {
    std::chrono::seconds interval = 30s;
    if (state.pending && state.pending->user_id == current_user_id && now < state.pending->deadline) {
        interval = 5s;
    } else {
        // An expired marker, or one for another user, is dropped for good.
        state.pending.reset();
        if (session_active) return false;
    }
    if (!state.last_refresh) return true;
    const auto elapsed = now < *state.last_refresh ? 0s : std::chrono::duration_cast<std::chrono::seconds>(now - *state.last_refresh);
    return elapsed >= interval;
}

}  // namespace vokari::account
