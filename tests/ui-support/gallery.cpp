#include "gallery.hpp"
#include "contrast.hpp"

#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "vokari/runtime_text/runtime_text.hpp"
#include "vokari/ui/runtime_text_bridge.hpp"
#include "vokari/ui/theme.hpp"

namespace vokari::ui::gallery {

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

namespace {

bool han(char32_t c) {
    return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3134F);
}

// Languages by their own names, as the language lists show them in either interface.
const QStringList kOwnNames = {QStringLiteral("中文"), QStringLiteral("中"), QStringLiteral("简体中文"), QStringLiteral("繁體中文"),
                               QStringLiteral("粤语"), QStringLiteral("廣東話"), QStringLiteral("日本語"),
                               QStringLiteral("한국어")};

QString item_path(const QQuickItem* item) {
    QStringList names;
    for (const QQuickItem* i = item; i; i = i->parentItem()) {
        if (!i->objectName().isEmpty()) names.prepend(i->objectName());
    }
    return names.join(QLatin1Char('/'));
}

// Every visible text of the tree that holds a Han character once the user data is taken out.
void han_texts(const QQuickItem* item, const QStringList& user_data, QStringList& found) {
    if (!item->isVisible() || item->opacity() <= 0.0) return;
    const QVariant value = item->property("text");
    if (value.isValid() && value.canConvert<QString>()) {
        QString text = value.toString();
        // Longest first: a name that holds a shorter one is taken out whole.
        QStringList own = user_data + kOwnNames;
        std::sort(own.begin(), own.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        for (const QString& data : own) {
            if (!data.isEmpty()) text.remove(data);
        }
        for (char32_t c : text.toUcs4()) {
            if (han(c)) {
                found << QStringLiteral("%1: %2").arg(item_path(item), value.toString());
                break;
            }
        }
    }
    for (const QQuickItem* child : item->childItems()) han_texts(child, user_data, found);
}

}  // namespace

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
    parser.addOption({QStringLiteral("check-contrast"), QStringLiteral("Fail on text and controls drawn under WCAG contrast.")});
    parser.process(app);
    const bool check = parser.isSet(QStringLiteral("check-english"));
    QDir out(parser.value(QStringLiteral("out")));
    if (!check && !parser.isSet(QStringLiteral("check-contrast")) && !out.mkpath(QStringLiteral("."))) return 1;

    auto made = MainWindow::create();
    if (!made) {
        std::fprintf(stderr, "window: %s\n", made.error().message.c_str());
        return 1;
    }
    const MainWindow& w = *made;
    const QSize smallest = w.window()->minimumSize();
    // The texts the application builds in Chinese reach the screen through its translator.
    if (auto* engine = qmlEngine(w.window())) {
        auto* bridge = RuntimeTextBridge::instance(engine);
        bridge->set_translate_text([](const QString& text, bool to_english) {
            return QString::fromStdString(runtime_text::translate_runtime_text(text.toStdString(), to_english));
        });
        bridge->set_enabled(true);
    }
    const std::vector<Scene> scenes = prepare(w);
    if (parser.isSet(QStringLiteral("check-contrast"))) return check_contrast(w, prefix, scenes, settle_ms, smallest);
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
            QStringList found;
            han_texts(w.window()->contentItem(), scene.user_data + user_data, found);
            for (const QString& f : found) std::printf("%s-%s: %s\n", qPrintable(prefix), qPrintable(scene.name), qPrintable(f));
            failures += static_cast<int>(found.size());
        }
        std::printf("%d Chinese texts in the English interface over %zu scenes\n", failures, scenes.size());
        return failures == 0 ? 0 : 1;
    }
    int written = 0;
    for (const auto& scene : scenes) {
        const bool saved = each_look(w, scene, [&](const QString& look) {
            settle(settle_ms);
            return w.window()->grabWindow().save(out.filePath(QStringLiteral("%1-%2-%3.png").arg(prefix, scene.name, look)));
        });
        if (!saved) return 1;
        written += 4;
    }
    std::printf("%d pictures in %s\n", written, qPrintable(out.absolutePath()));
    return 0;
}

}  // namespace vokari::ui::gallery
