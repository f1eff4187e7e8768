/*
 * Checks the helpers around an engine session: microphone level texts, the languages of a caption,
 * captions becoming chat rows, and usage bills going to the archive. Captions enter through
 * append_chat_caption, which takes the languages from the direction setting and feeds the
 * transcript; live_rows and archive_rows then read that same transcript, the first limited to the
 * last 200 rows. A bill is matched by id with an entry in a pending map, then written to the
 * session named there in the shared history.
 */
#include "vokari/engine/companions.hpp"

#include <cmath>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "vokari/core/log.hpp"

namespace vokari::engine {
namespace {

using namespace std::chrono_literals;
using providers::TranscriptStage;

TEST(MicLevel, OneTextPerQuarterSecondWindow) {
    MicLevelState state;
    const auto t0 = Clock::time_point(100s);
    state.window_start = t0;
    const std::vector<float> block(320, 0.01f);
    // Blocks come 20 ms apart: the twelfth is at 240 ms, still inside the 250 ms window, and the
    // thirteenth at 260 ms closes it.
    for (int i = 1; i <= 12; ++i) {
        EXPECT_FALSE(mic_level_text(state, block, t0 + 20ms * i)) << "block " << i;
    }
    const auto text = mic_level_text(state, block, t0 + 20ms * 13);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "麦克风输入 -40 dBFS");
    // The level maps -60 to 0 dBFS onto 0 to 1: an RMS of 0.01 is -40 dBFS, and (-40 + 60) / 60 is
    // a third.
    EXPECT_NEAR(state.level, 1.0 / 3.0, 1e-4);
    // The next window starts at the block that closed this one, not at 250 ms, and counting begins
    // anew.
    EXPECT_EQ(state.window_start, t0 + 260ms);
    EXPECT_EQ(state.count, 0u);
}

TEST(MicLevel, LevelsAndTexts) {
    struct Case {
        float amplitude;
        float level;
        const char* text;
    };
    // Zero has no finite logarithm, and 0.00005 is about -86 dBFS, below the scale; both give
    // level 0 and the waiting text in place of a number.
    for (const auto& c : {Case{0.0f, 0.0f, "等待麦克风输入"}, Case{1.0f, 1.0f, "麦克风输入 0 dBFS"},
                          Case{0.01f, 1.0f / 3.0f, "麦克风输入 -40 dBFS"}, Case{0.00005f, 0.0f, "等待麦克风输入"}}) {
        MicLevelState state;
        std::vector<float> square(480);
        // A square wave has an RMS equal to its amplitude, so the expected level follows straight
        // from the table.
        for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i % 2 ? -c.amplitude : c.amplitude);
        const auto text = mic_level_text(state, square, Clock::time_point(1h));
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, c.text) << c.amplitude;
        EXPECT_NEAR(state.level, c.level, 1e-4) << c.amplitude;
    }
}

// Blocks of any length and any spread of their energy over the samples: the level is the RMS of
// every sample, the tail after the last group of four included.
TEST(MicLevel, CountsEverySampleOfBlocksOfAnyLength) {
    struct Case {
        std::size_t size;
        std::size_t every;   // one loud sample in each run of this many
        std::size_t offset;  // its place in the run
    };
    // 963 is 240 groups of four and three samples over. With offset 3 the loud samples fall in the
    // last place of each group; with offset 1 one lands in the tail, at 961. Runs of 5 and 7 shift
    // through the places, and the block of 3 has no full group at all.
    for (const auto& c : {Case{7, 1, 0}, Case{963, 4, 3}, Case{963, 4, 1}, Case{960, 5, 2}, Case{3, 3, 2}, Case{1922, 7, 6}}) {
        std::vector<float> block(c.size, 0.0f);
        double sum = 0.0;
        for (std::size_t i = c.offset; i < block.size(); i += c.every) {
            block[i] = (i % 3 == 0) ? -0.3f : 0.2f;
            sum += static_cast<double>(block[i]) * static_cast<double>(block[i]);
        }
        const double rms = std::sqrt(sum / static_cast<double>(block.size()));
        MicLevelState state;
        const auto text = mic_level_text(state, block, Clock::time_point(1h));
        ASSERT_TRUE(text);
        // The text shows whole decibels while the level keeps the fraction. No case falls under
        // -60 dBFS, where the level would stop at 0 and leave the formula below.
        EXPECT_EQ(*text, "麦克风输入 " + std::to_string(static_cast<int>(std::round(20.0 * std::log10(rms)))) + " dBFS")
            << c.size << " " << c.every << " " << c.offset;
        EXPECT_NEAR(state.level, (20.0 * std::log10(rms) + 60.0) / 60.0, 1e-6) << c.size << " " << c.every << " " << c.offset;
    }
}

TEST(CaptionLanguages, FollowTheDirectionSetting) {
    struct Case {
        api::LanguageDirection setting;
        Direction direction;
        const char* source;
        const char* target;
        bool english;
        bool target_spacing;
    };
    // Listening runs a pair backwards: from ja and en, the other side's en goes to ja. A split
    // setting gives each route its own pair, here fr to de for listening. Spacing is asked of the
    // target: Chinese and Japanese have none, English and German do.
    const Case cases[] = {
        {api::LanguageDirection::zh_en(), kSpeak, "zh", "en", false, true},
        {api::LanguageDirection::zh_en(), kListen, "en", "zh", true, false},
        {api::LanguageDirection::en_zh(), kSpeak, "en", "zh", true, false},
        {*api::LanguageDirection::from_pair("ja", "en"), kListen, "en", "ja", true, false},
        {*api::LanguageDirection::from_split("zh", "en", "fr", "de"), kListen, "fr", "de", false, true},
    };
    for (const auto& c : cases) {
        const auto facts = caption_languages(c.direction, c.setting);
        EXPECT_EQ(facts.source, c.source);
        EXPECT_EQ(facts.target, c.target);
        EXPECT_EQ(facts.source_is_english, c.english);
        EXPECT_EQ(facts.target_uses_spacing, c.target_spacing);
    }
}

// The event itself is marked kSpeak throughout; the direction passed to append_chat_caption
// decides the route, as the listen rows below show.
CaptionEvent caption(const char* text, bool output, TranscriptStage stage) {
    return CaptionEvent{kSpeak, text, output, stage};
}

// A meeting with a language of its own on each route (they speak French, they hear German): every
// row keeps the languages of the route it came from, not the default pair's.
TEST(ChatTranscript, RowsKeepTheLanguagesOfTheirOwnRoute) {
    chat::ChatTranscript transcript;
    // The first two codes are source and target for speaking, the last two for listening.
    const auto setting = api::LanguageDirection::from_split("zh", "de", "fr", "zh");
    ASSERT_TRUE(setting);
    append_chat_caption(transcript, kSpeak, *setting, caption("你好。", false, TranscriptStage::Final), "10:00:00");
    append_chat_caption(transcript, kSpeak, *setting, caption("Hallo.", true, TranscriptStage::Final), "10:00:00");
    append_chat_caption(transcript, kListen, *setting, caption("Bonjour.", false, TranscriptStage::Final), "10:00:01");
    append_chat_caption(transcript, kListen, *setting, caption("你好。", true, TranscriptStage::Final), "10:00:01");
    const auto rows = chat::live_rows(transcript);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::pair(rows[0].source_language, rows[0].language), std::pair(std::string("zh"), std::string("de")));
    EXPECT_EQ(std::pair(rows[1].source_language, rows[1].language), std::pair(std::string("fr"), std::string("zh")));
    const auto kept = chat::archive_rows(transcript);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].source_language, "fr");
    EXPECT_EQ(kept[0].target_language, "de");
}

TEST(ChatTranscript, TurnsCollectDeltasSnapshotsAndFinals) {
    chat::ChatTranscript transcript;
    const auto setting = api::LanguageDirection::en_zh();
    append_chat_caption(transcript, kSpeak, setting, caption("Hello", false, TranscriptStage::Delta), "10:00:00");
    append_chat_caption(transcript, kSpeak, setting, caption(" wor", false, TranscriptStage::Delta), "10:00:01");
    // The final holds the whole sentence and replaces "Hello wor", the two deltas joined; adding
    // it would repeat the text. The turn keeps the time of its first piece, 10:00:00.
    append_chat_caption(transcript, kSpeak, setting, caption("Hello world.", false, TranscriptStage::Final), "10:00:01");
    append_chat_caption(transcript, kSpeak, setting, caption("你好", true, TranscriptStage::Partial), "10:00:02");
    append_chat_caption(transcript, kListen, setting, caption("对方", false, TranscriptStage::Delta), "10:00:02");
    // The other side has spoken since, yet this final goes to the user's turn, whose partial "你好"
    // it replaces.
    append_chat_caption(transcript, kSpeak, setting, caption("你好世界。", true, TranscriptStage::Final), "10:00:02");
    // Both sides of the first turn are final, so this opens a new one. It also gets its own row,
    // since the other speaker's row lies between.
    append_chat_caption(transcript, kSpeak, setting, caption("Again", false, TranscriptStage::Delta), "10:00:03");
    const auto rows = chat::live_rows(transcript);
    ASSERT_EQ(rows.size(), 3u);
    // en-zh: the speak side speaks English (no spaces in the Chinese target); listen the reverse.
    // Each row carries its route's languages, which its badges name live and in the record.
    EXPECT_EQ(rows[0], (chat::ChatRow{"Hello world.", "你好世界。", "10:00:00", true, true, true, false, std::nullopt, "zh", "en"}));
    // The last two fields are target and source, in that order, so this zh to en row has en first.
    EXPECT_EQ(rows[1], (chat::ChatRow{"对方", "", "10:00:02", false, false, false, true, std::nullopt, "en", "zh"}));
    EXPECT_EQ(rows[2], (chat::ChatRow{"Again", "", "10:00:03", true, true, true, false, std::nullopt, "zh", "en"}));
    const auto archive_rows = chat::archive_rows(transcript);
    EXPECT_TRUE(archive_rows[0].mine);
    EXPECT_FALSE(archive_rows[1].mine);
    EXPECT_EQ(archive_rows[1].source_language, "zh");
    EXPECT_EQ(archive_rows[1].target_language, "en");
}

// The k-th translation of a direction belongs to its k-th original, however late it comes; pieces
// without a final keep adding to the open turn.
TEST(ChatTranscript, TranslationsPairWithTheirOwnOriginals) {
    chat::ChatTranscript transcript;
    const auto setting = *api::LanguageDirection::from_pair("es", "en");
    struct Piece { const char* text; bool output; TranscriptStage stage; };
    // Two originals are closed before a translation comes. "uno." goes to the first and closes it,
    // so "dos" and "." build up on the second, which has no final translation when the rows are
    // read.
    const Piece pieces[] = {
        {"one.", false, TranscriptStage::Final}, {"two.", false, TranscriptStage::Final},
        {"uno.", true, TranscriptStage::Final},  {"dos", true, TranscriptStage::Delta},
        {".", true, TranscriptStage::Delta},
    };
    for (const auto& p : pieces) append_chat_caption(transcript, kListen, setting, caption(p.text, p.output, p.stage), "t");
    const auto rows = chat::live_rows(transcript);
    ASSERT_EQ(rows.size(), 1u) << "two short turns of one speaker share a row";
    EXPECT_EQ(rows[0].original + "/" + rows[0].translation, "one. two./uno. dos.");
}

// Interleaved pieces of both sides stay in one turn until the turn's closing finals; the next
// piece opens the next turn, which a short row of the same speaker takes in.
TEST(ChatTranscript, AServiceThatEndsItsTurnsKeepsInterleavedPiecesInOneRow) {
    chat::ChatTranscript transcript;
    const auto setting = api::LanguageDirection::zh_en();  // listen: English into Chinese
    struct Piece { const char* text; bool output; TranscriptStage stage; };
    const Piece pieces[] = {
        {"Good morning,", false, TranscriptStage::Delta}, {"早上好，", true, TranscriptStage::Delta},
        {" can you", false, TranscriptStage::Delta},      {"你们能", true, TranscriptStage::Delta},
        {" hear me?", false, TranscriptStage::Delta},     {"听到我吗？", true, TranscriptStage::Delta},
        {"", false, TranscriptStage::Final},              {"", true, TranscriptStage::Final},
        {"Yes.", false, TranscriptStage::Delta},          {"", false, TranscriptStage::Final},
        {"Next", false, TranscriptStage::Delta},
    };
    for (const auto& p : pieces) append_chat_caption(transcript, kListen, setting, caption(p.text, p.output, p.stage), "t");
    // The two empty finals close the first turn without adding text. "Yes." gets just an original
    // final, and "Next", another original piece, still opens a third turn instead of waiting for
    // the missing translation.
    ASSERT_EQ(transcript.turns().size(), 3u);
    EXPECT_EQ(transcript.turns()[0].original, "Good morning, can you hear me?");
    EXPECT_EQ(transcript.turns()[0].translation, "早上好，你们能听到我吗？");
    EXPECT_EQ(transcript.turns()[1].original, "Yes.") << "a turn without translation ends too";
    EXPECT_EQ(transcript.turns()[2].original, "Next");
    const auto rows = chat::live_rows(transcript);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].original, "Good morning, can you hear me? Yes. Next");
    EXPECT_EQ(rows[0].translation, "早上好，你们能听到我吗？");
}

TEST(ChatTranscript, LiveRowsKeepTheLastTwoHundred) {
    chat::ChatTranscript transcript;
    const auto setting = api::LanguageDirection::zh_en();
    // A full 512-character translation closes its row, so every turn makes a row of its own.
    for (int i = 0; i < 250; ++i) {
        std::string translation = std::to_string(i) + ":";
        // Pads to exactly the row limit, one byte a character in ASCII. The number in front
        // survives, so the oldest live row can be recognised as 250 - 200 = 50.
        translation.resize(chat::kRowLimit, 'x');
        append_chat_caption(transcript, kSpeak, setting, caption("s", false, TranscriptStage::Final), "t");
        append_chat_caption(transcript, kSpeak, setting, caption(translation.c_str(), true, TranscriptStage::Final), "t");
    }
    EXPECT_EQ(chat::archive_rows(transcript).size(), 250u);
    const auto live = chat::live_rows(transcript);
    ASSERT_EQ(live.size(), 200u);
    EXPECT_TRUE(live.front().translation.starts_with("50:"));
    EXPECT_TRUE(live.back().translation.starts_with("249:"));
}

struct ArchiveFixture : ::testing::Test {
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("vokari-engine-archive-" + std::to_string(std::random_device{}()));
    archive::SharedHistory history;
    void SetUp() override {
        auto loaded = archive::ArchiveHistory::load(folder);
        ASSERT_TRUE(loaded);
        history = archive::make_shared_history(std::move(loaded).value());
        auto guard = archive::lock_history(*history);
        ASSERT_TRUE(archive::begin_meeting_session(*guard, "openai", "zh-en", "zh", "en"));
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // Holds the lock for this one expression and returns a copy of the id, so no lock stays with
    // the caller.
    std::string open_id() { return *archive::lock_history(*history)->open_session_id; }
};

TEST_F(ArchiveFixture, ABillIsWrittenOnceIntoTheSessionItsStartNamed) {
    PendingUsageMap pending{{"u1", PendingUsage{open_id(), true}}};
    UsageRecord bill;
    bill.id = "u1";
    bill.direction = "speak";
    archive_usage(history, pending, bill);
    // The first call takes u1 out of the pending map, so the repeat finds no entry and writes
    // nothing.
    archive_usage(history, pending, bill);
    EXPECT_TRUE(pending.empty());
    auto guard = archive::lock_history(*history);
    const auto* session = guard->open_session();
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->bills.size(), 1u);
    // The test does not set this on the record; it comes from the second field of the pending
    // entry.
    EXPECT_TRUE(session->bills[0].personal_api);
}

TEST_F(ArchiveFixture, WithoutAHistoryTheBillIsDroppedAndNoLongerPending) {
    PendingUsageMap pending{{"u1", PendingUsage{open_id(), false}}};
    UsageRecord bill;
    bill.id = "u1";
    // A null history still clears the entry, or u1 would stay pending.
    archive_usage(nullptr, pending, bill);
    EXPECT_TRUE(pending.empty());
    EXPECT_TRUE(archive::lock_history(*history)->open_session()->bills.empty());
}

TEST_F(ArchiveFixture, APoisonedHistoryIsTakenOver) {
    PendingUsageMap pending{{"u1", PendingUsage{open_id(), false}}};
    try {
        // Leaving the block by an exception while the guard is held is what marks the history as
        // poisoned; a normal unlock would not.
        auto guard = history->lock();
        throw std::runtime_error("worker panic");
    } catch (const std::runtime_error&) {
    }
    ASSERT_TRUE(history->is_poisoned());
    // Started after the poisoning, so that it holds just what archive_usage logs. The bill must
    // still be written, not lost with the failed holder of the lock.
    log::Capture captured;
    UsageRecord bill;
    bill.id = "u1";
    archive_usage(history, pending, bill);
    EXPECT_EQ(captured.texts(log::Stream::Err),
              std::vector<std::string>{"VOKARI_ARCHIVE recovering shared history after a worker panic"});
    EXPECT_EQ(archive::lock_history(*history)->open_session()->bills.size(), 1u);
}

}  // namespace
}  // namespace vokari::engine
