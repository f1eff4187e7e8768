/*
 * Runs the two Google flows: signing in, and binding Google to the account already signed in. Both
 * prepare a login attempt with a local listener, ask the service for an authorization address,
 * open it in the browser and wait for the callback. A bearer token on the start request is what
 * makes it a binding. Sign-in then exchanges the handoff code for tokens and reads the profile,
 * while binding confirms the code under the identity it began with. The task functions race each
 * flow against cancellation.
 */
#include <nlohmann/json.hpp>

#include "vokari/account/callback.hpp"
#include "vokari/account/requests.hpp"
#include "vokari/account/sign_in.hpp"
#include "vokari/account/token_store.hpp"
#include "vokari/platform/browser.hpp"

namespace vokari::account {
namespace {

constexpr auto kCallbackWait = std::chrono::seconds(300);

std::string start_body(const LoginAttempt& attempt, bool binding) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["state"] = attempt.state;
    body["code_challenge"] = attempt.code_challenge;
    body["loopback_uri"] = attempt.loopback_uri;
    if (binding) body["intent"] = "bind_confirm";
    return body.dump();
}

// Start request, answer and browser: the authorization address opened, or the failure text.
Task<Status> start_browser_step(const AccountClient& client, const LoginAttempt& attempt,
                                    std::optional<std::string> bearer, const BrowserOpener& open_browser) {
    // bearer.has_value() has to be read before the token is moved out below. Its presence both
    // marks the body as a binding and authorizes the request.
    auto request = build_post(client, "/v1/auth/google/start", new_idempotency_key(), start_body(attempt, bearer.has_value()));
    if (!request) co_return Fail(request.error());
    HttpRequest prepared = std::move(*request);
    if (bearer) prepared = with_bearer(std::move(prepared), std::move(*bearer));
    auto answer = co_await send_api_request(client, std::move(prepared));
    if (!answer) co_return Fail(answer.error());
    auto start = read_api_response<LoginStart>(*answer);
    if (!start) co_return Fail(start.error());
    // Only a web page of the service or of Google's sign-in is handed to the browser.
    if (!is_openable_service_address(start->authorization_url, client.base())) co_return Fail(ErrorCode::ServiceAnswerInvalid, kInvalidData);
    co_return open_browser(start->authorization_url);
}

// Exchange, installation and the first profile read of a sign-in.
Task<Result<Profile>> finish_sign_in(const AccountClient& client, const LoginAttempt& attempt, std::string code) {
    // code_verifier is the counterpart of the code_challenge that start_body sent (PKCE), so both
    // must come from the same attempt.
    auto request = build_post(client, "/v1/auth/exchange", new_idempotency_key(),
                              json_object({{"code_verifier", attempt.code_verifier}, {"handoff_code", code}}));
    if (!request) co_return Fail(request.error());
    auto answer = co_await send_api_request(client, std::move(*request));
    if (!answer) co_return Fail(answer.error());
    auto tokens = read_api_response<TokenResponse>(*answer);
    if (!tokens) co_return Fail(tokens.error());
    // The tokens go in before the profile is read, since sync_profile is given only the client and
    // has to find the new session there.
    auto installed = co_await sign_in_tokens(client, std::move(*tokens));
    if (!installed) co_return Fail(installed.error());
    co_return co_await sync_profile(client);
}

// Whether the body is a JSON object whose "bound" is the literal true.
bool confirms_link(const std::string& body, bool& readable) {
    auto value = json::parse_strict(body);
    // readable reports only whether the text parsed. {"bound":1} is readable but no confirmation,
    // so google_bind answers LinkUnconfirmed; text that is not JSON gives ServiceAnswerInvalid
    // instead.
    readable = value.has_value();
    if (!value || !value->is_object()) return false;
    auto it = value->find("bound");
    return it != value->end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

Status open_in_browser(const std::string& url) {
    if (!platform::open_in_browser(url)) return Fail(ErrorCode::BrowserUnavailable, "无法打开系统浏览器");
    return {};
}

// Hosts are compared whole, so a subdomain or a longer name with the same ending is refused. Plain
// http is refused even for the configured base host. An address with a user name or password is
// refused too, because the text before its @ can be mistaken for the host.
bool is_openable_service_address(std::string_view text, const Url& base) {
    auto url = parse_url(text);
    if (!url || url->scheme != "https" || !url->username.empty() || !url->password.empty()) return false;
    const auto [cn, sg] = api::official_web_hosts();
    return url->host == base.host || url->host == cn || url->host == sg || url->host == "accounts.google.com";
}

Task<Result<Profile>> google_sign_in(const AccountClient& client, const BrowserOpener& open_browser) {
    // The attempt comes first because its loopback_uri and state go out with the start request,
    // and its listener must be there when the browser is redirected back.
    auto attempt = co_await make_login_attempt();
    if (!attempt) co_return Fail(attempt.error());
    std::optional<std::string> no_bearer;
    auto opened = co_await start_browser_step(client, *attempt, std::move(no_bearer), open_browser);
    if (!opened) co_return Fail(opened.error());
    auto arrived = co_await wait_for_login_callback(*attempt->listener, kCallbackWait, attempt->port, attempt->state, false);
    if (!arrived) co_return Fail(arrived.error());
    auto& connection = *arrived;
    switch (connection.callback.outcome) {
        // Only a handoff code leaves the switch. A BindingCode belongs to the other flow and ends
        // in default as an invalid callback.
        case LoginCallback::HandoffCode: break;
        case LoginCallback::Cancelled:
            co_await send_login_result_page(connection.socket, LoginResult::Cancelled);
            co_return Fail(ErrorCode::SignInCancelled, "登录已取消");
        case LoginCallback::Failed:
            co_await send_login_result_page(connection.socket, LoginResult::Failed);
            co_return Fail(ErrorCode::GoogleAuthorizationFailed, "Google 授权失败");
        default:
            co_await send_login_result_page(connection.socket, LoginResult::Failed);
            co_return Fail(ErrorCode::LoginCallbackInvalid, "登录回调无效");
    }
    // The browser's connection stays open through the exchange, so the page it gets shows how the
    // sign-in really ended and not merely that a code arrived.
    auto profile = co_await finish_sign_in(client, *attempt, connection.callback.code);
    const LoginResult shown = profile ? LoginResult::SignedIn : LoginResult::Failed;
    co_await send_login_result_page(connection.socket, shown);
    co_return profile;
}

Task<Result<Profile>> google_sign_in_task(AccountClient client, CancelReceiver cancel, BrowserOpener open_browser) {
    // A cancellation made before the start returns without logout and so leaves an existing
    // session alone; one that arrives during the race below does go through logout.
    if (cancel.current()) co_return Fail(ErrorCode::SignInCancelled, "登录已取消");
    // google_sign_in keeps references to client and open_browser. Taking both by value puts them
    // in this coroutine's frame, where they last as long as the sign-in needs them.
    auto sign_in = google_sign_in(client, open_browser);
    auto raced = co_await unless_cancelled(cancel, std::move(sign_in));
    // raced is empty when the cancellation won. A sign-in that failed by itself is still a value
    // and returns here with its own error.
    if (raced) co_return std::move(*raced);
    // Undoes a sign-in that got as far as its tokens, or signs out whatever was signed in.
    (void)co_await logout(client);
    co_return Fail(ErrorCode::SignInCancelled, "登录已取消");
}

Task<Status> google_bind(const AccountClient& client, const AccountIdentity& identity,
                             const BrowserOpener& open_browser) {
    // The identity is checked before the refresh so that another account's session is not
    // refreshed, and again after it because the session may have changed while the coroutine was
    // suspended. The lambda stays a named local, since its coroutine reaches the captures through
    // the lambda object.
    auto token_for_request = [&]() -> Task<Result<std::string>> {
        if (auto current = ensure_identity_current(client, identity); !current) co_return Fail(current.error());
        auto token = co_await refresh_session(client);
        if (!token) co_return token;
        if (auto current = ensure_identity_current(client, identity); !current) co_return Fail(current.error());
        co_return token;
    };
    auto token = co_await token_for_request();
    if (!token) co_return Fail(token.error());
    auto attempt = co_await make_login_attempt();
    if (!attempt) co_return Fail(attempt.error());
    auto opened = co_await start_browser_step(client, *attempt, std::move(*token), open_browser);
    if (!opened) co_return opened;
    auto arrived = co_await wait_for_login_callback(*attempt->listener, kCallbackWait, attempt->port, attempt->state, true);
    if (!arrived) co_return Fail(arrived.error());
    auto& connection = *arrived;
    switch (connection.callback.outcome) {
        case LoginCallback::BindingCode: break;
        case LoginCallback::IdentityConflict:
            co_await send_login_result_page(connection.socket, LoginResult::Failed);
            co_return Fail(ErrorCode::GoogleAccountTaken, "该 Google 账号已绑定到其他 Vokari 账号，当前账号未改动");
        case LoginCallback::ReauthenticationRequired:
            co_await send_login_result_page(connection.socket, LoginResult::Failed);
            co_return Fail(ErrorCode::ReauthenticationRequired, "请重新登录 Vokari 后再绑定新的登录方式");
        case LoginCallback::Cancelled:
            co_await send_login_result_page(connection.socket, LoginResult::Cancelled);
            co_return Fail(ErrorCode::LinkCancelled, "绑定已取消");
        case LoginCallback::Failed:
            co_await send_login_result_page(connection.socket, LoginResult::Failed);
            co_return Fail(ErrorCode::GoogleAuthorizationFailed, "Google 授权失败，账号未绑定");
        default: co_return Fail(ErrorCode::LoginCallbackInvalid, "绑定回调无效");
    }
    // From here a failure closes the browser's connection without a page.
    auto confirm_token = co_await token_for_request();
    // A second token is fetched because the wait for the browser can last 300 s, during which the
    // first may have expired or the account may have changed.
    if (!confirm_token) co_return Fail(confirm_token.error());
    auto request = build_post(client, "/v1/auth/bind/google/confirm", new_idempotency_key(),
                              json_object({{"code_verifier", attempt->code_verifier},
                                           {"handoff_code", connection.callback.code}}));
    if (!request) co_return Fail(request.error());
    auto confirm = with_bearer(std::move(*request), std::move(*confirm_token));
    auto answer = co_await send_api_request(client, std::move(confirm));
    if (!answer) co_return Fail(answer.error());
    if (answer->status < 200 || answer->status > 299) co_return Fail(error_answer_text(*answer));
    bool readable = false;
    // The && leaves readable false for a body that was cut off, so the next line reports an
    // invalid answer without partial text being parsed.
    const bool bound = answer->body_complete && confirms_link(answer->body, readable);
    if (!answer->body_complete || !readable) co_return Fail(ErrorCode::ServiceAnswerInvalid, kInvalidData);
    if (!bound) co_return Fail(ErrorCode::LinkUnconfirmed, "绑定未确认");
    co_await send_login_result_page(connection.socket, LoginResult::GoogleLinked);
    co_return Status{};
}

Task<Result<Profile>> google_bind_task(AccountClient client, CancelReceiver cancel, BrowserOpener open_browser) {
    if (cancel.current()) co_return Fail(ErrorCode::LinkCancelled, "绑定已取消");
    // Taken once and passed on, so the binding and the profile read after it both concern the
    // account that was signed in at the start.
    auto identity = signed_in_identity(client);
    if (!identity) co_return Fail(identity.error());
    auto bind = google_bind(client, *identity, open_browser);
    auto raced = co_await unless_cancelled(cancel, std::move(bind));
    // An empty raced means cancelled; an error inside it means the binding itself failed. Unlike a
    // cancelled sign-in, a cancelled binding leaves the session signed in.
    if (!raced) co_return Fail(ErrorCode::LinkCancelled, "绑定已取消");
    if (!*raced) co_return Fail(raced->error());
    co_return co_await sync_profile_after_binding(client, *identity, true);
}

}  // namespace vokari::account
