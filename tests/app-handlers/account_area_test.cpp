// The account area and the account's web pages: the one writer of the account area read back
// from the window, the start control's text, and the recharge, usage and client-update pages
// against the fake account service over real TLS, with a recording browser.
#include "account/account_area.hpp"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "account/account_link.hpp"
#include "account/account_timers.hpp"
#include "account/account_handlers.hpp"
#include "service/service_handlers.hpp"
#include "account_fixture.hpp"
#include "vokari/api/version.hpp"
#include "vokari/peers/account_peer.hpp"

namespace handler_test {
namespace {

using namespace std::chrono_literals;

// Lets posted results that should change nothing arrive.
void settle() {
    // There is no event to wait for when nothing should happen, so this pumps for the full 300 ms.
    // A result arriving later than that would be missed.
    const auto until = std::chrono::steady_clock::now() + 300ms;
    while (std::chrono::steady_clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Amounts are in millionths of a yuan: the default of 10,000,000 is ¥10.
account::Profile funded_profile(std::int64_t available = 10'000'000) { return funded_account(available).profile; }

// The path is joined straight to the origin, so a test can also pass a port, as in :8443/v.exe.
std::string official_page(std::string_view path) {
    return std::string(*api::official_service_origin("sg-1")) + std::string(path);
}

// ---- whether the funds cover a managed start --------------------------------------------------

TEST(ReserveShortfall, FollowsServiceWindowPriceAndFunds) {
    struct Case {
        const char* name;
        api::ProviderKind provider;
        std::int64_t window_ms;
        std::int64_t price;  // per minute, for Doubao and Qwen
        std::int64_t balance, available, reserved, session_reserved;
        std::optional<bool> short_of_reserve;  // none: no price or window to measure by
    };
    constexpr auto D = api::ProviderKind::Doubao, G = api::ProviderKind::Gemini, O = api::ProviderKind::OpenAI,
                   Q = api::ProviderKind::Qwen;
    constexpr std::optional<bool> unknown;
    // The need is the price per minute times the window, rounded up: 1000 over 60000 ms is 1000,
    // and 1 over 1000 ms is 1/60, which becomes 1. What can be spent is the available amount plus
    // the reserve, counted no further than the session's own: 400 + min(600, 700) covers 1000,
    // while 400 + min(600, 500) is 900 and does not. The balance caps that sum, and negative
    // amounts count as 0.
    const Case cases[] = {
        {"need met exactly", D, 60000, 1000, 1000, 1000, 0, 0, false},
        {"one short", D, 60000, 1000, 999, 999, 0, 0, true},
        {"window below 1000 ms", D, 999, 1000, 10'000, 10'000, 0, 0, unknown},
        {"window of 1000 ms", D, 1000, 1000, 10'000, 10'000, 0, 0, false},
        {"window of 600000 ms", Q, 600000, 1000, 10'000, 10'000, 0, 0, false},
        {"window above 600000 ms", Q, 600001, 1000, 10'000, 10'000, 0, 0, unknown},
        {"a tiny need rounds up to 1", D, 1000, 1, 0, 0, 0, 0, true},
        {"a tiny need met by 1", D, 1000, 1, 1, 1, 0, 0, false},
        {"negative amounts count as 0", D, 60000, 1, -5, -5, -5, -5, true},
        {"reserved of the session counts", D, 60000, 1000, 1000, 400, 600, 700, false},
        {"reserved beyond the session's does not", D, 60000, 1000, 1000, 400, 600, 500, true},
        {"balance caps what is spendable", D, 60000, 1000, 999, 5000, 0, 0, true},
        {"Gemini has no managed price", G, 60000, 1000, 10'000, 10'000, 0, 0, unknown},
        {"OpenAI has no managed price", O, 60000, 1000, 10'000, 10'000, 0, 0, unknown},
        {"no funds for Qwen", Q, 60000, 1000, 0, 0, 0, 0, true},
        {"code 7 is Doubao", actions::provider_of(static_cast<ui::ServiceProvider>(7)), 60000, 1000, 1000, 1000, 0, 0, false},
        {"no price for the service", D, 60000, 0, 10'000, 10'000, 0, 0, unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        account::Profile p = funded_profile();
        p.reserve_window_ms = c.window_ms;
        // All models get the row's price, so a row need not know which model its service uses;
        // Gemini and OpenAI still come out unmeasured.
        for (auto& [model, price] : p.model_prices) price.micro_per_minute_per_stream = c.price;
        p.wallet.balance_micro = c.balance;
        p.wallet.available_micro = c.available;
        p.wallet.reserved_micro = c.reserved;
        p.session_reserved_micro = c.session_reserved;
        EXPECT_EQ(wiring::funds_short_of_reserve(p, c.provider), c.short_of_reserve);
    }
}

// ---- the writer, read back from the window ----------------------------------------------------

class AccountStatusTest : public HandlerTest {
protected:
    // Starts with no account, link or notice on show, since several tests depend on what an
    // earlier write left in the window.
    void SetUp() override {
        HandlerTest::SetUp();
        w().set_account_id(QString());
        w().set_recharge_link(QString());
        w().navigation().withdraw_update_notice();
    }
    void apply(const std::optional<account::Profile>& p, bool personal = false,
               api::ProviderKind provider = api::ProviderKind::Doubao,
               std::array<bool, 4> keys = {}) {
        // No stop steps are passed here; the test of a required update's stops calls the writer
        // itself.
        wiring::apply_account_status(w(), p, personal, provider, keys);
    }
    // Looks the property up by name on the object that holds it, so a test can name a flag without
    // a getter.
    bool flag(const char* name) const { return w().state_holder(name)->property(name).toBool(); }
};

TEST_F(AccountStatusTest, SigningOutShowsTheSignedOutTexts) {
    account::Profile p = funded_profile();
    // Signs in first with bound methods and a key, so that the fields cleared below had something
    // to lose.
    p.user.login_methods = {"google", "sms"};
    apply(p, true, api::ProviderKind::Doubao, {true, false, false, false});
    // Set after the first write, because a write for another account clears the link.
    w().set_recharge_link(QStringLiteral("https://pay/link"));
    // Mode and keys are the same as before, so personal_key_ready falls because nobody is signed
    // in.
    apply(std::nullopt, true, api::ProviderKind::Doubao, {true, false, false, false});
    EXPECT_FALSE(w().get_signed_in());
    EXPECT_EQ(text(prop("account_name")), "未登录");
    EXPECT_EQ(text(prop("available_balance_text")), "余额待查询");
    EXPECT_EQ(text(prop("balance_text")), "余额待查询");
    EXPECT_TRUE(text(prop("balance_breakdown_text")).empty());
    EXPECT_TRUE(text(prop("price_model_text")).empty());
    EXPECT_FALSE(flag("google_bound"));
    EXPECT_FALSE(flag("phone_bound"));
    EXPECT_FALSE(flag("personal_key_ready"));
    EXPECT_TRUE(text(prop("account_id")).empty());
    EXPECT_TRUE(text(prop("recharge_link")).empty());
    EXPECT_FALSE(flag("balance_insufficient"));
    // The mode is shown whether or not anybody is signed in.
    EXPECT_EQ(w().get_access_mode(), ui::AccessMode::PersonalKey);
}

// The signed-out view written again (as a change of language does) keeps the page of a Google
// sign-in that waits for it; with no sign-in waiting, the page goes.
TEST_F(AccountStatusTest, TheSignedOutViewKeepsTheUnopenedPageOfAWaitingGoogleSignIn) {
    const QString page = QStringLiteral("https://127.0.0.1:41234/oauth/authorize?session=s1");
    for (const bool waiting : {true, false}) {
        SCOPED_TRACE(waiting);
        // Has to be set before the write, since it decides whether the signed-out view keeps the
        // link.
        w().set_google_sign_in_pending(waiting);
        w().set_google_page_link(page);
        apply(std::nullopt);
        EXPECT_EQ(text(prop("google_page_link")), waiting ? page.toStdString() : std::string());
    }
    w().set_google_sign_in_pending(false);
}

TEST_F(AccountStatusTest, TheShortfallFollowsTheWalletAndGoesAtSignOut) {
    account::Profile p = funded_profile();
    p.reserve_window_ms = 60000;
    // One minute at 1000 per minute needs 1000, so 999 falls one short and 1000 just covers it.
    for (auto& [model, price] : p.model_prices) price.micro_per_minute_per_stream = 1000;
    p.wallet.balance_micro = p.wallet.available_micro = 999;
    p.wallet.reserved_micro = p.session_reserved_micro = 0;
    apply(p);
    EXPECT_TRUE(flag("balance_insufficient"));
    p.wallet.balance_micro = p.wallet.available_micro = 1000;
    apply(p);
    EXPECT_FALSE(flag("balance_insufficient"));
    p.wallet.balance_micro = p.wallet.available_micro = 0;
    apply(p);
    EXPECT_TRUE(flag("balance_insufficient"));
    // The last profile was short of funds, so the flag would stay up if signing out did not lower
    // it.
    apply(std::nullopt);
    EXPECT_FALSE(flag("balance_insufficient"));
}

TEST_F(AccountStatusTest, SignedInShowsIdentityBalanceAndBoundMethods) {
    struct Case {
        const char* name;
        std::vector<std::string> methods;
        bool google, phone;
    };
    // Login methods are matched as exact words: Google with a capital letter, or sms with a blank
    // after it, binds nothing.
    const Case cases[] = {
        {"both exactly", {"google", "sms"}, true, true},
        {"other letter case and a trailing blank", {"Google", "sms "}, false, false},
        {"none", {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 1,234,500 millionths is ¥1.2345 and shows as ¥1.235, so the text is rounded to three
        // decimals and not cut off.
        account::Profile p = funded_profile(1'234'500);
        p.user.display_name = "Ada";
        p.user.login_methods = c.methods;
        p.wallet.balance_micro = 2'000'000;
        p.wallet.reserved_micro = 500'000;
        p.wallet.debt_micro = 0;
        apply(p);
        EXPECT_TRUE(w().get_signed_in());
        EXPECT_EQ(text(prop("account_name")), "Ada");
        EXPECT_EQ(flag("google_bound"), c.google);
        EXPECT_EQ(flag("phone_bound"), c.phone);
        EXPECT_EQ(text(prop("account_id")), "u1");
        EXPECT_EQ(text(prop("available_balance_text")), "可用余额 ¥1.235");
        EXPECT_EQ(text(prop("balance_text")), "¥1.235");
        EXPECT_EQ(text(prop("balance_breakdown_text")), "余额 ¥2.000 · 已预留 ¥0.500 · 待冲抵 ¥0.000");
        EXPECT_EQ(w().get_access_mode(), ui::AccessMode::Managed);
    }
    EXPECT_EQ(text(prop("account_detail_text")), "Vokari 账号 · u1");
}

TEST_F(AccountStatusTest, AnotherAccountClearsTheRechargeLinkShown) {
    account::Profile p = funded_profile();
    apply(p);
    w().set_recharge_link(QStringLiteral("https://pay/link"));
    // The same account written again keeps the link; the changed id below is what clears it.
    apply(p);
    EXPECT_EQ(text(prop("recharge_link")), "https://pay/link");
    p.user.id = "u2";
    apply(p);
    EXPECT_TRUE(text(prop("recharge_link")).empty());
    EXPECT_EQ(text(prop("account_id")), "u2");
}

TEST_F(AccountStatusTest, PersonalKeyReadyFollowsModeAndTheSelectedServicesKey) {
    struct Case {
        const char* name;
        bool personal;
        api::ProviderKind provider;
        std::array<bool, 4> keys;
        bool ready;
    };
    // Each service has its slot in the keys: Doubao the first, Gemini the second, Qwen the last.
    // Ready needs personal mode and a key in the selected service's own slot; a key in another
    // slot does not help.
    const Case cases[] = {
        {"managed with a key", false, api::ProviderKind::Doubao, {true, true, true, true}, false},
        {"personal, Qwen key present", true, api::ProviderKind::Qwen, {false, false, false, true}, true},
        {"personal, only another service's key", true, api::ProviderKind::Qwen, {true, false, false, false}, false},
        {"Gemini with its key: ready, yet not open", true, api::ProviderKind::Gemini, {false, true, false, false}, true},
        {"code 7 takes the Doubao key", true, actions::provider_of(static_cast<ui::ServiceProvider>(7)), {true, false, false, false}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        apply(funded_profile(), c.personal, c.provider, c.keys);
        EXPECT_EQ(flag("personal_key_ready"), c.ready);
        EXPECT_EQ(w().get_access_mode(), c.personal ? ui::AccessMode::PersonalKey : ui::AccessMode::Managed);
    }
}

// The start button says what the account leaves in the way of a meeting's start, by the start's
// own admission rule, before any click; only a service that is not open offers nothing to click.
TEST_F(AccountStatusTest, TheStartButtonSaysWhyAStartCannotHappen) {
    constexpr auto D = api::ProviderKind::Doubao, G = api::ProviderKind::Gemini, Q = api::ProviderKind::Qwen;
    // The true at the end marks the update as required. It is asked for in personal mode as well,
    // where the user's own key would otherwise allow a start.
    const auto required_update = [](account::Profile& p) {
        p.client_update = account::Notice{"n1", {"9.1.0", 7}, "Update", "", "", true};
    };
    // The reserve for one minute is 1000 and 999 can be spent, so a managed start lacks a single
    // unit. With a personal key the same wallet does not matter.
    const auto one_short = [](account::Profile& p) {
        p.reserve_window_ms = 60000;
        for (auto& [model, price] : p.model_prices) price.micro_per_minute_per_stream = 1000;
        p.wallet.balance_micro = p.wallet.available_micro = 999;
        p.wallet.reserved_micro = p.session_reserved_micro = 0;
    };
    // Below the 1000 ms minimum no reserve can be worked out, so the button speaks of a service
    // not yet open and not of missing funds.
    const auto no_window = [](account::Profile& p) { p.reserve_window_ms = 999; };
    const auto as_is = [](account::Profile&) {};
    struct Case {
        const char* name;
        bool signed_in;
        std::function<void(account::Profile&)> change;
        bool personal;
        api::ProviderKind provider;
        std::array<bool, 4> keys;
        const char* zh;
        const char* en;
        bool enabled;
    };
    const Case cases[] = {
        {"signed out", false, as_is, false, D, {}, "登录后开始翻译", "Sign in to start translation", true},
        {"funded", true, as_is, false, D, {}, "开始翻译", "Start", true},
        {"funds one short of the reserve", true, one_short, false, Q, {}, "充值后开始翻译", "Top up to start translation", true},
        {"no reserve window", true, no_window, false, D, {}, "服务暂未开放", "The service is not available yet", false},
        {"no managed price for Gemini", true, as_is, false, G, {}, "服务暂未开放", "The service is not available yet", false},
        {"required update", true, required_update, false, D, {}, "请先升级 Vokari 客户端",
         "Please update the Vokari client first.", true},
        {"required update wins in personal mode", true, required_update, true, D, {true, false, false, false},
         "请先升级 Vokari 客户端", "Please update the Vokari client first.", true},
        {"own key missing", true, as_is, true, Q, {true, false, false, false}, "设置密钥以开始", "Set key to start", true},
        {"own key needs no funds", true, one_short, true, Q, {false, false, false, true}, "开始翻译", "Start", true},
    };
    // Routes are marked ready so that what still stands in the way of a start is the account's
    // doing. The last line of the test puts this back.
    w().write_for_test("routes_ready", true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        account::Profile p = funded_profile();
        c.change(p);
        apply(c.signed_in ? std::optional(p) : std::nullopt, c.personal, c.provider, c.keys);
        // Lowered after the write, so the button's update text cannot come from this flag.
        w().set_update_available(false);
        // The language changes without another write of the account, so the button's text has to
        // follow it by itself.
        for (const bool english : {false, true}) {
            w().set_english_ui(english);
            const auto button = w().session_controller().session_button();
            EXPECT_EQ(text(button.text), english ? c.en : c.zh);
            EXPECT_EQ(button.enabled, c.enabled);
        }
        // Back to Chinese, which the checks after the loop expect.
        w().set_english_ui(false);
    }
    // A failed account check asks for a retry until the next profile is shown.
    apply(funded_profile());
    w().account_controller().show_profile_check_failed(QStringLiteral("网络错误"), false);
    EXPECT_EQ(text(w().session_controller().session_button().text),
              "账户校验失败，请重试");
    // A fresh profile lifts the failed check, and the start text comes back.
    apply(funded_profile());
    EXPECT_EQ(text(w().session_controller().session_button().text), "开始翻译");
    w().write_for_test("routes_ready", false);
}

TEST_F(AccountStatusTest, ClientUpdateBannerAnnouncesEachReleaseOnce) {
    account::Profile p = funded_profile();
    p.client_update = account::Notice{"n1", {"9.1.0", 7}, "Update", "Faster captions", official_page("/d/v.exe"), false};
    apply(p);
    EXPECT_TRUE(flag("update_available"));
    EXPECT_FALSE(flag("update_required"));
    // The release is remembered as user id and version together, which is how a later write can
    // tell that this account has already been told.
    EXPECT_EQ(text(w().navigation().update_version()), "u1:9.1.0");
    EXPECT_EQ(text(prop("update_page_url")), official_page("/d/v.exe"));
    EXPECT_EQ(text(prop("update_notes")), "Faster captions");

    // Dismissed: the same release is not announced again by the next write.
    w().set_update_available(false);
    // The lowered flag is all the writer sees of a dismissal; the remembered version is what keeps
    // the banner down.
    apply(p);
    EXPECT_FALSE(flag("update_available"));

    // The same release announced again as required takes over at once; while it is up a refresh
    // keeps its error line.
    p.client_update->required = true;
    apply(p);
    EXPECT_TRUE(flag("update_available"));
    EXPECT_TRUE(flag("update_required"));
    w().set_update_error_text(QStringLiteral("升级下载地址无效"));
    apply(p);
    EXPECT_EQ(text(prop("update_error_text")), "升级下载地址无效");
    // Dismissed again and made optional again, so the next part starts with nothing on show.
    w().set_update_available(false);
    w().set_update_error_text(QString());
    p.client_update->required = false;

    // An optional release waits while a session runs.
    p.client_update->latest.version = "9.2.0";
    // The new version matters: with 9.1.0 the banner would stay down because it had been
    // dismissed, and the test would say nothing about the running session.
    w().set_session_active(true);
    apply(p);
    EXPECT_FALSE(flag("update_available"));
    EXPECT_TRUE(w().get_session_active());

    // A required one is announced at once and ends the session.
    p.client_update->required = true;
    // Still 9.2.0, which was held back as an optional release; once required it no longer waits
    // for the session to end.
    apply(p);
    EXPECT_TRUE(flag("update_available"));
    EXPECT_TRUE(flag("update_required"));
    EXPECT_FALSE(w().get_session_active());

    // Without a notice the banner goes.
    p.client_update.reset();
    // The profile now has no notice at all, so the remembered version and the page address go
    // together with both flags.
    apply(p);
    EXPECT_FALSE(flag("update_available"));
    EXPECT_FALSE(flag("update_required"));
    EXPECT_TRUE(text(w().navigation().update_version()).empty());
    EXPECT_TRUE(text(prop("update_page_url")).empty());
}

// A required update ends what runs through the program's own stop steps, each only where its
// session runs; an optional one stops nothing.
TEST_F(AccountStatusTest, ARequiredUpdateEndsWhatRunsThroughItsStopSteps) {
    struct Case {
        const char* name;
        bool required;
        bool meeting;
        bool venue;
    };
    const Case cases[] = {
        {"required, meeting running", true, true, false},
        {"required, venue live", true, false, true},
        {"required, nothing running", true, false, false},
        {"optional, meeting running", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int meeting_stops = 0, venue_stops = 0;
        // Counts the calls and stops nothing itself, so the test sees which steps were asked for.
        const wiring::SessionStops stops{[&] { ++meeting_stops; }, [&] { ++venue_stops; }};
        // Each row announces 9.9.0; without this a row would start with the release that the row
        // before left behind.
        w().navigation().withdraw_update_notice();
        w().set_session_active(c.meeting);
        w().set_venue_live(c.venue);
        account::Profile p = funded_profile();
        p.client_update = account::Notice{"n", {"9.9.0", 1}, "Update", "m", official_page("/d"), c.required};
        wiring::apply_account_status(w(), p, false, api::ProviderKind::Doubao, {}, stops);
        EXPECT_EQ(meeting_stops, c.required && c.meeting ? 1 : 0);
        EXPECT_EQ(venue_stops, c.required && c.venue ? 1 : 0);
        // The counting step leaves the window alone, so the falling flag shows that it is lowered
        // apart from that step.
        EXPECT_EQ(w().get_session_active(), c.meeting && !c.required);
    }
    w().set_venue_live(false);
}

// ---- the account's web pages against the service ----------------------------------------------

TEST(RechargeLinks, CacheIsPerUserUntilExpiry) {
    struct Case {
        const char* name;
        std::string user;
        std::int64_t expires;
        std::int64_t now;
        bool usable;
    };
    // An expiry of 0 or less means the link does not expire. The moment of expiry already counts
    // as past: with expiry 1000 the link is usable at 999 and no longer at 1000.
    const Case cases[] = {
        {"never expires", "u1", 0, 9'000'000'000'000, true},
        {"negative never expires", "u1", -1, 5, true},
        {"before expiry", "u1", 1000, 999, true},
        {"at expiry", "u1", 1000, 1000, false},
        {"another user", "u2", 0, 5, false},
        {"signed out", "", 0, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wiring::RechargeLinkCache cache;
        // The link is stored for u1 in each row, so what varies is who asks, the expiry and the
        // clock.
        cache.store({"https://x/account/recharge", "u1", c.expires});
        EXPECT_EQ(cache.usable(c.user, c.now).has_value(), c.usable);
        // The result tells whether a link was dropped. It follows the same boundary as usable, and
        // links without an expiry stay.
        EXPECT_EQ(cache.drop_expired(c.now), c.expires > 0 && c.now >= c.expires);
    }
}

TEST(RechargeLinks, OnlyHttpsPagesOnTheProductsHostsOpen) {
    // The service in this test sits on port 8443, which counts for its host alone: the official
    // hosts are held to 443.
    const auto service = account::parse_url("https://127.0.0.1:8443").value();
    const auto [cn, sg] = api::official_web_hosts();
    struct Case {
        std::string url;
        bool open;
    };
    // The service's pages have to match it in scheme, host and port, and credentials are refused
    // even on the right host. In the long row the 2048 letters come on top of the origin, which
    // takes the address past 2048 bytes. The last row begins with a hyphen, so its scheme is not
    // https.
    const Case cases[] = {
        {"https://127.0.0.1:8443/account/recharge?intent=x", true},
        {"https://" + std::string(sg) + "/account/usage", true},
        {"https://" + std::string(cn) + ":443/account/usage", true},
        {"https://" + std::string(cn) + ":8443/account/usage", false},
        {"https://127.0.0.1:9443/account/recharge", false},
        {"http://127.0.0.1:8443/account/recharge", false},
        {"https://evil.example/account/recharge", false},
        {"https://user:pw@127.0.0.1:8443/account/recharge", false},
        {"file:///etc/passwd", false},
        {"https://127.0.0.1:8443/account/recharge?x=\x01", false},
        {"https://127.0.0.1:8443/" + std::string(2048, 'a'), false},
        {"-https://127.0.0.1:8443/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(wiring::openable_service_page(c.url, service), c.open) << c.url;
}

// The tests use the real sign-in steps through sign_in, move now_ms by hand as their clock, and
// read from opened and refreshes what the pages asked for.
class AccountPagesTest : public AccountClientTest {
protected:
    void SetUp() override {
        // Goes straight to HandlerTest::SetUp; the account client is attached by the next line
        // under this fixture's own name.
        HandlerTest::SetUp();
        attach_account_client("account-pages");

        // Start-up's own wiring, with a recording browser.
        area.wire(w(), *ctx, *flows);
        // The pages share link, generation and follow with the sign-in flows, so both work on the
        // same account state.
        pages = std::make_shared<wiring::AccountPages>();
        pages->link = link;
        pages->generation = flows->generation;
        pages->follow = flows->follow;
        // The cache is the area's own, which is emptied at sign-out; a separate one here would
        // keep a link of the account that left.
        pages->recharge_link = area.recharge_link();
        // Reads the member at each call, so a test can move the clock after set-up.
        pages->now_ms = [this] { return now_ms; };
        // Notes the address even when browser_error makes the attempt fail, so opened counts
        // attempts and not successes. done runs before this returns, which lets a test check the
        // outcome right after a call that needs no request. If the window is gone, done is not
        // called.
        pages->open = [this](ui::MainWindowWeak window, std::string url, auto done) {
            opened.push_back(url);
            if (auto sw = window.upgrade()) done(*sw, browser_error);
        };
        pages->refresh_profile = [this](const ui::MainWindow&) { ++refreshes; };

        // Fills in what sign_in relies on: text-message sign-in on offer, the form idle and a
        // number entered.
        w().set_sms_sign_in_available(true);
        w().set_phone_login_busy(false);
        w().set_account_notice(QString());
        w().set_recharge_link(QString());
        w().set_update_error_text(QString());
        w().write_for_test("phone_country_code", QStringLiteral("+86"));
        w().write_for_test("phone_number", QStringLiteral("13800001234"));
    }
    void TearDown() override {
        // Results still on their way would find this fixture gone.
        EXPECT_TRUE(pump_until([this] { return !link->busy(); }));
        // With the link idle, posted results may still be queued that refer to this fixture, so
        // they are let through before the home folder is removed.
        settle();
        std::filesystem::remove_all(home);
    }

    // Asks for a code, then enters it; each step is over when the busy flag falls, and the second
    // must not begin earlier. The asserts leave this helper only, so the calling test runs on
    // after a failed sign-in.
    void sign_in() {
        actions::send_sms_code(w(), flows);
        ASSERT_TRUE(pump_until([] { return !w().get_phone_login_busy(); }));
        w().write_for_test("sms_code", QStringLiteral("123456"));
        actions::verify_sms_code(w(), flows);
        ASSERT_TRUE(pump_until([] { return !w().get_phone_login_busy(); }));
        ASSERT_TRUE(w().get_signed_in()) << text(prop("phone_login_message"));
        // wait_opened stops at any notice, so one left over from signing in has to go.
        w().set_account_notice(QString());
    }
    // Stops early when a notice appears, so a refusal fails without a long wait and the notice can
    // be printed. The result is true only if n addresses were opened, whether or not a notice is
    // up.
    bool wait_opened(std::size_t n) {
        return pump_until([&] { return opened.size() >= n || !text(prop("account_notice")).empty(); }) &&
               opened.size() >= n;
    }
    std::string shown(const char* name) const { return text(prop(name)); }
    // The address with the intent that the fake service hands out, used as the expected value.
    std::string recharge_page() const { return peer.base_url() + "/account/recharge?intent=rci_abcdefghijklmnop"; }

    // The link belongs to a base class, so it exists before this member is built from it.
    wiring::AccountArea area{link};
    std::shared_ptr<wiring::AccountPages> pages;
    std::vector<std::string> opened;
    std::optional<std::string> browser_error;
    std::int64_t now_ms = 1'000'000;
    int refreshes = 0;
};

// Two clicks on "Top up" before the link comes: one request, one page opened.
TEST_F(AccountPagesTest, ASecondRechargeClickWhileTheLinkIsRequestedStartsNothing) {
    sign_in();
    // Holds the answer back for 200 ms, so that the second click falls while the first request is
    // under way.
    peer.set_delay("/v1/auth/recharge-intent", std::chrono::milliseconds(200));
    wiring::open_recharge(w(), pages);
    EXPECT_TRUE(w().account_controller().recharge_link_pending());
    wiring::open_recharge(w(), pages);
    ASSERT_TRUE(wait_opened(1)) << text(prop("account_notice"));
    // Waiting for the idle link and then settling comes before the counts, or a second request or
    // page could turn up after the check.
    ASSERT_TRUE(pump_until([this] { return !link->busy(); }));
    settle();
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(peer.requests_to("/v1/auth/recharge-intent").size(), 1u);
    EXPECT_FALSE(w().account_controller().recharge_link_pending());

    // Once the answer came, the next click goes ahead.
    wiring::open_recharge(w(), pages);
    ASSERT_TRUE(wait_opened(2)) << text(prop("account_notice"));
}

TEST_F(AccountPagesTest, RechargeIssuesOneLinkAndReusesIt) {
    sign_in();
    wiring::open_recharge(w(), pages);
    // The profile refresh and the pending follow-up for this user both happen within the click,
    // before the link has arrived.
    EXPECT_EQ(refreshes, 1);
    ASSERT_TRUE(pages->follow->pending);
    EXPECT_EQ(pages->follow->pending->user_id, "u-1001");
    ASSERT_TRUE(wait_opened(1)) << text(prop("account_notice"));
    EXPECT_EQ(opened[0], recharge_page());
    EXPECT_TRUE(text(prop("recharge_link")).empty());

    wiring::open_recharge(w(), pages);
    // No waiting here: the link is in the cache, so the page opens within the call.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], recharge_page());
    EXPECT_EQ(peer.requests_to("/v1/auth/recharge-intent").size(), 1u);

    // Sign-out forgets the link: the next recharge asks the service again.
    actions::sign_out(w(), flows, nullptr);
    ASSERT_TRUE(pump_until([this] { return shown("account_notice") == "已退出登录"; }));
    // The clock has not moved since the link was reused, so it is missing because of the sign-out
    // and not because it expired.
    EXPECT_FALSE(area.recharge_link()->usable("u-1001", now_ms));
    EXPECT_FALSE(w().get_signed_in());
}

TEST_F(AccountPagesTest, ExpiredLinkIsNeverOpened) {
    sign_in();
    peer.set_recharge_expiry(now_ms);  // expires the moment it arrives
    wiring::open_recharge(w(), pages);
    ASSERT_TRUE(pump_until([this] { return !shown("account_notice").empty(); }));
    EXPECT_EQ(text(prop("account_notice")), "充值链接已过期，请重试");
    EXPECT_TRUE(opened.empty());
    // One millisecond before its expiry a kept link would still be usable, so finding none shows
    // that it was not left in the cache.
    EXPECT_FALSE(area.recharge_link()->usable("u-1001", now_ms - 1));
}

TEST_F(AccountPagesTest, BrowserFailureShowsTheLinkForCopyingUntilItExpires) {
    sign_in();
    // Gives the link a minute to live, which the end of the test uses up by moving the clock.
    peer.set_recharge_expiry(now_ms + 60'000);
    browser_error = "无法打开系统浏览器";
    wiring::open_recharge(w(), pages);
    // The link appears in the window because the browser failed; after a successful opening it
    // stays hidden.
    ASSERT_TRUE(pump_until([this] { return !shown("recharge_link").empty(); }));
    EXPECT_EQ(text(prop("recharge_link")), recharge_page());
    // The browser's reason is the notice at the page's foot, and a background refresh of the
    // account leaves it there.
    EXPECT_EQ(text(prop("account_notice")), "无法打开系统浏览器；可复制链接或重试打开");
    // The refresh has to finish and its results have to land before the notice is looked at again,
    // or the check would prove nothing.
    actions::refresh_account_profile(w(), flows);
    ASSERT_TRUE(pump_until([this] { return !flows->profile_refresh_busy.load(); }));
    settle();
    EXPECT_EQ(text(prop("account_notice")), "无法打开系统浏览器；可复制链接或重试打开");

    // A second failure changes the wording from trying again to opening the link by hand. The
    // success after it replaces the notice and hides the link.
    wiring::reopen_browser(w(), pages);
    EXPECT_EQ(text(prop("account_notice")), "无法打开系统浏览器；可复制链接后手动打开");
    browser_error.reset();
    wiring::reopen_browser(w(), pages);
    EXPECT_EQ(text(prop("account_notice")), "已重新打开浏览器");
    EXPECT_TRUE(text(prop("recharge_link")).empty());
    // One first attempt and two more through reopen_browser, all with the single link that was
    // requested.
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_EQ(peer.requests_to("/v1/auth/recharge-intent").size(), 1u);

    // The account timer takes the shown link away once it has expired.
    w().set_recharge_link(QString::fromStdString(recharge_page()));
    // The successful opening hid the link, so the line above shows it again by hand, while the
    // cache still holds it with its expiry. The timers are given that same cache and the test's
    // clock.
    wiring::AccountTimers timers(wiring::AccountTimers::Deps{
        w().as_weak(), link, ctx->settings, ctx->personal_key_mode, area.writer(), flows->follow,
        [] { return std::chrono::steady_clock::now(); }, area.recharge_link(), [this] { return now_ms; }});
    timers.poll_account_binding();
    EXPECT_EQ(text(prop("recharge_link")), recharge_page());
    // Moves the clock exactly to the expiry, which already counts as expired.
    now_ms += 60'000;
    timers.poll_account_binding();
    EXPECT_TRUE(text(prop("recharge_link")).empty());
    // Asking for time 0, long before the expiry, still finds nothing: the timer emptied the cache
    // as well as the window.
    EXPECT_FALSE(area.recharge_link()->usable("u-1001", 0));
}

TEST_F(AccountPagesTest, ReopenWithNothingCachedAsksForANewLink) {
    sign_in();
    // A link is on show but none is cached, so there is nothing to open again. It is hidden at
    // once and a new one is requested.
    w().set_recharge_link(QStringLiteral("stale"));
    wiring::reopen_browser(w(), pages);
    EXPECT_TRUE(text(prop("recharge_link")).empty());
    ASSERT_TRUE(wait_opened(1)) << text(prop("account_notice"));
    EXPECT_EQ(opened[0], recharge_page());
}

TEST_F(AccountPagesTest, RechargePageIsOpenedAtItsOwnPathWithTheQueryKept) {
    sign_in();
    // The path and fragment are replaced or dropped and the query is kept:
    // /elsewhere?intent=rci_x#top becomes /account/recharge?intent=rci_x. The expiry of 0 keeps
    // the clock out of this test.
    wiring::open_recharge_page(w(), pages, {peer.base_url() + "/elsewhere?intent=rci_x#top", "u-1001", 0});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], peer.base_url() + "/account/recharge?intent=rci_x");

    struct Case {
        const char* name;
        std::string url;
    };
    const Case refused[] = {
        {"not an address", "recharge please"},
        {"plain http", "http://127.0.0.1:" + std::to_string(peer.port()) + "/account/recharge"},
        {"a foreign host", "https://pay.example.test/account/recharge"},
        {"credentials", "https://a:b@127.0.0.1:" + std::to_string(peer.port()) + "/account/recharge"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, or the notice of the row before would satisfy the check.
        w().set_account_notice(QString());
        wiring::open_recharge_page(w(), pages, {c.url, "u-1001", 0});
        EXPECT_EQ(text(prop("account_notice")), "充值网页地址无效");
    }
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(AccountPagesTest, WithoutTheServiceNothingOpens) {
    // The copy keeps the recording browser and gets a link with no client attached, so pages
    // itself is left unchanged.
    auto offline = std::make_shared<wiring::AccountPages>(*pages);
    offline->link = std::make_shared<wiring::AccountLink>();
    wiring::open_recharge(w(), offline);
    EXPECT_EQ(text(prop("account_notice")), "Vokari 服务不可用");
    w().set_account_notice(QString());
    wiring::reopen_browser(w(), offline);
    EXPECT_EQ(text(prop("account_notice")), "Vokari 服务不可用");
    EXPECT_TRUE(opened.empty());

    // The usage page falls back to the official web site.
    wiring::open_usage_page(w(), offline);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], official_page("/account/usage"));
}

TEST_F(AccountPagesTest, UsagePageIsTheServicesOwn) {
    wiring::open_usage_page(w(), pages);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], peer.base_url() + "/account/usage");
    EXPECT_TRUE(text(prop("account_notice")).empty());
    // From here on attempts are recorded but fail, so opened grows while the address stays in the
    // window.
    browser_error = "无法打开系统浏览器";
    wiring::open_usage_page(w(), pages);
    // Not opened: the address is there to copy, and "Open again" hands it back.
    const std::string usage = peer.base_url() + "/account/usage";
    EXPECT_EQ(text(prop("usage_page_link")), usage);
    EXPECT_TRUE(text(prop("account_notice")).empty());
    wiring::reopen_page_link(w(), pages, usage);
    EXPECT_EQ(text(prop("usage_page_link")), usage);
    browser_error.reset();
    wiring::reopen_page_link(w(), pages, usage);
    EXPECT_TRUE(text(prop("usage_page_link")).empty());
    // Two calls to open_usage_page and two to reopen_page_link, the failed ones included.
    EXPECT_EQ(opened.size(), 4u);
}

TEST_F(AccountPagesTest, OnlyTheProgramsOwnPagesOpenAgain) {
    sign_in();
    struct Case {
        const char* name;
        std::string link;
        bool opens;
    };
    // The service, Google's sign-in and the official sites pass. The other rows fail by host,
    // scheme, credentials or form, even where the host itself would be accepted.
    const Case cases[] = {
        {"the service's usage page", peer.base_url() + "/account/usage", true},
        {"Google's sign-in", "https://accounts.google.com/o/oauth2/v2/auth?state=s", true},
        {"an official site", official_page("/account/usage"), true},
        {"a foreign host", "https://pay.example.test/account/usage", false},
        {"plain http", "http://127.0.0.1:" + std::to_string(peer.port()) + "/account/usage", false},
        {"credentials", "https://a:b@accounts.google.com/", false},
        {"not an address", "open me", false},
        {"a line break", "https://accounts.google.com/\nx", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        // A failing browser tells the two outcomes apart: an allowed address is tried and stays to
        // be copied, a refused one is not tried and is removed.
        browser_error = "无法打开系统浏览器";
        w().set_google_page_link(QString::fromStdString(c.link));
        wiring::reopen_page_link(w(), pages, c.link);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        // Refused, or still not opened: a refused address is never left to copy.
        EXPECT_EQ(text(prop("google_page_link")), c.opens ? c.link : "");
    }
}

TEST_F(AccountPagesTest, AServiceWithoutHttpsSendsTheUsagePageToTheOfficialSite) {
    account::AccountClientOptions options;
    // The fake service's own port under plain http. The client can be created with it, but the
    // usage page must be https, so the official site takes its place.
    options.base_url = "http://127.0.0.1:" + std::to_string(peer.port());
    auto made = account::AccountClient::create(std::move(options));
    ASSERT_TRUE(made) << made.error();
    auto plain = std::make_shared<wiring::AccountPages>(*pages);
    plain->link = std::make_shared<wiring::AccountLink>();
    plain->link->attach(std::move(made).value());
    wiring::open_usage_page(w(), plain);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], official_page("/account/usage"));
}

TEST_F(AccountPagesTest, DownloadOpensOnlyOfficialAddresses) {
    struct Case {
        const char* name;
        std::string url;
        bool required;
        std::optional<std::string> browser_error;
        bool opens;
        const char* error;
        bool available_after;
    };
    // A successful opening puts an optional update's banner away, while a required one stays up. A
    // refused address or a browser failure also keeps the banner, so the user can try again.
    const Case cases[] = {
        {"empty address", "", false, std::nullopt, false, "升级下载地址无效", true},
        {"foreign host", "https://downloads.example.test/v.exe", false, std::nullopt, false, "升级下载地址无效", true},
        {"another port", official_page(":8443/v.exe"), false, std::nullopt, false, "升级下载地址无效", true},
        {"optional update dismissed", official_page("/v.exe"), false, std::nullopt, true, "", false},
        {"required update stays", official_page("/v.exe"), true, std::nullopt, true, "", true},
        {"browser failure", official_page("/v.exe"), false, "无法打开系统浏览器", true, "无法打开系统浏览器", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        browser_error = c.browser_error;
        w().set_update_available(true);
        w().set_update_required(c.required);
        w().set_update_page_url(QString::fromStdString(c.url));
        // A leftover text shows that a successful attempt clears the line: those rows expect it
        // empty, not unchanged.
        w().set_update_error_text(QStringLiteral("before"));
        wiring::download_update(w(), pages);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        EXPECT_EQ(text(prop("update_error_text")), c.error);
        EXPECT_EQ(w().state_holder("update_available")->property("update_available").toBool(), c.available_after);
    }
}

TEST_F(AccountPagesTest, SignInOptionsAnnounceOnlyARequiredUpdate) {
    // Builds the service's answer as JSON text. Version 99.0.0 is far above this client's, so the
    // two answers differ only in whether the update is required.
    const auto notice = [](bool required) {
        return nlohmann::json{{"id", "rel-9"},
                              {"latest", {{"version", "99.0.0"}, {"build", 1}}},
                              {"title", "Update"},
                              {"message", "Please update"},
                              {"download_url", official_page("/download/vokari.exe")},
                              {"required", required}}
            .dump();
    };
    w().navigation().withdraw_update_notice();
    peer.set_client_update(notice(false));
    actions::load_sign_in_options(w(), flows);
    // Nothing visible marks a notice that was held back, so the test waits for the request, then
    // for the idle link and a quiet spell, before it looks at the flag.
    ASSERT_TRUE(peer.wait_requests("/v1/client-update", 1));
    ASSERT_TRUE(pump_until([this] { return !link->busy(); }));
    settle();
    EXPECT_FALSE(w().state_holder("update_available")->property("update_available").toBool());

    peer.set_client_update(notice(true));
    actions::load_sign_in_options(w(), flows);
    ASSERT_TRUE(pump_until([] { return w().state_holder("update_available")->property("update_available").toBool(); }));
    EXPECT_TRUE(w().get_update_required());
    // With nobody signed in, before-login stands where the user id would be in the remembered
    // release.
    EXPECT_EQ(text(w().navigation().update_version()), "before-login:99.0.0");
    EXPECT_EQ(text(prop("update_page_url")), official_page("/download/vokari.exe"));
    EXPECT_EQ(peer.requests_to("/v1/client-update").size(), 2u);
}

// The signed-in profile carries the notice the client-update query keeps for required updates:
// an optional one is offered once the account is read.
TEST_F(AccountPagesTest, TheSignedInProfileOffersAnOptionalUpdate) {
    const std::string page = "https://" + std::string(api::official_web_hosts().second) + "/download/vokari";
    peer.set_profile_client_update(nlohmann::json{{"id", "rel-10"},
                                                  {"latest", {{"version", "99.1.0"}, {"build", 3}}},
                                                  {"title", "Vokari 99.1"},
                                                  {"message", "Faster captions"},
                                                  {"download_url", page},
                                                  {"required", false}}
                                       .dump());
    // Lowered before signing in, so the wait below is for the flag that this sign-in raises.
    w().set_update_available(false);
    sign_in();
    ASSERT_TRUE(pump_until([] { return w().state_holder("update_available")->property("update_available").toBool(); }));
    EXPECT_FALSE(w().get_update_required());
    EXPECT_EQ(text(prop("update_title")), "Vokari 99.1");
    EXPECT_EQ(text(prop("update_page_url")), page);
}

TEST_F(AccountPagesTest, KeyAndServiceChangesRewriteTheAreaFromTheSharedChoice) {
    sign_in();
    // The choice is kept in ctx, and status_changed carries it to the window, so it is called
    // again after each change.
    ctx->personal_key_mode->set(true);
    ctx->selected_provider->set(api::ProviderKind::Qwen);
    ctx->provider_keys->set({false, false, false, false});
    ASSERT_TRUE(ctx->account);
    ctx->account->status_changed(w());
    EXPECT_FALSE(w().state_holder("personal_key_ready")->property("personal_key_ready").toBool());
    // Just the last slot, Qwen's key, changes between the two checks, so the flag turns on that
    // alone.
    ctx->provider_keys->set({false, false, false, true});
    ctx->account->status_changed(w());
    EXPECT_TRUE(w().state_holder("personal_key_ready")->property("personal_key_ready").toBool());
    // The account read at sign-in is still on show, so the rewrite did not fall back to the
    // signed-out view.
    EXPECT_EQ(text(prop("account_id")), "u-1001");
}

}  // namespace
}  // namespace handler_test
