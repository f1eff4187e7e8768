/*
 * Drives the account client against a fake service: sign-in by Google and by SMS, token refresh,
 * sign-out, profile reads and the wording of failures. Each fixture test gets its own data folder,
 * peer and client, runs client coroutines to their end, then compares the result with the requests
 * the peer recorded, the stored token and the session state. Scripted answers are queued per path
 * and used once each, after which the peer answers normally, so the number queued matters. The
 * last test stands apart and compares the built-in root certificates with a manifest.
 */
#include <fstream>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "vokari/account/callback.hpp"
#include "vokari/account/client_ops.hpp"
#include "vokari/account/requests.hpp"
#include "vokari/account/sign_in.hpp"
#include "vokari/account/token_store.hpp"
#include "account_fixture.hpp"
#include "vokari/platform/dpapi.hpp"

namespace vokari::account {
namespace {

using testing::run;
using testing::TempHome;

// Gives each test a signed-out client with a peer of its own. A test that needs a session calls
// restore_signed_in, and refresh_session after it if an access token must be in memory as well.
class AccountFlows : public ::testing::Test {
protected:
    // The order of these members matters. TempHome points APPDATA and XDG_DATA_HOME at a fresh
    // folder before anything else runs, and the client is built from the peer's address, so the
    // peer must exist first.
    TempHome home;
    peers::AccountPeer peer;
    AccountClient client = testing::make_client(peer.base_url());

    // A sign-in of an earlier run: the refresh token is in the store, nothing in memory.
    void restore_signed_in() {
        // Only the refresh token is saved. The access token is dropped, so the client has to make
        // an exchange before it can send an authorized request.
        auto [access, refresh] = peer.issue_tokens();
        ASSERT_TRUE(save_token_store(client.base(), refresh));
    }
    // Returns a copy of the session, so a test never keeps the lock while a client operation runs.
    AccountSession state() { return *client.state().lock(); }
};

// Lists the members in the order they were sent. The ordered parser is needed for that: the
// default one sorts by name and would give code_challenge, loopback_uri, state for a body that
// starts with state.
std::vector<std::string> member_names(const std::string& body) {
    std::vector<std::string> names;
    // Kept in a variable because items() only refers to the document, which has to live as long as
    // the loop.
    const auto parsed = nlohmann::ordered_json::parse(body);
    for (const auto& [name, value] : parsed.items()) names.push_back(name);
    return names;
}

TEST_F(AccountFlows, GoogleSignInEndToEnd) {
    peers::FakeBrowser browser;
    // The sender goes unused but is held until the sign-in ends, because dropping it is a way to
    // cancel.
    auto [cancel_sender, cancel] = make_cancel_cell();
    auto result = run(google_sign_in_task(client, cancel, [&](const std::string& url) -> Status {
        browser.open(url);
        return {};
    }));
    ASSERT_TRUE(result) << coded_failure_text(result.error());
    EXPECT_EQ(result->user.id, "u-1001");
    // The visit's findings are read only after the browser has finished, since it still has the
    // result page to receive.
    ASSERT_TRUE(browser.wait_done());
    const auto visit = browser.visit();
    ASSERT_EQ(visit.error, "");
    // The page-icon request was turned away and the wait went on.
    EXPECT_EQ(visit.icon_answer, std::string(kRejectAnswer));
    EXPECT_NE(visit.callback_answer.find("<h1>You're signed in to Vokari</h1>"), std::string::npos);
    EXPECT_TRUE(visit.callback_answer.starts_with("HTTP/1.1 200 OK\r\n"));

    const auto start = peer.requests_to("/v1/auth/google/start");
    const auto exchange = peer.requests_to("/v1/auth/exchange");
    ASSERT_EQ(start.size(), 1u);
    ASSERT_EQ(exchange.size(), 1u);
    EXPECT_EQ(member_names(start[0].body), (std::vector<std::string>{"state", "code_challenge", "loopback_uri"}));
    EXPECT_EQ(member_names(exchange[0].body), (std::vector<std::string>{"code_verifier", "handoff_code"}));
    // No session exists yet, so the start request carries no access token.
    EXPECT_FALSE(start[0].header("authorization"));
    EXPECT_EQ(start[0].header("x-vokari-client-version"), "0.1.8");
    EXPECT_EQ(start[0].header("x-vokari-regional-origins"), "cn-v1");
    // Checked first because the next line dereferences the header. The two steps are separate
    // operations and must not share a key, or the service could take the second for a repeat of
    // the first.
    ASSERT_TRUE(start[0].header("idempotency-key") && exchange[0].header("idempotency-key"));
    EXPECT_EQ(start[0].header("idempotency-key")->size(), 36u);
    EXPECT_NE(start[0].header("idempotency-key"), exchange[0].header("idempotency-key"));

    // The store holds the exchanged refresh token, protected for this user.
    auto blob = platform::read_file(token_store_path(client.base())).value();
    EXPECT_EQ(platform::dpapi_unprotect(blob).value(), peer.current_refresh_token());
    // The generation starts at 0 and a sign-in raises it. The identity pairs it with the user id,
    // so the same user signing in again is told apart from the earlier session.
    EXPECT_EQ(state().generation, 1u);
    EXPECT_EQ(signed_in_identity(client).value(), (AccountIdentity{"u-1001", 1}));
}

TEST_F(AccountFlows, GoogleSignInCancelledInTheBrowser) {
    // The browser's trip still ends at the loopback address, but with an error in place of a code.
    // The user gets the cancelled page, and with no code there is nothing to exchange.
    peer.set_authorize_error("cancelled");
    peers::FakeBrowser browser;
    auto [cancel_sender, cancel] = make_cancel_cell();
    auto result = run(google_sign_in_task(client, cancel, [&](const std::string& url) -> Status {
        browser.open(url);
        return {};
    }));
    EXPECT_EQ(result.error(), Error(ErrorCode::SignInCancelled, "登录已取消"));
    ASSERT_TRUE(browser.wait_done());
    EXPECT_NE(browser.visit().callback_answer.find("<h1>Sign-in cancelled</h1>"), std::string::npos);
    EXPECT_TRUE(peer.requests_to("/v1/auth/exchange").empty());
}

TEST_F(AccountFlows, AuthorizationAddressOutsideTheServiceIsNotOpened) {
    // The answer is a well-formed 200, so only the check of the address itself can stop it. That
    // check must come before the opener is called, or the service's answer could start a local
    // program.
    peer.script("/v1/auth/google/start", {200, {}, R"({"authorization_url":"file:///usr/bin/xterm"})"});
    bool opened = false;
    auto [cancel_sender, cancel] = make_cancel_cell();
    auto result = run(google_sign_in_task(client, cancel, [&](const std::string&) -> Status {
        opened = true;
        return {};
    }));
    EXPECT_EQ(account::failure_text(result.error()), kInvalidData);
    EXPECT_FALSE(opened);
}

// The local stand-in's refresh rules: the service's own (only the token it issued last), any
// token (a stand-in for a service of an earlier run) and none (every stored sign-in refused with
// the service's 401).
TEST_F(AccountFlows, TheStandInTakesTheRefreshTokensItsRuleTakes) {
    using Rule = peers::AccountPeer::RefreshRule;
    struct Case {
        Rule rule;
        bool issued;  // the stored token is the one the service issued, else one of an earlier run
        bool taken;
    };
    const Case cases[] = {
        {Rule::IssuedOnly, true, true}, {Rule::IssuedOnly, false, false}, {Rule::AnyToken, false, true},
        {Rule::AnyToken, true, true},   {Rule::NoToken, true, false},     {Rule::NoToken, false, false},
    };
    for (const Case& c : cases) {
        peer.set_refresh_rule(c.rule);
        // A new client holds nothing in memory, so it has to read the token saved just below. That
        // save replaces the one from the case before, as both use the same address.
        AccountClient fresh = testing::make_client(peer.base_url());
        // issue_tokens is called only for the issued cases; otherwise the peer would count a token
        // as its latest while the client presents another.
        const std::string stored = c.issued ? peer.issue_tokens().second : std::string("rt-of-an-earlier-run");
        ASSERT_TRUE(save_token_store(fresh.base(), stored));
        auto token = run(refresh_session(fresh));
        EXPECT_EQ(static_cast<bool>(token), c.taken) << static_cast<int>(c.rule) << " " << c.issued;
        // A refusal must carry the service's own code, so a connection failure cannot pass for
        // one.
        if (token) EXPECT_EQ(*token, peer.current_access_token());
        else EXPECT_NE(account::failure_text(token.error()).find("UNAUTHORIZED"), std::string::npos) << token.error();
    }
}

TEST_F(AccountFlows, RefreshResendsWithTheSameKeyUntilTokensArrive) {
    restore_signed_in();
    const std::string stored = peer.current_refresh_token();
    // Each reset breaks the connection without an answer. The first call uses up both, one for the
    // request and one for its single resend, and then reports the service as unreachable.
    peers::ScriptedAnswer reset;
    reset.reset = true;
    peer.script("/v1/auth/refresh", reset);
    peer.script("/v1/auth/refresh", reset);
    EXPECT_EQ(account::failure_text(run(refresh_session(client)).error()), kUnreachable);
    auto token = run(refresh_session(client));
    ASSERT_TRUE(token) << token.error();
    EXPECT_EQ(*token, peer.current_access_token());
    const auto sent = peer.requests_to("/v1/auth/refresh");
    // Two sends from the failed call and one from the call that succeeded. All carry the same key
    // and the same stored token: after a lost answer the client cannot know whether the token was
    // already exchanged, and the key lets the service recognise the repeat.
    ASSERT_EQ(sent.size(), 3u);
    for (const auto& r : sent) {
        EXPECT_EQ(r.header("idempotency-key"), sent[0].header("idempotency-key"));
        EXPECT_EQ(nlohmann::json::parse(r.body)["refresh_token"], stored);
        EXPECT_FALSE(r.header("authorization"));
    }
    // Cleared as soon as tokens arrive. A key left behind would tie the next exchange to this one.
    EXPECT_FALSE(state().refresh_idempotency_key);
    // The rotated token reached the store before the access token was handed out.
    EXPECT_EQ(*load_token_store(client.base()).value(), peer.current_refresh_token());
    // The next exchange gets a key of its own.
    ASSERT_TRUE(invalidate_access_token(client, *token));
    ASSERT_TRUE(run(refresh_session(client)));
    const auto later = peer.requests_to("/v1/auth/refresh");
    ASSERT_EQ(later.size(), 4u);
    EXPECT_NE(later[3].header("idempotency-key"), sent[0].header("idempotency-key"));
}

TEST_F(AccountFlows, ConcurrentRefreshesShareOneExchange) {
    restore_signed_in();
    boost::asio::io_context io;
    // Both coroutines run on one thread and take turns where they wait. The second finds an
    // exchange under way and takes its token; a request of its own would present a refresh token
    // that the first is replacing.
    auto a = boost::asio::co_spawn(io, refresh_session(client), boost::asio::use_future);
    auto b = boost::asio::co_spawn(io, refresh_session(client), boost::asio::use_future);
    io.run();
    auto ta = a.get(), tb = b.get();
    ASSERT_TRUE(ta && tb);
    EXPECT_EQ(*ta, *tb);
    EXPECT_EQ(peer.requests_to("/v1/auth/refresh").size(), 1u);
}

TEST_F(AccountFlows, SignOutOfflineKeepsTheSession) {
    restore_signed_in();
    ASSERT_TRUE(run(refresh_session(client)));
    peers::ScriptedAnswer reset;
    reset.reset = true;
    // Two resets again, for the request and its one resend.
    peer.script("/v1/auth/logout", reset);
    peer.script("/v1/auth/logout", reset);
    // An unconfirmed sign-out changes nothing locally: the access token, the stored token and the
    // generation all stay. Clearing them would leave the service with a live refresh token that
    // the client could no longer revoke.
    EXPECT_EQ(run(logout(client)).error(), Error(ErrorCode::SignOutIncomplete, "服务端撤销尚未确认，请联网后重试退出登录"));
    EXPECT_TRUE(valid_access_token(client));
    EXPECT_TRUE(std::filesystem::exists(token_store_path(client.base())));
    EXPECT_EQ(state().generation, 0u);

    // One scripted 500 is enough. An HTTP error is not resent; if it were, the peer's normal
    // answer would complete the sign-out and the next check would fail.
    peer.script("/v1/auth/logout", {500, {}, "{}"});
    EXPECT_FALSE(run(logout(client)));
    EXPECT_TRUE(valid_access_token(client));
}

TEST_F(AccountFlows, SignOutOnline) {
    restore_signed_in();
    ASSERT_TRUE(run(refresh_session(client)));
    // Taken before the sign-out, to compare with what was sent. The refresh token in the body is
    // the only credential in this request.
    const std::string refresh = peer.current_refresh_token();
    ASSERT_TRUE(run(logout(client)));
    const auto sent = peer.requests_to("/v1/auth/logout");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].header("authorization"));
    EXPECT_EQ(nlohmann::json::parse(sent[0].body), nlohmann::json({{"refresh_token", refresh}}));
    EXPECT_FALSE(std::filesystem::exists(token_store_path(client.base())));
    EXPECT_FALSE(valid_access_token(client));
    const auto after = state();
    // Up from 0, since restoring and refreshing do not count. The new generation sets anything
    // begun under the old session apart from what follows.
    EXPECT_EQ(after.generation, 1u);
    EXPECT_FALSE(after.token_store_unloaded);
    EXPECT_FALSE(after.refresh_token);
    // Nothing left to revoke: no request, and the generation rises again.
    ASSERT_TRUE(run(logout(client)));
    EXPECT_EQ(peer.requests_to("/v1/auth/logout").size(), 1u);
    EXPECT_EQ(state().generation, 2u);
}

TEST_F(AccountFlows, SignOutAccepts401) {
    restore_signed_in();
    // A 401 means the service no longer accepts the token, so nothing is left to revoke and the
    // sign-out counts as done, unlike the 500 above. No refresh came first, which shows that the
    // stored token alone is enough.
    peer.script("/v1/auth/logout", {401, {}, R"({"code":"UNAUTHORIZED","message":"gone"})"});
    ASSERT_TRUE(run(logout(client)));
    EXPECT_EQ(state().generation, 1u);
}

TEST_F(AccountFlows, ProfileRetriesOnceAfterARejectedToken) {
    restore_signed_in();
    // Puts an access token in memory, so that the scripted 401 meets a token the client believed
    // valid.
    ASSERT_TRUE(run(refresh_session(client)));
    peer.script("/v1/me", {401, {}, R"({"code":"UNAUTHORIZED","message":"expired"})"});
    ::testing::internal::CaptureStderr();
    auto profile = run(sync_profile(client));
    // The capture ends before the first ASSERT, so a failure cannot leave stderr redirected. The
    // log line is compared whole, which also shows that it names the path and no token.
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(profile) << profile.error();
    EXPECT_EQ(err, "VOKARI_AUTH access_rejected retry=refresh path=/v1/me\n");
    EXPECT_EQ(peer.requests_to("/v1/me").size(), 2u);
    EXPECT_EQ(peer.requests_to("/v1/me")[0].header("x-vokari-runtime-protocol"), "1");
    EXPECT_TRUE(state().profile);

    // The retry is refused as well, and a second 401 is final. The body is not JSON, so the
    // message comes from the status line. The count goes from 2 to 4, one retry again.
    peer.script("/v1/me", {401, {}, "<html>"});
    peer.script("/v1/me", {401, {}, "<html>"});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(sync_profile(client)).error(), Error(ErrorCode::ServiceRequestRejected, "服务请求失败：401 Unauthorized"));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(peer.requests_to("/v1/me").size(), 4u);
}

TEST_F(AccountFlows, ProfileVersionChecksAndReuse) {
    restore_signed_in();
    // Starts with only the stored token, so this read has to obtain an access token first.
    ASSERT_TRUE(run(sync_profile(client)));
    EXPECT_TRUE(run(fetch_profile(client, std::nullopt, true)));
    EXPECT_EQ(peer.requests_to("/v1/me").size(), 1u);  // reused within 2 s
    // Left open after the last member name; each case adds a version and the closing brace.
    const std::string base =
        R"({"api_version":1,"reserve_window_ms":60000,"user":{"id":"u-1001","display_name":"T"},"device_session_id":"d",)"
        R"("wallet":{"currency":"CNY","balance_micro":1,"reserved_micro":0,"debt_micro":0,"available_micro":1},)"
        R"("service_price":{"version":"v","currency":"CNY","micro_per_minute_per_stream":1},"minimum_client_version":)";
    // The client reports 0.1.8. A minimum of 0.1.9 is above it and asks for an update, while 0.1
    // lacks a part and v0.1.8 has a prefix, so both count as invalid version data and not as a
    // mismatch.
    for (auto [minimum, text] : {std::pair{"\"0.1.9\"", "客户端版本与 Vokari 服务不兼容，请更新客户端"},
                                 std::pair{"\"0.1\"", "服务版本信息无效"}, std::pair{"\"v0.1.8\"", "服务版本信息无效"}}) {
        peer.set_profile_body(base + minimum + "}");
        // sync_profile asks the service every time. A reused profile would hide the bodies set
        // here, as they all follow within the 2 s.
        EXPECT_EQ(account::failure_text(run(sync_profile(client)).error()), text) << minimum;
    }
    // A pre-release suffix is valid, and 0.1.8 satisfies a minimum of 0.1.8-beta.
    peer.set_profile_body(base + "\"0.1.8-beta\"}");
    EXPECT_TRUE(run(sync_profile(client)));
}

TEST_F(AccountFlows, SmsSignInAndQueries) {
    auto caps = run(fetch_capabilities(client));
    ASSERT_TRUE(caps);
    EXPECT_TRUE(caps->google && caps->sms);
    EXPECT_FALSE(peer.requests_to("/v1/auth/capabilities")[0].header("idempotency-key"));

    auto [s1, c1] = make_cancel_cell();
    auto sent = run(sms_send_code(client, "+8613800001234", c1));
    ASSERT_TRUE(sent) << sent.error();
    auto [s2, c2] = make_cancel_cell();
    auto profile = run(sms_verify(client, sent->challenge_id, "123456", c2));
    ASSERT_TRUE(profile) << profile.error();
    EXPECT_EQ(nlohmann::json::parse(peer.requests_to("/v1/auth/sms/verify")[0].body)["code"], "123456");

    // The link belongs to the user who has just signed in by SMS, and its address lies under the
    // service's own base.
    auto link = run(create_recharge_link(client));
    ASSERT_TRUE(link) << link.error();
    EXPECT_EQ(link->user_id, "u-1001");
    EXPECT_EQ(link->url, peer.base_url() + "/account/recharge?intent=rci_abcdefghijklmnop");
    EXPECT_FALSE(peer.requests_to("/v1/auth/recharge-intent")[0].header("idempotency-key"));

    // No update is a success with an empty value. A 404 is read the same way, but another client
    // error such as 410 is reported as a failure.
    EXPECT_FALSE(run(fetch_client_update(client)).value());
    peer.script("/v1/client-update", {404, {}, ""});
    EXPECT_FALSE(run(fetch_client_update(client)).value());
    peer.script("/v1/client-update", {410, {}, ""});
    EXPECT_EQ(run(fetch_client_update(client)).error(), Error(ErrorCode::ServiceRequestRejected, "服务请求失败：410 Gone"));

    auto [s3, c3] = make_cancel_cell();
    // Set before the call starts, so the operation finds itself cancelled from the outset. The
    // next test cancels in the middle of a request, and the error is the same.
    s3.store(true);
    EXPECT_EQ(run(sms_send_code(client, "+8613800001234", c3)).error(), Error(ErrorCode::SignInCancelled, "登录已取消"));
}

TEST_F(AccountFlows, CancelWhileTheRequestIsOutstanding) {
    // The answer is held back for 3 s, which leaves time for the cancel to land while the client
    // is waiting for it.
    peer.script("/v1/auth/sms/send", {200, {}, R"({"challenge_id":"c","phone_masked":"p"})", std::chrono::milliseconds(3000)});
    auto [sender, cancel] = make_cancel_cell();
    boost::asio::io_context io;
    auto result = boost::asio::co_spawn(io, sms_send_code(client, "+8613800001234", cancel), boost::asio::use_future);
    // The sender moves into the thread, and the lambda is mutable because drop() changes it.
    // Waiting for the peer to record the request makes sure that the cancel comes after sending
    // and not before.
    std::thread stopper([&, s = std::move(sender)]() mutable {
        peer.wait_requests("/v1/auth/sms/send", 1);
        s.drop();
    });
    io.run();
    stopper.join();
    EXPECT_EQ(result.get().error(), Error(ErrorCode::SignInCancelled, "登录已取消"));
}

TEST_F(AccountFlows, ErrorAnswers) {
    // The status line supplies the text and the HTML page is ignored. The advice to try again
    // later is added for 5xx only; 599 has no standard reason phrase and shows a placeholder.
    peer.script("/v1/auth/capabilities", {502, {}, "<html>bad gateway</html>"});
    EXPECT_EQ(run(fetch_capabilities(client)).error(), Error(ErrorCode::ServiceRequestRejected, "服务请求失败：502 Bad Gateway。Vokari 服务出现故障，请稍后重试"));
    peer.script("/v1/auth/capabilities", {599, {}, ""});
    EXPECT_EQ(run(fetch_capabilities(client)).error(), Error(ErrorCode::ServiceRequestRejected, "服务请求失败：599 <unknown status code>。Vokari 服务出现故障，请稍后重试"));
    // Text after the JSON value makes this invalid data, a different failure from a refused
    // request, although the status is 200.
    peer.script("/v1/auth/capabilities", {200, {}, "{} x"});
    EXPECT_EQ(account::failure_text(run(fetch_capabilities(client)).error()), kInvalidData);
    peer.script("/v1/auth/capabilities", {302, {{"location", "https://elsewhere.test/"}}, ""});
    EXPECT_EQ(run(fetch_capabilities(client)).error(), Error(ErrorCode::ServiceRequestRejected, "服务请求失败：302 Found"));  // never followed
    // Only the service's own fault (5xx) is told as one to wait out; a line that says itself that
    // the program asks again still names the fault but not the wait, a client's error keeps its
    // words either way.
    peer.script("/v1/auth/capabilities", {502, {}, ""});
    EXPECT_EQ(account::failure_text_while_retrying(run(fetch_capabilities(client)).error()),
              "服务请求失败：502 Bad Gateway。Vokari 服务出现故障");
    peer.script("/v1/auth/capabilities", {404, {}, ""});
    EXPECT_EQ(account::failure_text_while_retrying(run(fetch_capabilities(client)).error()), "服务请求失败：404 Not Found");
    // A declared body beyond the cap is not read.
    peer.script("/v1/auth/capabilities", {200, {}, std::string(2 << 20, ' ') + "{}"});
    // The body is 2,097,152 spaces and two more bytes. Spaces before a value are legal JSON, so it
    // is not the padding that breaks the format.
    EXPECT_EQ(account::failure_text(run(fetch_capabilities(client)).error()), kInvalidData);
    auto [s, c] = make_cancel_cell();
    // A JSON error body with a code and a message replaces the status text and is shown as code,
    // colon, message.
    peer.script("/v1/auth/sms/verify", {409, {}, R"({"code":"IDENTITY_CONFLICT","message":"taken"})"});
    const auto conflict = run(sms_verify(client, "c", "000123", c));
    EXPECT_EQ(account::failure_text(conflict.error()), "IDENTITY_CONFLICT: taken");
    // only a number to link is taken; a sign-in's conflict is the service's own refusal
    EXPECT_NE(conflict.error().code, ErrorCode::PhoneTaken);
}

// A service that is down (nothing listens on its port) or failing (HTTP 500 with an error page)
// is said in the client's words, and answers again on the same address once it is back.
TEST_F(AccountFlows, AServiceDownOrFailingIsSaidSoUntilItAnswersAgain) {
    const std::string address = peer.base_url();
    peer.set_listening(false);
    EXPECT_EQ(account::failure_text(run(fetch_capabilities(client)).error()), "Vokari 服务端不可达");
    auto [s1, c1] = make_cancel_cell();
    EXPECT_EQ(account::failure_text(run(sms_send_code(client, "+8613800001234", c1)).error()), "Vokari 服务端不可达");
    peer.set_listening(true);
    // The same port is taken again, so the existing client recovers without being rebuilt.
    EXPECT_EQ(peer.base_url(), address);
    EXPECT_TRUE(run(fetch_capabilities(client)));
    // Unlike a scripted answer, this status applies to every request until it is cleared, which
    // lets one setting cover both calls.
    peer.set_failure_status(500);
    EXPECT_EQ(run(fetch_capabilities(client)).error(), Error(ErrorCode::ServiceRequestRejected, "服务请求失败：500 Internal Server Error。Vokari 服务出现故障，请稍后重试"));
    auto [s2, c2] = make_cancel_cell();
    EXPECT_EQ(run(sms_send_code(client, "+8613800001234", c2)).error(), Error(ErrorCode::ServiceRequestRejected, "服务请求失败：500 Internal Server Error。Vokari 服务出现故障，请稍后重试"));
    peer.set_failure_status(std::nullopt);
    auto [s3, c3] = make_cancel_cell();
    EXPECT_TRUE(run(sms_send_code(client, "+8613800001234", c3)));
    // Stopped again and left so: the peer still ends cleanly.
    peer.set_listening(false);
}

// A certificate from an authority the client does not trust (a network that intercepts
// connections) is an identity not verified, never an unreachable service; it is not sent twice.
TEST_F(AccountFlows, UntrustedCertificateIsAnIdentityNotVerified) {
    // make_client would add the peer's own authority to the trusted roots. These options leave it
    // out, so the certificate chain cannot be verified.
    AccountClientOptions options;
    options.base_url = peer.base_url();
    auto untrusting = AccountClient::create(std::move(options)).value();
    const auto refused = run(fetch_capabilities(untrusting));
    ASSERT_FALSE(refused);
    EXPECT_EQ(account::failure_text(refused.error()),
              "无法验证 Vokari 服务的身份，已拒绝连接：所在网络可能拦截了连接（unable to get local issuer certificate）");
    EXPECT_EQ(refused.error().code, ErrorCode::ServiceIdentityUnverified);
    EXPECT_EQ(coded_failure_text(refused.error()), account::failure_text(refused.error())) << "led by a code name";
    // The connection is refused during the TLS handshake, before any HTTP request goes out, so the
    // peer has nothing on record.
    EXPECT_TRUE(peer.requests_to("/v1/auth/capabilities").empty());
}

// Needs no peer, client or data folder, so it does not use the fixture.
TEST(AccountRoots, CompiledInRootsMatchTheManifest) {
    std::ifstream in(VOKARI_ROOTS_MANIFEST);
    ASSERT_TRUE(in) << "manifest missing";
    std::set<std::string> manifest;
    for (std::string line; std::getline(in, line);) {
        // Blank lines and # lines are skipped. The first 64 characters of a line are the
        // fingerprint, and whatever follows is ignored.
        if (!line.empty() && line[0] != '#') manifest.insert(line.substr(0, 64));
    }
    const auto built = builtin_root_fingerprints();
    // Guards the comparison below, which two empty sets would also pass. Comparing as sets leaves
    // order and repeats out of it.
    EXPECT_GT(built.size(), 50u);
    EXPECT_EQ(std::set<std::string>(built.begin(), built.end()), manifest);
}

}  // namespace
}  // namespace vokari::account
