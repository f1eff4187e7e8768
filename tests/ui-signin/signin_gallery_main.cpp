// Renders the sign-in panel's three modes, the API key dialog (empty, with a message, per service)
// and the service picker (wide and narrow window) through the window's facade, in both themes and
// both interface languages, for people to look at. Run it under Xvfb.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "gallery.hpp"
#include "vokari/ui/window_states.hpp"
#include "vokari/ui/window_types.hpp"

Q_IMPORT_QML_PLUGIN(Vokari_UiPlugin)

namespace {

using vokari::ui::MainWindow;
namespace gallery = vokari::ui::gallery;

// A state lives on the window or in the group object that holds it.
void set(QQuickWindow* root, const char* name, const QVariant& value) {
    if (root->metaObject()->indexOfProperty(name) >= 0) {
        root->setProperty(name, value);
        return;
    }
    if (auto* window = qobject_cast<vokari::ui::InterfaceWindow*>(root))
        window->write_for_test(QString::fromLatin1(name), value);
}

// The phone line as the account controller writes it: its step, the whole line, the words shown.
void set_phone_line(QQuickWindow* root, vokari::ui::PhoneLoginStep step, const QString& message,
                    const QString& words) {
    set(root, "phone_login_words", words);
    set(root, "phone_login_step", QVariant::fromValue(static_cast<int>(step)));
    set(root, "phone_login_message", message);
}

void quiet(QQuickWindow* root) {
    set(root, "low_balance", false);
    set(root, "service_picker_open", false);
    set(root, "api_key_dialog_message", QString());
    set(root, "login_method", 0);
    set(root, "sms_cooldown", 0);
    set_phone_line(root, vokari::ui::PhoneLoginStep::NoLine, QString(), QString());
    set(root, "account_notice", QString());
    set(root, "google_bind_pending", false);
    set(root, "google_page_link", QString());
    root->resize(1280, 880);
}

}  // namespace

int main(int argc, char** argv) {
    return gallery::run(argc, argv, QStringLiteral("signin"), 400, [](const MainWindow& w) {
        QQuickWindow* root = w.window();
        root->resize(1280, 880);
        root->show();
        w.set_startup_state_loaded(true);
        w.set_signed_in(true);
        w.set_sms_sign_in_available(true);

        // The panel as the product shows it: in the landing screen, over the workspace behind its scrim.
        const auto show_panel = [root](int mode) {
            set(root, "login_method", mode);
            set(root, "sign_in_dialog_open", true);
        };
        const auto hide_panel = [root] { set(root, "sign_in_dialog_open", false); };

        std::vector<gallery::Scene> scenes = {
            {QStringLiteral("panel-signin"), [=] { show_panel(0); }},
            {QStringLiteral("panel-google"), [=] {
                 show_panel(1);
                 set(root, "google_bind_pending", true);
                 set(root, "account_notice", QStringLiteral("正在等待系统浏览器授权…"));
             }},
            // No browser could be started: the page to copy while the link waits for its answer.
            {QStringLiteral("panel-google-no-browser"), [=] {
                 show_panel(1);
                 set(root, "google_bind_pending", true);
                 set(root, "account_notice", QStringLiteral("正在等待系统浏览器授权…"));
                 set(root, "google_page_link",
                     QStringLiteral("https://127.0.0.1:41234/oauth/authorize?session=s12&state=4f2a9c7e1b"));
             }},
            {QStringLiteral("panel-phone"), [=] {
                 show_panel(2);
                 set(root, "sms_cooldown", 45);
                 const QString taken = QStringLiteral("此手机号码已属于另外一个账号。请使用未注册的手机号码绑定。");
                 set_phone_line(root, vokari::ui::PhoneLoginStep::PhoneTaken, taken, taken);
             }},
            // The service's code stays in front of its message, in either language.
            {QStringLiteral("panel-wrong-code"), [=] {
                 show_panel(2);
                 set_phone_line(root, vokari::ui::PhoneLoginStep::Refused, QStringLiteral("INVALID_CODE: 验证码错误，还可尝试 4 次"),
                                QStringLiteral("验证码错误，还可尝试 4 次"));
             }},
            {QStringLiteral("key-doubao-empty"), [=] {
                 hide_panel();
                 set(root, "service_provider", 0);
                 set(root, "low_balance", true);
             }},
            {QStringLiteral("key-gemini-error"), [=] {
                 hide_panel();
                 set(root, "service_provider", 1);
                 set(root, "low_balance", true);
                 set(root, "api_key_input", QStringLiteral("short-key"));
                 set(root, "api_key_dialog_message", QStringLiteral("密钥看起来不完整，请检查是否整段粘贴"));
             }},
            {QStringLiteral("key-qwen"), [=] {
                 hide_panel();
                 set(root, "service_provider", 3);
                 set(root, "workspace_id_text", QStringLiteral("ws-4f2a9c"));
                 set(root, "low_balance", true);
             }},
            // This platform's wording of where keys are kept, the longest of the three.
            {QStringLiteral("key-doubao-linux"), [=, &w] {
                 hide_panel();
                 gallery::show_linux_platform(w);
                 set(root, "service_provider", 0);
                 set(root, "low_balance", true);
             }},
            {QStringLiteral("key-qwen-linux-error"), [=, &w] {
                 hide_panel();
                 gallery::show_linux_platform(w);
                 set(root, "service_provider", 3);
                 set(root, "workspace_id_text", QStringLiteral("ws-4f2a9c"));
                 set(root, "api_key_input", QStringLiteral("short-key"));
                 set(root, "api_key_dialog_message", QStringLiteral("密钥看起来不完整，请检查是否整段粘贴"));
                 set(root, "low_balance", true);
             }},
            {QStringLiteral("picker-wide"), [=] {
                 hide_panel();
                 set(root, "service_provider", 3);
                 set(root, "service_picker_open", true);
             }},
            {QStringLiteral("picker-narrow"), [=] {
                 hide_panel();
                 root->resize(520, 600);
                 set(root, "access_mode", static_cast<int>(vokari::ui::AccessMode::PersonalKey));
                 set(root, "provider_flags", QVariantList{true, false, false, false});
                 set(root, "service_picker_open", true);
             }},
        };
        // Each scene starts from the quiet window on the managed service.
        for (auto& scene : scenes) {
            scene.apply = [root, &w, apply = std::move(scene.apply)] {
                quiet(root);
                gallery::show_windows_platform(w);
                set(root, "access_mode", static_cast<int>(vokari::ui::AccessMode::Managed));
                gallery::settle(100);
                apply();
            };
        }
        return scenes;
    });
}
