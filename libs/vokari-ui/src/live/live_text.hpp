#pragma once
// Texts of the live screens that need more than a binding: service errors with secrets taken
// out, and the day a caption list began.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

// The text with every copy of `key` and of `extra` (when at least 4 characters) and anything that
// looks like a credential (sk-… keys, bearer tokens, key=/token=/secret= values, long mixed
// letter-and-digit runs) replaced by "***".
QString redact_secrets(const QString& text, const QString& key, const QString& extra);

// "今天"/"Today" for `day` == `today`, "昨天"/"Yesterday" for the day before, else the date
// ("3月5日" / "Mar 5", with the year when it is not today's year). Dates as yyyy-MM-dd; an empty or
// unreadable day counts as today.
QString day_word(const QString& day, const QString& today, bool english);

class LiveText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit LiveText(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE QString redact(const QString& text, const QString& key, const QString& extra) const {
        return redact_secrets(text, key, extra);
    }
    Q_INVOKABLE QString day_word(const QString& day, bool english) const;
    Q_INVOKABLE QString today() const;
};

}  // namespace vokari::ui
