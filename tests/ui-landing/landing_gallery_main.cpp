// Renders the landing screen through the window's facade, in both themes and both interface
// languages, for people to look at: wide, narrow and short windows, the sign-in card's states and
// the restoring notice. Run it under Xvfb.
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include "gallery.hpp"
#include "vokari/ui/account_controller.hpp"

Q_IMPORT_QML_PLUGIN(Vokari_UiPlugin)

namespace {

using vokari::ui::MainWindow;
namespace gallery = vokari::ui::gallery;

void idle(const MainWindow& w) {
    w.set_signed_in(false);
    w.set_sign_in_dialog_open(false);
    w.set_restoring_sign_in(false);
    w.set_google_sign_in_pending(false);
    w.set_phone_login_busy(false);
    w.set_sms_cooldown(0);
    w.account_controller().clear_phone_message();
    w.set_account_notice({});
    w.set_sms_code({});
    w.set_settings_file_notice({});
}

}  // namespace

int main(int argc, char** argv) {
    // The demo's captions are the two sides of a conversation, one of them Chinese in either interface.
    const QStringList said = {QStringLiteral("我们来讨论一下新项目。"), QStringLiteral("好的，我们从哪里开始？"),
                              QStringLiteral("Let’s talk about the new project."), QStringLiteral("Sounds good. Where should we start?"),
                              QStringLiteral("Nice to meet you. Welcome to Shanghai."), QStringLiteral("Thank you. It’s wonderful to be here."),
                              QStringLiteral("很高兴见到你，欢迎来到上海。"), QStringLiteral("谢谢，很高兴来到这里。"),
                              // The parser's own reason for refusing the settings file.
                              QStringLiteral("expected an integer")};
    return gallery::run(argc, argv, QStringLiteral("landing"), 500, [](const MainWindow& w) {
        w.window()->setMinimumSize(QSize(0, 0));
        w.window()->resize(1600, 1000);
        w.window()->show();
        w.set_sms_sign_in_available(true);
        w.set_startup_state_loaded(true);

        return std::vector<gallery::Scene>{
            {QStringLiteral("wide"), [&w] {
                 w.window()->resize(1600, 1000);
                 idle(w);
                }},
            {QStringLiteral("very-wide"), [&w] {
                 w.window()->resize(1920, 1080);
                 idle(w);
                }},
            {QStringLiteral("narrow"), [&w] {
                 w.window()->resize(1000, 900);
                 idle(w);
                }},
            {QStringLiteral("short"), [&w] {
                 w.window()->resize(1280, 760);
                 idle(w);
                }},
            {QStringLiteral("restoring"), [&w] {
                 w.window()->resize(1280, 900);
                 idle(w);
                 w.set_restoring_sign_in(true);
             }},
            // The restore that waits for the service, with its ways on, in the smallest window.
            {QStringLiteral("restoring-waits"), [&w] {
                 w.window()->resize(980, 760);
                 idle(w);
                 w.set_restoring_sign_in(true);
                 w.set_account_notice(QStringLiteral("Vokari 服务暂未回应，正在继续恢复登录状态…"));
             }},
            {QStringLiteral("google-pending"), [&w] {
                 w.window()->resize(1280, 900);
                 idle(w);
                 w.set_google_sign_in_pending(true);
                 w.account_controller().show_phone_message(vokari::ui::PhoneLoginStep::Verifying,
                                                           QStringLiteral("正在等待系统浏览器授权…"));
             }},
            {QStringLiteral("countdown"), [&w] {
                 w.window()->resize(1280, 900);
                 idle(w);
                 w.write_for_test("phone_number", QStringLiteral("13800138000"));
                 w.set_sms_cooldown(45);
                 w.set_account_notice(QStringLiteral("验证码已发送"));
             }},
            // Back on the landing after signing out, at the smallest window.
            {QStringLiteral("signed-out"), [&w] {
                 w.window()->resize(980, 760);
                 idle(w);
                 w.set_account_notice(QStringLiteral("已退出登录"));
             }},
            {QStringLiteral("verifying"), [&w] {
                 w.window()->resize(1280, 900);
                 idle(w);
                 w.write_for_test("phone_number", QStringLiteral("13800138000"));
                 w.set_sms_code(QStringLiteral("123456"));
                 w.set_phone_login_busy(true);
                 w.account_controller().show_phone_message(vokari::ui::PhoneLoginStep::Verifying, QStringLiteral("正在验证…"));
             }},
            // The settings file of an earlier run was set aside, at the smallest window.
            {QStringLiteral("settings-reset"), [&w] {
                 w.window()->resize(980, 760);
                 idle(w);
                 w.set_settings_file_notice(QStringLiteral(
                     "设置文件无法读取，已改用默认设置；原文件保存为 settings.toml.bad：speaker_volume: expected an integer"));
                 w.set_account_notice(QStringLiteral("暂时无法获取登录方式，正在重试…"));
             }},
            {QStringLiteral("sign-in-panel"), [&w] {
                 w.window()->resize(1280, 900);
                 idle(w);
                 w.set_signed_in(true);
                 w.set_sign_in_dialog_open(true);
             }},
        };
    }, said);
}
