// Renders every shared widget to PNG files, in both themes and both interface languages, for
// people to look at. Run it under a real window system (scripts/ui-screenshots.sh uses Xvfb).
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/runtime_text_bridge.hpp"
#include "vokari/ui/theme.hpp"

#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QIcon>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

// A statically linked QML module has to be pulled in by name like this. Otherwise the linker may
// drop the plugin and the QML import would fail at run time.
Q_IMPORT_QML_PLUGIN(Vokari_UiPlugin)

namespace {

// Waits in a nested event loop rather than sleeping, so bindings, animations and repaints keep
// running meanwhile.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Depth-first search over visual children, starting with root itself, so the first match in that
// order wins. root must not be null; no match gives null.
QQuickItem* find_item(QQuickItem* root, const QString& name) {
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = find_item(child, name)) return found;
    }
    return nullptr;
}

// Gives the keyboard focus to the item called "focus_target", if the page has one, as Tab would.
void focus(QQuickView& view) {
    QQuickItem* target = find_item(view.rootObject(), QStringLiteral("focus_target"));
    if (!target) return;
    if (target->hasActiveFocus()) return;
    // A compound control may hold its real text field in a child called "input". The focus then
    // goes there, so the field itself gets the keyboard.
    if (QQuickItem* input = find_item(target, QStringLiteral("input"))) target = input;
    target->forceActiveFocus(Qt::TabFocusReason);
}

// Puts the pointer over the item called "hover_target", if the page has one.
void hover(QQuickView& view) {
    QQuickItem* target = find_item(view.rootObject(), QStringLiteral("hover_target"));
    // Maps the target's centre to scene coordinates: an 80x30 item at (100, 40) gives (140, 55).
    // Without a target the pointer goes to the bottom right corner, which clears a hover left by
    // the previous page.
    const QPointF pos = target ? target->mapToScene(QPointF(target->width() / 2, target->height() / 2))
                               : QPointF(view.width() - 1, view.height() - 1);
    QMouseEvent move(QEvent::MouseMove, pos, view.mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the PNG files."), QStringLiteral("dir"),
                      QStringLiteral("ui-screenshots")});
    parser.addOption({QStringLiteral("page"), QStringLiteral("Render only this page."), QStringLiteral("name")});
    parser.process(app);

    QDir out(parser.value(QStringLiteral("out")));
    // Creates the folder itself along with missing parents, and also succeeds if it already
    // exists.
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out.absolutePath()));
        return 1;
    }

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeViewToRootObject);
    view.setSource(QUrl::fromLocalFile(QStringLiteral(VOKARI_GALLERY_QML)));
    if (view.status() != QQuickView::Ready) {
        for (const auto& e : view.errors()) std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        return 1;
    }
    view.show();
    // Items show active focus only while their window is active, so focus() depends on this.
    view.requestActivate();

    auto* theme = vokari::ui::Theme::instance(view.engine());
    auto* bridge = vokari::ui::RuntimeTextBridge::instance(view.engine());
    QObject* root = view.rootObject();
    QStringList pages = root->property("pages").toStringList();
    // A named page replaces the list without being checked against it. Names starting with
    // "window" are then removed, so "window-toast" leaves the list empty and only the main window
    // block below renders.
    if (parser.isSet(QStringLiteral("page"))) pages = {parser.value(QStringLiteral("page"))};
    pages.removeIf([](const QString& page) { return page.startsWith(QStringLiteral("window")); });

    int written = 0;
    for (const QString& page : pages) {
        for (bool dark : {false, true}) {
            for (bool english : {false, true}) {
                theme->set_dark_mode(dark);
                bridge->set_to_english(english);
                root->setProperty("english", english);
                root->setProperty("page", page);
                // The new page must be built and laid out before hover() and focus() search it and
                // read its sizes.
                settle(50);
                hover(view);
                focus(view);
                // Lets animations (toggle fade, level bars) reach their end.
                settle(300);
                const QString name = QStringLiteral("%1-%2-%3.png")
                                         .arg(page, dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                              english ? QStringLiteral("en") : QStringLiteral("zh"));
                // Also catches a failed grab, since saving an empty image returns false. The first
                // failure ends the run, keeping the pictures already written.
                if (!view.grabWindow().save(out.filePath(name))) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(name)));
                    return 1;
                }
                ++written;
            }
        }
    }
    // The main window itself, made through its facade: empty (its screens are placeholders), and
    // with a toast.
    const QString only = parser.value(QStringLiteral("page"));
    // Any name with this prefix renders both window states, not just the named one.
    if (only.isEmpty() || only.startsWith(QStringLiteral("window"))) {
        view.hide();
        auto made = vokari::ui::MainWindow::create();
        if (!made) {
            std::fprintf(stderr, "window: %s\n", made.error().message.c_str());
            return 1;
        }
        // Refers to the window held by made, so it must not be used beyond this block.
        const vokari::ui::MainWindow& win = *made;
        win.window()->show();
        // The icon is not counted in written: "--page window" leaves nine files but reports 8,
        // from 2 states x 2 themes x 2 languages.
        if (!win.window()->icon().pixmap(256).save(out.filePath(QStringLiteral("window-icon.png")))) {
            std::fprintf(stderr, "cannot write the window icon\n");
            return 1;
        }
        for (const QString& page : {QStringLiteral("window"), QStringLiteral("window-toast")}) {
            for (bool dark : {false, true}) {
                for (bool english : {false, true}) {
                    win.global_theme().set_dark_mode(dark);
                    win.set_english_ui(english);
                    // An empty text stands for no toast. The plain window comes first in the list,
                    // so its pictures are taken before any toast has been set.
                    win.set_toast_text(page == QStringLiteral("window") ? QString()
                                       : english ? QStringLiteral("Copied")
                                                 : QStringLiteral("已复制"));
                    settle(300);
                    const QString name = QStringLiteral("%1-%2-%3.png")
                                             .arg(page, dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                  english ? QStringLiteral("en") : QStringLiteral("zh"));
                    if (!win.window()->grabWindow().save(out.filePath(name))) {
                        std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(name)));
                        return 1;
                    }
                    ++written;
                }
            }
        }
    }
    std::printf("%d pictures in %s\n", written, qPrintable(out.absolutePath()));
    return 0;
}
