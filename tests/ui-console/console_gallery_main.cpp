// Renders the live control bar, the live console and the ear-monitor panel to PNG files in both
// themes and both interface languages, for people to look at. Run it under Xvfb.
#include "vokari/runtime_text/runtime_text.hpp"
#include "vokari/ui/interface_font.hpp"
#include "vokari/ui/runtime_text_bridge.hpp"
#include "vokari/ui/theme.hpp"

#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Vokari_UiPlugin)

namespace {
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the PNG files."), QStringLiteral("dir"),
                      QStringLiteral("ui-screenshots")});
    parser.process(app);
    QDir out(parser.value(QStringLiteral("out")));
    if (!out.mkpath(QStringLiteral("."))) return 1;

    // The fonts the program uses on this system, so that the pictures show what users see.
    vokari::ui::apply_interface_font(
        vokari::ui::interface_font_family(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()));

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    view.setSource(QUrl::fromLocalFile(QStringLiteral(VOKARI_GALLERY_QML)));
    if (view.status() != QQuickView::Ready) {
        for (const auto& e : view.errors()) std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        return 1;
    }
    view.show();
    auto* theme = vokari::ui::Theme::instance(view.engine());
    // The texts the application builds in Chinese reach the screen through its translator.
    auto* bridge = vokari::ui::RuntimeTextBridge::instance(view.engine());
    bridge->set_translate_text([](const QString& text, bool to_english) {
        return QString::fromStdString(vokari::runtime_text::translate_runtime_text(text.toStdString(), to_english));
    });
    bridge->set_enabled(true);
    QObject* root = view.rootObject();
    for (const QString& page : root->property("pages").toStringList()) {
        for (bool dark : {false, true}) {
            for (bool english : {false, true}) {
                theme->set_dark_mode(dark);
                bridge->set_to_english(english);
                root->setProperty("english", english);
                root->setProperty("page", page);
                settle(400);
                const QString name = QStringLiteral("%1-%2-%3.png")
                                         .arg(page, dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                              english ? QStringLiteral("en") : QStringLiteral("zh"));
                if (!view.grabWindow().save(out.filePath(name))) return 1;
            }
        }
    }
    return 0;
}
