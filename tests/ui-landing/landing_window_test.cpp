// The landing screen on the window made through its facade: its actions reach the application's
// handlers with the right arguments.
#include <vector>

#include "vokari/ui/account_controller.hpp"
#include "window_test.hpp"

namespace vokari::ui {
namespace {

class LandingWindowTest : public test::WindowTest {
protected:
    void SetUp() override {
        open(QSize(1280, 800), [](const MainWindow&) {});
        win().set_sms_sign_in_available(true);
        win().set_startup_state_loaded(true);
        win().set_signed_in(false);
        settle();
    }
};

// The switch flips the window's language first and then tells the application the new value.
TEST_F(LandingWindowTest, TheLanguageSwitchReportsTheNewLanguage) {
    win().set_english_ui(true);
    settle();
    std::vector<bool> heard;
    QObject::connect(&win().account_controller(), &AccountController::ui_language_requested,
                     [&](bool english) { heard.push_back(english); });
    click("language_switch");
    click("language_switch");
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

// Each card action reaches its handler once, after the message it replaces was cleared.
TEST_F(LandingWindowTest, CardActionsReachTheirHandlers) {
    int google = 0, send = 0, verify = 0, cancel = 0;
    QString message_seen = QStringLiteral("unset"), notice_seen = QStringLiteral("unset");
    AccountController& account = win().account_controller();
    QObject::connect(&account, &AccountController::google_sign_in_requested, [&] {
        ++google;
        message_seen = window_->state_holder("phone_login_message")->property("phone_login_message").toString();
        win().set_google_sign_in_pending(true);
    });
    QObject::connect(&account, &AccountController::sms_code_requested, [&] {
        ++send;
        notice_seen = window_->state_holder("account_notice")->property("account_notice").toString();
    });
    QObject::connect(&account, &AccountController::sms_check_requested, [&] { ++verify; });
    QObject::connect(&account, &AccountController::sign_in_cancel_requested, [&] {
        ++cancel;
        win().set_google_sign_in_pending(false);
    });
    win().set_phone_login_message(QStringLiteral("请输入有效的手机号"));
    click("google_button");
    EXPECT_EQ(google, 1);
    EXPECT_EQ(message_seen, QString());
    // While the browser sign-in waits, the card's other actions are closed and Cancel shows.
    click("send_code_button");
    EXPECT_EQ(send, 0);
    click("cancel_sign_in_button");
    EXPECT_EQ(cancel, 1);
    win().set_account_notice(QStringLiteral("登录已取消"));
    settle();
    click("send_code_button");
    EXPECT_EQ(send, 1);
    EXPECT_EQ(notice_seen, QString());
    click("sign_in_button");
    EXPECT_EQ(verify, 1);
}

}  // namespace
}  // namespace vokari::ui
