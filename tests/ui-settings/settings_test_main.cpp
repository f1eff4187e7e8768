// Runs the Qt Quick tests of the settings window; each test file gets its own engine. A test may
// install the application's run-time text table on that engine's bridge, as start-up does.
#include "../ui-support/history_seam.hpp"
#include "../ui-support/key_save_seam.hpp"
#include "vokari/runtime_text/runtime_text.hpp"
#include "vokari/ui/runtime_text_bridge.hpp"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Vokari_UiPlugin)

namespace {

class TestHooks : public QObject {
    Q_OBJECT
public:
    explicit TestHooks(QQmlEngine* engine) : QObject(engine), engine_(engine) {}

    // The bridge translates through the program's own table, to English or to Chinese, or passes
    // texts on as they are. (The test window has no start-up to make the bridge follow english_ui.)
    Q_INVOKABLE void use_runtime_texts(bool on, bool english) {
        auto* bridge = vokari::ui::RuntimeTextBridge::instance(engine_);
        bridge->set_to_english(on && english);
        if (on) {
            bridge->set_translate_text([](const QString& text, bool to_english) {
                return QString::fromStdString(vokari::runtime_text::translate_runtime_text(text.toStdString(), to_english));
            });
        }
        bridge->set_enabled(on);
    }

private:
    QQmlEngine* engine_;
};

}  // namespace

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        HistorySeam::install(engine);
        KeySaveSeam::install(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("TestHooks"), new TestHooks(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(vokari_ui_settings, Setup)

#include "settings_test_main.moc"
