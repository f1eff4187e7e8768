#pragma once
// What the application shows on a window's history page (the session lists, the open record) and
// its account page (the usage records), for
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
    // Whether the history is still being read, as the application says at start-up.
    Q_INVOKABLE void set_loading(QObject* controller, bool loading) const {
        if (auto* history = qobject_cast<vokari::ui::HistoryController*>(controller)) history->set_loading(loading);
    }
    Q_INVOKABLE void show_recent_sessions(QObject* controller, const QJSValue& rows) const {
        if (auto* history = qobject_cast<vokari::ui::HistoryController*>(controller))
            history->show_recent_sessions(listed(rows));
    }

    // The usage records as a script writes them: maps of id, total_text, detail_text, time_text and
    // summary_text.
    Q_INVOKABLE void show_usage(QObject* controller, const QJSValue& rows) const {
        auto* history = qobject_cast<vokari::ui::HistoryController*>(controller);
        if (!history) return;
        std::vector<vokari::ui::UsageRow> out;
        for (const QVariant& item : rows.toVariant().toList()) {
            const QVariantMap row = item.toMap();
            out.push_back({row.value(QStringLiteral("id")).toString(), row.value(QStringLiteral("total_text")).toString(), row.value(QStringLiteral("detail_text")).toString(),
                           row.value(QStringLiteral("time_text")).toString(), row.value(QStringLiteral("summary_text")).toString()});
        }
        history->show_usage(std::move(out));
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
