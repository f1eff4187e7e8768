#pragma once
// The form check of a pasted API key: trimmed, then counted in user-perceived characters
// (extended grapheme clusters), so a key of accented letters, CJK or emoji counts as it reads.
#include <QString>

namespace vokari::ui {

// Grapheme clusters of `text` (Unicode extended rules).
int grapheme_count(const QString& text);

// The fewest grapheme clusters a whole key has; shorter ones are taken for a partial paste.
inline constexpr int minimum_key_length = 12;

}  // namespace vokari::ui
