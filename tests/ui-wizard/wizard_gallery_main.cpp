// Renders every step of the first-run wizard through the window's facade, in both themes and both
// interface languages, for people to look at; the cable step also as it looks on Windows and
// while the cable is missing. Run it under Xvfb.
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

struct Scene {
    QString name;
    int step;
    bool windows;
    bool missing;
    QString save_error;
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the PNG files."), QStringLiteral("dir"),
                      QStringLiteral("ui-wizard-screenshots")});
    parser.process(app);
    QDir out(parser.value(QStringLiteral("out")));
    if (!out.mkpath(QStringLiteral("."))) return 1;

    auto made = MainWindow::create();
    if (!made) {
        std::fprintf(stderr, "window: %s\n", made.error().message.c_str());
        return 1;
    }
    const MainWindow& w = *made;
    w.window()->resize(1100, 720);
    w.window()->show();
    w.set_startup_state_loaded(true);
    w.set_signed_in(true);
    w.set_first_run_visible(true);
    w.set_speak_input_devices({QStringLiteral("默认"), QStringLiteral("MacBook Pro Microphone")});
    w.set_speak_input_index(1);
    w.set_voice_output_devices({QStringLiteral("AirPods Pro"), QStringLiteral("External Headphones")});
    w.set_voice_output_index(0);
    w.set_listen_source_label(QStringLiteral("VokariMeetingBus"));

    const std::vector<Scene> scenes = {
        {QStringLiteral("0-welcome"), 0, false, false, {}},
        {QStringLiteral("1-permissions"), 1, false, false, {}},
        {QStringLiteral("1-permissions-windows"), 1, true, false, {}},
        {QStringLiteral("2-devices-missing"), 2, false, true, {}},
        {QStringLiteral("2-devices-ready"), 2, false, false, {}},
        {QStringLiteral("2-cables-windows-missing"), 2, true, true, {}},
        {QStringLiteral("3-meeting-app"), 3, false, false, {}},
        {QStringLiteral("3-meeting-app-windows"), 3, true, false, {}},
        {QStringLiteral("3-save-failed"), 3, false, false, QStringLiteral("无法保存设置：磁盘已满")},
    };
    int written = 0;
    for (const auto& scene : scenes) {
        for (bool dark : {false, true}) {
            for (bool english : {false, true}) {
                w.global_theme().set_dark_mode(dark);
                w.set_english_ui(english);
                w.set_windows_platform(scene.windows);
                w.set_virtual_cable_missing(scene.missing);
                w.set_onboarding_save_error(scene.save_error);
                w.window()->setProperty("onboarding_step", scene.step);
                settle(400);
                const QString name = QStringLiteral("wizard-%1-%2-%3.png")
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
