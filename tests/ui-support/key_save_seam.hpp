#pragma once
// The key save's handler, for the screens' tests: what the program answers a key the key dialog
// hands on (its outcome and the dialog's line). Reached from QML as `key_save_seam`.
#include "vokari/ui/service_keys_controller.hpp"

#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QString>

class KeySaveSeam : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    static void install(QQmlEngine* engine) {
        engine->rootContext()->setContextProperty(QStringLiteral("key_save_seam"), new KeySaveSeam(engine));
    }

    // `outcome` a KeySaveState.
    Q_INVOKABLE void answer(QObject* controller, int outcome, const QString& message) const {
        if (auto* keys = qobject_cast<vokari::ui::ServiceKeysController*>(controller))
            keys->answer_key_save_for_test(static_cast<vokari::ui::KeySaveState>(outcome), message);
    }
};
