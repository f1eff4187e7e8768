#include "vokari/account/client_ops.hpp"
#include "vokari/account/requests.hpp"
#include "vokari/account/token_store.hpp"

namespace vokari::account {

Result<std::string> require_refresh_token(const std::optional<std::string>& token) {
    if (!token) return Fail(ErrorCode::SignInRequired);
    return *token;
}

namespace {

Status mark_signing_out(const AccountClient& client) {
    auto guard = lock_state(client);
    if (!guard) return Fail(guard.error());
    (*guard)->access_token.reset();
    (*guard)->access_expires_at.reset();
    (*guard)->logged_out = true;
    return {};
}

// The store removed, then a fresh signed-out state one generation on; the auth lock is held. A
// store the folder keeps still leaves this run signed out: the user asked to end the sign-in,
// and the removal is tried again (kSignInLeft says so).
Status finish_sign_out(const AccountClient& client) {
    if (auto marked = mark_signing_out(client); !marked) return marked;
    Status deleted = delete_token_store(client);
    auto guard = lock_state(client);
    if (!guard) return Fail(guard.error());
    const std::uint64_t next = (*guard)->generation + 1;
    auto uploader = std::move((*guard)->nodes.client_events);
    **guard = AccountSession::signed_out();
    (*guard)->nodes.client_events = std::move(uploader);
    (*guard)->generation = next;
    // Only a removal the folder refused is tried again: another failure of the store (a file
    // that holds another sign-in now) is left to the user.
    if (!deleted && deleted.error().code == ErrorCode::SignOutIncomplete) (*guard)->sign_in_left = deleted.error();
    return deleted;
}

bool token_unsaved(const AccountClient& client) {
    auto guard = client.state().lock();
    return guard.poisoned() || guard->token_store_dirty;
}

}  // namespace

Task<Result<std::string>> refresh_session(const AccountClient& client) {
    // An unsaved token is handed out too, but only after another try at saving it.
    if (!token_unsaved(client)) {
        if (auto token = valid_access_token(client)) co_return std::move(*token);
    }
    auto held = co_await client.auth_lock().lock();
    if (auto loaded = ensure_refresh_token_loaded(client); !loaded) co_return Fail(loaded.error());
    {
        auto guard = lock_state(client);
        if (!guard) co_return Fail(guard.error());
        if ((*guard)->logged_out) co_return Fail(ErrorCode::SignOutIncomplete, kCannotClearStore);
    }
    // A rotated token that could not be saved is tried again; until then it lives in memory, so a
    // full or read-only data folder never costs the sign-in.
    (void)persist_refresh_token(client);
    // A caller that waited gets what the previous holder installed.
    if (auto token = valid_access_token(client)) co_return std::move(*token);
    std::string refresh_token;
    bool unsaved = false;
    {
        auto guard = lock_state(client);
        if (!guard) co_return Fail(guard.error());
        auto token = require_refresh_token((*guard)->refresh_token);
        if (!token) co_return Fail(token.error());
        refresh_token = std::move(*token);
        unsaved = (*guard)->token_store_dirty;
    }
    // The file still holds the token before the unsaved one: comparing would refuse our own token,
    // and spending it loses nothing stored. A stored token is spent only once the file can take
    // the one that replaces it.
    if (!unsaved) {
        if (auto ready = ready_for_renewal(client, refresh_token); !ready) co_return Fail(ready.error());
    }
    std::string key;
    {
        auto guard = lock_state(client);
        if (!guard) co_return Fail(guard.error());
        // The key belongs to the exchange until new tokens arrive: a lost answer is repeated with it.
        if (!(*guard)->refresh_idempotency_key) (*guard)->refresh_idempotency_key = new_idempotency_key();
        key = *(*guard)->refresh_idempotency_key;
    }
    auto request = build_post(client, "/v1/auth/refresh", key, json_object({{"refresh_token", refresh_token}}));
    if (!request) co_return Fail(request.error());
    auto answer = co_await send_api_request(client, std::move(*request));
    if (!answer) co_return Fail(answer.error());
    auto tokens = read_api_response<TokenResponse>(*answer);
    if (!tokens) co_return Fail(tokens.error());
    // The service has rotated the token: a failed save must not throw the new pair away.
    (void)install_tokens(client, std::move(*tokens));
    auto guard = lock_state(client);
    if (!guard) co_return Fail(guard.error());
    if (!(*guard)->access_token) co_return Fail(ErrorCode::SignInIncomplete, "登录失败");
    co_return *(*guard)->access_token;
}

Task<Status> logout(const AccountClient& client) {
    auto held = co_await client.auth_lock().lock();
    if (auto loaded = ensure_refresh_token_loaded(client); !loaded) co_return loaded;
    std::optional<std::string> refresh_token;
    {
        auto guard = lock_state(client);
        if (!guard) co_return Fail(guard.error());
        refresh_token = (*guard)->refresh_token;
    }
    if (refresh_token) {
        auto request = build_post(client, "/v1/auth/logout", new_idempotency_key(),
                                  json_object({{"refresh_token", *refresh_token}}));
        if (!request) co_return Fail(request.error());
        auto answer = co_await send_api_request(client, std::move(*request));
        const bool confirmed = answer && ((answer->status >= 200 && answer->status <= 299) || answer->status == 401);
        if (!confirmed) co_return Fail(ErrorCode::SignOutIncomplete, "服务端撤销尚未确认，请联网后重试退出登录");
    }
    co_return finish_sign_out(client);
}

Task<Status> forget_sign_in_here(AccountClient client) {
    // Marked before the lock is awaited: a refresh waiting for the service cannot hand out a token
    // once it returns, and none starts meanwhile.
    if (auto marked = mark_signing_out(client); !marked) co_return marked;
    auto held = co_await client.auth_lock().lock();
    co_return finish_sign_out(client);
}

}  // namespace vokari::account
