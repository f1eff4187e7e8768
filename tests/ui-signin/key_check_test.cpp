/*
 * Runs grapheme_count over a table of strings whose UTF-16 length often differs from the number of
 * characters a reader sees.
 */
#include "vokari/ui/key_check.hpp"

#include <gtest/gtest.h>

namespace {

using vokari::ui::grapheme_count;

struct Case {
    const char* name;
    QString text;
    // The family emoji is 8 UTF-16 units, three surrogate pairs and two joiners, yet counts as 1.
    int clusters;
};

TEST(KeyCheck, CountsUserPerceivedCharacters) {
    const Case cases[] = {
        {"empty", QString(), 0},
        {"ascii", QStringLiteral("sk-abcdefgh"), 11},
        {"e with a combining accent is one", QStringLiteral("e\u0301"), 1},
        {"CJK", QStringLiteral("密钥密钥密钥密钥密钥密钥"), 12},
        {"emoji outside the BMP", QStringLiteral("\U0001F511\U0001F511"), 2},
        {"family emoji joined by ZWJ", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"), 1},
        {"flag from two regional indicators", QStringLiteral("\U0001F1E8\U0001F1F3"), 1},
        {"CR LF is one", QStringLiteral("\r\n"), 1},
    };
    // EXPECT lets the remaining rows run after a mismatch.
    for (const Case& c : cases) EXPECT_EQ(grapheme_count(c.text), c.clusters) << c.name;
}

}  // namespace
