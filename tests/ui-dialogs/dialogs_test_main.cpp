// Runs the Qt Quick tests of the modal dialogs, the guided tour and the update dialog; each test
// file gets its own engine.
#include "../ui-support/history_seam.hpp"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Vokari_UiPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        HistorySeam::install(engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(vokari_ui_dialogs, Setup)

#include "dialogs_test_main.moc"
