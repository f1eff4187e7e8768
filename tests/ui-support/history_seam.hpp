#pragma once
// What the application shows in a window's history record view, for the screens' tests: the
// screens themselves only read it. Reached from QML as `history_seam`.
#include "vokari/ui/history_controller.hpp"

#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QString>

class HistorySeam : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    static void install(QQmlEngine* engine) {
        engine->rootContext()->setContextProperty(QStringLiteral("history_seam"), new HistorySeam(engine));
    }

    // An empty `id` closes the record.
    Q_INVOKABLE void show_session(QObject* controller, const QString& id, const QString& title = {},
                                  const QString& time_text = {}) const {
        if (auto* history = qobject_cast<vokari::ui::HistoryController*>(controller))
            history->show_session(id, title, time_text, false);
    }
};
