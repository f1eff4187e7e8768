// Renders the sign-in panel's three modes, the API key dialog (empty, with a message, per service)
// and the service picker (wide and narrow window) through the window's facade, in both themes and
// both interface languages, for people to look at. Run it under Xvfb.
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/theme.hpp"

#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(Vokari_UiPlugin)

namespace {

using vokari::ui::MainWindow;

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void set(QQuickWindow* root, const char* name, const QVariant& value) { root->setProperty(name, value); }

void quiet(QQuickWindow* root) {
    set(root, "low_balance", false);
    set(root, "service_picker_open", false);
    set(root, "api_key_dialog_message", QString());
    set(root, "login_method", 0);
    set(root, "sms_cooldown", 0);
    set(root, "phone_login_message", QString());
    set(root, "account_notice", QString());
    set(root, "google_bind_pending", false);
    root->resize(1280, 880);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the PNG files."), QStringLiteral("dir"),
                      QStringLiteral("ui-signin-screenshots")});
    parser.process(app);
    QDir out(parser.value(QStringLiteral("out")));
    if (!out.mkpath(QStringLiteral("."))) return 1;

    auto made = MainWindow::create();
    if (!made) {
        std::fprintf(stderr, "window: %s\n", made.error().message.c_str());
        return 1;
    }
    const MainWindow& w = *made;
    QQuickWindow* root = w.window();
    root->resize(1280, 880);
    root->show();
    w.set_startup_state_loaded(true);
    w.set_signed_in(true);
    w.set_sms_sign_in_available(true);

    // The landing screen hosts the panel in the product; here it lies over the workspace.
    QQmlComponent panel_component(qmlEngine(root));
    panel_component.setData("import Vokari.Ui\nSignInPanel {}\n", QUrl());
    std::unique_ptr<QObject> panel;
    const auto show_panel = [&](int mode) {
        if (!panel) {
            panel.reset(panel_component.create());
            if (!panel) return;
            auto* item = qobject_cast<QQuickItem*>(panel.get());
            item->setParentItem(root->contentItem());
            item->setProperty("window", QVariant::fromValue(static_cast<QObject*>(root)));
        }
        qobject_cast<QQuickItem*>(panel.get())->setVisible(true);
        set(root, "login_method", mode);
    };
    const auto hide_panel = [&] {
        if (panel) qobject_cast<QQuickItem*>(panel.get())->setVisible(false);
    };

    const std::vector<std::pair<QString, std::function<void()>>> scenes = {
        {QStringLiteral("panel-signin"), [&] { show_panel(0); }},
        {QStringLiteral("panel-google"), [&] {
             show_panel(1);
             set(root, "google_bind_pending", true);
             set(root, "account_notice", QStringLiteral("正在等待系统浏览器授权…"));
         }},
        {QStringLiteral("panel-phone"), [&] {
             show_panel(2);
             set(root, "sms_cooldown", 45);
             set(root, "phone_login_message", QStringLiteral("此手机号码已属于另外一个账号。请使用未注册的手机号码绑定。"));
         }},
        {QStringLiteral("key-doubao-empty"), [&] {
             hide_panel();
             set(root, "service_provider", 0);
             set(root, "low_balance", true);
         }},
        {QStringLiteral("key-gemini-error"), [&] {
             hide_panel();
             set(root, "service_provider", 1);
             set(root, "low_balance", true);
             set(root, "api_key_input", QStringLiteral("short-key"));
             set(root, "api_key_dialog_message", QStringLiteral("密钥看起来不完整，请检查是否整段粘贴"));
         }},
        {QStringLiteral("key-qwen"), [&] {
             hide_panel();
             set(root, "service_provider", 3);
             set(root, "workspace_id_text", QStringLiteral("ws-4f2a9c"));
             set(root, "low_balance", true);
         }},
        {QStringLiteral("picker-wide"), [&] {
             hide_panel();
             set(root, "service_provider", 3);
             set(root, "service_picker_open", true);
         }},
        {QStringLiteral("picker-narrow"), [&] {
             hide_panel();
             root->resize(520, 600);
             set(root, "managed_service", false);
             set(root, "provider_flags", QVariantList{true, false, false, false});
             set(root, "service_picker_open", true);
         }},
    };
    int written = 0;
    for (const auto& [scene, apply] : scenes) {
        for (bool dark : {false, true}) {
            for (bool english : {false, true}) {
                quiet(root);
                w.global_theme().set_dark_mode(dark);
                w.set_english_ui(english);
                set(root, "managed_service", true);
                settle(100);
                apply();
                settle(400);
                const QString name = QStringLiteral("signin-%1-%2-%3.png")
                                         .arg(scene, dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                              english ? QStringLiteral("en") : QStringLiteral("zh"));
                if (!root->grabWindow().save(out.filePath(name))) return 1;
                ++written;
            }
        }
    }
    std::printf("%d pictures in %s\n", written, qPrintable(out.absolutePath()));
    return 0;
}
