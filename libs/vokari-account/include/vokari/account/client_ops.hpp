#pragma once
// The signed-in client's operations: token refresh, the profile fetch, sign-out, and the queries
// that need no sign-in (capabilities, recharge link, client update).
#include <optional>
#include <string>

#include "vokari/account/session.hpp"

namespace vokari::account {

Result<std::string> require_refresh_token(const std::optional<std::string>& token);
// The cached access token while usable, else one exchange of the refresh token (single flight).
Task<Result<std::string>> refresh_session(const AccountClient& client);
Task<Status> logout(const AccountClient& client);
// Signs out on this machine alone, for a stored sign-in the service does not confirm: the tokens
// are dropped at once, then the token store is removed under the auth lock (after any refresh
// still waiting for the service), and the state is signed out. The service is not asked.
Task<Status> forget_sign_in_here(AccountClient client);

Task<Result<Profile>> fetch_profile(const AccountClient& client, std::optional<AccountIdentity> expected,
                                        bool reuse_recent);
Task<Result<Profile>> sync_profile(const AccountClient& client);
// After a confirmed link: the profile for the identity that started it, "google" listed when asked.
Task<Result<Profile>> sync_profile_after_binding(const AccountClient& client, const AccountIdentity& expected,
                                                     bool require_google);

Task<Result<AuthCapabilities>> fetch_capabilities(const AccountClient& client);

struct RechargeLink {
    std::string url;
    std::string user_id;
    std::int64_t expires_at_ms = 0;
};
Task<Result<RechargeLink>> create_recharge_link(const AccountClient& client);
Result<std::string> validate_recharge_link(std::string_view link, const Url& base, bool require_intent);

Task<Result<std::optional<Notice>>> fetch_client_update(const AccountClient& client);
Result<std::optional<Notice>> normalize_client_update(std::optional<Notice> notice, const Url& base);

}  // namespace vokari::account
