// Runs the control bar and console tests. Each test file gets its own engine; the hook below
// installs a small stand-in for the application's run-time text table on that engine's bridge.
#include "vokari/ui/runtime_text_bridge.hpp"
#include "vokari/ui/session_controller.hpp"

#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtPlugin>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Vokari_UiPlugin)

namespace {

class TestHooks : public QObject {
    Q_OBJECT
public:
    explicit TestHooks(QQmlEngine* engine) : QObject(engine), engine_(engine) {}

    // Chinese run-time texts the tests use, with their English.
    Q_INVOKABLE void install_translator() {
        auto* bridge = vokari::ui::RuntimeTextBridge::instance(engine_);
        bridge->set_translate_text([](const QString& text, bool to_english) {
            if (!to_english) return text;
            if (text == QStringLiteral("连接中断")) return QStringLiteral("Connection lost");
            if (text == QStringLiteral("我说待播：1.2 秒")) return QStringLiteral("Speak queued: 1.2 s");
            return text;
        });
        bridge->set_enabled(true);
    }
    Q_INVOKABLE void set_english(bool on) { vokari::ui::RuntimeTextBridge::instance(engine_)->set_to_english(on); }
    // The program's start check, refusing every start with `why` on the console's line.
    Q_INVOKABLE void refuse_starts(QObject* controller, const QString& why) {
        auto* session = qobject_cast<vokari::ui::SessionController*>(controller);
        if (!session) return;
        session->set_start_check([session, why] {
            session->refuse_start(why);
            return false;
        });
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

QUICK_TEST_MAIN_WITH_SETUP(vokari_ui_console, Setup)

#include "console_test_main.moc"
