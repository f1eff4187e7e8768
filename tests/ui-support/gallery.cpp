/*
 * Drives the real window through a gallery's scenes, either saving pictures or running checks
 * whose outcome becomes the exit code. `run` creates the application and window, connects the
 * run-time translator, lets the caller build the scenes, and then takes one mode chosen by the
 * options. Scenes act on that one window, so what one scene sets stays until something overwrites
 * it. In every mode a look is set up first, then the event loop runs through `settle`, and only
 * then is the window read.
 */
#include "gallery.hpp"
#include "contrast.hpp"
#include "text_checks.hpp"

#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "vokari/runtime_text/runtime_text.hpp"
#include "vokari/ui/interface_font.hpp"
#include "vokari/ui/runtime_text_bridge.hpp"
#include "vokari/ui/theme.hpp"

namespace vokari::ui::gallery {

// Blocks the caller but keeps events flowing: the timer ends the local loop after `ms`, whether or
// not the screen has come to rest. An animation longer than `ms` is therefore caught midway.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void show_linux_platform(const MainWindow& w, bool sound_settings_installed) {
    using F = PlatformFacts;
    w.set_windows_platform(true);
    w.set_linux_platform(true);
    w.set_platform_facts(F{F::KeyProtection::UserKeyFile, F::CableInstaller::SoundServerModules,
                           F::SoundSettings::Pavucontrol, sound_settings_installed});
}

void show_windows_platform(const MainWindow& w) {
    w.set_windows_platform(true);
    w.set_linux_platform(false);
    w.set_platform_facts({});
}

// The order is light-zh, light-en, dark-zh, dark-en, and a full pass leaves the window dark and in
// English. `scene.apply` runs once per look, so it must bear repeating on its own result. It comes
// after the theme and language are set, so whatever it writes can depend on both.
bool each_look(const MainWindow& w, const Scene& scene, const std::function<bool(const QString&)>& look) {
    for (bool dark : {false, true}) {
        for (bool english : {false, true}) {
            w.global_theme().set_dark_mode(dark);
            w.set_english_ui(english);
            scene.apply();
            const QString name = QStringLiteral("%1-%2").arg(dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                              english ? QStringLiteral("en") : QStringLiteral("zh"));
            if (!look(name)) return false;
        }
    }
    return true;
}

int run(int argc, char** argv, const QString& prefix, int settle_ms,
        const std::function<std::vector<Scene>(const MainWindow&)>& prepare, const QStringList& user_data) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the PNG files."), QStringLiteral("dir"),
                      QStringLiteral("ui-%1-screenshots").arg(prefix)});
    parser.addOption({QStringLiteral("check-english"), QStringLiteral("Fail on Chinese text in the English interface.")});
    parser.addOption({QStringLiteral("check-texts"), QStringLiteral("Fail on cut texts and on texts in the other language.")});
    parser.addOption({QStringLiteral("check-contrast"), QStringLiteral("Fail on text and controls drawn under WCAG contrast.")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Window size of the pictures: WxH, or \"smallest\" for the window's minimum."),
                      QStringLiteral("size")});
    // Ends the process itself on an option it does not know, so the code below sees only valid
    // ones.
    parser.process(app);
    const bool check = parser.isSet(QStringLiteral("check-english"));
    QDir out(parser.value(QStringLiteral("out")));
    const bool check_all = parser.isSet(QStringLiteral("check-texts"));
    const bool check_colours = parser.isSet(QStringLiteral("check-contrast"));
    // The folder is needed only for pictures; a check runs without creating it.
    if (!check && !check_all && !check_colours && !out.mkpath(QStringLiteral("."))) return 1;

    auto made = MainWindow::create();
    if (!made) {
        std::fprintf(stderr, "window: %s\n", made.error().message.c_str());
        return 1;
    }
    // `made` owns the window and lives until `run` returns, so scenes may hold on to `w`.
    const MainWindow& w = *made;
    // The font the application picks on this system.
    w.set_ui_font_family(interface_font_family(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()));
    // The texts the application builds in Chinese reach the screen through its translator.
    if (auto* engine = qmlEngine(w.window())) {
        auto* bridge = RuntimeTextBridge::instance(engine);
        bridge->set_translate_text([](const QString& text, bool to_english) {
            return QString::fromStdString(runtime_text::translate_runtime_text(text.toStdString(), to_english));
        });
        bridge->set_enabled(true);
    }
    // Before the gallery's own set-up, which may let the window shrink below it for a shot.
    const QSize smallest = w.window()->minimumSize();
    const std::vector<Scene> scenes = prepare(w);
    if (check_all && check_colours) {
        // Both on one pass: each look settles once and both checks read it.
        int contrast = 0;
        // Items get active focus only in an active window, and the contrast look tabs through the
        // focus chain to see the rings.
        w.window()->requestActivate();
        // `texts` is an exit code, 0 or 1, not a count, while `contrast` adds up failures over the
        // looks.
        const int texts = check_texts(w, prefix, scenes, settle_ms, user_data, smallest,
                                      [&](const Scene& scene, const QString& look) {
                                          // `true` holds because check_texts settles right before
                                          // it calls this.
                                          contrast += contrast_look(w, prefix, scene, look, settle_ms, smallest, true);
                                      });
        print_contrast_total(contrast, scenes.size());
        return texts == 0 && contrast == 0 ? 0 : 1;
    }
    // The first matching mode wins: with --check-texts set, --check-english is ignored.
    if (check_all) return check_texts(w, prefix, scenes, settle_ms, user_data, smallest);
    if (check_colours) return check_contrast(w, prefix, scenes, settle_ms, smallest);
    if (check) {
        int failures = 0;
        for (const auto& scene : scenes) {
            // Each scene is built in Chinese and then switched, as a user switches: what does not
            // follow the switch shows.
            w.set_english_ui(false);
            scene.apply();
            settle(settle_ms);
            w.set_english_ui(true);
            settle(settle_ms);
            // The scene writes what the program writes again at the switch (its handlers' tests
            // check that the program does).
            scene.apply();
            settle(settle_ms);
            const QStringList found = han_texts(w.window()->contentItem(), scene.user_data + user_data);
            for (const QString& f : found) std::printf("%s-%s: %s\n", qPrintable(prefix), qPrintable(scene.name), qPrintable(f));
            failures += static_cast<int>(found.size());
        }
        std::printf("%d Chinese texts in the English interface over %zu scenes\n", failures, scenes.size());
        return failures == 0 ? 0 : 1;
    }
    // In place of the size the gallery and its scenes set, for every shot.
    const QString size_arg = parser.value(QStringLiteral("size"));
    // Starts as an invalid size, which counts as empty, so without --size no shot is resized.
    QSize shot_size;
    if (size_arg == QStringLiteral("smallest")) {
        shot_size = smallest;
    } else if (const QStringList wh = size_arg.split(QLatin1Char('x')); wh.size() == 2) {
        // "1280x720" gives 1280 by 720. A part that is not a number becomes 0, which makes the
        // size empty and leaves the window alone.
        shot_size = QSize(wh[0].toInt(), wh[1].toInt());
    }
    int written = 0;
    for (const auto& scene : scenes) {
        const bool saved = each_look(w, scene, [&](const QString& look) {
            // Comes after the scene's `apply`, to override a size set there, and before settling,
            // so the layout follows.
            if (!shot_size.isEmpty()) w.window()->resize(shot_size);
            settle(settle_ms);
            return w.window()->grabWindow().save(out.filePath(QStringLiteral("%1-%2-%3.png").arg(prefix, scene.name, look)));
        });
        if (!saved) return 1;
        // One picture for each of the four looks, added only once all of them are saved.
        written += 4;
    }
    std::printf("%d pictures in %s\n", written, qPrintable(out.absolutePath()));
    return 0;
}

}  // namespace vokari::ui::gallery
