#pragma once
// The marker that makes the account poll refresh the profile every 5 s for 15 minutes after a
// recharge was started, and the time of the last profile refresh.
#include <chrono>
#include <optional>
#include <string>

namespace vokari::account {

struct AccountSyncState {
    struct Pending {
        std::string user_id;
        std::chrono::steady_clock::time_point deadline;
    };
    std::optional<Pending> pending;
    std::optional<std::chrono::steady_clock::time_point> last_refresh;
};

void set_pending_marker(AccountSyncState& state, std::string_view user_id,
                        std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

// One tick of the account poll: whether to refresh the profile now. Drops a marker that expired
// or belongs to another user (or to nobody).
bool poll_wants_refresh(AccountSyncState& state, std::string_view current_user_id, bool session_active,
                        std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

}  // namespace vokari::account
