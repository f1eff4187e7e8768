#pragma once
// What the application shows on a window's history page (the session lists, the open record), for
// the screens' tests: the screens themselves only read it. Reached from QML as `history_seam`.
#include "vokari/ui/history_controller.hpp"

#include <QJSValue>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <vector>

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
    // The rows as a script writes them: maps of day_label, id, detail, title and first_of_day.
    Q_INVOKABLE void show_sessions(QObject* controller, const QJSValue& rows) const {
        if (auto* history = qobject_cast<vokari::ui::HistoryController*>(controller)) history->show_sessions(listed(rows));
    }
    Q_INVOKABLE void show_recent_sessions(QObject* controller, const QJSValue& rows) const {
        if (auto* history = qobject_cast<vokari::ui::HistoryController*>(controller))
            history->show_recent_sessions(listed(rows));
    }

private:
    static std::vector<vokari::ui::SessionListRow> listed(const QJSValue& rows) {
        std::vector<vokari::ui::SessionListRow> out;
        for (const QVariant& item : rows.toVariant().toList()) {
            const QVariantMap row = item.toMap();
            out.push_back({row.value(QStringLiteral("day_label")).toString(), row.value(QStringLiteral("id")).toString(),
                           row.value(QStringLiteral("detail")).toString(), row.value(QStringLiteral("title")).toString(),
                           row.value(QStringLiteral("first_of_day")).toBool()});
        }
        return out;
    }
};
