#pragma once
// The form check of a pasted API key: trimmed, then counted in user-perceived characters
// (extended grapheme clusters), so a key of accented letters, CJK or emoji counts as it reads.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vokari::ui {

// Grapheme clusters of `text` (Unicode extended rules).
int grapheme_count(const QString& text);

// The fewest grapheme clusters a whole key has; shorter ones are taken for a partial paste.
inline constexpr int minimum_key_length = 12;

class KeyCheck : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit KeyCheck(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE int grapheme_count(const QString& text) const { return vokari::ui::grapheme_count(text); }
    // Leading and trailing white space removed: what is checked is what is stored.
    Q_INVOKABLE QString trimmed(const QString& text) const { return text.trimmed(); }
    // True when the trimmed key is long enough to be a whole key.
    Q_INVOKABLE bool looks_complete(const QString& text) const {
        return vokari::ui::grapheme_count(text.trimmed()) >= minimum_key_length;
    }
};

}  // namespace vokari::ui
