#include <fstream>

#include "account_fixture.hpp"
#include "vokari/account/requests.hpp"
#include "vokari/account/token_store.hpp"
#include "vokari/api/version.hpp"
#include "vokari/platform/dpapi.hpp"

namespace vokari::account {
namespace {

using testing::TempHome;
using testing::TestClock;

Url url(const std::string& text) { return parse_url(text).value(); }

TEST(TokenStoreName, OfficialOriginsShareOneFile) {
    const std::string cn(*api::official_service_origin("cn-shanghai-1"));
    const std::string sg(*api::official_service_origin("sg-1"));
    for (const std::string& base : {cn, cn + ":443", cn + "/api/v1?x=1", sg + "/", "HTTPS://" + cn.substr(8)}) {
        EXPECT_EQ(token_store_name(url(base)), "auth.dpapi") << base;
    }
    const std::string host = cn.substr(8);
    const std::string plain = token_store_name(url("http://" + host));
    const std::string other_port = token_store_name(url(cn + ":8443"));
    for (const std::string& name : {plain, other_port}) {
        ASSERT_EQ(name.size(), 5u + 64u + 6u) << name;
        EXPECT_TRUE(name.starts_with("auth-") && name.ends_with(".dpapi"));
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 5), 5u + 64u);
    }
    EXPECT_NE(plain, other_port);
    // SHA-256 of the origin's text, "https://127.0.0.1:8443".
    EXPECT_EQ(token_store_name(url("https://127.0.0.1:8443/path")), "auth-f376fb01ea06514b3c51c12cac5734e254a34900417e2b709c284a5081ffb139.dpapi");
}

TEST(TokenStoreFile, RoundTripPerOriginAndMissingFolder) {
    TempHome home;
    const Url a = url("https://a.example.test"), b = url("https://b.example.test");
    EXPECT_FALSE(load_token_store(a).value());  // no folder yet
    ASSERT_TRUE(save_token_store(a, "refresh-a"));
    EXPECT_TRUE(std::filesystem::exists(home.data_dir() / token_store_name(a)));
    EXPECT_FALSE(std::filesystem::exists(home.data_dir() / (token_store_name(a) + ".tmp")));
    EXPECT_EQ(*load_token_store(a).value(), "refresh-a");
    EXPECT_FALSE(load_token_store(b).value());
    // The file holds the protected token alone.
    auto blob = platform::read_file(home.data_dir() / token_store_name(a)).value();
    EXPECT_EQ(platform::dpapi_unprotect(blob).value(), "refresh-a");
    ASSERT_TRUE(remove_token_store_file(a));
    ASSERT_TRUE(remove_token_store_file(a));  // already gone
}

// A save that fails after writing its temporary (here the rename, onto a folder in the store's
// place) takes the temporary away with it, one left by an earlier run included.
TEST(TokenStoreFile, AFailedSaveLeavesNoTemporary) {
    TempHome home;
    const Url a = url("https://a.example.test");
    const auto store = home.data_dir() / token_store_name(a);
    auto temp = store;
    temp.replace_extension(".dpapi.tmp");
    std::filesystem::create_directories(store / "in-the-way");
    std::ofstream(temp) << "stale";
    auto saved = save_token_store(a, "refresh-a");
    ASSERT_FALSE(saved);
    EXPECT_FALSE(account::failure_text(saved.error()).empty());
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_TRUE(std::filesystem::is_directory(store / "in-the-way"));
}

TEST(TokenStoreFile, DamagedFiles) {
    TempHome home;
    const Url a = url("https://a.example.test");
    std::filesystem::create_directories(home.data_dir());
    { std::ofstream(home.data_dir() / token_store_name(a)); }
    auto empty = load_token_store(a);
    ASSERT_FALSE(empty);
    EXPECT_NE(account::failure_text(empty.error()), kTokenStoreDamaged);
    EXPECT_NE(account::failure_text(empty.error()).find("(os error "), std::string::npos) << empty.error();
    EXPECT_TRUE(account::failure_text(empty.error()).starts_with("登录凭据无法解密：文件已损坏，或由其他用户或密钥保护（")) << empty.error();
    // A damaged key says the same.
    {
        std::ofstream out(home.data_dir() / token_store_name(a), std::ios::binary);
        out << platform::dpapi_protect("refresh-a").value();
    }
    ASSERT_TRUE(load_token_store(a));
    const auto key = platform::dpapi_user_key_path().value();
    { std::ofstream(key, std::ios::binary) << "short"; }
    EXPECT_TRUE(account::failure_text(load_token_store(a).error()).starts_with("登录凭据无法解密：")) << load_token_store(a).error();
    std::filesystem::remove(key);
    {
        std::ofstream out(home.data_dir() / token_store_name(a), std::ios::binary);
        out << platform::dpapi_protect("\xff\xfe").value();
    }
    EXPECT_EQ(account::failure_text(load_token_store(a).error()), kTokenStoreDamaged);
}

class SessionStore : public ::testing::Test {
protected:
    TempHome home;
    TestClock clock;
    AccountClient client = testing::make_client("https://store.example.test", &clock);

    AccountSession state() { return *client.state().lock(); }
};

TEST_F(SessionStore, ExpiryLeavesThirtySecondsOfSlack) {
    for (auto [lifetime, valid_for] : {std::pair{0, 0}, {30, 0}, {31, 1}}) {
        ASSERT_TRUE(install_tokens(client, TokenResponse{"at", "rt", static_cast<std::uint64_t>(lifetime)}));
        if (valid_for == 0) {
            EXPECT_FALSE(valid_access_token(client)) << lifetime;
        } else {
            EXPECT_EQ(valid_access_token(client), "at");
            clock.advance(std::chrono::milliseconds(999));
            EXPECT_TRUE(valid_access_token(client));
            clock.advance(std::chrono::milliseconds(1));
            EXPECT_FALSE(valid_access_token(client));  // equal counts as expired
        }
    }
    // A lifetime far beyond the clock's range is capped, not an overflow.
    ASSERT_TRUE(install_tokens(client, TokenResponse{"at", "rt", UINT64_MAX}));
    EXPECT_TRUE(valid_access_token(client));
}

TEST_F(SessionStore, FailedSaveIsRememberedForThirtySeconds) {
    // A file where the data folder should be: no folder can be made, whoever runs the test.
    std::filesystem::create_directories(home.data_dir().parent_path());
    { std::ofstream(home.data_dir()) << "x"; }
    auto first = install_tokens(client, TokenResponse{"at", "rt", 3600});
    ASSERT_FALSE(first);
    EXPECT_NE(account::failure_text(first.error()).find("(os error "), std::string::npos) << first.error();
    EXPECT_TRUE(state().token_store_dirty);
    EXPECT_EQ(valid_access_token(client), "at");  // kept in memory for the run: the service rotated it already
    std::filesystem::remove(home.data_dir());
    clock.advance(std::chrono::seconds(29));
    EXPECT_EQ(persist_refresh_token(client).error(), first.error());  // replayed, nothing touched
    EXPECT_FALSE(std::filesystem::exists(home.data_dir()));
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(persist_refresh_token(client));
    EXPECT_FALSE(state().token_store_dirty);
    EXPECT_EQ(valid_access_token(client), "at");
}

TEST_F(SessionStore, CheckAgainstRewrittenFileIsRemembered) {
    ASSERT_TRUE(install_tokens(client, TokenResponse{"at", "rt-1", 3600}));
    ASSERT_TRUE(check_stored_refresh_token(client, "rt-1"));
    ASSERT_TRUE(save_token_store(client.base(), "rt-other"));
    EXPECT_EQ(account::failure_text(check_stored_refresh_token(client, "rt-1").error()), kStateUnavailable);
    ASSERT_TRUE(save_token_store(client.base(), "rt-1"));
    clock.advance(std::chrono::seconds(10));
    EXPECT_EQ(account::failure_text(delete_token_store(client).error()), kStateUnavailable);
    EXPECT_TRUE(std::filesystem::exists(token_store_path(client.base())));
    clock.advance(std::chrono::seconds(20));
    EXPECT_TRUE(check_stored_refresh_token(client, "rt-1"));
}

TEST_F(SessionStore, EmptyFileFailureStopsLoadingForThirtySeconds) {
    std::filesystem::create_directories(home.data_dir());
    { std::ofstream(token_store_path(client.base())); }
    auto first = ensure_refresh_token_loaded(client);
    ASSERT_FALSE(first);
    EXPECT_TRUE(state().token_store_unloaded);
    std::filesystem::remove(token_store_path(client.base()));
    EXPECT_EQ(ensure_refresh_token_loaded(client).error(), first.error());
    clock.advance(std::chrono::seconds(30));
    EXPECT_TRUE(ensure_refresh_token_loaded(client));
    EXPECT_FALSE(state().token_store_unloaded);
    EXPECT_FALSE(state().refresh_token);
}

// The user was told the stored sign-in cannot be decrypted; signing in again replaces what cannot
// be read. A key that reads as a key may still protect other secrets: it is never replaced.
TEST_F(SessionStore, ASignInAfterAnUndecryptableStoreSavesTheNewToken) {
    const auto key = platform::dpapi_user_key_path().value();
    const auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const struct {
        const char* name;
        std::string key_bytes;  // written over the key after the token was saved
        bool key_set_aside;
    } cases[] = {
        {"key of the wrong length", "short", true},
        {"empty key", "", true},
        {"another key of the right length", std::string(32, 'k'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(key.parent_path());
        std::filesystem::remove_all(home.data_dir());
        const AccountClient fresh = testing::make_client("https://store.example.test", &clock);
        ASSERT_TRUE(save_token_store(fresh.base(), "rt-old"));
        { std::ofstream(key, std::ios::binary | std::ios::trunc) << c.key_bytes; }
        auto told = ensure_refresh_token_loaded(fresh);
        ASSERT_FALSE(told);
        ASSERT_TRUE(account::failure_text(told.error()).starts_with("登录凭据无法解密：")) << told.error();
        EXPECT_EQ(told.error().code, ErrorCode::CredentialsUnreadable);
        EXPECT_EQ(ensure_refresh_token_loaded(fresh).error(), told.error()) << "told again with its code";

        ASSERT_TRUE(testing::run(sign_in_tokens(fresh, TokenResponse{"at", "rt-new", 3600})));
        EXPECT_EQ(unsaved_sign_in_reason(fresh), std::nullopt);
        EXPECT_FALSE(fresh.state().lock()->token_store_dirty);
        EXPECT_EQ(load_token_store(fresh.base()).value(), std::optional<std::string>("rt-new"));
        auto aside = key;
        aside += ".bad";
        EXPECT_EQ(std::filesystem::exists(aside), c.key_set_aside);
        if (c.key_set_aside) {
            EXPECT_EQ(read(aside), c.key_bytes);
        } else {
            EXPECT_EQ(read(key), c.key_bytes);
        }
    }
}

TEST_F(SessionStore, PoisonedLockGivesTheStateText) {
    try {
        auto guard = client.state().lock();
        throw std::runtime_error("holder failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(account::failure_text(signed_in_identity(client).error()), kStateUnavailable);
    EXPECT_EQ(signed_in_identity(client).error().code, ErrorCode::AccountStateUnavailable);
    EXPECT_EQ(account::failure_text(install_tokens(client, TokenResponse{"a", "r", 60}).error()), kStateUnavailable);
    EXPECT_FALSE(valid_access_token(client));
    EXPECT_EQ(account::failure_text(testing::run(sign_in_tokens(client, TokenResponse{"a", "r", 60})).error()), kStateUnavailable);
    EXPECT_FALSE(client.auth_lock().is_locked());
    EXPECT_FALSE(std::filesystem::exists(token_store_path(client.base())));
}

// The service's answer names its code; the verdict follows the code the failure carries, never
// its words.
TEST(AuthorizationFailure, Table) {
    const auto answer = [](unsigned status, std::string body) {
        HttpResponse response;
        response.status = status;
        response.body = std::move(body);
        response.body_complete = true;
        return error_answer_text(response);
    };
    struct Case {
        Error failure;
        std::optional<bool> verdict;
    } cases[] = {
        {answer(401, R"({"code":"UNAUTHORIZED","message":"token expired"})"), true},
        {answer(401, R"({"code":"SESSION_REVOKED","message":"x"})"), true},
        {answer(403, R"({"code":"USER_DISABLED","message":"x"})"), true},
        {answer(403, R"({"code":"ACCOUNT_DISABLED","message":"x"})"), true},
        {answer(426, R"({"code":"CLIENT_UPDATE_REQUIRED","message":"update"})"), true},
        {answer(401, R"({"code":"unauthorized","message":"x"})"), std::nullopt},
        {answer(402, R"({"code":"INSUFFICIENT_BALANCE","message":"x"})"), std::nullopt},
        {answer(401, ""), std::nullopt},
        // words alone: the lost sign-in's own text, a code written into the words
        {Error(ErrorCode::None, "登录已失效，请重新登录"), std::nullopt},
        {Error(ErrorCode::None, "UNAUTHORIZED: token expired"), std::nullopt},
        {Error(ErrorCode::SessionRevoked, "any words at all"), true},
        // the client's own version check asks for an update, not a new sign-in
        {Error(ErrorCode::ServiceUpdateRequired, "客户端版本与 Vokari 服务不兼容，请更新客户端"), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_authorization_failure(AccountCheckOutcome{false, false, c.failure}), c.verdict) << coded_failure_text(c.failure);
        EXPECT_EQ(account_failure_notice(c.failure), c.verdict ? "登录已失效，请重新登录" : failure_text(c.failure))
            << coded_failure_text(c.failure);
    }
    EXPECT_EQ(is_authorization_failure(AccountCheckOutcome{true, true, {}}), false);
    EXPECT_EQ(is_authorization_failure(AccountCheckOutcome{true, false, {}}), true);
}

// The user reads the words a failure was raised with, or the sentence its code stands for; a
// session's side reads them led by the code's name, unless only the account's screens decide by
// that code or the words already lead with it.
TEST(FailureText, Table) {
    const std::string damaged(kKeyFileDamaged);
    const auto answer = [](std::string path, std::string body) {
        HttpResponse response;
        response.status = 400;
        response.path = std::move(path);
        response.body = std::move(body);
        response.body_complete = true;
        return error_answer_text(response);
    };
    struct Case {
        Error failure;
        std::string text;
        std::string coded;
        std::optional<std::string> words = std::nullopt;  // none: the text
    } cases[] = {
        // the service's answer keeps its code apart from its message: the whole line leads with
        // the code as it came, the words are the message alone
        {answer("/v1/auth/sms/verify", R"({"code":"INVALID_CODE","message":"验证码错误，还可尝试 4 次"})"),
         "INVALID_CODE: 验证码错误，还可尝试 4 次", "INVALID_CODE: 验证码错误，还可尝试 4 次", "验证码错误，还可尝试 4 次"},
        {answer("/v1/me", R"({"code":"UNAUTHORIZED","message":"token expired"})"), "UNAUTHORIZED: token expired",
         "UNAUTHORIZED: token expired", "token expired"},
        // a message that looks coded is still only the message
        {answer("/v1/me", R"({"code":"RATE_LIMITED","message":"SLOW_DOWN: 稍后再试"})"),
         "RATE_LIMITED: SLOW_DOWN: 稍后再试", "RATE_LIMITED: SLOW_DOWN: 稍后再试", "SLOW_DOWN: 稍后再试"},
        // nothing but the code: the code is all there is to show
        {answer("/v1/me", R"({"code":"RATE_LIMITED","message":""})"), "RATE_LIMITED: ", "RATE_LIMITED: ", "RATE_LIMITED: "},
        // a number to link that another account holds: the product's own sentence, no code before it
        {answer("/v1/auth/bind/sms/verify", R"({"code":"IDENTITY_CONFLICT","message":"m"})"),
         "此手机号码已属于另外一个账号。请使用未注册的手机号码绑定。", "此手机号码已属于另外一个账号。请使用未注册的手机号码绑定。"},
        {Error(ErrorCode::SignInRequired), "请先登录 Vokari", "SIGN_IN_REQUIRED: 请先登录 Vokari"},
        {Error(ErrorCode::ServiceUnreachable), "Vokari 服务端不可达", "Vokari 服务端不可达"},
        {Error(ErrorCode::CredentialsKeyDamaged), damaged, damaged},
        {Error(ErrorCode::None, "服务地址无效"), "服务地址无效", "服务地址无效"},
        // the account's own codes go on in their words alone
        {Error(ErrorCode::ServiceAddressInvalid, "服务地址无效"), "服务地址无效", "服务地址无效"},
        {Error(ErrorCode::AccountStateUnavailable), "账户状态不可用", "账户状态不可用"},
        {Error(ErrorCode::AccountSwitched), "账号已切换，绑定已停止", "账号已切换，绑定已停止"},
        {Error(ErrorCode::LoginCallbackTimeout, "登录超时，请返回 App 重新开始 Google 登录"),
         "登录超时，请返回 App 重新开始 Google 登录", "登录超时，请返回 App 重新开始 Google 登录"},
        {Error(ErrorCode::ServiceRequestFailed, "connection failed: Connection refused"),
         "connection failed: Connection refused", "connection failed: Connection refused"},
        // so do the codes only the account's screens tell apart, from the first to the last
        {Error(ErrorCode::SignInCancelled, "登录已取消"), "登录已取消", "登录已取消"},
        {Error(ErrorCode::NodeListInvalid, "翻译节点响应无效"), "翻译节点响应无效", "翻译节点响应无效"},
        {Error(ErrorCode::AccountWorkerFailed, "unknown exception"), "unknown exception", "unknown exception"},
        // the account's refusal of a start keeps its code before its words
        {Error(ErrorCode::StartNotAdmitted, "请先升级 Vokari 客户端"), "请先升级 Vokari 客户端",
         "START_NOT_ADMITTED: 请先升级 Vokari 客户端"},
        {Error(ErrorCode::ServiceUpdateRequired, "翻译节点协议不兼容，请更新客户端"),
         "翻译节点协议不兼容，请更新客户端", "SERVICE_UPDATE_REQUIRED: 翻译节点协议不兼容，请更新客户端"},
        // words the account already coded keep the one name they lead with
        {coded_failure(Error(ErrorCode::Unauthorized, "token expired")), "UNAUTHORIZED: token expired",
         "UNAUTHORIZED: token expired"},
        {Error(ErrorCode::Unauthorized, "UNAUTHORIZED: token expired").coded_words(), "UNAUTHORIZED: token expired",
         "UNAUTHORIZED: token expired"},
        {coded_failure(Error(ErrorCode::NodeDraining)), "NODE_DRAINING", "NODE_DRAINING"},
        // words that merely begin with the code's name are still only words: the code goes before them
        {Error(ErrorCode::Unauthorized, "UNAUTHORIZED: token expired"), "UNAUTHORIZED: token expired",
         "UNAUTHORIZED: UNAUTHORIZED: token expired"},
        {Error(ErrorCode::NodeDraining, "NODE_DRAINING"), "NODE_DRAINING", "NODE_DRAINING: NODE_DRAINING"},
        // a stop's cancel travels as its code's name: written so by the meeting, or with no words at all
        {Error(ErrorCode::StartCancelled, "RTC_START_CANCELLED").coded_words(), "RTC_START_CANCELLED", "RTC_START_CANCELLED"},
        {Error(ErrorCode::StartCancelled), "RTC_START_CANCELLED", "RTC_START_CANCELLED"},
        // a code with no sentence of its own and no words reads as its name
        {Error(ErrorCode::NodeDraining), "NODE_DRAINING", "NODE_DRAINING"},
        {Error(), "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(account::failure_text(c.failure), c.text) << c.coded;
        EXPECT_EQ(coded_failure_text(c.failure), c.coded) << c.text;
        EXPECT_EQ(account::failure_words(c.failure), c.words.value_or(c.text)) << c.text;
    }
}

// What the screens decide on is the code: the words of an unreachable service, raised without
// its code, are only words.
TEST(FailureText, SameWordsAreNotTheSameFailure) {
    const Error unreachable(ErrorCode::ServiceUnreachable);
    const Error words(ErrorCode::None, std::string(kUnreachable));
    EXPECT_EQ(account::failure_text(unreachable), account::failure_text(words));
    EXPECT_NE(unreachable, words);
    EXPECT_EQ(words.code, ErrorCode::None);
}

}  // namespace
}  // namespace vokari::account
