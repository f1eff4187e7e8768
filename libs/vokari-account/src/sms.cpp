/*
 * Signs a user in with a phone code and links a phone number to an account that is already signed
 * in. Both go in two steps: a send call asks for the code, and a verify call returns it with the
 * challenge id. Sign-in calls carry no token and end by installing the new ones; linking calls go
 * through bind_request, which attaches a fresh access token and makes sure the account has not
 * changed. Waits for the service's answer are raced against the caller's cancellation.
 */
#include "vokari/account/requests.hpp"
#include "vokari/account/sign_in.hpp"
#include "vokari/account/token_store.hpp"

namespace vokari::account {
namespace {

constexpr std::string_view kLoginCancelled = "登录已取消";
constexpr std::string_view kBindCancelled = "绑定已取消";

// Each call gets one new idempotency key, shared by the repeat inside send_api_request. The client
// is held by reference, so it has to outlive the task; the callers below keep it in their own
// coroutine frame while they wait.
template <class T>
Task<Result<T>> post_and_read(const AccountClient& client, std::string path, std::string body) {
    auto request = build_post(client, path, new_idempotency_key(), std::move(body));
    if (!request) co_return Fail(request.error());
    auto answer = co_await send_api_request(client, std::move(*request));
    if (!answer) co_return Fail(answer.error());
    co_return read_api_response<T>(*answer);
}

// Identity, token and re-check of a linking call, then its request raced against cancellation.
Task<Result<std::pair<AccountIdentity, HttpResponse>>> bind_request(const AccountClient& client, std::string path,
                                                                         std::string body, const CancelReceiver& cancel) {
    if (cancel.current()) co_return Fail(ErrorCode::LinkCancelled, kBindCancelled);
    // Taken before the refresh, which may wait for the auth lock and the service.
    auto identity = signed_in_identity(client);
    if (!identity) co_return Fail(identity.error());
    // Awaited to its end, outside the race: a cancellation cannot drop it between the service
    // rotating the refresh token and the new one being stored. A cancellation in that time is left
    // for the race below.
    auto token = co_await refresh_session(client);
    if (!token) co_return Fail(token.error());
    // Without this second look, a switch of accounts during the refresh could link the number to
    // the wrong account.
    if (auto current = ensure_identity_current(client, *identity); !current) co_return Fail(current.error());
    auto request = build_post(client, path, new_idempotency_key(), std::move(body));
    if (!request) co_return Fail(request.error());
    auto signed_request = with_bearer(std::move(*request), std::move(*token));
    auto sent = co_await select_request_or_cancel(cancel, client, std::move(signed_request));
    // Two layers: an empty optional means cancelled, and a filled one may still hold the error of
    // the send.
    if (!sent) co_return Fail(ErrorCode::LinkCancelled, kBindCancelled);
    if (!*sent) co_return Fail(sent->error());
    co_return std::make_pair(std::move(*identity), std::move(**sent));
}

}  // namespace

// Empty when the cancellation came first. The request may have reached the service by then, so a
// cancelled call does not prove that nothing happened there.
Task<std::optional<Result<HttpResponse>>> select_request_or_cancel(const CancelReceiver& cancel,
                                                                       const AccountClient& client,
                                                                       HttpRequest request) {
    auto sending = send_api_request(client, std::move(request));
    co_return co_await unless_cancelled(cancel, std::move(sending));
}

Task<Result<SmsSendResponse>> sms_send_code(AccountClient client, std::string phone, CancelReceiver cancel) {
    if (cancel.current()) co_return Fail(ErrorCode::SignInCancelled, kLoginCancelled);
    std::string path = "/v1/auth/sms/send";
    auto op = post_and_read<SmsSendResponse>(client, std::move(path), json_object({{"phone", phone}}));
    auto raced = co_await unless_cancelled(cancel, std::move(op));
    if (!raced) co_return Fail(ErrorCode::SignInCancelled, kLoginCancelled);
    co_return std::move(*raced);
}

// Only the exchange of the code is raced. Once tokens have arrived they are installed without
// interruption, and a cancellation is honoured afterwards by signing out again.
Task<Result<Profile>> sms_verify(AccountClient client, std::string challenge_id, std::string code,
                                     CancelReceiver cancel) {
    if (cancel.current()) co_return Fail(ErrorCode::SignInCancelled, kLoginCancelled);
    std::string path = "/v1/auth/sms/verify";
    auto op = post_and_read<TokenResponse>(client, std::move(path),
                                           json_object({{"challenge_id", challenge_id}, {"code", code}}));
    auto raced = co_await unless_cancelled(cancel, std::move(op));
    if (!raced) co_return Fail(ErrorCode::SignInCancelled, kLoginCancelled);
    if (!*raced) co_return Fail(raced->error());
    auto installed = co_await sign_in_tokens(client, std::move(**raced));
    if (!installed) co_return Fail(installed.error());
    // The user may have cancelled while the tokens were being installed. logout then revokes them
    // at the service and clears the store; its result is dropped because the caller is told of the
    // cancellation either way.
    if (cancel.current() || cancel.fired()) {
        (void)co_await logout(client);
        co_return Fail(ErrorCode::SignInCancelled, kLoginCancelled);
    }
    co_return co_await sync_profile(client);
}

Task<Result<SmsSendResponse>> bind_sms_send(AccountClient client, std::string phone, CancelReceiver cancel) {
    std::string path = "/v1/auth/bind/sms/send";
    std::string body = json_object({{"phone", phone}});
    auto answered = co_await bind_request(client, std::move(path), std::move(body), cancel);
    if (!answered) co_return Fail(answered.error());
    co_return read_api_response<SmsSendResponse>(answered->second);
}

Task<Result<Profile>> bind_sms_verify(AccountClient client, std::string challenge_id, std::string code,
                                          CancelReceiver cancel) {
    std::string path = "/v1/auth/bind/sms/verify";
    std::string body = json_object({{"challenge_id", challenge_id}, {"code", code}});
    auto answered = co_await bind_request(client, std::move(path), std::move(body), cancel);
    if (!answered) co_return Fail(answered.error());
    auto bound = read_api_response<BoundResponse>(answered->second);
    if (!bound) co_return Fail(bound.error());
    // A readable answer is not enough: the link counts only when the service says bound.
    if (!bound->bound) co_return Fail(ErrorCode::LinkUnconfirmed, "绑定未确认，请重试");
    // The identity from before the request goes along, so the profile is matched to the account
    // that asked for the link.
    co_return co_await sync_profile_after_binding(client, answered->first, false);
}

}  // namespace vokari::account
