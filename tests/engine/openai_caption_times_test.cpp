// The caption times of an OpenAI translation, from a stream of the service's running-phase
// frames: OpenAI only ever sends deltas of two running transcripts, never a final, so a
// direction's whole talk stays one turn. Each row cut from it, in the live view and in the
// record, must carry the time its own text was spoken, and the SubRip cues follow.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "vokari/archive/history.hpp"
#include "vokari/archive/srt.hpp"
#include "vokari/engine/chat.hpp"
#include "vokari/engine/companions.hpp"
#include "vokari/providers/openai/openai_protocol.hpp"

namespace vokari::engine {
namespace {

using namespace std::chrono_literals;

// One frame as it arrived, `at_ms` after the session began.
struct Frame {
    std::int64_t at_ms;
    std::string text;
};

std::string frame_text(bool output, const std::string& delta) {
    return nlohmann::json{{"type", output ? "session.output_transcript.delta" : "session.input_transcript.delta"},
                          {"delta", delta}}
        .dump();
}

// What the other side said and when, word by word every 100 ms, with the translation's pieces
// 800 ms behind: three sentences, the last a continuous 600-odd characters without a stop.
std::vector<Frame> listen_stream() {
    struct Said {
        std::int64_t at_ms;
        std::vector<std::string> words;
        std::vector<std::string> translation;
    };
    std::vector<std::string> long_words;
    for (int i = 0; i < 110; ++i) long_words.push_back(i == 0 ? "then" : "and" + std::to_string(i % 10));
    std::vector<std::string> long_translation(110, "然后");
    const std::vector<Said> said = {
        {1000, {"Thanks", "for", "joining", "today."}, {"感谢", "今天", "参加。"}},
        {4000, {"Let", "us", "start."}, {"我们", "开始吧。"}},
        {9000, long_words, long_translation},
    };
    std::vector<Frame> frames;
    for (const Said& s : said) {
        for (std::size_t i = 0; i < s.words.size(); ++i) {
            frames.push_back({s.at_ms + 100 * static_cast<std::int64_t>(i), frame_text(false, " " + s.words[i])});
        }
        for (std::size_t i = 0; i < s.translation.size(); ++i) {
            frames.push_back({s.at_ms + 800 + 100 * static_cast<std::int64_t>(i), frame_text(true, s.translation[i])});
        }
    }
    std::stable_sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.at_ms < b.at_ms; });
    return frames;
}

std::string clock_text(std::int64_t at_ms) {
    const std::int64_t s = 36000 + at_ms / 1000;
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return text;
}

TEST(OpenAiCaptionTimes, EachRowOfARunningTurnTakesTheTimeItsTextWasSpoken) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("vokari-openai-times-" + std::to_string(std::random_device{}()));
    const archive::MonoTime begun = archive::MonoTime::clock::now();
    archive::MonoTime now = begun;
    archive::ArchiveClock clock;
    clock.mono_now = [&now] { return now; };
    auto history = archive::ArchiveHistory::load(folder / "sessions", clock);
    ASSERT_TRUE(history);
    ASSERT_TRUE(archive::begin_meeting_session(*history, "OpenAI", "中文 ⇄ English", "zh", "en"));

    // The listen side speaks English: its original leads the cuts.
    const auto setting = api::LanguageDirection::zh_en();
    chat::ChatTranscript transcript;
    for (const Frame& f : listen_stream()) {
        const providers::ServerMessage message = providers::openai::read_delta_event(f.text);
        const auto* piece = std::get_if<providers::ServerMessage::Transcript>(&message.value);
        ASSERT_NE(piece, nullptr) << f.text;
        ASSERT_EQ(piece->stage, providers::TranscriptStage::Delta);
        now = begun + std::chrono::milliseconds(f.at_ms);
        append_chat_caption(transcript, kListen, setting, CaptionEvent{kListen, piece->text, piece->is_output, piece->stage},
                            clock_text(f.at_ms), now);
        ASSERT_TRUE(history->sync_captions(chat::archive_rows(transcript)));
    }
    ASSERT_EQ(transcript.turns().size(), 1u) << "no final: one running turn";

    // The first two sentences share a row; the long one is cut at 512 characters, and its tail
    // begins inside the 103rd word (five characters a delta, one every 100 ms from 9 s).
    struct Expected {
        const char* starts_with;
        const char* time;
        std::uint64_t elapsed_ms;
    };
    const std::vector<Expected> expected = {
        {"Thanks for joining today.", "10:00:01", 1000},
        {"then and1", "10:00:09", 9000},
        {"", "10:00:19", 19200},
    };
    const auto live = chat::live_rows(transcript);
    ASSERT_EQ(live.size(), expected.size());
    const auto& captions = history->open_session()->captions;
    ASSERT_EQ(captions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(live[i].original.starts_with(expected[i].starts_with)) << live[i].original;
        EXPECT_FALSE(live[i].mine);
        EXPECT_EQ(live[i].time, expected[i].time);
        EXPECT_EQ(captions[i].elapsed_ms, expected[i].elapsed_ms);
    }
    EXPECT_EQ(live[0].original, "Thanks for joining today. Let us start.");
    EXPECT_EQ(live[0].translation, "感谢今天参加。我们开始吧。");

    // The cues start where their text was spoken; each lasts until the next, at most 6 s.
    const auto written = archive::session_to_srt(*history, *history->open_session_id, folder);
    ASSERT_TRUE(written) << written.error().message;
    std::ifstream in(*written);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> timings;
    for (std::string line; std::getline(text, line);) {
        if (line.find(" --> ") != std::string::npos) timings.push_back(line);
    }
    EXPECT_EQ(timings, (std::vector<std::string>{"00:00:01,000 --> 00:00:07,000", "00:00:09,000 --> 00:00:15,000",
                                                 "00:00:19,200 --> 00:00:24,200"}));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vokari::engine
