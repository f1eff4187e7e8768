// The account and sign-in screens' controller without a window: what each action writes, and
// which request the application hears, with the states as the action left them.
#include "vokari/ui/account_controller.hpp"

#include "vokari/ui/account_page_state.hpp"
#include "vokari/ui/contact_state.hpp"
#include "vokari/ui/devices_state.hpp"
#include "vokari/ui/dialogs_state.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/session_state.hpp"
#include "vokari/ui/setup_state.hpp"
#include "vokari/ui/voices_state.hpp"
#include "vokari/ui/settings_controller.hpp"
#include "vokari/ui/account_state.hpp"
#include "vokari/ui/settings_state.hpp"
#include "vokari/ui/shell_state.hpp"
#include "vokari/ui/venue_state.hpp"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vokari::ui {
namespace {

struct SignInScreens {
    // The navigation, which makes the shell's states the sign-in reads.
    NavigationController navigation;
    ShellState& shell = navigation.shell_for_test();
    // The settings window's own controller, which the sign-in's opens it through, with the states
    // it makes.
    SettingsController settings_window;
    SettingsState& settings = settings_window.settings_for_test();
    VenueScreenState venue;
    // The controller under test, with the account's and the account page's states it makes.
    AccountController actions{shell, settings, venue};
    AccountState& account = actions.account_for_test();
    AccountPageState& page = actions.account_page_for_test();
    SignInScreens() { actions.set_settings_controller(&settings_window); }
};

using Request = void (AccountController::*)();

// Google's request clears the phone sign-in's message, the code's and the check's the account
// notice; each request is heard once the message is gone.
TEST(AccountControllerTest, TheLandingsRequestsClearTheirMessageFirst) {
    struct Case {
        const char* name;
        void (AccountController::*action)();
        Request request;
        bool clears_phone_message;
    };
    const std::vector<Case> cases = {
        {"Google", &AccountController::sign_in_with_google, &AccountController::google_sign_in_requested, true},
        {"send the code", &AccountController::send_sms_code, &AccountController::sms_code_requested, false},
        {"check the code", &AccountController::verify_sms_code, &AccountController::sms_check_requested, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignInScreens s;
        s.account.set_phone_login_message(QStringLiteral("Code sent"));
        s.account.set_account_notice(QStringLiteral("Signed out"));
        std::vector<QString> seen;
        QObject::connect(&s.actions, c.request, [&] {
            seen.push_back(s.account.phone_login_message() + QLatin1Char('|') + s.account.account_notice());
        });
        (s.actions.*c.action)();
        const QString left = c.clears_phone_message ? QStringLiteral("|Signed out") : QStringLiteral("Code sent|");
        EXPECT_EQ(seen, std::vector<QString>{left});
    }
}

// The account page's own buttons are handed on as pressed, each as its one request, and write no
// account state: the program answers them.
TEST(AccountControllerTest, TheAccountPagesButtonsAreHandedOnAsPressed) {
    struct Case {
        const char* name;
        void (AccountController::*action)();
        Request request;
    };
    const std::vector<Case> cases = {
        {"link Google", &AccountController::bind_google, &AccountController::google_bind_requested},
        {"link a phone", &AccountController::open_phone_bind, &AccountController::phone_bind_requested},
        {"the link's code", &AccountController::send_bind_sms_code, &AccountController::bind_code_requested},
        {"the link's confirmation", &AccountController::confirm_phone_bind, &AccountController::phone_bind_confirm_requested},
        {"sign out", &AccountController::sign_out, &AccountController::sign_out_requested},
        {"recharge", &AccountController::open_recharge, &AccountController::recharge_requested},
        {"the usage page", &AccountController::open_usage_page, &AccountController::usage_page_requested},
        {"the browser again", &AccountController::reopen_browser, &AccountController::browser_reopen_requested},
        {"the update's download", &AccountController::download_update, &AccountController::update_download_requested},
        {"the profile again", &AccountController::refresh_profile, &AccountController::profile_refresh_requested},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignInScreens s;
        s.account.set_account_notice(QStringLiteral("Signed in"));
        QSignalSpy heard(&s.actions, c.request);
        (s.actions.*c.action)();
        EXPECT_EQ(heard.count(), 1);
        EXPECT_EQ(s.account.account_notice(), QStringLiteral("Signed in"));
    }
    SignInScreens s;
    QSignalSpy links(&s.actions, &AccountController::page_link_reopen_requested);
    s.actions.reopen_page_link(QStringLiteral("https://example.test/usage"));
    ASSERT_EQ(links.count(), 1);
    EXPECT_EQ(links.at(0).at(0).toString(), QStringLiteral("https://example.test/usage"));
}

// Cancel withdraws what the dialog was opened for: a link in progress is cancelled as a link,
// anything else as a sign-in; the dialog closes after the request, back at any method.
TEST(AccountControllerTest, CancelCancelsTheFlowOfTheDialog) {
    struct Case {
        SignInMethod method;
        Request request;
    };
    for (const Case& c : {Case{SignInMethod::AnyMethod, &AccountController::sign_in_cancel_requested},
                          Case{SignInMethod::LinkGoogle, &AccountController::google_bind_cancel_requested},
                          Case{SignInMethod::LinkPhone, &AccountController::google_bind_cancel_requested}}) {
        SCOPED_TRACE(static_cast<int>(c.method));
        SignInScreens s;
        s.account.set_login_method(c.method);
        s.account.set_sign_in_dialog_open(true);
        QSignalSpy sign_in(&s.actions, &AccountController::sign_in_cancel_requested);
        QSignalSpy link(&s.actions, &AccountController::google_bind_cancel_requested);
        bool open_at_request = false;
        QObject::connect(&s.actions, c.request, [&] { open_at_request = s.account.sign_in_dialog_open(); });
        s.actions.cancel_sign_in();
        EXPECT_EQ(sign_in.count() + link.count(), 1);
        EXPECT_TRUE(open_at_request);
        EXPECT_FALSE(s.account.sign_in_dialog_open());
        EXPECT_EQ(s.account.login_method(), SignInMethod::AnyMethod);
    }
}

TEST(AccountControllerTest, OpeningSignInAsksForTheMethodsOfAnOpenDialog) {
    SignInScreens s;
    s.account.set_login_method(SignInMethod::LinkPhone);
    bool open_for_any = false;
    QObject::connect(&s.actions, &AccountController::sign_in_options_requested, [&] {
        open_for_any = s.account.sign_in_dialog_open() && s.account.login_method() == SignInMethod::AnyMethod;
    });
    s.actions.open_sign_in();
    EXPECT_TRUE(open_for_any);
}

// The program's openings and closings of the dialog: a link opens on its method, a start that
// needs a sign-in opens the form as it is and asks for the methods once the dialog is open, and a
// finished sign-in or link closes it back at any method.
TEST(AccountControllerTest, TheProgramsDialogCallsLeaveTheFormForWhatFollows) {
    struct Case {
        const char* name;
        std::function<void(AccountController&)> call;
        bool open;
        SignInMethod method;
        int option_requests;
    };
    const std::vector<Case> cases = {
        {"link Google", [](AccountController& a) { a.open_link_dialog(SignInMethod::LinkGoogle); }, true,
         SignInMethod::LinkGoogle, 0},
        {"link a phone", [](AccountController& a) { a.open_link_dialog(SignInMethod::LinkPhone); }, true,
         SignInMethod::LinkPhone, 0},
        {"a start that needs a sign-in", [](AccountController& a) { a.ask_for_sign_in(); }, true, SignInMethod::LinkPhone, 1},
        {"a sign-in or a link done", [](AccountController& a) { a.close_sign_in_dialog(); }, false, SignInMethod::AnyMethod,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignInScreens s;
        s.account.set_login_method(SignInMethod::LinkPhone);
        s.account.set_sign_in_dialog_open(!c.open);
        int asked_while_open = 0;
        QObject::connect(&s.actions, &AccountController::sign_in_options_requested,
                         [&] { asked_while_open += s.account.sign_in_dialog_open() ? 1 : 0; });
        c.call(s.actions);
        EXPECT_EQ(s.account.sign_in_dialog_open(), c.open);
        EXPECT_EQ(s.account.login_method(), c.method);
        EXPECT_EQ(asked_while_open, c.option_requests);
    }
}

TEST(AccountControllerTest, TheUsageViewSyncsOnlyASignedInAccount) {
    for (const bool signed_in : {true, false}) {
        SCOPED_TRACE(signed_in);
        SignInScreens s;
        s.account.set_signed_in(signed_in);
        QSignalSpy sync(&s.actions, &AccountController::account_sync_requested);
        s.actions.open_usage_view();
        EXPECT_EQ(s.settings.settings_page(), SettingsPage::ApiUsagePage);
        EXPECT_TRUE(s.settings.settings_visible());
        EXPECT_EQ(sync.count(), signed_in ? 1 : 0);
        s.actions.show_service_page();
        EXPECT_EQ(s.settings.settings_page(), SettingsPage::ServicePage);
    }
}

TEST(AccountControllerTest, TheLanguageSwitchKeepsTheLanguageItSwitchedTo) {
    SignInScreens s;
    // The interface language is the navigation's, which the toggle hands the change to.
    SessionState session;
    SetupState setup;
    DevicesState devices;
    VoicesState voices;
    s.navigation.set_peers(WindowActionStates{&session, &s.account, &setup, &devices, &s.shell, &s.venue, &voices,
                                              &s.settings, &s.navigation.dialogs()},
                           PeerControllers{});
    s.actions.set_navigation(&s.navigation);
    s.shell.set_english_ui(false);
    QSignalSpy kept(&s.actions, &AccountController::ui_language_requested);
    s.actions.toggle_language();
    s.actions.toggle_language();
    ASSERT_EQ(kept.count(), 2);
    EXPECT_TRUE(kept.at(0).at(0).toBool());
    EXPECT_FALSE(kept.at(1).at(0).toBool());
    EXPECT_FALSE(s.shell.english_ui());
}

TEST(AccountControllerTest, TheFieldsWriteWhatWasTyped) {
    SignInScreens s;
    s.actions.edit_country_code(QStringLiteral("+65"));
    s.actions.edit_phone_number(QStringLiteral("8123 4567"));
    s.actions.edit_sms_code(QStringLiteral("123456"));
    s.actions.set_demo_playing(false);
    EXPECT_EQ(s.account.phone_country_code(), QStringLiteral("+65"));
    EXPECT_EQ(s.account.phone_number(), QStringLiteral("8123 4567"));
    EXPECT_EQ(s.account.sms_code(), QStringLiteral("123456"));
    EXPECT_FALSE(s.account.landing_demo_playing());
}

// Every end of a phone step lets the form go again, whichever way it ended; the line says what
// the end says, and an end that has nothing to say leaves the step's own line.
TEST(AccountControllerTest, EveryEndOfAPhoneStepLetsTheFormGo) {
    struct Case {
        const char* name;
        std::function<void(AccountController&)> end;
        PhoneLoginStep step;
        QString line;
    };
    const QString sending = QStringLiteral("正在发送验证码…");
    const std::vector<Case> cases = {
        {"its answer no longer awaited", [](AccountController& a) { a.phone_login_ended(); }, PhoneLoginStep::SendingCode,
         sending},
        {"the code sent", [](AccountController& a) { a.show_code_sent(60, QStringLiteral("sent")); },
         PhoneLoginStep::CodeSent, QStringLiteral("sent")},
        {"given up", [](AccountController& a) { a.show_phone_login_failed(QStringLiteral("timed out")); },
         PhoneLoginStep::Refused, QStringLiteral("timed out")},
        {"the links cancelled", [](AccountController& a) { a.links_cancelled(); }, PhoneLoginStep::SendingCode, sending},
        {"signed out", [](AccountController& a) { a.signing_out(); }, PhoneLoginStep::SendingCode, sending},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignInScreens s;
        s.actions.phone_login_started(PhoneLoginStep::SendingCode, sending);
        ASSERT_TRUE(s.account.phone_login_busy());
        c.end(s.actions);
        EXPECT_FALSE(s.account.phone_login_busy());
        EXPECT_EQ(s.account.phone_login_step(), c.step);
        EXPECT_EQ(s.account.phone_login_message(), c.line);
    }
    SignInScreens s;
    s.actions.show_code_sent(60, QStringLiteral("sent"));
    EXPECT_EQ(s.account.sms_cooldown(), 60);
}

// The signed-out view empties the pages shown for copying, but not the page of a Google sign-in
// that still waits; signed in, the recharge link stays only for the account it was issued for.
TEST(AccountControllerTest, ThePagesShownForCopyingBelongToTheirFlowAndAccount) {
    for (const bool waiting : {true, false}) {
        SCOPED_TRACE(waiting);
        SignInScreens s;
        s.account.set_google_sign_in_pending(waiting);
        s.page.set_google_page_link(QStringLiteral("https://accounts.example/o"));
        s.page.set_recharge_link(QStringLiteral("https://pay.example/r"));
        s.page.set_usage_page_link(QStringLiteral("https://example.test/usage"));
        s.actions.show_signed_out();
        EXPECT_EQ(s.page.google_page_link().isEmpty(), !waiting);
        EXPECT_TRUE(s.page.recharge_link().isEmpty());
        EXPECT_TRUE(s.page.usage_page_link().isEmpty());
        EXPECT_FALSE(s.account.signed_in());
        EXPECT_EQ(s.account.account_name(), QStringLiteral("未登录"));
    }
    for (const auto& [id, kept] : {std::pair{"u1", true}, std::pair{"u2", false}}) {
        SCOPED_TRACE(id);
        SignInScreens s;
        s.account.set_account_id(QStringLiteral("u1"));
        s.page.set_recharge_link(QStringLiteral("https://pay.example/r"));
        s.actions.show_signed_in(SignedInShown{.name = QStringLiteral("Ada"), .account_id = QString::fromLatin1(id)});
        EXPECT_EQ(!s.page.recharge_link().isEmpty(), kept);
        EXPECT_EQ(s.account.account_id(), QString::fromLatin1(id));
        EXPECT_TRUE(s.account.signed_in());
    }
}

// A link's start brings up the account page under the link's dialog, with the browser's wait
// said and no old page to copy; the phone's link opens its form empty.
TEST(AccountControllerTest, ALinkStartsOnTheAccountPage) {
    struct Case {
        const char* name;
        std::function<void(AccountController&)> start;
        SignInMethod method;
    };
    for (const Case& c : {Case{"Google", [](AccountController& a) { a.google_link_started(QStringLiteral("waiting")); },
                               SignInMethod::LinkGoogle},
                          Case{"a phone", [](AccountController& a) { a.phone_link_opened(); }, SignInMethod::LinkPhone}}) {
        SCOPED_TRACE(c.name);
        SignInScreens s;
        s.settings.set_settings_page(SettingsPage::ServicePage);
        s.page.set_google_page_link(QStringLiteral("https://accounts.example/o"));
        s.account.set_sms_code(QStringLiteral("123456"));
        c.start(s.actions);
        EXPECT_EQ(s.settings.settings_page(), SettingsPage::AccountPage);
        EXPECT_TRUE(s.settings.settings_visible());
        EXPECT_TRUE(s.account.sign_in_dialog_open());
        EXPECT_EQ(s.account.login_method(), c.method);
        const bool google = c.method == SignInMethod::LinkGoogle;
        EXPECT_EQ(s.account.google_bind_pending(), google);
        EXPECT_EQ(s.page.google_page_link().isEmpty(), google);
        EXPECT_EQ(s.account.sms_code().isEmpty(), !google);
    }
}

}  // namespace
}  // namespace vokari::ui
