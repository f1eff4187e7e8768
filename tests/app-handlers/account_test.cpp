// The sign-in screen's handlers against the fake account service over real TLS: SMS and Google
// sign-in, cancel, linking guards, sign-out and the profile refresh, read back from the window.
#include "account/account_handlers.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "account_fixture.hpp"
#include "account/account_status.hpp"
#include "account/account_timers.hpp"
#include "vokari/account/token_store.hpp"
#include "vokari/peers/account_peer.hpp"
#include "vokari/runtime_text/runtime_text.hpp"

namespace handler_test {
namespace {

using namespace std::chrono_literals;

class AccountHandlerTest : public AccountClientTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        attach_account_client("account");
        flows->apply_status = [this](const ui::MainWindow& sw, const std::optional<account::Profile>& profile) {
            shown.push_back(profile);
            sw.set_signed_in(profile.has_value());
        };
        flows->open_browser = [this](const std::string& url) -> Status {
            browser.open(url);
            return {};
        };

        w().set_signed_in(false);
        w().set_sms_sign_in_available(true);
        w().set_google_sign_in_pending(false);
        w().set_google_bind_pending(false);
        w().set_phone_login_busy(false);
        w().set_phone_login_message(QString());
        w().set_account_notice(QString());
        w().set_sms_cooldown(0);
        w().set_login_method(ui::SignInMethod::AnyMethod);
        w().set_sign_in_dialog_open(true);
        w().write_for_test("phone_country_code", QStringLiteral("+86"));
        w().write_for_test("phone_number", QStringLiteral("138 0000-1234"));
        w().set_sms_code(QString());
    }
    void TearDown() override { std::filesystem::remove_all(home); }

    void type_code(const char* code) const { w().write_for_test("sms_code", QString::fromUtf8(code)); }
    bool wait_idle() const {
        return pump_until([] { return !w().get_phone_login_busy() && !w().get_google_sign_in_pending(); });
    }
    void sign_in_by_sms() {
        actions::send_sms_code(w(), flows);
        ASSERT_TRUE(wait_idle());
        type_code("123456");
        actions::verify_sms_code(w(), flows);
        ASSERT_TRUE(wait_idle());
        ASSERT_TRUE(w().get_signed_in()) << text(prop("phone_login_message"));
    }
    // No system browser can be started; the page it was asked to open is kept here, and the
    // window shows it once it is there.
    void without_a_browser() {
        flows->open_browser = [this](const std::string& url) -> Status {
            unopened_page = url;
            return account::Fail(ErrorCode::BrowserUnavailable, "无法打开系统浏览器");
        };
    }
    bool page_shown() {
        return pump_until([this] { return !unopened_page.empty() && text(prop("google_page_link")) == unopened_page; });
    }

    // A client of the same service as the next start makes it, finding what this one stored.
    Result<account::AccountClient> next_start_client() const {
        account::AccountClientOptions options;
        options.base_url = peer.base_url();
        options.http.extra_roots_pem = {peers::AccountPeer::ca_pem()};
        return account::AccountClient::create(std::move(options));
    }

    // A signed-in start through `made` whose restore the service fails with HTTP 500, tried again
    // only at the user's word; the link it restores through becomes the flows' own.
    std::shared_ptr<wiring::AccountLink> start_failing_restore(const account::AccountClient& made,
                                                               std::function<void(const ui::MainWindow&)> attached = nullptr) {
        peer.set_failure_status(500);
        return start_restore(made, 10ms, std::move(attached));
    }
    // A signed-in start through `made` whose restore waits `limit` for an unanswered ask and is
    // tried again only at the user's word; the link it restores through becomes the flows' own.
    std::shared_ptr<wiring::AccountLink> start_restore(const account::AccountClient& made, std::chrono::milliseconds limit,
                                                       std::function<void(const ui::MainWindow&)> attached = nullptr) {
        auto fresh = std::make_shared<wiring::AccountLink>();
        flows->link = fresh;
        wiring::AccountStartup startup;
        startup.create = [made] { return Result<account::AccountClient>(made); };
        startup.view_generation = flows->generation;
        startup.restore_limit = limit;
        startup.restore_retry = std::chrono::hours(1);
        w().set_account_notice(QString());
        w().set_restoring_sign_in(true);
        wiring::start_account_bootstrap(w().as_weak(), fresh, startup, std::move(attached));
        return fresh;
    }

    peers::FakeBrowser browser;
    std::string unopened_page;
    std::vector<std::optional<account::Profile>> shown;
};

TEST(PhoneForm, NumbersAreComposedAndCheckedByteWise) {
    struct Case {
        const char* country;
        const char* number;
        const char* composed;
        bool valid;
    };
    const Case cases[] = {
        {"86", " 138 0000-1234 ", "+8613800001234", true},
        {"", "13800001234", "+8613800001234", true},
        {"+1", "+44 7700 900123", "+447700900123", true},
        {"+86", "+0123456789", "+0123456789", false},
        {"", "+1234567", "+1234567", false},             // 7 digits
        {"", "+12345678", "+12345678", true},            // 8 digits
        {"", "+123456789012345", "+123456789012345", true},
        {"", "+1234567890123456", "+1234567890123456", false},
        {"86", "138.0000.1234", "+86138.0000.1234", false},
        {"86", "138abc", "+86138abc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.country) + " | " + c.number);
        const auto phone = actions::compose_phone_number(c.country, c.number);
        EXPECT_EQ(phone, c.composed);
        EXPECT_EQ(actions::valid_phone_number(phone), c.valid);
    }
}

TEST(PhoneForm, CodesAreSixAsciiDigits) {
    EXPECT_EQ(actions::valid_sms_code("  123456 "), "123456");
    for (const char* bad : {"12345", "1234567", "12345a", "１２３４５６", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(actions::valid_sms_code(bad));
    }
}

// The account area written as the program writes it, from the service's own profile, and the
// start button read back once the profile's answer is in.
class AccountStartButtonTest : public AccountHandlerTest {
protected:
    void SetUp() override {
        AccountHandlerTest::SetUp();
        const wiring::AccountStatusWriter writer = [](const ui::MainWindow& sw,
                                                      const std::optional<account::Profile>& profile) {
            wiring::apply_account_status(sw, profile, false, api::ProviderKind::Doubao, {}, {});
        };
        flows->apply_status = writer;
        ctx->account = wiring::linked_account(link, writer);
        w().write_for_test("routes_ready", true);
    }
    void TearDown() override {
        w().write_for_test("routes_ready", false);
        w().set_english_ui(false);
        AccountHandlerTest::TearDown();
    }
    bool button_reads(const char* wanted) const {
        return pump_until([&] { return text(w().session_controller().session_button().text) == wanted; });
    }
    void refresh() const {
        actions::refresh_account_profile(w(), flows);
        ASSERT_TRUE(pump_until([this] { return !flows->profile_refresh_busy.load(); }));
    }
};

// The service's wallet against its price of 0.6 a minute and its one-minute reserve.
TEST_F(AccountStartButtonTest, TheServicesBalanceDecidesWhetherTheStartAsksForATopUp) {
    struct Case {
        std::int64_t balance_micro;
        const char* zh;
        const char* en;
    };
    const Case cases[] = {
        {0, "充值后开始翻译", "Top up to start translation"},
        {599'999, "充值后开始翻译", "Top up to start translation"},
        {600'000, "开始翻译", "Start"},
        {5'000'000, "开始翻译", "Start"},
    };
    sign_in_by_sms();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.balance_micro);
        peer.set_wallet_balance(c.balance_micro);
        refresh();
        EXPECT_TRUE(button_reads(c.zh)) << text(w().session_controller().session_button().text);
        w().set_english_ui(true);
        EXPECT_EQ(text(w().session_controller().session_button().text), c.en);
        w().set_english_ui(false);
    }
}

TEST_F(AccountStartButtonTest, AFailedAccountCheckStillAsksForARetryInTheOtherLanguage) {
    sign_in_by_sms();
    ASSERT_TRUE(button_reads("开始翻译"));
    actions::register_preference_handlers(w(), preference_ports());
    peer.set_failure_status(500);
    refresh();
    ASSERT_TRUE(button_reads("账户校验失败，请重试"));

    // The switch writes the account area again from the profile shown before the failure.
    w().account_controller().toggle_language();
    EXPECT_EQ(text(w().session_controller().session_button().text), "Account verification failed. Try again.");
    w().account_controller().toggle_language();
    EXPECT_EQ(text(w().session_controller().session_button().text), "账户校验失败，请重试");

    // Only a profile the service gives again ends the ask.
    peer.set_failure_status(std::nullopt);
    refresh();
    EXPECT_TRUE(button_reads("开始翻译")) << text(w().session_controller().session_button().text);
}

TEST_F(AccountHandlerTest, SmsSignInSendsWaitsAndSignsIn) {
    w().set_sms_sign_in_available(false);
    actions::load_sign_in_options(w(), flows);
    ASSERT_TRUE(pump_until([] { return w().get_sms_sign_in_available(); }));

    actions::send_sms_code(w(), flows);
    EXPECT_TRUE(w().get_phone_login_busy());
    EXPECT_EQ(text(prop("phone_login_message")), "正在发送验证码…");
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(text(prop("phone_login_message")), "验证码已发送至 +86*******1234，5 分钟内有效");
    EXPECT_EQ(w().get_sms_cooldown(), 60);
    const auto sent = peer.requests_to("/v1/auth/sms/send");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(sent[0].body).value("phone", ""), "+8613800001234");

    // A wrong code leaves the window signed out with the service's text.
    type_code("654321");
    actions::verify_sms_code(w(), flows);
    EXPECT_EQ(text(prop("phone_login_message")), "正在验证…");
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(text(prop("phone_login_message")), "INVALID_CODE: 验证码错误，还可尝试 4 次");
    EXPECT_FALSE(w().get_signed_in());

    actions::send_sms_code(w(), flows);
    ASSERT_TRUE(wait_idle());
    type_code(" 123456 ");
    actions::verify_sms_code(w(), flows);
    ASSERT_TRUE(wait_idle());
    EXPECT_TRUE(w().get_signed_in());
    EXPECT_EQ(text(prop("account_notice")), "登录成功");
    EXPECT_TRUE(text(prop("phone_login_message")).empty());
    EXPECT_TRUE(text(prop("sms_code")).empty());
    EXPECT_FALSE(w().get_sign_in_dialog_open());
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(shown.back());
    EXPECT_TRUE(client->session_snapshot());

    // The challenge was spent: verifying again asks for a new code.
    type_code("123456");
    actions::verify_sms_code(w(), flows);
    EXPECT_EQ(text(prop("phone_login_message")), "请先获取验证码");
}

TEST_F(AccountHandlerTest, WrongCodesCountDownAndTheRightCodeStillSignsInWithoutANewCode) {
    actions::send_sms_code(w(), flows);
    ASSERT_TRUE(wait_idle());
    // Each wrong code says how many tries the same code request has left; the right one then works.
    // The form shows the service's message; its code stays beside it, never stripped off it.
    const struct {
        const char* code;
        const char* message;
        const char* words;
    } tries[] = {
        {"000000", "INVALID_CODE: 验证码错误，还可尝试 4 次", "验证码错误，还可尝试 4 次"},
        {"111111", "INVALID_CODE: 验证码错误，还可尝试 3 次", "验证码错误，还可尝试 3 次"},
        {"012345", "INVALID_CODE: 验证码错误，还可尝试 2 次", "验证码错误，还可尝试 2 次"},
    };
    for (const auto& t : tries) {
        SCOPED_TRACE(t.code);
        type_code(t.code);
        actions::verify_sms_code(w(), flows);
        ASSERT_TRUE(wait_idle());
        EXPECT_EQ(text(prop("phone_login_message")), t.message);
        EXPECT_EQ(text(prop("phone_login_words")), t.words);
        EXPECT_EQ(state<ui::PhoneLoginStep>("phone_login_step"), ui::PhoneLoginStep::Refused);
        EXPECT_FALSE(w().get_signed_in());
    }
    type_code("123456");
    actions::verify_sms_code(w(), flows);
    ASSERT_TRUE(wait_idle());
    EXPECT_TRUE(w().get_signed_in()) << text(prop("phone_login_message"));
    EXPECT_EQ(peer.requests_to("/v1/auth/sms/send").size(), 1u);
}

TEST_F(AccountHandlerTest, TooManyWrongCodesAskForANewCodeAndTheNewCodeSignsIn) {
    actions::send_sms_code(w(), flows);
    ASSERT_TRUE(wait_idle());
    for (int i = 0; i < 5; ++i) {
        type_code("999999");
        actions::verify_sms_code(w(), flows);
        ASSERT_TRUE(wait_idle());
    }
    EXPECT_EQ(text(prop("phone_login_message")), "INVALID_CODE: 验证码错误次数过多，请重新获取");
    // The spent request takes no more codes, not even the right one.
    type_code("123456");
    actions::verify_sms_code(w(), flows);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(text(prop("phone_login_message")), "INVALID_CODE: 验证码无效或已过期");
    EXPECT_FALSE(w().get_signed_in());
    w().set_sms_cooldown(0);
    sign_in_by_sms();
}

TEST_F(AccountHandlerTest, AnUnwritableDataFolderKeepsTheSignInAndSaysSo) {
    // A file where the data folder should be: no folder can be made, whoever runs the test.
    std::filesystem::create_directories(home / "appdata");
    { std::ofstream(home / "appdata" / "Vokari") << "x"; }
    sign_in_by_sms();
    const std::string notice = text(prop("account_notice"));
    EXPECT_TRUE(notice.starts_with("数据文件夹无法写入：")) << notice;
    EXPECT_NE(notice.find("(os error "), std::string::npos) << notice;
    EXPECT_EQ(text(prop("session_error_text")), notice);
    EXPECT_TRUE(client->session_snapshot());

    // The folder can be made again, and no refresh comes before the program ends: the exit saves it.
    std::filesystem::remove(home / "appdata" / "Vokari");
    wiring::save_unsaved_sign_in(*link);
    EXPECT_FALSE(account::unsaved_sign_in_reason(*client));
    const auto stored = account::load_token_store(client->base());
    ASSERT_TRUE(stored && *stored) << "nothing saved at exit";
    EXPECT_EQ(**stored, *client->state().lock()->refresh_token);
}

// A sign-in kept in memory is saved again once the token store may be tried again, without a
// refresh or a sync, and the words about the data folder go the moment it is saved.
TEST_F(AccountHandlerTest, AnUnsavedSignInIsSavedOnceTheFolderTakesItAndTheWarningGoesAtOnce) {
    std::filesystem::create_directories(home / "appdata");
    { std::ofstream(home / "appdata" / "Vokari") << "x"; }
    sign_in_by_sms();
    const std::string warning = text(prop("session_error_text"));
    ASSERT_TRUE(warning.starts_with("数据文件夹无法写入：")) << warning;
    wiring::AccountTimers timers(wiring::AccountTimers::Deps{w().as_weak(), link, ctx->settings,
                                                                     ctx->personal_key_mode, {}, flows->follow});
    std::filesystem::remove(home / "appdata" / "Vokari");

    // Within the 30 s a failure is answered from memory, the file is left alone.
    timers.follow_unsaved_sign_in();
    ASSERT_TRUE(pump_until([this] { return !link->busy(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(text(prop("session_error_text")), warning);
    EXPECT_FALSE(std::filesystem::exists(account::token_store_path(client->base())));

    *clock_ahead = std::chrono::seconds(31);
    timers.follow_unsaved_sign_in();
    ASSERT_TRUE(pump_until([this] { return text(prop("session_error_text")).empty(); }))
        << text(prop("session_error_text"));
    EXPECT_EQ(text(prop("account_notice")), "");
    EXPECT_FALSE(account::unsaved_sign_in_reason(*client));
    const auto stored = account::load_token_store(client->base());
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ(**stored, *client->state().lock()->refresh_token);
}

// Once the sign-in is saved only the warning goes from the account notice: a notice said since
// it stays.
TEST_F(AccountHandlerTest, ASavedSignInLeavesTheNoticeSaidSinceItsWarning) {
    std::filesystem::create_directories(home / "appdata");
    { std::ofstream(home / "appdata" / "Vokari") << "x"; }
    sign_in_by_sms();
    ASSERT_TRUE(text(prop("account_notice")).starts_with("数据文件夹无法写入：")) << text(prop("account_notice"));
    w().account_controller().show_notice(QStringLiteral("登录成功"));
    wiring::AccountTimers timers(wiring::AccountTimers::Deps{w().as_weak(), link, ctx->settings,
                                                                     ctx->personal_key_mode, {}, flows->follow});
    std::filesystem::remove(home / "appdata" / "Vokari");
    *clock_ahead = std::chrono::seconds(31);
    timers.follow_unsaved_sign_in();
    ASSERT_TRUE(pump_until([this] { return text(prop("session_error_text")).empty(); }))
        << text(prop("session_error_text"));
    EXPECT_FALSE(account::unsaved_sign_in_reason(*client));
    EXPECT_EQ(text(prop("account_notice")), "登录成功");
}

// On a full disk the sign-in warning is said again at every sync; a newer notice stays on the line
// (a language switch whose save failed, above the warning; a refused start in its place), and the
// warning alone returns when it goes.
TEST_F(AccountHandlerTest, TheUnsavedSignInWarningNeverCoversANewerNoticeAndComesBackAfterIt) {
    const auto synced = [this] {
        return pump_until([this] { return prop("account_syncing") == QStringLiteral("false") && !link->busy(); });
    };
    std::filesystem::create_directories(home / "appdata");
    { std::ofstream(home / "appdata" / "Vokari") << "x"; }
    sign_in_by_sms();
    const std::string warning = text(prop("session_error_text"));
    ASSERT_TRUE(warning.starts_with("数据文件夹无法写入：")) << warning;
    actions::register_preference_handlers(w(), preference_ports());

    workers.save_error = "No space left on device (os error 28)";
    const std::string save_failed = "保存设置失败：No space left on device (os error 28)";
    // Both hold: the newer failure above the warning, which stays in view.
    const std::string both = save_failed + "\n" + warning;
    emit w().account_controller().ui_language_requested(true);
    ASSERT_TRUE(pump_until([&] { return text(prop("session_error_text")) == both; }))
        << text(prop("session_error_text"));
    actions::sync_account(w(), flows);
    ASSERT_TRUE(synced());
    QCoreApplication::processEvents();
    EXPECT_EQ(text(prop("session_error_text")), both) << "the sync's warning is older news";

    // The disk takes the next save: the failure ends and the warning that still holds is back.
    workers.save_error = std::nullopt;
    w().settings_controller().save_appearance(false);
    EXPECT_TRUE(pump_until([&] { return text(prop("session_error_text")) == warning; })) << text(prop("session_error_text"));

    w().set_session_error_text(QStringLiteral("无法开始：设置无法保存"));
    actions::sync_account(w(), flows);
    ASSERT_TRUE(synced());
    QCoreApplication::processEvents();
    EXPECT_EQ(text(prop("session_error_text")), "无法开始：设置无法保存");
    w().set_session_error_text(QString());
    EXPECT_TRUE(pump_until([&] { return text(prop("session_error_text")) == warning; }));

    // Saved at last: the next sync takes the warning off, and nothing brings it back.
    std::filesystem::remove(home / "appdata" / "Vokari");
    wiring::save_unsaved_sign_in(*link);
    actions::sync_account(w(), flows);
    ASSERT_TRUE(synced());
    EXPECT_EQ(text(prop("session_error_text")), "");
    EXPECT_TRUE(ui::held_notices(w()).empty());
}

TEST_F(AccountHandlerTest, SignInOptionsRefusedAtStartAreAskedAgainAndSmsSignInThenWorks) {
    // The service refuses the first three asks (counted by the fake, not timed).
    for (int i = 0; i < 3; ++i) peer.script("/v1/auth/capabilities", peers::ScriptedAnswer{500, {}, "down"});
    flows->options_retry = 100ms;  // the notice stays that long between asks
    w().set_sms_sign_in_available(false);
    w().set_google_sign_in_available(false);
    actions::load_sign_in_options(w(), flows);
    ASSERT_TRUE(pump_until([this] {
        return text(prop("account_notice")) ==
               "无法获取登录方式：服务请求失败：500 Internal Server Error。Vokari 服务出现故障，正在重试…";
    }));
    ASSERT_TRUE(pump_until([] { return w().get_sms_sign_in_available(); }));
    EXPECT_EQ(peer.requests_to("/v1/auth/capabilities").size(), 4u);
    EXPECT_EQ(text(prop("account_notice")), "") << "the retry notice goes with the options' arrival";
    EXPECT_EQ(prop("google_sign_in_available"), "true");
    sign_in_by_sms();
}

// A refusal that came is not a silence: until the next ask has its answer, the line keeps the
// refusal's reason, even when the wait between asks is longer than the limit for an answer.
TEST_F(AccountHandlerTest, ARefusedAskKeepsItsReasonUntilTheNextAskAnswers) {
    peer.script("/v1/auth/capabilities", peers::ScriptedAnswer{500, {}, "down"});
    flows->options_limit = 2s;
    flows->options_retry = 3s;
    w().set_sms_sign_in_available(false);
    actions::load_sign_in_options(w(), flows);
    const std::string refused =
        "无法获取登录方式：服务请求失败：500 Internal Server Error。Vokari 服务出现故障，正在重试…";
    ASSERT_TRUE(pump_until([&] { return text(prop("account_notice")) == refused; }));
    std::set<std::string> said;
    ASSERT_TRUE(pump_until([&] {
        if (w().get_sms_sign_in_available()) return true;
        said.insert(text(prop("account_notice")));
        return false;
    }));
    EXPECT_EQ(said, std::set<std::string>{refused}) << "the line changed between the asks";
    EXPECT_EQ(peer.requests_to("/v1/auth/capabilities").size(), 2u);
}

// While the service has not said how it signs in, the Google button is not offered either: it
// would only lead to the same failure. It comes back with the options.
TEST_F(AccountHandlerTest, GoogleSignInIsNotOfferedWhileTheOptionsAreRefused) {
    for (int i = 0; i < 2; ++i) peer.script("/v1/auth/capabilities", peers::ScriptedAnswer{500, {}, "down"});
    flows->options_retry = 100ms;
    w().set_sms_sign_in_available(false);
    w().set_google_sign_in_available(true);
    actions::load_sign_in_options(w(), flows);
    ASSERT_TRUE(pump_until([this] { return !text(prop("account_notice")).empty(); }));
    EXPECT_EQ(prop("google_sign_in_available"), "false") << "offered while the service refuses to say how it signs in";
    EXPECT_FALSE(w().get_sms_sign_in_available());
    ASSERT_TRUE(pump_until([] { return w().get_sms_sign_in_available(); }));
    EXPECT_EQ(prop("google_sign_in_available"), "true");
}

TEST_F(AccountHandlerTest, SignInOptionsTheServiceAnsweredBadlyNameItsFailureNotAnUnreachableService) {
    struct Case {
        peers::ScriptedAnswer answer;
        const char* notice;
        const char* english;
    };
    const Case cases[] = {
        {{200, {}, "<html>not json</html>"}, "无法获取登录方式：服务返回的数据无效，正在重试…",
         "Could not get the sign-in options: The service returned invalid data. Retrying…"},
        {{500, {}, "down"}, "无法获取登录方式：服务请求失败：500 Internal Server Error。Vokari 服务出现故障，正在重试…",
         "Could not get the sign-in options: Service request failed: 500 Internal Server Error. The Vokari service had "
         "a fault. Retrying…"},
        {{0, {}, "", 0ms, true}, "暂时无法获取登录方式，正在重试…", "Could not get the sign-in options right now. Retrying…"},
    };
    flows->options_retry = 100ms;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        w().set_account_notice(QString());
        w().set_sms_sign_in_available(false);
        flows->options_known = false;
        // Twice, and the resend of an unanswered request as well.
        for (int i = 0; i < 4; ++i) peer.script("/v1/auth/capabilities", c.answer);
        actions::load_sign_in_options(w(), flows);
        ASSERT_TRUE(pump_until([&] { return text(prop("account_notice")) == c.notice; })) << text(prop("account_notice"));
        EXPECT_EQ(runtime_text::translate_runtime_text(text(prop("account_notice")), true), c.english);
        ASSERT_TRUE(pump_until([] { return w().get_sms_sign_in_available(); }));
        EXPECT_EQ(text(prop("account_notice")), "");
    }
}

TEST_F(AccountHandlerTest, AGooglePressWhileTheOptionsAreRetriedKeepsItsResultOnTheLine) {
    flows->options_retry = 50ms;
    for (int i = 0; i < 6; ++i) peer.script("/v1/auth/capabilities", peers::ScriptedAnswer{200, {}, "garbage"});
    peer.script("/v1/auth/google/start", peers::ScriptedAnswer{200, {}, "garbage"});
    w().set_sms_sign_in_available(false);
    actions::load_sign_in_options(w(), flows);
    ASSERT_TRUE(pump_until([this] { return peer.requests_to("/v1/auth/capabilities").size() >= 1; }));
    actions::sign_in_with_google(w(), flows);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(text(prop("account_notice")), "服务返回的数据无效");
    // Later retries, and the options' arrival, leave the press's result where it is.
    ASSERT_TRUE(pump_until([] { return w().get_sms_sign_in_available(); }));
    EXPECT_GE(peer.requests_to("/v1/auth/capabilities").size(), 7u);
    EXPECT_EQ(text(prop("account_notice")), "服务返回的数据无效");
}

TEST_F(AccountHandlerTest, SignInOptionsThatGetNoAnswerAreSaidAndAskedAgainAndSmsSignInThenWorks) {
    // The first ask stalls: its (failed) answer comes long after the limit and is dropped.
    peer.script("/v1/auth/capabilities", peers::ScriptedAnswer{500, {}, "down", 8s});
    flows->options_limit = 50ms;
    flows->options_retry = 100ms;
    w().set_sms_sign_in_available(false);
    w().set_google_sign_in_available(false);
    actions::load_sign_in_options(w(), flows);
    ASSERT_TRUE(pump_until([this] { return text(prop("account_notice")) == "暂时无法获取登录方式，正在重试…"; }));
    EXPECT_EQ(runtime_text::translate_runtime_text(text(prop("account_notice")), true),
              "Could not get the sign-in options right now. Retrying…");
    flows->options_limit = 20s;  // the next asks get their answers
    ASSERT_TRUE(pump_until([] { return w().get_sms_sign_in_available(); }));
    EXPECT_TRUE(link->busy()) << "the next ask does not wait behind the stalled one";
    EXPECT_EQ(text(prop("account_notice")), "");
    // The stalled ask's late failure neither closes the form nor says the notice again.
    ASSERT_TRUE(pump_until([this] { return !link->busy(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w().get_sms_sign_in_available());
    EXPECT_EQ(text(prop("account_notice")), "");
    EXPECT_GE(peer.requests_to("/v1/auth/capabilities").size(), 2u);
    sign_in_by_sms();
}

TEST_F(AccountHandlerTest, SendingACodeThatGetsNoAnswerTimesOutWithAWord) {
    peer.script("/v1/auth/sms/send", peers::ScriptedAnswer{200, {}, "{}", 2s});
    flows->code_send_limit = 50ms;
    actions::send_sms_code(w(), flows);
    EXPECT_EQ(text(prop("phone_login_message")), "正在发送验证码…");
    // The time-out runs on this thread: it cannot give the request up before the service has
    // it (and its slow answer), or the next send would get that answer.
    ASSERT_TRUE(peer.wait_requests("/v1/auth/sms/send", 1));
    ASSERT_TRUE(pump_until([] { return !w().get_phone_login_busy(); }));
    EXPECT_EQ(text(prop("phone_login_message")), "发送验证码超时，请检查网络后重试");
    // The request given up on ends without touching the form.
    ASSERT_TRUE(pump_until([this] { return !link->busy(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(text(prop("phone_login_message")), "发送验证码超时，请检查网络后重试");

    // The button is back, and the next send works.
    flows->code_send_limit = 20s;
    actions::send_sms_code(w(), flows);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(text(prop("phone_login_message")), "验证码已发送至 +86*******1234，5 分钟内有效");
}

// A service out of reach is said with what to do about it, on the phone form and on the Google
// line, in both languages.
TEST_F(AccountHandlerTest, AnUnreachableServiceSaysToCheckTheConnection) {
    constexpr const char* kSaid = "Vokari 服务端不可达，请检查网络后重试";
    // The request and its one resend both go unanswered.
    for (int i = 0; i < 2; ++i) peer.script("/v1/auth/sms/send", peers::ScriptedAnswer{0, {}, "", 0ms, true});
    actions::send_sms_code(w(), flows);
    ASSERT_TRUE(pump_until([] { return !w().get_phone_login_busy(); }));
    EXPECT_EQ(text(prop("phone_login_message")), kSaid);
    EXPECT_EQ(runtime_text::translate_runtime_text(text(prop("phone_login_message")), true),
              "Unable to reach the Vokari server. Check your connection and try again.");
    // Another answer of the service is its own failure, as it was.
    peer.script("/v1/auth/sms/send", peers::ScriptedAnswer{500, {}, "down"});
    actions::send_sms_code(w(), flows);
    ASSERT_TRUE(pump_until([] { return !w().get_phone_login_busy(); }));
    EXPECT_NE(text(prop("phone_login_message")), kSaid);
}

// Past the restore's limit the stored sign-in still stands: the restoring notice stays, with why
// it takes long (the service's own failure when it answered), and no new sign-in is offered
// until the restore lands.
TEST_F(AccountHandlerTest, ARestoreThatTakesTooLongSaysWhyAndKeepsTheCardAwayUntilItApplies) {
    struct Case {
        const char* name;
        std::function<void()> hold_up;
        std::function<void()> release;
        const char* notice;
        const char* english;
    };
    const Case cases[] = {
        {"connections refused", [this] { peer.set_listening(false); }, [this] { peer.set_listening(true); },
         "Vokari 服务暂未回应，正在继续恢复登录状态…",
         "The Vokari service has not answered yet. Still restoring your session…"},
        {"server errors", [this] { peer.set_failure_status(500); }, [this] { peer.set_failure_status(std::nullopt); },
         "暂时无法恢复登录状态：服务请求失败：500 Internal Server Error。Vokari 服务出现故障，正在重试…",
         "Could not restore your session yet: Service request failed: 500 Internal Server Error. The Vokari service "
         "had a fault. Retrying…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(account::save_token_store(client->base(), peer.issue_tokens().second));
        auto made = next_start_client();
        ASSERT_TRUE(made) << made.error();
        c.hold_up();
        auto fresh = std::make_shared<wiring::AccountLink>();
        wiring::AccountStartup startup;
        startup.create = [made = *made] { return Result<account::AccountClient>(made); };
        startup.restore_limit = 50ms;
        startup.restore_retry = 10ms;
        w().set_account_notice(QString());
        w().set_restoring_sign_in(true);
        wiring::start_account_bootstrap(w().as_weak(), fresh, startup);
        bool card_offered = false;
        ASSERT_TRUE(pump_until([&] {
            if (prop("restoring_sign_in") != "true") card_offered = true;
            return text(prop("account_notice")) == c.notice;
        })) << text(prop("account_notice"));
        EXPECT_EQ(runtime_text::translate_runtime_text(text(prop("account_notice")), true), c.english);
        EXPECT_FALSE(card_offered);
        c.release();
        ASSERT_TRUE(pump_until([&] { return prop("restoring_sign_in") != "true"; }));
        EXPECT_FALSE(card_offered) << "the card invited a new sign-in while the stored one was restored";
        EXPECT_TRUE(made->session_snapshot()) << "the late restore applies";
        EXPECT_EQ(text(prop("account_notice")), "");
        ASSERT_TRUE(pump_until([&] { return !fresh->busy(); }));
    }
}

// The lines that say the program asks again, with the reason put into them: a fault of the
// service is named in both languages but never with "try again later", and no reason's own full
// stop doubles the line's.
TEST(RetryingLines, NameTheServiceFaultAndNeverDoubleAFullStop) {
    const Error fault(ErrorCode::ServiceRequestRejected,
                      "服务请求失败：500 Internal Server Error。Vokari 服务出现故障，请稍后重试");
    const Error reasons[] = {
        fault,
        Error(ErrorCode::ServiceRequestRejected, "服务请求失败，请检查账号权限与配置"),
        Error(ErrorCode::ServiceRequestRejected, "服务请求失败：404 Not Found"),
        Error(ErrorCode::ServiceRequestRejected, "服务返回的数据无效"),
        account::service_answer(ErrorCode::ServiceRequestRejected, "IDENTITY_CONFLICT",
                                "此手机号码已属于另外一个账号。请使用未注册的手机号码绑定。"),
        account::service_answer(ErrorCode::ServiceRequestRejected, "MAINTENANCE", "Down for maintenance."),
        Error(ErrorCode::ServiceRequestRejected, "Down for maintenance..."),
        Error(ErrorCode::ServiceUnreachable, "Vokari 服务端不可达"),
        Error(),
    };
    for (const auto& reason : reasons) {
        for (const QString& line : {wiring::restore_slow_notice(reason), actions::options_retrying_notice(reason)}) {
            const std::string zh = text(line);
            SCOPED_TRACE(zh);
            for (const std::string& said : {zh, runtime_text::translate_runtime_text(zh, true)}) {
                for (const char* doubled : {"..", "。。", "。.", ".。", "。，"}) {
                    EXPECT_EQ(said.find(doubled), std::string::npos) << said;
                }
                EXPECT_EQ(said.find("稍后重试"), std::string::npos) << said;
                EXPECT_EQ(said.find("try again later"), std::string::npos) << said;
            }
        }
    }
    EXPECT_EQ(runtime_text::translate_runtime_text(text(wiring::restore_slow_notice(reasons[1])), true),
              "Could not restore your session yet: Service request failed. Check account permissions and settings. "
              "Retrying…");
    for (const QString& line : {wiring::restore_slow_notice(fault), actions::options_retrying_notice(fault)}) {
        EXPECT_NE(text(line).find("Vokari 服务出现故障，正在重试…"), std::string::npos) << text(line);
        EXPECT_NE(runtime_text::translate_runtime_text(text(line), true).find("The Vokari service had a fault. Retrying…"),
                  std::string::npos);
    }
}

// Signed out while the sign-in options cannot be fetched: the card that comes back takes no
// typing, and its line goes on saying why (with the sign-out) until the options come.
TEST_F(AccountHandlerTest, ASignOutWhileTheOptionsCannotBeFetchedKeepsSayingWhyTheCardTakesNoTyping) {
    ASSERT_TRUE(account::save_token_store(client->base(), peer.issue_tokens().second));
    auto made = next_start_client();
    ASSERT_TRUE(made) << made.error();
    flows->options_known = false;
    flows->options_retry = 20ms;
    const auto fresh = start_failing_restore(
        *made, [this](const ui::MainWindow& sw) { actions::load_sign_in_options(sw, flows); });
    ASSERT_TRUE(pump_until([&] { return text(prop("account_notice")).starts_with("暂时无法恢复登录状态"); }))
        << text(prop("account_notice"));
    ASSERT_TRUE(pump_until([&] { return !flows->options_reason.isEmpty() && !fresh->busy(); }));
    actions::sign_out_while_restoring(w(), flows);
    const std::string said =
        "已退出登录。无法获取登录方式：服务请求失败：500 Internal Server Error。Vokari 服务出现故障，正在重试…";
    ASSERT_TRUE(pump_until([&] { return text(prop("account_notice")) == said; })) << text(prop("account_notice"));
    EXPECT_EQ(runtime_text::translate_runtime_text(said, true),
              "Signed out. Could not get the sign-in options: Service request failed: 500 Internal Server Error. The "
              "Vokari service had a fault. Retrying…");
    EXPECT_FALSE(w().get_sms_sign_in_available());
    // Later asks that fail keep the words on the line.
    const std::size_t asked = peer.requests_to("/v1/auth/capabilities").size();
    ASSERT_TRUE(pump_until([&] { return peer.requests_to("/v1/auth/capabilities").size() >= asked + 2 && !fresh->busy(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(text(prop("account_notice")), said);
    peer.set_failure_status(std::nullopt);
    ASSERT_TRUE(pump_until([] { return w().get_sms_sign_in_available(); }));
    EXPECT_EQ(text(prop("account_notice")), "") << "the reason goes with the options' arrival";
    ASSERT_TRUE(pump_until([&] { return !fresh->busy(); }));
    flows->link = link;
}

// A restore the service does not confirm offers two ways on: a try at once (not only at the next
// retry's time), and a sign-out on this computer that needs no answer from the service: the
// card comes back, the token store is gone, and the service is not asked.
TEST_F(AccountHandlerTest, AWaitingRestoreCanBeTriedAgainAtOnceOrSignedOutHere) {
    for (const bool sign_out : {false, true}) {
        SCOPED_TRACE(sign_out ? "sign out here" : "try again");
        ASSERT_TRUE(account::save_token_store(client->base(), peer.issue_tokens().second));
        auto made = next_start_client();
        ASSERT_TRUE(made) << made.error();
        shown.clear();
        const auto fresh = start_failing_restore(*made);
        const std::size_t refreshes = peer.requests_to("/v1/auth/refresh").size();
        ASSERT_TRUE(pump_until([&] { return text(prop("account_notice")).starts_with("暂时无法恢复登录状态"); }))
            << text(prop("account_notice"));
        ASSERT_TRUE(pump_until([&] { return !fresh->busy(); }));
        const std::size_t after_first = peer.requests_to("/v1/auth/refresh").size();
        EXPECT_GT(after_first, refreshes);
        if (!sign_out) {
            ASSERT_TRUE(fresh->retry_restore_now());
            EXPECT_FALSE(fresh->retry_restore_now()) << "a second try while one runs";
            ASSERT_TRUE(pump_until([&] { return peer.requests_to("/v1/auth/refresh").size() > after_first && !fresh->busy(); }));
            EXPECT_EQ(prop("restoring_sign_in"), "true");
            peer.set_failure_status(std::nullopt);
            ASSERT_TRUE(pump_until([&] { return fresh->retry_restore_now(); }));
            ASSERT_TRUE(pump_until([&] { return prop("restoring_sign_in") != "true"; }));
            EXPECT_TRUE(made->session_snapshot()) << "the try at once restored the sign-in";
            continue;
        }
        const std::size_t logouts = peer.requests_to("/v1/auth/logout").size();
        actions::sign_out_while_restoring(w(), flows);
        EXPECT_NE(prop("restoring_sign_in"), "true") << "the card is not back at once";
        ASSERT_TRUE(pump_until([&] { return !fresh->busy() && text(prop("account_notice")) == "已退出登录"; }))
            << text(prop("account_notice"));
        EXPECT_FALSE(made->session_snapshot());
        EXPECT_FALSE(std::filesystem::exists(account::token_store_path(client->base())));
        EXPECT_EQ(peer.requests_to("/v1/auth/logout").size(), logouts) << "the silent service was asked";
        EXPECT_FALSE(fresh->retry_restore_now()) << "the restore's next try outlived the sign-out";
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), std::nullopt);
        peer.set_failure_status(std::nullopt);
    }
    flows->link = link;
}

// A service whose certificate comes from an authority this computer does not trust, as a network
// that intercepts connections presents, is named in words of trust on the restoring line and on
// the sign-in options' line, never as a service that has not answered.
TEST_F(AccountHandlerTest, ACertificateFromAnUntrustedAuthorityIsSaidAsAnIdentityNotVerified) {
    ASSERT_TRUE(account::save_token_store(client->base(), peer.issue_tokens().second));
    account::AccountClientOptions options;
    options.base_url = peer.base_url();  // without the root the test service's certificate comes from
    auto made = account::AccountClient::create(std::move(options));
    ASSERT_TRUE(made) << made.error();
    const std::size_t refreshes = peer.requests_to("/v1/auth/refresh").size();
    const auto fresh = start_restore(*made, std::chrono::hours(1));
    const std::string identity =
        "无法验证 Vokari 服务的身份，已拒绝连接：所在网络可能拦截了连接（unable to get local issuer certificate）";
    const std::string identity_english =
        "The Vokari service's identity could not be verified, so the connection was refused: the network may be "
        "intercepting connections (unable to get local issuer certificate)";
    ASSERT_TRUE(pump_until([&] { return text(prop("account_notice")) != ""; }));
    EXPECT_EQ(text(prop("account_notice")), "暂时无法恢复登录状态：" + identity + "，正在重试…");
    EXPECT_EQ(runtime_text::translate_runtime_text(text(prop("account_notice")), true),
              "Could not restore your session yet: " + identity_english + ". Retrying…");
    EXPECT_EQ(prop("restoring_sign_in"), "true");
    EXPECT_EQ(peer.requests_to("/v1/auth/refresh").size(), refreshes) << "a request crossed the refused connection";
    ASSERT_TRUE(pump_until([&] { return !fresh->busy(); }));

    w().set_restoring_sign_in(false);
    w().set_account_notice(QString());
    w().set_sms_sign_in_available(false);
    flows->options_known = false;
    flows->options_retry = std::chrono::hours(1);
    actions::load_sign_in_options(w(), flows);
    ASSERT_TRUE(pump_until([&] { return text(prop("account_notice")) != ""; }));
    EXPECT_EQ(text(prop("account_notice")), "无法获取登录方式：" + identity + "，正在重试…");
    EXPECT_EQ(runtime_text::translate_runtime_text(text(prop("account_notice")), true),
              "Could not get the sign-in options: " + identity_english + ". Retrying…");
    ASSERT_TRUE(pump_until([&] { return !fresh->busy(); }));
    flows->link = link;
}

// The ways on stand from the first failed ask of a restore, however long the wait for an
// unanswered one is: the reason line they stand under is said at once.
TEST_F(AccountHandlerTest, TheFirstFailedRestoreAskSaysWhyWithoutWaitingForTheLimit) {
    ASSERT_TRUE(account::save_token_store(client->base(), peer.issue_tokens().second));
    auto made = next_start_client();
    ASSERT_TRUE(made) << made.error();
    peer.set_failure_status(500);
    const std::size_t before = peer.requests_to("/v1/auth/refresh").size();
    const auto fresh = start_restore(*made, std::chrono::hours(1));
    ASSERT_TRUE(pump_until([&] { return peer.requests_to("/v1/auth/refresh").size() > before && !fresh->busy(); }));
    ASSERT_TRUE(pump_until([&] { return text(prop("account_notice")) != ""; })) << "nothing said after the failed ask";
    EXPECT_EQ(text(prop("account_notice")),
              "暂时无法恢复登录状态：服务请求失败：500 Internal Server Error。Vokari 服务出现故障，正在重试…");
    EXPECT_EQ(prop("restoring_sign_in"), "true");
    EXPECT_TRUE(fresh->retry_restore_now()) << "no try again at once after the first failure";
    peer.set_failure_status(std::nullopt);
    ASSERT_TRUE(pump_until([&] { return prop("restoring_sign_in") != "true" && !fresh->busy(); }));
    EXPECT_TRUE(made->session_snapshot());
    flows->link = link;
}

// A stored sign-in the service cannot confirm yet (no answer, a server error) is still being
// restored: the card stays hidden and the restore is tried again until it lands. A refusal of the
// stored sign-in hands the card back at once.
TEST_F(AccountHandlerTest, ARestoreTheServiceCannotConfirmYetKeepsTheCardHiddenUntilItLands) {
    struct Case {
        const char* name;
        peers::ScriptedAnswer answer;
        int times;
        bool restored;
        const char* notice;  // once the card is back
    };
    const Case cases[] = {
        {"server error", peers::ScriptedAnswer{500, {}, "oops"}, 3, true, ""},
        {"connection closed unanswered", peers::ScriptedAnswer{200, {}, "", 0ms, true}, 2, true, ""},
        {"stored sign-in refused", peers::ScriptedAnswer{401, {}, R"({"code":"UNAUTHORIZED","message":"refresh token rejected"})"},
         1, false, "登录已失效，请重新登录"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(account::save_token_store(client->base(), peer.issue_tokens().second));
        const std::size_t before = peer.requests_to("/v1/auth/refresh").size();
        for (int i = 0; i < c.times; ++i) peer.script("/v1/auth/refresh", c.answer);
        account::AccountClientOptions options;
        options.base_url = peer.base_url();
        options.http.extra_roots_pem = {peers::AccountPeer::ca_pem()};
        options.http.exchange_deadline = 20s;
        auto made = account::AccountClient::create(std::move(options));
        ASSERT_TRUE(made) << made.error();
        auto fresh = std::make_shared<wiring::AccountLink>();
        wiring::AccountStartup startup;
        startup.create = [made = *made] { return Result<account::AccountClient>(made); };
        startup.restore_retry = 10ms;
        w().set_account_notice(QString());
        w().set_restoring_sign_in(true);
        wiring::start_account_bootstrap(w().as_weak(), fresh, startup);
        bool card_shown_early = false;
        ASSERT_TRUE(pump_until([&] {
            const bool restoring = prop("restoring_sign_in") == "true";
            const bool answered = peer.requests_to("/v1/auth/refresh").size() >= before + c.times;
            if (!restoring && !answered) card_shown_early = true;
            return !restoring && !fresh->busy();
        }));
        EXPECT_FALSE(card_shown_early) << "the card asked for a new sign-in while the stored one was restored";
        EXPECT_EQ(peer.requests_to("/v1/auth/refresh").size(), before + c.times + (c.restored ? 1 : 0));
        EXPECT_EQ(made->session_snapshot().has_value(), c.restored);
        EXPECT_EQ(text(prop("account_notice")), c.notice);
    }
}

// While a stored sign-in is retried, the landing's line belongs to the restore, which says why it
// waits from its first failure: the account follow neither asks on its own nor puts a bare failure
// ("服务请求失败：500 …") there, nor marks the start as refused.
TEST_F(AccountHandlerTest, ARestoreBeingRetriedLeavesTheLandingToItsOwnWord) {
    ASSERT_TRUE(account::save_token_store(client->base(), peer.issue_tokens().second));
    auto made = next_start_client();
    ASSERT_TRUE(made) << made.error();
    peer.set_failure_status(500);
    wiring::AccountStartup startup;
    startup.create = [made = *made] { return Result<account::AccountClient>(made); };
    startup.restore_retry = 10ms;
    w().set_account_notice(QString());
    w().set_restoring_sign_in(true);
    wiring::start_account_bootstrap(w().as_weak(), link, startup);
    const auto refreshes = [this] { return peer.requests_to("/v1/auth/refresh").size(); };
    ASSERT_TRUE(pump_until([&] { return refreshes() >= 2; }));

    int follows = 0;
    {
        wiring::AccountTimers::Deps deps{w().as_weak(), link, ctx->settings, ctx->personal_key_mode, {}, flows->follow};
        deps.refresh_profile = [&](const ui::MainWindow& sw) {
            ++follows;
            actions::refresh_account_profile(sw, flows);
        };
        wiring::AccountTimers timers(std::move(deps));
        timers.poll_account_binding();
        ASSERT_TRUE(pump_until([&] { return !flows->profile_refresh_busy.load(); }));
        // A few more failed rounds of the restore, for any other answer to land meanwhile.
        const auto seen = refreshes();
        ASSERT_TRUE(pump_until([&] { return refreshes() >= seen + 3; }));
        EXPECT_EQ(follows, 0) << "the follow asked beside the restore";
        EXPECT_EQ(text(prop("account_notice")),
                  "暂时无法恢复登录状态：服务请求失败：500 Internal Server Error。Vokari 服务出现故障，正在重试…");
        EXPECT_EQ(prop("restoring_sign_in"), "true");

        peer.set_failure_status(std::nullopt);
        ASSERT_TRUE(pump_until([&] { return prop("restoring_sign_in") != "true" && !link->busy(); }));
        EXPECT_TRUE(made->session_snapshot()) << "the restore lands once the service answers";
        EXPECT_EQ(text(prop("account_notice")), "");
    }
}

TEST_F(AccountHandlerTest, FormRefusalsStartNothing) {
    struct Case {
        const char* name;
        bool consent;
        const char* number;
        bool send;  // else verify
        const char* code;
        const char* message;  // nullptr: nothing changes at all
    };
    const Case cases[] = {
        {"invalid number", true, "138.0000.1234", true, "", "请输入有效的手机号"},
        {"no challenge yet", true, "13800001234", false, "123456", "请先获取验证码"},
        {"send without the service's consent", false, "13800001234", true, "", nullptr},
        {"verify without the service's consent", false, "13800001234", false, "123456", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w().set_sms_sign_in_available(c.consent);
        w().set_phone_login_message(QStringLiteral("before"));
        w().write_for_test("phone_number", QString::fromUtf8(c.number));
        type_code(c.code);
        if (c.send) {
            actions::send_sms_code(w(), flows);
        } else {
            actions::verify_sms_code(w(), flows);
        }
        EXPECT_FALSE(w().get_phone_login_busy());
        EXPECT_EQ(text(prop("phone_login_message")), c.message ? c.message : "before");
    }
    EXPECT_TRUE(peer.requests().empty());
}

TEST_F(AccountHandlerTest, WrongCodeShapeIsRefusedBeforeTheService) {
    actions::send_sms_code(w(), flows);
    ASSERT_TRUE(wait_idle());
    for (const char* bad : {"12345", "1234567", "12345a", "１２３４５６"}) {
        SCOPED_TRACE(bad);
        type_code(bad);
        actions::verify_sms_code(w(), flows);
        EXPECT_EQ(text(prop("phone_login_message")), "请输入 6 位数字验证码");
        EXPECT_FALSE(w().get_phone_login_busy());
    }
    EXPECT_TRUE(peer.requests_to("/v1/auth/sms/verify").empty());
}

TEST_F(AccountHandlerTest, CancelledVerificationShowsCancelAndStaysSignedOut) {
    actions::send_sms_code(w(), flows);
    ASSERT_TRUE(wait_idle());
    peer.set_delay("/v1/auth/sms/verify", 1500ms);
    type_code("123456");
    actions::verify_sms_code(w(), flows);
    ASSERT_TRUE(w().get_phone_login_busy());
    actions::cancel_sign_in(*flows);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(text(prop("phone_login_message")), "登录已取消");
    EXPECT_FALSE(w().get_signed_in());
    EXPECT_TRUE(shown.empty());
    // Tokens that still arrived are given back, never kept.
    if (client->session_snapshot()) {
        EXPECT_TRUE(peer.wait_requests("/v1/auth/logout", 1));
    }
}

TEST_F(AccountHandlerTest, CancelWhileIdleIsClearedByTheNextStart) {
    actions::cancel_sign_in(*flows);
    EXPECT_TRUE(flows->sms_sign_in_cancelled.load());
    sign_in_by_sms();
    EXPECT_EQ(text(prop("account_notice")), "登录成功");
}

TEST_F(AccountHandlerTest, GoogleSignInCompletesThroughTheLoopbackCallbackOnce) {
    actions::sign_in_with_google(w(), flows);
    EXPECT_TRUE(w().get_google_sign_in_pending());
    EXPECT_EQ(text(prop("account_notice")), "正在等待系统浏览器授权…");
    // A second click while the browser is open starts nothing.
    actions::sign_in_with_google(w(), flows);
    ASSERT_TRUE(wait_idle());
    EXPECT_TRUE(w().get_signed_in());
    EXPECT_EQ(text(prop("account_notice")), "登录成功");
    EXPECT_EQ(peer.requests_to("/v1/auth/google/start").size(), 1u);
    ASSERT_TRUE(browser.wait_done());
    EXPECT_TRUE(browser.visit().error.empty()) << browser.visit().error;
}

// As the Google link does: a browser that cannot be started leaves the page to copy, and the
// sign-in still ends once the page is opened by hand; a cancel takes the page away.
TEST_F(AccountHandlerTest, GoogleSignInWithoutABrowserShowsItsPageAndStillSignsIn) {
    without_a_browser();
    actions::sign_in_with_google(w(), flows);
    ASSERT_TRUE(page_shown());
    EXPECT_TRUE(w().get_google_sign_in_pending());
    EXPECT_EQ(text(prop("account_notice")), "正在等待系统浏览器授权…");
    browser.open(unopened_page);
    ASSERT_TRUE(pump_until([] { return w().get_signed_in(); }));
    EXPECT_EQ(text(prop("account_notice")), "登录成功");
    EXPECT_TRUE(text(prop("google_page_link")).empty());
}

TEST_F(AccountHandlerTest, CancelledGoogleSignInClearsPendingAndStaysSignedOut) {
    // The browser never comes back: only the cancel can end the wait.
    std::vector<std::string> opened;
    flows->open_browser = [&opened](const std::string& url) -> Status {
        opened.push_back(url);
        return {};
    };
    actions::sign_in_with_google(w(), flows);
    ASSERT_TRUE(w().get_google_sign_in_pending());
    actions::cancel_sign_in(*flows);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(text(prop("account_notice")), "登录已取消");
    EXPECT_FALSE(w().get_signed_in());
    EXPECT_FALSE(flows->google_sign_in.take());
    EXPECT_TRUE(peer.requests_to("/v1/auth/exchange").empty());
}

TEST_F(AccountHandlerTest, SignOutClearsTheWindowAndDropsResultsInFlight) {
    sign_in_by_sms();
    auto [speak_before, listen_before] = std::pair{generation(engine::kSpeak), generation(engine::kListen)};
    w().set_session_active(true);
    w().set_login_method(ui::SignInMethod::LinkPhone);
    w().set_sign_in_dialog_open(true);
    w().set_recharge_link(QStringLiteral("https://pay.example/link"));
    flows->follow->last_refresh = std::chrono::steady_clock::now();

    // A sync started before the sign-out must not bring the account back. The sign-in's own
    // notice gone, the sync's line shows.
    w().set_account_notice(QString());
    peer.set_delay("/v1/me", 800ms);
    actions::sync_account(w(), flows);
    EXPECT_EQ(text(prop("account_notice")), "正在同步账户与账单…");
    actions::sign_out(w(), flows, ctx.get());
    EXPECT_FALSE(w().get_session_active());
    EXPECT_EQ(prop("login_method").toInt(), 0);
    EXPECT_FALSE(w().get_sign_in_dialog_open());
    EXPECT_TRUE(text(prop("recharge_link")).empty());
    EXPECT_FALSE(flows->follow->last_refresh);
    EXPECT_GT(generation(engine::kSpeak), speak_before);
    EXPECT_GT(generation(engine::kListen), listen_before);

    ASSERT_TRUE(pump_until([this] { return prop("account_notice") == QStringLiteral("已退出登录"); }));
    EXPECT_FALSE(w().get_signed_in());
    EXPECT_FALSE(client->session_snapshot());
    EXPECT_EQ(peer.requests_to("/v1/auth/logout").size(), 1u);
    // Let the sync's late answer arrive: the window stays signed out, the notice unchanged.
    const auto deadline = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < deadline) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(w().get_signed_in());
    EXPECT_EQ(text(prop("account_notice")), "已退出登录");
}

// A sign-out whose stored copy the data folder keeps still signs out here; the landing says so
// with its way to clear the copy again, which clears it once the folder lets it.
TEST_F(AccountHandlerTest, ASignOutWhoseStoredCopyStaysSignsOutAndClearsItAgain) {
    sign_in_by_sms();
    const auto path = account::token_store_path(client->base());
    std::filesystem::remove(path);
    // A store that neither a removal nor emptying takes, whoever runs the test.
    std::filesystem::create_directories(path / "kept");
    actions::sign_out(w(), flows, ctx.get());
    ASSERT_TRUE(pump_until([this] { return (prop("sign_in_left_on_disk") == "true"); }));
    EXPECT_FALSE(w().get_signed_in());
    EXPECT_FALSE(client->session_snapshot()) << "still signed in in this run";
    const std::string left = "已退出登录，但本机保存的登录状态未能清除（Directory not empty），请检查数据文件夹后重试清除";
    EXPECT_EQ(text(prop("account_notice")), left);
    EXPECT_EQ(runtime_text::translate_runtime_text(left, true),
              "Signed out, but the sign-in stored on this computer could not be cleared (Directory not empty). Check "
              "the data folder, then clear it again.");
    EXPECT_EQ(text(prop("session_error_text")), "") << "said where the landing does not show it";

    // Cleared again while the folder still keeps it: still said, the way on stays.
    w().set_account_notice(QString());
    actions::clear_left_sign_in(w(), flows);
    ASSERT_TRUE(pump_until([&] { return text(prop("account_notice")) == left && !link->busy(); }));
    EXPECT_TRUE((prop("sign_in_left_on_disk") == "true"));

    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path.parent_path());
    { std::ofstream(path) << "stale"; }
    actions::clear_left_sign_in(w(), flows);
    ASSERT_TRUE(pump_until([this] { return !(prop("sign_in_left_on_disk") == "true"); }));
    EXPECT_EQ(text(prop("account_notice")), "已退出登录");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(AccountHandlerTest, ASyncRunsOneAtATimeAndTheWindowSeesItRun) {
    sign_in_by_sms();
    const auto before = peer.requests_to("/v1/me").size();
    peer.set_delay("/v1/me", 300ms);
    actions::sync_account(w(), flows);
    EXPECT_TRUE((prop("account_syncing") == QStringLiteral("true")));
    // A second click while the first runs starts nothing.
    actions::sync_account(w(), flows);
    ASSERT_TRUE(pump_until([this] { return !(prop("account_syncing") == QStringLiteral("true")); }));
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(peer.requests_to("/v1/me").size(), before + 1);
    // Once it has ended, the next click syncs again.
    actions::sync_account(w(), flows);
    ASSERT_TRUE(pump_until([this] { return !(prop("account_syncing") == QStringLiteral("true")); }));
    EXPECT_EQ(peer.requests_to("/v1/me").size(), before + 2);
}

// A sign-out the service did not confirm keeps the sign-in and says why on the account page, in
// the words every account path uses, never the service's own text.
TEST_F(AccountHandlerTest, AnUnconfirmedSignOutSaysWhyOnTheAccountPage) {
    sign_in_by_sms();
    peers::ScriptedAnswer reset;
    reset.reset = true;
    peer.script("/v1/auth/logout", reset);
    peer.script("/v1/auth/logout", reset);
    w().set_settings_visible(false);
    w().set_account_notice(QString());
    actions::sign_out(w(), flows, ctx.get());
    ASSERT_TRUE(pump_until([this] { return !text(prop("account_notice")).empty() && !link->busy(); }));
    EXPECT_EQ(text(prop("account_notice")), "服务端撤销尚未确认，请联网后重试退出登录");
    EXPECT_TRUE(w().get_settings_visible());
    EXPECT_TRUE(client->session_snapshot()) << "still signed in";
    w().set_settings_visible(false);
}

TEST_F(AccountHandlerTest, SignInOvertakenBySignOutIsGivenBack) {
    actions::send_sms_code(w(), flows);
    ASSERT_TRUE(wait_idle());
    peer.set_delay("/v1/auth/sms/verify", 500ms);
    type_code("123456");
    actions::verify_sms_code(w(), flows);
    actions::sign_out(w(), flows, ctx.get());
    // Until the verification's answer is in and every worker (a revocation too) has ended.
    ASSERT_TRUE(pump_until([&] {
        return peer.requests_to("/v1/auth/sms/verify").size() == 1 && !link->busy() && !client->session_snapshot();
    }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(w().get_signed_in());
    EXPECT_NE(text(prop("account_notice")), "登录成功");
    for (const auto& p : shown) EXPECT_FALSE(p);
}

TEST_F(AccountHandlerTest, SignOutWithoutAClientOnlyResetsTheWindow) {
    auto offline = std::make_shared<actions::AccountFlows>();
    offline->link = std::make_shared<wiring::AccountLink>();
    // A live venue ends with the account, through the venue's own stop step.
    int venue_stops = 0;
    offline->stop_venue = [&] { ++venue_stops; };
    w().set_venue_live(true);
    w().set_phone_login_busy(true);
    w().set_google_bind_pending(true);
    actions::sign_out(w(), offline, nullptr);
    EXPECT_FALSE(w().get_phone_login_busy());
    EXPECT_FALSE(w().get_google_bind_pending());
    EXPECT_EQ(venue_stops, 1);
    w().set_venue_live(false);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(text(prop("account_notice")).empty());
}

TEST_F(AccountHandlerTest, LinkingNeedsASignedInIdleWindow) {
    struct Case {
        const char* name;
        bool signed_in;
        bool phone_busy;
    };
    for (const Case c : {Case{"signed out", false, false}, Case{"phone flow running", true, true}}) {
        SCOPED_TRACE(c.name);
        w().set_signed_in(c.signed_in);
        w().set_phone_login_busy(c.phone_busy);
        w().set_settings_visible(false);
        actions::bind_google(w(), flows);
        actions::open_phone_bind(w(), flows);
        EXPECT_FALSE(w().get_google_bind_pending());
        EXPECT_FALSE(w().get_settings_visible());
        EXPECT_EQ(prop("login_method").toInt(), 0);
        EXPECT_TRUE(text(prop("account_notice")).empty());
    }
    EXPECT_TRUE(browser.visit().opened.empty());
}

TEST_F(AccountHandlerTest, CancelledLinkIgnoresItsLateSuccess) {
    sign_in_by_sms();
    w().set_account_notice(QString());
    actions::open_phone_bind(w(), flows);
    EXPECT_EQ(prop("login_method").toInt(), 2);
    EXPECT_TRUE(w().get_settings_visible());
    actions::send_bind_sms_code(w(), flows);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(text(prop("phone_login_message")), "绑定验证码已发送至 +86*******1234，5 分钟内有效");

    peer.set_delay("/v1/auth/bind/sms/verify", 800ms);
    type_code("123456");
    actions::confirm_phone_bind(w(), flows);
    EXPECT_EQ(text(prop("phone_login_message")), "正在绑定…");
    actions::cancel_google_bind(w(), *flows);
    EXPECT_FALSE(w().get_phone_login_busy());
    EXPECT_EQ(text(prop("account_notice")), "绑定已取消");
    const auto deadline = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < deadline) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(text(prop("account_notice")), "绑定已取消");
    EXPECT_EQ(prop("login_method").toInt(), 2);

    // Cancelling with nothing running says nothing.
    w().set_account_notice(QString());
    actions::cancel_google_bind(w(), *flows);
    EXPECT_TRUE(text(prop("account_notice")).empty());
}

TEST_F(AccountHandlerTest, GoogleLinkOpensTheAccountPageAndEndsLinked) {
    sign_in_by_sms();
    w().set_settings_visible(false);
    actions::bind_google(w(), flows);
    EXPECT_TRUE(w().get_google_bind_pending());
    EXPECT_TRUE(w().get_settings_visible());
    EXPECT_EQ(prop("settings_page").toInt(), 3);
    EXPECT_EQ(prop("login_method").toInt(), 1);
    // A phone link cannot start over a running Google link.
    actions::open_phone_bind(w(), flows);
    EXPECT_EQ(prop("login_method").toInt(), 1);
    ASSERT_TRUE(pump_until([] { return !w().get_google_bind_pending(); }));
    EXPECT_EQ(text(prop("account_notice")), "已绑定 Google 账号");
    EXPECT_EQ(prop("login_method").toInt(), 0);
    ASSERT_TRUE(shown.back());
    const auto& methods = shown.back()->user.login_methods;
    EXPECT_NE(std::find(methods.begin(), methods.end(), "google"), methods.end());
}

// A browser that cannot be started leaves the page to copy; opened by hand, the link still ends.
TEST_F(AccountHandlerTest, GoogleLinkWithoutABrowserShowsItsPageAndStillLinks) {
    sign_in_by_sms();
    without_a_browser();
    actions::bind_google(w(), flows);
    ASSERT_TRUE(page_shown());
    EXPECT_TRUE(w().get_google_bind_pending());
    EXPECT_EQ(text(prop("account_notice")), "正在等待系统浏览器授权…");

    browser.open(unopened_page);
    ASSERT_TRUE(pump_until([] { return !w().get_google_bind_pending(); }));
    EXPECT_EQ(text(prop("account_notice")), "已绑定 Google 账号");
    EXPECT_TRUE(text(prop("google_page_link")).empty());

    // Cancelled while its page waits to be copied: the page goes with it.
    actions::bind_google(w(), flows);
    ASSERT_TRUE(pump_until([this] { return !text(prop("google_page_link")).empty(); }));
    actions::cancel_google_bind(w(), *flows);
    EXPECT_TRUE(text(prop("google_page_link")).empty());
}

TEST_F(AccountHandlerTest, PhoneLinkConfirmsWithoutTheSignInConsent) {
    sign_in_by_sms();
    actions::open_phone_bind(w(), flows);
    actions::send_bind_sms_code(w(), flows);
    ASSERT_TRUE(wait_idle());
    w().set_sms_sign_in_available(false);
    type_code("123456");
    actions::confirm_phone_bind(w(), flows);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(text(prop("account_notice")), "已绑定手机号");
    EXPECT_EQ(prop("login_method").toInt(), 0);
    EXPECT_FALSE(w().get_sign_in_dialog_open());
}

TEST_F(AccountHandlerTest, ProfileRefreshRunsOneAtATime) {
    sign_in_by_sms();
    const auto before = peer.requests_to("/v1/me").size();
    peer.set_delay("/v1/me", 300ms);
    actions::refresh_account_profile(w(), flows);
    actions::refresh_account_profile(w(), flows);
    ASSERT_TRUE(pump_until([&] { return !flows->profile_refresh_busy.load(); }));
    EXPECT_EQ(peer.requests_to("/v1/me").size(), before + 1);
    actions::refresh_account_profile(w(), flows);
    ASSERT_TRUE(pump_until([&] { return !flows->profile_refresh_busy.load(); }));
    EXPECT_EQ(peer.requests_to("/v1/me").size(), before + 2);
    EXPECT_TRUE(w().get_signed_in());

    // A failed refresh says why in the account notice.
    w().set_account_notice(QString());
    peer.script("/v1/me", {500, {}, R"({"code":"INTERNAL","message":"down"})"});
    actions::refresh_account_profile(w(), flows);
    ASSERT_TRUE(pump_until([&] { return !flows->profile_refresh_busy.load(); }));
    EXPECT_EQ(text(prop("account_notice")), "INTERNAL: down");
}

// The account service gone or failing while one's own key is in use: the refresh says the check
// failed, and the stored key stays ready, never shown as missing.
TEST_F(AccountHandlerTest, AFailedRefreshLeavesAStoredOwnKeyReady) {
    sign_in_by_sms();
    flows->personal_key_mode = std::make_shared<engine::Shared<bool>>(true);
    const struct {
        const char* name;
        std::function<void()> fail;
    } cases[] = {
        {"service gone", [&] { peer.set_listening(false); }},
        {"service answers 500", [&] { peer.script("/v1/me", {500, {}, R"({"code":"INTERNAL","message":"down"})"}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w().set_provider_flags({true, false, false, false});
        w().set_personal_key_ready(true);
        w().set_low_balance(true);
        w().set_account_notice(QString());
        c.fail();
        actions::refresh_account_profile(w(), flows);
        ASSERT_TRUE(pump_until([&] { return !flows->profile_refresh_busy.load(); }));
        EXPECT_FALSE(text(prop("account_notice")).empty()) << "the failed check is not said";
        EXPECT_EQ(prop("low_balance"), "false");
        EXPECT_EQ(prop("personal_key_ready"), "true") << "a stored key looks lost";
        EXPECT_EQ(w().state_holder("provider_flags")->property("provider_flags").toList(),
                  (QVariantList{true, false, false, false}));
        peer.set_listening(true);
    }
}

// A stored sign-in the service refuses reads as the lost sign-in on the landing, whichever request
// met the refusal first: the background refresh or the sync button.
TEST_F(AccountHandlerTest, ARefusedSignInReadsAsExpiredNotAsTheServiceCode) {
    sign_in_by_sms();
    const std::pair<const char*, std::function<void()>> requests[] = {
        {"background refresh",
         [&] {
             actions::refresh_account_profile(w(), flows);
             ASSERT_TRUE(pump_until([&] { return !flows->profile_refresh_busy.load(); }));
         }},
        {"sync", [&] {
             actions::sync_account(w(), flows);
             ASSERT_TRUE(pump_until([&] { return !flows->sync_busy.load(); }));
         }}};
    for (const auto& [name, run] : requests) {
        const peers::ScriptedAnswer refused{401, {}, R"({"code":"UNAUTHORIZED","message":"refresh token rejected"})"};
        peer.script("/v1/me", refused);
        peer.script("/v1/auth/refresh", refused);
        w().set_account_notice(QString());
        run();
        EXPECT_EQ(text(prop("account_notice")), "登录已失效，请重新登录") << name;
    }
}

// The background refresh runs every few seconds after "Top up": it must not wipe the notice a
// recharge failure left, only the one its own failure showed.
TEST_F(AccountHandlerTest, ABackgroundRefreshClearsOnlyItsOwnNotice) {
    sign_in_by_sms();
    auto refresh = [&] {
        actions::refresh_account_profile(w(), flows);
        return pump_until([&] { return !flows->profile_refresh_busy.load(); });
    };
    const QString recharge_failure = QStringLiteral("无法打开系统浏览器；可复制链接或重试打开");
    w().set_account_notice(recharge_failure);
    ASSERT_TRUE(refresh());
    ASSERT_TRUE(refresh());
    EXPECT_EQ(text(prop("account_notice")), recharge_failure.toStdString());

    peer.script("/v1/me", {500, {}, R"({"code":"INTERNAL","message":"down"})"});
    ASSERT_TRUE(refresh());
    EXPECT_EQ(text(prop("account_notice")), "INTERNAL: down");
    ASSERT_TRUE(refresh());
    EXPECT_EQ(text(prop("account_notice")), "");

    // Its failure replaced by another notice before it recovers: that notice stays too.
    peer.script("/v1/me", {500, {}, R"({"code":"INTERNAL","message":"down"})"});
    ASSERT_TRUE(refresh());
    w().set_account_notice(recharge_failure);
    ASSERT_TRUE(refresh());
    EXPECT_EQ(text(prop("account_notice")), recharge_failure.toStdString());
}

// "Top up" fires a sync right after the recharge, and "Refresh" one at any time: its progress line
// must not outlive it, nor cover or wipe a notice it did not write, older (why the browser did not
// open, a linked method) or newer (the browser failure that arrived meanwhile).
TEST_F(AccountHandlerTest, ASyncWritesAndClearsOnlyItsOwnLine) {
    sign_in_by_sms();
    const QString earlier = QStringLiteral("已绑定手机号");
    const QString recharge_failure = QStringLiteral("无法打开系统浏览器；可复制链接或重试打开");
    const QString progress = QStringLiteral("正在同步账户与账单…");
    struct Case {
        QString before, during, meanwhile, after;
    };
    for (const auto& c : {Case{earlier, earlier, QString(), earlier},
                          Case{recharge_failure, recharge_failure, QString(), recharge_failure},
                          Case{earlier, earlier, recharge_failure, recharge_failure},
                          Case{QString(), progress, recharge_failure, recharge_failure},
                          Case{QString(), progress, QString(), QString()}}) {
        SCOPED_TRACE(c.before.toStdString() + " / " + c.meanwhile.toStdString());
        w().set_account_notice(c.before);
        peer.set_delay("/v1/me", 200ms);
        actions::sync_account(w(), flows);
        EXPECT_TRUE((prop("account_syncing") == QStringLiteral("true")));
        EXPECT_EQ(text(prop("account_notice")), c.during.toStdString());
        if (!c.meanwhile.isEmpty()) w().set_account_notice(c.meanwhile);
        ASSERT_TRUE(pump_until([this] { return !(prop("account_syncing") == QStringLiteral("true")); }));
        ASSERT_TRUE(wait_idle());
        EXPECT_EQ(text(prop("account_notice")), c.after.toStdString());
    }
}

// What an account check said last is the sync's to replace: a failed sync's or background
// refresh's reason gives way to the progress line, and a successful sync takes it away.
TEST_F(AccountHandlerTest, ASyncReplacesAnEarlierCheckFailure) {
    sign_in_by_sms();
    const auto sync = [&] {
        actions::sync_account(w(), flows);
        return pump_until([this] { return !(prop("account_syncing") == QStringLiteral("true")); }) && wait_idle();
    };
    const auto refresh = [&] {
        actions::refresh_account_profile(w(), flows);
        return pump_until([&] { return !flows->profile_refresh_busy.load(); });
    };
    for (const bool by_refresh : {false, true}) {
        SCOPED_TRACE(by_refresh ? "background refresh" : "sync");
        peer.script("/v1/me", {500, {}, R"({"code":"INTERNAL","message":"down"})"});
        ASSERT_TRUE(by_refresh ? refresh() : sync());
        ASSERT_EQ(text(prop("account_notice")), "INTERNAL: down");
        peer.set_delay("/v1/me", 200ms);
        actions::sync_account(w(), flows);
        EXPECT_EQ(text(prop("account_notice")), "正在同步账户与账单…");
        ASSERT_TRUE(pump_until([this] { return !(prop("account_syncing") == QStringLiteral("true")); }));
        ASSERT_TRUE(wait_idle());
        EXPECT_EQ(text(prop("account_notice")), "");
    }
}

}  // namespace
}  // namespace handler_test
