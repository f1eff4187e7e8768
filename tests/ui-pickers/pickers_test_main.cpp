// Runs the pickers' Qt Quick tests; each test file gets its own engine with the UI module.
#include <QObject>
#include <QQmlEngine>
#include <QtPlugin>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Vokari_UiPlugin)

namespace {

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }
};

}  // namespace

QUICK_TEST_MAIN_WITH_SETUP(vokari_ui_pickers, Setup)

#include "pickers_test_main.moc"
