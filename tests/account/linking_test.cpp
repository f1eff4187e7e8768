/*
 * Runs the account client against a scripted peer server and a fake browser, checking results,
 * error codes and the requests that reached the peer. Tests on the fixture begin with a stored
 * refresh token and one profile sync, so the peer's request log already holds an entry when a test
 * body starts. Answers queued with script() stand in for the peer's own on that path, and the test
 * clock is moved by hand where reuse of a profile depends on time. The tests without the fixture
 * call link validation, update normalization and request helpers directly, with no server.
 */
#include <nlohmann/json.hpp>

#include "vokari/account/client_ops.hpp"
#include "vokari/account/requests.hpp"
#include "vokari/account/sign_in.hpp"
#include "vokari/account/start_check.hpp"
#include "vokari/account/token_store.hpp"
#include "account_fixture.hpp"
#include "vokari/api/version.hpp"

namespace vokari::account {
namespace {

using testing::run;
using testing::TempHome;

// Members are built in declaration order and destroyed in reverse: the client takes the peer's URL
// and the clock's address, so both must stay declared above it.
class SignedIn : public ::testing::Test {
protected:
    TempHome home;
    testing::TestClock clock;
    peers::AccountPeer peer;
    AccountClient client = testing::make_client(peer.base_url(), &clock);

    // Signs in by way of the token store: the refresh token is saved for the client's base URL,
    // then a profile sync has to succeed with it. That sync leaves one /v1/me request in the
    // peer's log. A failed ASSERT here makes gtest skip the test body.
    void SetUp() override {
        auto [access, refresh] = peer.issue_tokens();
        ASSERT_TRUE(save_token_store(client.base(), refresh));
        ASSERT_TRUE(run(sync_profile(client)));
    }
};

TEST_F(SignedIn, GoogleLinkingEndToEnd) {
    peer.set_user("u-1001", {"sms"});
    peers::FakeBrowser browser;
    auto [sender, cancel] = make_cancel_cell();
    auto profile = run(google_bind_task(client, cancel, [&](const std::string& url) -> Status {
        // The task hands out the sign-in URL through this callback; an empty Status tells it that
        // the browser was opened.
        browser.open(url);
        return {};
    }));
    ASSERT_TRUE(profile) << profile.error();
    EXPECT_EQ(profile->user.login_methods, (std::vector<std::string>{"sms", "google"}));
    // The visit is read after wait_done() has succeeded; keep that order when adding checks on the
    // page.
    ASSERT_TRUE(browser.wait_done());
    EXPECT_NE(browser.visit().callback_answer.find("<h1>Google account linked</h1>"), std::string::npos);
    const auto start = peer.requests_to("/v1/auth/google/start");
    ASSERT_EQ(start.size(), 1u);
    // ordered_json keeps members in the order they were sent, so back() is the value of the last
    // one. Plain json would sort the keys and could pick another member.
    EXPECT_EQ(nlohmann::ordered_json::parse(start[0].body).back(), "bind_confirm");
    // Linking has to start as the signed-in user, so the start request carries the bearer token
    // the peer currently honours.
    EXPECT_EQ(start[0].header("authorization"), "Bearer " + peer.current_access_token());
    EXPECT_EQ(peer.requests_to("/v1/auth/bind/google/confirm").size(), 1u);
}

// The refusal comes at the authorize step, before there is anything to confirm: the browser still
// gets a page, the error names the taken account, and the confirm path sees no request.
TEST_F(SignedIn, GoogleLinkingConflictShowsTheFailurePage) {
    peer.set_authorize_error("identity_conflict");
    peers::FakeBrowser browser;
    auto [sender, cancel] = make_cancel_cell();
    auto result = run(google_bind_task(client, cancel, [&](const std::string& url) -> Status {
        browser.open(url);
        return {};
    }));
    EXPECT_EQ(result.error(), Error(ErrorCode::GoogleAccountTaken, "该 Google 账号已绑定到其他 Vokari 账号，当前账号未改动"));
    ASSERT_TRUE(browser.wait_done());
    EXPECT_NE(browser.visit().callback_answer.find("Unable to finish sign-in"), std::string::npos);
    EXPECT_TRUE(peer.requests_to("/v1/auth/bind/google/confirm").empty());
}

// A 200 status is not enough to count as linked. False, the string "true", a missing member and an
// array in place of an object all end in the same LinkUnconfirmed error.
TEST_F(SignedIn, ConfirmAnswersThatDoNotConfirm) {
    for (const char* body : {R"({"bound":false})", R"({"bound":"true"})", "{}", "[true]"}) {
        peer.script("/v1/auth/bind/google/confirm", {200, {}, body});
        peers::FakeBrowser browser;
        auto [sender, cancel] = make_cancel_cell();
        auto result = run(google_bind_task(client, cancel, [&](const std::string& url) -> Status {
            browser.open(url);
            return {};
        }));
        EXPECT_EQ(result.error(), Error(ErrorCode::LinkUnconfirmed, "绑定未确认")) << body;
        ASSERT_TRUE(browser.wait_done());
        // Together with the end-to-end test this fixes the order: the success page may go out
        // after the confirm answer has been accepted, not on arrival of the callback.
        EXPECT_EQ(browser.visit().callback_answer, "") << "no page after the binding code";
    }
}

// Walks the two steps in order, since verify needs the challenge_id that send returned. The new
// method is expected after the existing one: google, then sms.
TEST_F(SignedIn, PhoneLinking) {
    peer.set_user("u-1001", {"google"});
    auto [s1, c1] = make_cancel_cell();
    auto sent = run(bind_sms_send(client, "+8613800001234", c1));
    ASSERT_TRUE(sent) << sent.error();
    auto [s2, c2] = make_cancel_cell();
    auto profile = run(bind_sms_verify(client, sent->challenge_id, "123456", c2));
    ASSERT_TRUE(profile) << profile.error();
    EXPECT_EQ(profile->user.login_methods, (std::vector<std::string>{"google", "sms"}));
    const auto verify = peer.requests_to("/v1/auth/bind/sms/verify");
    ASSERT_EQ(verify.size(), 1u);
    EXPECT_TRUE(verify[0].header("authorization"));

    // From here the peer's answers are scripted. A 409 with IDENTITY_CONFLICT on this path must
    // turn into PhoneTaken and its own user text, not the server's "taken".
    peer.script("/v1/auth/bind/sms/send", {409, {}, R"({"code":"IDENTITY_CONFLICT","message":"taken"})"});
    auto [s3, c3] = make_cancel_cell();
    const auto taken = run(bind_sms_send(client, "+8613800001234", c3));
    EXPECT_EQ(account::failure_text(taken.error()), "此手机号码已属于另外一个账号。请使用未注册的手机号码绑定。");
    EXPECT_EQ(taken.error().code, ErrorCode::PhoneTaken);
    // The challenge "c" was never issued; the scripted answer makes that irrelevant and leaves the
    // bound flag as the thing under test.
    peer.script("/v1/auth/bind/sms/verify", {200, {}, R"({"bound":false})"});
    auto [s4, c4] = make_cancel_cell();
    EXPECT_EQ(run(bind_sms_verify(client, "c", "123456", c4)).error(), Error(ErrorCode::LinkUnconfirmed, "绑定未确认，请重试"));
}

// The identity is captured before the logout, as a task in progress would hold it. Afterwards the
// captured identity is refused as switched, while a new linking call is told to sign in and sends
// nothing to the peer.
TEST_F(SignedIn, LinkingStopsWhenTheAccountChanged) {
    const auto identity = signed_in_identity(client).value();
    ASSERT_TRUE(run(logout(client)));
    EXPECT_EQ(account::failure_text(ensure_identity_current(client, identity).error()), kAccountSwitched);
    EXPECT_EQ(ensure_identity_current(client, identity).error().code, ErrorCode::AccountSwitched);
    auto [s, c] = make_cancel_cell();
    EXPECT_EQ(account::failure_text(run(bind_sms_send(client, "+8613800001234", c)).error()), kSignInFirst);
    EXPECT_TRUE(peer.requests_to("/v1/auth/bind/sms/send").empty());
}

TEST_F(SignedIn, ProfileForAnotherGenerationIsDropped) {
    AccountIdentity stale = signed_in_identity(client).value();
    // User and session stay as they were, so a differing generation alone must be enough to drop
    // the result.
    stale.generation += 1;
    EXPECT_EQ(run(sync_profile_after_binding(client, stale, false)).error(), Error(ErrorCode::AccountSwitched, "账号已切换，绑定结果未生效"));
}

TEST_F(SignedIn, StartPrefetchSharesOneFetchWhileTheClickIsRecent) {
    clock.advance(std::chrono::seconds(5));  // past the reuse window of the set-up's fetch
    // Created at the clock's current time, and the first fetch follows without moving the clock,
    // so the 29 and 30 seconds below count equally from the click and from that fetch.
    auto prefetch = StartPrefetch::create(client, client.now()).value();
    const auto before = peer.requests_to("/v1/me").size();
    ASSERT_TRUE(run(fetch_profile_for_start(prefetch)));
    // At 29 seconds the earlier fetch is still shared and the count stays at before + 1. One more
    // second makes 30, which is too old, and a second request goes out.
    clock.advance(std::chrono::seconds(29));
    ASSERT_TRUE(run(fetch_profile_for_start(prefetch)));
    EXPECT_EQ(peer.requests_to("/v1/me").size(), before + 1);
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(run(fetch_profile_for_start(prefetch)));
    EXPECT_EQ(peer.requests_to("/v1/me").size(), before + 2);
}

TEST_F(SignedIn, MeetingCheckStopsOnRevokedSession) {
    // Two refusals are queued so that a repeat of the request after the first 401 meets the same
    // answer instead of the peer's normal profile.
    peer.script("/v1/me", {401, {}, R"({"code":"SESSION_REVOKED","message":"revoked"})"});
    peer.script("/v1/me", {401, {}, R"({"code":"SESSION_REVOKED","message":"revoked"})"});
    // The shared generation and the check's own are both 7, so the check still belongs to the
    // running meeting. The 20 ms interval keeps the test short.
    MeetingCheck check{client, std::make_shared<StopFlag>(), std::make_shared<std::atomic<std::uint64_t>>(7), 7, {},
                       std::chrono::milliseconds(20)};
    std::optional<std::uint64_t> posted;
    check.post_failure = [&](std::uint64_t generation, std::string) { posted = generation; };
    // Copied before the move below, because check.stop must not be relied on once check has been
    // moved from.
    auto stop = check.stop;
    ::testing::internal::CaptureStderr();
    // The check has to end by itself here: nothing else sets the stop flag, and run() would not
    // return while the loop went on.
    run(meeting_account_check(std::move(check)));
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(stop->get());
    EXPECT_EQ(posted, 7u);
}

// A 503 says nothing about the session, so the check logs a deferred outcome and carries on. Just
// one is queued; later rounds get the peer's normal answer until the flag is set.
TEST_F(SignedIn, MeetingCheckDefersOtherFailuresAndEndsOnStop) {
    peer.script("/v1/me", {503, {}, ""});
    auto stop = std::make_shared<StopFlag>();
    MeetingCheck check{client, stop, std::make_shared<std::atomic<std::uint64_t>>(1), 1, {}, std::chrono::milliseconds(20)};
    boost::asio::io_context io;
    auto done = boost::asio::co_spawn(io, meeting_account_check(std::move(check)), boost::asio::use_future);
    // Needs its own thread, as io.run() below blocks this one. Waiting for the third request
    // proves that the check went on after the deferred round.
    std::thread stopper([&] {
        peer.wait_requests("/v1/me", 3);  // the set-up's, the deferred round and one more
        stop->set(true);
    });
    ::testing::internal::CaptureStderr();
    // The coroutine does its work inside this call, so the capture started just before sees its
    // log line. The call returns once the check has noticed the flag and finished.
    io.run();
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Joined before done.get(), which rethrows whatever the coroutine threw; leaving the scope
    // with a joinable thread would terminate the program.
    stopper.join();
    done.get();
    EXPECT_NE(err.find("VOKARI_ACCOUNT_CHECK outcome=deferred scope=meeting\n"), std::string::npos);
}

// Two refusals are told apart: a missing or malformed intent reports the missing account source,
// any other deviation an invalid address. After "rci_" the accepted lengths run from 16 to 124
// characters, with 15 and 125 refused. The percent-encoded "%72ci_" passes, so the check applies
// to the decoded value.
TEST(RechargeLink, ValidationTable) {
    const Url base = parse_url("https://pay.example.test").value();
    const std::string page = "https://pay.example.test/account/recharge";
    const std::string intent = "rci_" + std::string(16, 'a');
    struct Case {
        std::string link;
        // True demands one well-formed intent; false demands the bare page, so even a valid intent
        // is then refused.
        bool require;
        const char* result;  // nullptr: accepted
    } cases[] = {
        {page + "?intent=" + intent, true, nullptr},
        {page + "?intent=rci_" + std::string(15, 'a'), true, "充值链接缺少账号来源，请重试"},
        {page + "?intent=rci_" + std::string(124, 'a'), true, nullptr},
        {page + "?intent=rci_" + std::string(125, 'a'), true, "充值链接缺少账号来源，请重试"},
        {page + "?intent=RCI_" + std::string(16, 'a'), true, "充值链接缺少账号来源，请重试"},
        {page + "?intent=" + intent + ".", true, "充值链接缺少账号来源，请重试"},
        {page + "?intent=" + intent + "+", true, "充值链接缺少账号来源，请重试"},
        {page + "?intent=%72ci_" + std::string(16, 'a'), true, nullptr},
        {page + "/?intent=" + intent, true, "充值网页地址无效"},
        {page + "?intent=" + intent + "#x", true, "充值网页地址无效"},
        {page + "?intent=" + intent + "&intent=" + intent, true, "充值网页地址无效"},
        {page + "?intent=" + intent + "&x=1", true, "充值网页地址无效"},
        {"https://user@pay.example.test/account/recharge?intent=" + intent, true, "充值网页地址无效"},
        {"https://other.example.test/account/recharge?intent=" + intent, true, "充值网页地址无效"},
        {"https://pay.example.test:444/account/recharge?intent=" + intent, true, "充值网页地址无效"},
        {"http://pay.example.test/account/recharge?intent=" + intent, true, "充值网页地址无效"},
        {"file:///account/recharge", false, "充值网页地址无效"},
        {page, false, nullptr},
        {page + "?intent=" + intent, false, "充值网页地址无效"},
        {"https://pay.example.test:443/account/recharge", false, nullptr},
    };
    for (const auto& c : cases) {
        auto r = validate_recharge_link(c.link, base, c.require);
        if (c.result) {
            EXPECT_EQ(r.error(), Error(ErrorCode::RechargeLinkInvalid, c.result)) << c.link;
        } else {
            EXPECT_TRUE(r) << c.link << " " << r.error();
        }
    }
    // The accepted link comes back normalized: the default port 443 is dropped, which makes it
    // equal to the plain page address.
    EXPECT_EQ(validate_recharge_link("https://pay.example.test:443/account/recharge", base, false).value(), page);
    // Plain http passes when the base itself is http on loopback. Hosts are compared as written,
    // so localhost does not match 127.0.0.1.
    const Url loopback = parse_url("http://127.0.0.1:8080").value();
    EXPECT_TRUE(validate_recharge_link("http://127.0.0.1:8080/account/recharge", loopback, false));
    EXPECT_FALSE(validate_recharge_link("http://localhost:8080/account/recharge", loopback, false));
}

// Results have two layers: a failed outer result means an invalid notice, while an empty inner
// value means that there is nothing newer to offer. At the same version the build decides, so
// build + 1 is offered and an equal build is not; a pre-release such as 0.1.8-rc.1 ranks below
// 0.1.8.
TEST(ClientUpdate, Normalization) {
    const std::string cn(*api::official_service_origin("cn-shanghai-1"));
    const std::string sg(*api::official_service_origin("sg-1"));
    const Url official = parse_url(cn).value();
    const Url other = parse_url("https://other.example.test").value();
    const auto build = api::client_version().build;
    auto notice = [&](std::string version, std::uint64_t b = 0) {
        return Notice{"rel-1", {std::move(version), b}, "Update", "A newer client", sg + ":443/download/vokari.exe", false};
    };
    EXPECT_FALSE(normalize_client_update(notice("0.1.8", build), official).value());
    EXPECT_TRUE(normalize_client_update(notice("0.1.8", build + 1), official).value());
    EXPECT_TRUE(normalize_client_update(notice("0.1.9-beta.1"), official).value());
    EXPECT_FALSE(normalize_client_update(notice("0.1.8-rc.1"), official).value());
    EXPECT_FALSE(normalize_client_update(notice("0.1.7"), official).value());
    EXPECT_EQ(normalize_client_update(notice("1.0"), official).error(), Error(ErrorCode::UpdateNoticeInvalid, "客户端升级信息无效，请稍后重试"));
    // The notice names the sg origin. A client on the official cn origin gets the same path on its
    // own origin, while a client on an unrelated server keeps the URL exactly as sent, port
    // included.
    EXPECT_EQ(normalize_client_update(notice("0.2.0"), official).value()->download_url, cn + "/download/vokari.exe");
    EXPECT_EQ(normalize_client_update(notice("0.2.0"), other).value()->download_url, sg + ":443/download/vokari.exe");
    auto bad = notice("0.2.0");
    bad.title = std::string(161, 'x');
    EXPECT_FALSE(normalize_client_update(bad, official));
    bad = notice("0.2.0");
    bad.id = "rel 1";
    EXPECT_FALSE(normalize_client_update(bad, official));
}

TEST(AccountRequests, HeadersKeysAndJoins) {
    EXPECT_EQ(regional_client_headers(),
              (HeaderList{{"x-vokari-client-version", "0.1.8"},
                          {"x-vokari-client-build", std::to_string(api::client_version().build)},
                          {"x-vokari-regional-origins", "cn-v1"}}));
    const std::string key = new_idempotency_key();
    ASSERT_EQ(key.size(), 36u);
    // Index 14 is the version digit of a UUID and index 19 its variant digit, as in
    // xxxxxxxx-xxxx-4xxx-axxx, so the key must be a lowercase random UUID.
    EXPECT_EQ(key[14], '4');
    EXPECT_NE(std::string("89ab").find(key[19]), std::string::npos);
    EXPECT_NE(key, new_idempotency_key());
    const Url base = parse_url("https://svc.example.test/api/v2?x=1#f").value();
    // The base gives scheme and host alone: its path /api/v2, query and fragment are all dropped.
    EXPECT_EQ(join_server_url(base, "/v1/me").value().serialize(), "https://svc.example.test/v1/me");
    EXPECT_EQ(api_error_text("/v1/auth/sms/verify", ServerError{"IDENTITY_CONFLICT", "m"}), "IDENTITY_CONFLICT: m");
    // The trailing slash matters: this path is not treated as the phone binding one, and the plain
    // code and message come back.
    EXPECT_EQ(api_error_text("/v1/auth/bind/sms/send/", ServerError{"IDENTITY_CONFLICT", "m"}), "IDENTITY_CONFLICT: m");
    EXPECT_EQ(api_error_text("/v1/me", ServerError{"X", ""}), "X: ");
    // A header value with a line feed is never sent.
    HttpRequest request = with_bearer(HttpRequest{}, "token\nInjected: 1");
    EXPECT_TRUE(request.failed);
}

TEST_F(SignedIn, AnExchangePastItsDeadlineIsATimeoutByItsKindNotItsWords) {
    struct Case {
        const char* name;
        peers::ScriptedAnswer answer;
        std::chrono::milliseconds deadline;
        ErrorCode code;
    };
    // The dropped connection gets a deadline no loaded machine reaches, so that only the drop ends it.
    const Case cases[] = {
        {"no answer in time", {200, {}, "{}", std::chrono::milliseconds(1000), false}, std::chrono::milliseconds(100),
         ErrorCode::ServiceRequestTimeout},
        {"connection dropped", {200, {}, {}, {}, true}, std::chrono::milliseconds(60000), ErrorCode::ServiceRequestFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peer.script("/v1/slow", c.answer);
        HttpRequest request;
        request.url = join_server_url(client.base(), "/v1/slow").value();
        // The first case answers after 1000 ms against a deadline of 100 ms, so the deadline ends
        // it; in the second the peer drops the connection long before 60 seconds are over.
        request.deadline = c.deadline;
        auto answer = run(client.http().exchange(std::move(request)));
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error().code, c.code) << answer.error().message;
    }
}

}  // namespace
}  // namespace vokari::account
