/*
 * Counts characters as a reader sees them: a letter plus its combining accent counts once, not
 * twice.
 */
#include "vokari/ui/key_check.hpp"

#include <QTextBoundaryFinder>

namespace vokari::ui {

int grapheme_count(const QString& text) {
    if (text.isEmpty()) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

}  // namespace vokari::ui
