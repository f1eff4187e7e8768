// Renders the landing screen through the window's facade, in both themes and both interface
// languages, for people to look at: wide, narrow and short windows, the sign-in card's states and
// the restoring notice. Run it under Xvfb.
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/theme.hpp"

#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <functional>
#include <vector>

Q_IMPORT_QML_PLUGIN(Vokari_UiPlugin)

namespace {

using vokari::ui::MainWindow;

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void idle(const MainWindow& w) {
    w.set_signed_in(false);
    w.set_ready_to_start(false);
    w.set_restoring_sign_in(false);
    w.set_google_sign_in_pending(false);
    w.set_phone_login_busy(false);
    w.set_sms_cooldown(0);
    w.set_phone_login_message({});
    w.set_account_notice({});
    w.set_sms_code({});
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the PNG files."), QStringLiteral("dir"),
                      QStringLiteral("ui-landing-screenshots")});
    parser.process(app);
    QDir out(parser.value(QStringLiteral("out")));
    if (!out.mkpath(QStringLiteral("."))) return 1;

    auto made = MainWindow::create();
    if (!made) {
        std::fprintf(stderr, "window: %s\n", made.error().message.c_str());
        return 1;
    }
    const MainWindow& w = *made;
    w.window()->setMinimumSize(QSize(0, 0));
    w.window()->resize(1600, 1000);
    w.window()->show();
    w.set_sms_sign_in_available(true);
    w.set_startup_state_loaded(true);

    struct Scene {
        QString name;
        QSize size;
        std::function<void()> apply;
    };
    const std::vector<Scene> scenes = {
        {QStringLiteral("wide"), {1600, 1000}, [&] { idle(w); }},
        {QStringLiteral("very-wide"), {1920, 1080}, [&] { idle(w); }},
        {QStringLiteral("narrow"), {1000, 900}, [&] { idle(w); }},
        {QStringLiteral("short"), {1280, 760}, [&] { idle(w); }},
        {QStringLiteral("restoring"), {1280, 900}, [&] {
             idle(w);
             w.set_restoring_sign_in(true);
         }},
        {QStringLiteral("google-pending"), {1280, 900}, [&] {
             idle(w);
             w.set_google_sign_in_pending(true);
             w.set_phone_login_message(QStringLiteral("正在等待系统浏览器授权…"));
         }},
        {QStringLiteral("countdown"), {1280, 900}, [&] {
             idle(w);
             w.window()->setProperty("phone_number", QStringLiteral("13800138000"));
             w.set_sms_cooldown(45);
             w.set_account_notice(QStringLiteral("验证码已发送"));
         }},
        {QStringLiteral("verifying"), {1280, 900}, [&] {
             idle(w);
             w.window()->setProperty("phone_number", QStringLiteral("13800138000"));
             w.set_sms_code(QStringLiteral("123456"));
             w.set_phone_login_busy(true);
             w.set_phone_login_message(QStringLiteral("正在验证…"));
         }},
        {QStringLiteral("sign-in-panel"), {1280, 900}, [&] {
             idle(w);
             w.set_signed_in(true);
             w.set_ready_to_start(true);
         }},
    };
    int written = 0;
    for (const auto& scene : scenes) {
        for (bool dark : {false, true}) {
            for (bool english : {false, true}) {
                w.global_theme().set_dark_mode(dark);
                w.set_english_ui(english);
                w.window()->resize(scene.size);
                scene.apply();
                settle(500);
                const QString name = QStringLiteral("landing-%1-%2-%3.png")
                                         .arg(scene.name, dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                              english ? QStringLiteral("en") : QStringLiteral("zh"));
                if (!w.window()->grabWindow().save(out.filePath(name))) return 1;
                ++written;
            }
        }
    }
    std::printf("%d pictures in %s\n", written, qPrintable(out.absolutePath()));
    return 0;
}
