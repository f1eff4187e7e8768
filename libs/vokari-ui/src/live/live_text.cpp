/*
 * Masks credentials in a text and puts a date into words relative to another day. The masking runs
 * in passes over one string, the given secrets first and patterns after them. LiveText's day_word
 * only adds the current date.
 */
#include "live_text.hpp"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

namespace vokari::ui {

QString redact_secrets(const QString& text, const QString& key, const QString& extra) {
    static const QString mask = QStringLiteral("***");
    QString out = text;
    // Spaces around a pasted key are ignored. Very short or empty values are left out, as they
    // would match ordinary text.
    for (const QString& secret : {key.trimmed(), extra.trimmed()})
        if (secret.size() >= 4) out.replace(secret, mask);
    // The label stays and the value goes. The optional bearer part makes "Authorization: Bearer
    // abc" into "Authorization: ***"; without it only the word Bearer would be masked and abc
    // would remain.
    static const QRegularExpression named(
        QStringLiteral("((?:api[_-]?key|access[_-]?key|x-api-key|key|token|secret|password|authorization)\\s*[=:]\\s*)"
                       "(?:bearer\\s+)?[^\\s,;&\"']+"),
        QRegularExpression::CaseInsensitiveOption);
    out.replace(named, QStringLiteral("\\1") + mask);
    static const QRegularExpression bearer(QStringLiteral("(bearer\\s+)[^\\s,;\"']+"),
                                           QRegularExpression::CaseInsensitiveOption);
    out.replace(bearer, QStringLiteral("\\1") + mask);
    static const QRegularExpression sk(QStringLiteral("\\bsk-[A-Za-z0-9_\\-]{6,}"));
    out.replace(sk, mask);
    // Long runs of letters and digits mixed are keys, not words.
    static const QRegularExpression run(QStringLiteral("[A-Za-z0-9_\\-]{24,}"));
    QString result;
    qsizetype last = 0;
    auto it = run.globalMatch(out);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString word = m.captured(0);
        bool letter = false, digit = false;
        for (QChar c : word) {
            letter = letter || c.isLetter();
            digit = digit || c.isDigit();
        }
        // A skipped run is not lost: last stays where it was, so the next copy takes the run
        // along. Hyphens join a run, so a 36-character UUID with both letters and digits is
        // masked.
        if (!(letter && digit)) continue;
        result += out.mid(last, m.capturedStart(0) - last) + mask;
        last = m.capturedEnd(0);
    }
    return result + out.mid(last);
}

QString day_word(const QString& day, const QString& today, bool english) {
    const QDate d = QDate::fromString(day, Qt::ISODate);
    const QDate t = QDate::fromString(today, Qt::ISODate);
    if (!d.isValid() || !t.isValid() || d == t) return english ? QStringLiteral("Today") : QStringLiteral("今天");
    // Tested before the years are compared, so 2024-12-31 seen from 2025-01-01 is still yesterday.
    // A day after today gets the date form.
    if (d.addDays(1) == t) return english ? QStringLiteral("Yesterday") : QStringLiteral("昨天");
    const bool same_year = d.year() == t.year();
    if (english) {
        // A fixed locale keeps month names English whatever the system's language.
        const QLocale c(QLocale::English, QLocale::UnitedStates);
        return c.toString(d, same_year ? QStringLiteral("MMM d") : QStringLiteral("MMM d, yyyy"));
    }
    return same_year ? QStringLiteral("%1月%2日").arg(d.month()).arg(d.day())
                     : QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
}

QString LiveText::day_word(const QString& day, bool english) const {
    // The qualified name is needed: the member hides the free function of the same name.
    return vokari::ui::day_word(day, today(), english);
}

QString LiveText::today() const {
    return QDate::currentDate().toString(Qt::ISODate);
}

}  // namespace vokari::ui
