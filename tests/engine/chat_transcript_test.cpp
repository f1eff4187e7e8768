// Captions into turns, turns into chat rows; the incremental rows equal a full rebuild.
#include "vokari/engine/chat.hpp"

#include <gtest/gtest.h>

namespace vokari::engine::chat {
namespace {

ChatCaption cap(std::string text, CaptionPart part, CaptionKind kind) { return ChatCaption{std::move(text), part, kind}; }
constexpr auto O = CaptionPart::Original;
constexpr auto T = CaptionPart::Translation;
constexpr auto D = CaptionKind::Delta;
constexpr auto F = CaptionKind::Final;

void speak(ChatTranscript& t, ChatCaption c, bool english = true) { t.push_caption(0, english, true, true, std::move(c), "10:00:00"); }

TEST(ChatTranscript, ALateTranslationLandsBesideItsOwnOriginal) {
    ChatTranscript t;
    speak(t, cap("", O, D));  // ignored
    EXPECT_TRUE(t.turns().empty());
    speak(t, cap("Hello there.", O, F));
    t.push_caption(1, false, false, true, cap("你好", O, F), "10:00:01");
    speak(t, cap("Second one.", O, F));
    speak(t, cap("Bonjour.", T, F));
    ASSERT_EQ(t.turns().size(), 3u);
    EXPECT_EQ(t.turns()[0].translation, "Bonjour.");
    EXPECT_EQ(t.turns()[2].translation, "");
    EXPECT_FALSE(t.turns()[1].mine);
    // An empty final opens a turn that the rows skip, and moves the count on.
    speak(t, cap("", T, F));
    EXPECT_EQ(t.turns()[2].translation_final, true);
    const auto rows = t.rows(RowMode::Full);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].original, "Hello there.");
    EXPECT_EQ(rows[1].original, "你好");
    EXPECT_EQ(rows[2].original, "Second one.");
}

TEST(ChatRows, SentencesAreCutOnTheLeadingSideAndMatchedOnTheOther) {
    TranscriptTurn english{"One two. Three 3.5 four.", "Un deux. Trois quatre.", "t", true, true, true, true, true, true};
    auto rows = build_chat_rows({english}, RowMode::Full);
    ASSERT_EQ(rows.size(), 1u);  // short pieces of one speaker join into one row
    EXPECT_EQ(rows[0].original, "One two. Three 3.5 four.");
    EXPECT_EQ(rows[0].translation, "Un deux. Trois quatre.");

    // Source Chinese: the translation leads; two turns of one speaker join, directly on the
    // Chinese side and with a space on the English side.
    TranscriptTurn zh1{"你好。世界", "Hello. World", "t1", true, true, true, false, false, true};
    TranscriptTurn zh2{"再见", "Bye", "t2", true, true, true, false, false, true};
    rows = build_chat_rows({zh1, zh2}, RowMode::Full);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].original, "你好。世界再见");
    EXPECT_EQ(rows[0].translation, "Hello. World Bye");
    EXPECT_EQ(rows[0].time, "t1");
}

TEST(ChatRows, LongTurnsAreSplitInProportion) {
    const auto parts = split_pair_to_limit(std::string(1300, 'a'), std::string(650, 'b'));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].first.size(), 512u);
    EXPECT_EQ(parts[0].second.size(), 256u);
    EXPECT_EQ(parts[2].first.size(), 276u);
    EXPECT_EQ(parts[2].second.size(), 138u);
    TranscriptTurn long_turn{std::string(1300, 'a'), std::string(650, 'b'), "t", true, true, true, true, true, true};
    EXPECT_EQ(build_chat_rows({long_turn}, RowMode::Full).size(), 3u);
    EXPECT_EQ(char_slice("你好世界", 1, 3), "好世");
    EXPECT_EQ(char_slice("abc", 2, 9), "c");
}

TEST(ChatRows, LiveModeKeepsTheLastTwoHundred) {
    std::vector<TranscriptTurn> turns;
    for (int i = 0; i < 250; ++i) {
        turns.push_back(TranscriptTurn{"row " + std::to_string(i), "", "t", false, false, i % 2 == 0, true, true, true});
    }
    const auto live = build_chat_rows(turns, RowMode::Live);
    ASSERT_EQ(live.size(), 200u);
    EXPECT_EQ(live.front().original, "row 50");
    turns.resize(200);
    EXPECT_EQ(build_chat_rows(turns, RowMode::Live).size(), 200u);
}

TEST(ChatTranscript, IncrementalRowsEqualAFullRebuild) {
    ChatTranscript t;
    std::uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    const char* words[] = {"Hello", "world.", "这是", "测试。", "and more", "!", "x", "again?"};
    for (int i = 0; i < 400; ++i) {
        const int direction = static_cast<int>(next() % 2);
        const auto part = next() % 2 ? O : T;
        const auto kind = static_cast<CaptionKind>(next() % 3);
        t.push_caption(direction, direction == 0, direction == 0, true, cap(words[next() % 8], part, kind),
                       "t" + std::to_string(i));
        if (i % 3 == 0) {
            ASSERT_EQ(t.rows(RowMode::Full), build_chat_rows(t.turns(), RowMode::Full)) << i;
        }
    }
    EXPECT_EQ(t.rows(RowMode::Live), build_chat_rows(t.turns(), RowMode::Live));
}

}  // namespace
}  // namespace vokari::engine::chat
