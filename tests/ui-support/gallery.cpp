#include "gallery.hpp"

#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

#include "vokari/ui/theme.hpp"

namespace vokari::ui::gallery {

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int run(int argc, char** argv, const QString& prefix, int settle_ms,
        const std::function<std::vector<Scene>(const MainWindow&)>& prepare) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the PNG files."), QStringLiteral("dir"),
                      QStringLiteral("ui-%1-screenshots").arg(prefix)});
    parser.process(app);
    QDir out(parser.value(QStringLiteral("out")));
    if (!out.mkpath(QStringLiteral("."))) return 1;

    auto made = MainWindow::create();
    if (!made) {
        std::fprintf(stderr, "window: %s\n", made.error().message.c_str());
        return 1;
    }
    const MainWindow& w = *made;
    const std::vector<Scene> scenes = prepare(w);
    int written = 0;
    for (const auto& scene : scenes) {
        for (bool dark : {false, true}) {
            for (bool english : {false, true}) {
                w.global_theme().set_dark_mode(dark);
                w.set_english_ui(english);
                scene.apply();
                settle(settle_ms);
                const QString name = QStringLiteral("%1-%2-%3-%4.png")
                                         .arg(prefix, scene.name, dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                              english ? QStringLiteral("en") : QStringLiteral("zh"));
                if (!w.window()->grabWindow().save(out.filePath(name))) return 1;
                ++written;
            }
        }
    }
    std::printf("%d pictures in %s\n", written, qPrintable(out.absolutePath()));
    return 0;
}

}  // namespace vokari::ui::gallery
