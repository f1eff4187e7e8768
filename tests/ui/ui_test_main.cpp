// Runs the widget tests. Each test file gets its own engine; the hooks below reach that engine's
// globals, so a test can install a translator on the run-time text bridge at a moment it chooses.
#include "vokari/ui/runtime_text_bridge.hpp"

#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtPlugin>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Vokari_UiPlugin)

namespace {

class TestHooks : public QObject {
    Q_OBJECT
public:
    explicit TestHooks(QQmlEngine* engine) : QObject(engine), engine_(engine) {}

    // A small stand-in for the application's table: Chinese to English and back, one placeholder.
    Q_INVOKABLE void install_translator() {
        vokari::ui::RuntimeTextBridge::instance(engine_)->set_translate_text([](const QString& text, bool to_english) {
            const QString zh = QStringLiteral("正在连接"), en = QStringLiteral("Connecting");
            if (to_english && text == zh) return en;
            if (!to_english && text == en) return zh;
            const QString zh_prefix = QStringLiteral("已连接："), en_prefix = QStringLiteral("Connected: ");
            if (to_english && text.startsWith(zh_prefix)) return en_prefix + text.mid(zh_prefix.size());
            return text;
        });
    }

    // Whether the bridge handed back the very string it was given (no copy).
    Q_INVOKABLE bool returns_same_string(const QString& text) const {
        const QString out = vokari::ui::RuntimeTextBridge::instance(engine_)->translate(text);
        return out.constData() == text.constData();
    }

private:
    QQmlEngine* engine_;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("TestHooks"), new TestHooks(engine));
    }
};

}  // namespace

QUICK_TEST_MAIN_WITH_SETUP(vokari_ui, Setup)

#include "ui_test_main.moc"
