// Runs the Qt Quick tests of the sign-in panel, the key dialog and the service picker; each test
// file gets its own engine.
#include "../ui-support/key_save_seam.hpp"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Vokari_UiPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        KeySaveSeam::install(engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(vokari_ui_signin, Setup)

#include "signin_test_main.moc"
