// Captions into turns, turns into chat rows; the incremental rows equal a full rebuild.
#include "vokari/engine/chat.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <random>

#include "vokari/archive/history.hpp"

namespace vokari::engine::chat {
namespace {

ChatCaption cap(std::string text, CaptionPart part, CaptionKind kind) { return ChatCaption{std::move(text), part, kind}; }
constexpr auto O = CaptionPart::Original;
constexpr auto T = CaptionPart::Translation;
constexpr auto D = CaptionKind::Delta;
constexpr auto F = CaptionKind::Final;

// The speaker of a script's numbered side: 0 the user, 1 the other side.
Direction side_of(int n) { return n == 0 ? kSpeak : kListen; }

// The second argument says whether the original is English, the third and fourth whether original
// and translation are written with spaces.
void speak(ChatTranscript& t, ChatCaption c, bool english = true) { t.push_caption(kSpeak, english, true, true, std::move(c), "10:00:00"); }

TEST(ChatTranscript, ALateTranslationLandsBesideItsOwnOriginal) {
    ChatTranscript t;
    speak(t, cap("", O, D));  // ignored
    EXPECT_TRUE(t.turns().empty());
    speak(t, cap("Hello there.", O, F));
    t.push_caption(kListen, false, false, true, cap("你好", O, F), "10:00:01");
    speak(t, cap("Second one.", O, F));
    // Both turns of the user lack a translation here. Pairing counts per speaker from the oldest,
    // so this goes to index 0 although index 2 is newer.
    speak(t, cap("Bonjour.", T, F));
    ASSERT_EQ(t.turns().size(), 3u);
    EXPECT_EQ(t.turns()[0].translation, "Bonjour.");
    EXPECT_EQ(t.turns()[2].translation, "");
    EXPECT_FALSE(t.turns()[1].mine);
    // An empty final opens a turn that the rows skip, and moves the count on.
    speak(t, cap("", T, F));
    // This is the user's second final translation, so it closes the user's second turn, index 2. A
    // final without text still counts; leaving it out would pair the next translation one turn too
    // early.
    EXPECT_EQ(t.turns()[2].translation_final, true);
    const auto rows = t.rows(RowMode::Full);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].original, "Hello there.");
    EXPECT_EQ(rows[1].original, "你好");
    EXPECT_EQ(rows[2].original, "Second one.");
}

// Pieces of one caption side in a row: a sentence after a full stop gets one space in languages
// that write spaces, and everything else joins as the service sent it.
TEST(ChatTranscript, DeltasJoinWithTheSpacingOfTheirLanguage) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        bool spaced;
        std::string joined;
    };
    // In the spaced cases a space is added when one piece ends a sentence and a letter opens the
    // next. After "3." comes a digit, so 3.50 stays whole; "Hel" and "lo" join directly because no
    // sentence ends between them; " Two." brings its own space and gets no second one. "Éte."
    // shows that the letter may lie outside ASCII.
    const Case cases[] = {
        {"English sentences", {"Hello, welcome to the meeting.", "Let's begin."}, true, "Hello, welcome to the meeting. Let's begin."},
        {"after a question", {"Ready?", "Yes!", "Go."}, true, "Ready? Yes! Go."},
        {"already spaced", {"One.", " Two."}, true, "One. Two."},
        {"word pieces", {"Hel", "lo", " there", "."}, true, "Hello there."},
        {"a decimal", {"It costs 3.", "50 yuan."}, true, "It costs 3.50 yuan."},
        {"another script", {"Fin.", "Éte."}, true, "Fin. Éte."},
        {"Chinese", {"你好，欢迎参加今天的会议。", "我们先看一下上周的进展。"}, false, "你好，欢迎参加今天的会议。我们先看一下上周的进展。"},
        {"Japanese after a Latin stop", {"Vokari.", "ようこそ。"}, false, "Vokari.ようこそ。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChatTranscript t;
        for (const auto& piece : c.pieces) t.push_caption(kSpeak, c.spaced, c.spaced, true, cap(piece, O, D), "10:00:00");
        ASSERT_EQ(t.turns().size(), 1u);
        EXPECT_EQ(t.turns()[0].original, c.joined);
        // The rows (live and in the history) are cut from that text and keep its spaces.
        if (!c.spaced) continue;
        // The rows are put together with one space, which fits spaced text alone; in Chinese or
        // Japanese it would be wrong, hence the skip above.
        std::string shown;
        for (const auto& row : t.rows(RowMode::Full)) shown += (shown.empty() ? "" : " ") + row.original;
        EXPECT_EQ(shown, c.joined);
    }
    // The translation side takes the target's spacing.
    ChatTranscript t;
    t.push_caption(kListen, false, false, true, cap("Good morning.", T, D), "10:00:00");
    t.push_caption(kListen, false, false, true, cap("Shall we start?", T, D), "10:00:01");
    EXPECT_EQ(t.turns()[0].translation, "Good morning. Shall we start?");
}

TEST(ChatRows, SentencesAreCutOnTheLeadingSideAndMatchedOnTheOther) {
    // The flags after the time are original final, translation final, mine, English source, spaced
    // original and spaced translation. The 3.5 holds a full stop inside a number, which must come
    // through the cut and the join unchanged.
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
    // The longer side sets the number of parts: 1300 characters at 512 a part need three, of 512,
    // 512 and 276. The other side is cut at the same shares, 650 * 512 / 1300 = 256, which leaves
    // 138 for the last, so matching text stays together.
    const auto parts = split_pair_to_limit(std::string(1300, 'a'), std::string(650, 'b'));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].first.size(), 512u);
    EXPECT_EQ(parts[0].second.size(), 256u);
    EXPECT_EQ(parts[2].first.size(), 276u);
    EXPECT_EQ(parts[2].second.size(), 138u);
    TranscriptTurn long_turn{std::string(1300, 'a'), std::string(650, 'b'), "t", true, true, true, true, true, true};
    EXPECT_EQ(build_chat_rows({long_turn}, RowMode::Full).size(), 3u);
    // Positions count characters, not bytes, and the end is exclusive: 1 to 3 gives the second and
    // third character, though each takes three bytes in UTF-8. An end past the text, 9 for a text
    // of 3, stops at its last character.
    EXPECT_EQ(char_slice("你好世界", 1, 3), "好世");
    EXPECT_EQ(char_slice("abc", 2, 9), "c");
}

TEST(ChatRows, LiveModeKeepsTheLastTwoHundred) {
    std::vector<TranscriptTurn> turns;
    for (int i = 0; i < 250; ++i) {
        // Speakers alternate because short turns of one speaker would join into shared rows and
        // leave far fewer than 250.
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
    // The fixed seed makes each run push the same captions. The unsigned product wraps modulo
    // 2^32, and a draw takes bits 16 to 30 because the low bits of such a generator repeat after a
    // few steps.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    const char* words[] = {"Hello", "world.", "这是", "测试。", "and more", "!", "x", "again?"};
    for (int i = 0; i < 400; ++i) {
        const auto direction = next() % 2 == 0 ? kSpeak : kListen;
        const auto part = next() % 2 ? O : T;
        const auto kind = static_cast<CaptionKind>(next() % 3);
        // One draw is left inside the call. A second one here could run in either order, since C++
        // does not fix the evaluation order of arguments, and the captions could then differ
        // between compilers.
        t.push_caption(direction, direction == kSpeak, direction == kSpeak, true, cap(words[next() % 8], part, kind),
                       "t" + std::to_string(i));
        if (i % 3 == 0) {
            ASSERT_EQ(t.rows(RowMode::Full), build_chat_rows(t.turns(), RowMode::Full)) << i;
        }
    }
    EXPECT_EQ(t.rows(RowMode::Live), build_chat_rows(t.turns(), RowMode::Live));
}

// Caption scripts that move rows in every way a session does: rows that grow, take their
// translation late, join the row before, split at 512 characters, and shrink again when a
// shorter replacement arrives.
struct Script {
    const char* what;
    std::function<void(ChatTranscript&, int i)> step;
    int steps;
};

std::vector<Script> scripts() {
    // The first script captures this array by copy, since the returned functions outlive it.
    const char* words[] = {"Hello", "world.", "这是", "测试。", "and more", "!", "x", "again?"};
    return {
        {"a random mix of both speakers and every kind",
         [words](ChatTranscript& t, int i) {
             std::uint32_t seed = static_cast<std::uint32_t>(i) * 2654435761u + 17u;
             auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
             const auto direction = next() % 2 == 0 ? kSpeak : kListen;
             const auto part = next() % 2 ? O : T;
             const auto kind = static_cast<CaptionKind>(next() % 3);
             t.push_caption(direction, direction == kSpeak, direction == kSpeak, true, cap(words[next() % 8], part, kind),
                            "t" + std::to_string(i));
         },
         600},
        {"a turn that runs on past the row limit, then is replaced by a shorter text",
         [](ChatTranscript& t, int i) {
             // By now 150 pieces of five characters make 750, past the 512 of one row. The partial
             // text replaces all of it, so rows that were already reported have to change or go.
             if (i == 150) {
                 speak(t, cap("Short again.", O, CaptionKind::Partial));
                 return;
             }
             speak(t, cap(i % 7 == 0 ? "end. " : "word ", O, D));
             if (i % 5 == 0) speak(t, cap("mot ", T, D));
         },
         200},
        {"late translations of many closed turns",
         [](ChatTranscript& t, int i) {
             if (i < 300) {
                 t.push_caption(side_of(i % 2), i % 2 == 0, true, true, cap("Sentence " + std::to_string(i) + ".", O, F), "t");
             } else {
                 // Translations pair up from the oldest turn: step 300 sends "Phrase 300." to the
                 // turn of "Sentence 0.", and step 499 reaches turn 199. Turns 200 to 299 stay
                 // without a translation.
                 t.push_caption(side_of(i % 2), i % 2 == 0, true, true, cap("Phrase " + std::to_string(i) + ".", T, F), "t");
             }
         },
         500},
        {"both speakers at once, each sentence a partial original, its final, then its translation's partial and final",
         [](ChatTranscript& t, int i) {
             // The meeting's speaker runs two captions behind the user.
             for (const int direction : {0, 1}) {
                 // A sentence takes four steps, one for each event. At i = 5 the user is at 5, the
                 // final original of sentence 1, and the other side at 3, the final translation of
                 // sentence 0.
                 const int at = i - 2 * direction;
                 if (at < 0) continue;
                 const int sentence = at / 4;
                 const std::string said = (direction == 0 ? "早上好各位" : "大家好") + std::to_string(sentence) + "。";
                 const std::string meant = (direction == 0 ? "Good morning " : "Hello ") + std::to_string(sentence) + ".";
                 // Six bytes are the first two characters, three bytes each in UTF-8; a count that
                 // is no multiple of three would cut one in half.
                 const std::array<ChatCaption, 4> events{cap(said.substr(0, 6), O, CaptionKind::Partial),
                                                         cap(said, O, F), cap(meant, T, CaptionKind::Partial),
                                                         cap(meant, T, F)};
                 t.push_caption(side_of(direction), false, false, true, events[static_cast<std::size_t>(at % 4)], "t");
             }
         },
         600},
        {"a long run of finished turns, speakers taking turns, a translation a step late",
         [](ChatTranscript& t, int i) {
             const int turn = i / 2, direction = turn % 2;
             if (i % 2 == 0) {
                 t.push_caption(side_of(direction), direction == 0, true, true, cap("Line " + std::to_string(turn) + ".", O, F), "t");
             } else {
                 // The delta brings the text, and the empty final after it closes the translation
                 // without changing it.
                 t.push_caption(side_of(direction), direction == 0, true, true, cap("Ligne " + std::to_string(turn) + ".", T, D), "t");
                 t.push_caption(side_of(direction), direction == 0, true, true, cap("", T, F), "t");
             }
         },
         700},
    };
}

TEST(ChatTranscript, ChangesCarryTheRowsAsAFullRebuildHasThem) {
    for (const Script& script : scripts()) {
        ChatTranscript t;
        std::vector<ChatRow> mirror;
        std::size_t most = 0;
        for (int i = 0; i < script.steps; ++i) {
            script.step(t, i);
            const RowChanges changes = t.changes();
            for (const RowChange& c : changes.rows) {
                // Only real changes travel, and new rows only at the end.
                ASSERT_EQ(c.added, c.row >= mirror.size()) << script.what << " step " << i;
                if (!c.added) ASSERT_FALSE(mirror[c.row] == c.value) << script.what << " step " << i;
            }
            apply_changes(mirror, changes);
            ASSERT_EQ(mirror, build_chat_rows(t.turns(), RowMode::Full)) << script.what << " step " << i;
            most = std::max(most, mirror.size());
        }
        // A script that stayed at one row would pass the checks above without testing how rows
        // shift.
        EXPECT_GT(most, 1u) << script.what;
    }
}

// A transcript that lets its settled turns go reports the same changes as one that keeps them
// all, and holds only the last rows and the turns still open.
TEST(ChatTranscript, ReleasingSettledTurnsLeavesTheChangesAsTheyWere) {
    for (const Script& script : scripts()) {
        ChatTranscript kept, released;
        std::vector<ChatRow> mirror;
        for (int i = 0; i < script.steps; ++i) {
            script.step(kept, i);
            script.step(released, i);
            const RowChanges changes = released.changes();
            const RowChanges expected = kept.changes();
            ASSERT_EQ(changes.row_count, expected.row_count) << script.what << " step " << i;
            ASSERT_EQ(changes.rows, expected.rows) << script.what << " step " << i;
            apply_changes(mirror, changes);
            // The release comes after the changes are taken, so a row has been reported before its
            // turn goes. Row numbers and row_count go on counting the released rows.
            released.release_settled();
            // The live view needs the last kLiveRows rows, or all of them while there are fewer,
            // so a release may not cut below that.
            ASSERT_GE(released.built_rows().size(), std::min(mirror.size(), kLiveRows)) << script.what;
            ASSERT_EQ(released.rows(RowMode::Live), kept.rows(RowMode::Live)) << script.what << " step " << i;
        }
        EXPECT_EQ(mirror, build_chat_rows(kept.turns(), RowMode::Full)) << script.what;
    }
    // Finished turns go: a long session holds a bounded tail, not every turn.
    const Script finished = scripts().back();
    ChatTranscript t;
    for (int i = 0; i < finished.steps; ++i) {
        finished.step(t, i);
        (void)t.changes();
        t.release_settled();
    }
    EXPECT_LT(t.turns().size(), 40u);
    EXPECT_LT(t.built_rows().size(), kLiveRows + 40);
    EXPECT_EQ(t.built_rows().back().original, "Line 349.");
    EXPECT_EQ(t.built_rows().back().translation, "Ligne 349.");
    // Turns still waiting for their translation stay, however many.
    ChatTranscript waiting;
    // None of these turns has a translation, so each can still change and none may be released.
    for (int i = 0; i < 300; ++i) {
        waiting.push_caption(kSpeak, true, true, true, cap("Said " + std::to_string(i) + ".", O, F), "t");
        (void)waiting.changes();
        waiting.release_settled();
    }
    EXPECT_EQ(waiting.turns().size(), 300u);
    // The first translation goes to the oldest turn, in row 0. That row has to be reported again
    // under its old number, and the other rows stay out of the change set.
    waiting.push_caption(kSpeak, true, true, true, cap("Dit 0.", T, F), "t");
    const RowChanges late = waiting.changes();
    ASSERT_EQ(late.rows.size(), 1u);
    EXPECT_EQ(late.rows[0].row, 0u);
    EXPECT_EQ(late.rows[0].value.translation, "Dit 0.");
}

// The archive kept from the changes alone holds what it held when it took every row each time.
TEST(ChatTranscript, TheArchiveTakesTheSameRowsFromTheChanges) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("vokari-chat-changes-" + std::to_string(std::random_device{}()));
    for (const Script& script : scripts()) {
        archive::MonoTime now = archive::MonoTime::clock::now();
        archive::ArchiveClock clock;
        // Both archives read the same hand-moved time by reference, 700 ms further at each step,
        // so their elapsed times can be compared exactly.
        clock.mono_now = [&now] { return now; };
        auto whole = archive::ArchiveHistory::load(folder / "whole", clock);
        auto changed = archive::ArchiveHistory::load(folder / "changed", clock);
        ASSERT_TRUE(whole && changed);
        ASSERT_TRUE(archive::begin_meeting_session(*whole, "qwen", "zh-en", "zh", "en"));
        ASSERT_TRUE(archive::begin_meeting_session(*changed, "qwen", "zh-en", "zh", "en"));
        ChatTranscript by_rows, by_changes;
        for (int i = 0; i < script.steps; ++i) {
            now += std::chrono::milliseconds(700);
            script.step(by_rows, i);
            script.step(by_changes, i);
            ASSERT_TRUE(whole->sync_captions(archive_rows(by_rows)));
            const RowChanges changes = by_changes.changes();
            std::vector<archive::CaptionRowChange> rows;
            for (const RowChange& c : changes.rows) {
                rows.push_back({c.row, {c.value.original, c.value.translation, c.value.mine, c.value.spoken_at}});
            }
            // row_count goes with the changed rows because a shorter replacement can leave fewer
            // rows than before, which the changed ones do not tell.
            ASSERT_TRUE(changed->apply_caption_changes(rows, changes.row_count));
        }
        const auto& a = whole->open_session()->captions;
        const auto& b = changed->open_session()->captions;
        ASSERT_EQ(a.size(), b.size()) << script.what;
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].original, b[i].original) << script.what << " row " << i;
            EXPECT_EQ(a[i].translation, b[i].translation) << script.what << " row " << i;
            EXPECT_EQ(a[i].mine, b[i].mine) << script.what << " row " << i;
            EXPECT_EQ(a[i].elapsed_ms, b[i].elapsed_ms) << script.what << " row " << i;
        }
        // Both are closed before the next script loads the same two folders and begins a session
        // of its own.
        ASSERT_TRUE(whole->close_open_session());
        ASSERT_TRUE(changed->close_open_session());
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
}  // namespace vokari::engine::chat
