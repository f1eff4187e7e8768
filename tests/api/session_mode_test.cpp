/*
 * Checks that modes and their words map onto each other both ways, and that other words and an
 * out-of-range mode yield nothing.
 */
#include "vokari/api/session_mode.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vokari::api {
namespace {

TEST(SessionModeWords, EveryModeReadsBackFromItsWordAndOtherWordsNameNone) {
    struct Case {
        SessionMode mode;
        const char* word;
    };
    for (const Case& c : {Case{SessionMode::Meeting, "meeting"}, Case{SessionMode::Venue, "venue"}}) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(session_mode_text(c.mode), c.word);
        EXPECT_EQ(session_mode_named(c.word), c.mode);
    }
    // Matching is exact: another letter case, a trailing blank or a line break names no mode.
    for (const char* other : {"", "Meeting", "VENUE", "lobby", "venue ", "meeting\n"}) {
        EXPECT_EQ(session_mode_named(other), std::nullopt) << '"' << other << '"';
    }
    // 7 is outside the enumerators and gives an empty word.
    EXPECT_EQ(session_mode_text(static_cast<SessionMode>(7)), "");
}

}  // namespace
}  // namespace vokari::api
