// SubRip export: cue times, cue text, and the file in the Downloads folder.
#include <gtest/gtest.h>

#include <limits>

#include "support.hpp"
#include "vokari/archive/srt.hpp"

namespace vokari::archive {
namespace {

using testing::read_file;
using testing::TempHome;
namespace fs = std::filesystem;

Session session_with(std::vector<Caption> captions, RecordMode mode = RecordMode{api::SessionMode::Meeting}) {
    Session s;
    s.mode = std::move(mode);
    s.id = "20250301T081502.123Z-5d0c2a4e8f314b6a9e271c3d5f7a9b0d";
    s.captions = std::move(captions);
    return s;
}

TEST(SrtCueTimes, EndAtTheNextCaptionWithinOneToSixSeconds) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        std::uint64_t start;
        std::optional<std::uint64_t> next;
        std::uint64_t end;
    };
    const Case cases[] = {
        {0, 3000, 3000},                // ends where the next begins
        {3000, 20000, 9000},            // at most 6 s
        {20000, std::nullopt, 25000},   // the last lasts 5 s
        {5000, 5000, 6000},             // next at the same time: exactly 1 s
        {5000, 1000, 6000},             // next earlier: exactly 1 s
        {5000, 5999, 6000},             // at least 1 s
        {5000, 6001, 6001},
        {5000, 11000, 11000},
        {kMax - 10, std::nullopt, kMax},  // saturates instead of wrapping
        {kMax - 10, kMax, kMax},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cue_end(c.start, c.next), c.end) << c.start;
    }
}

TEST(SrtCueTimes, TimeTexts) {
    struct Case {
        std::uint64_t ms;
        std::string_view text;
    };
    const Case cases[] = {
        {0, "00:00:00,000"},
        {5210, "00:00:05,210"},
        {3723004, "01:02:03,004"},
        {360000000, "100:00:00,000"},
        {359999999, "99:59:59,999"},
    };
    for (const Case& c : cases) EXPECT_EQ(srt_time(c.ms), c.text);
}

TEST(SrtText, CuesWithSpeakersAndTrimmedTexts) {
    const Session s = session_with({{true, "  hello  ", " 你好\t", 0},
                                    {false, "Good morning", "", 3000},
                                    {true, "x", "y", 20000}});
    EXPECT_EQ(srt_text(s),
              "1\n00:00:00,000 --> 00:00:03,000\n[我] hello\n你好\n\n"
              "2\n00:00:03,000 --> 00:00:09,000\n[对方] Good morning\n\n\n"
              "3\n00:00:20,000 --> 00:00:25,000\n[我] x\ny\n\n");

    const Session venue = session_with({{true, "a", "b", 0}, {false, "c", "d", 1000}}, RecordMode{api::SessionMode::Venue});
    EXPECT_EQ(srt_text(venue),
              "1\n00:00:00,000 --> 00:00:01,000\n[会场] a\nb\n\n"
              "2\n00:00:01,000 --> 00:00:06,000\n[会场] c\nd\n\n");
    EXPECT_EQ(srt_text(session_with({})), "");
}

// The tags are read in the interface language of the export; a venue's cues say the language of
// the output each came from, so a run into two languages reads apart.
TEST(SrtText, SpeakerTagsFollowTheInterfaceAndVenueCuesTheirLanguage) {
    const Session s = session_with({{true, "a", "b", 0}, {false, "c", "d", 1000}});
    EXPECT_EQ(srt_text(s, true),
              "1\n00:00:00,000 --> 00:00:01,000\n[Me] a\nb\n\n"
              "2\n00:00:01,000 --> 00:00:06,000\n[Them] c\nd\n\n");
    const Session venue = session_with({{true, "你好", "Hello", 0, "zh", "en"},
                                        {true, "你好", "Hallo", 0, "zh", "de"},
                                        {true, "再见", "Bye", 900}},  // an older record: no language
                                       RecordMode{api::SessionMode::Venue});
    EXPECT_EQ(srt_text(venue, true),
              "1\n00:00:00,000 --> 00:00:01,000\n[Venue · EN] 你好\nHello\n\n"
              "2\n00:00:00,000 --> 00:00:01,000\n[Venue · DE] 你好\nHallo\n\n"
              "3\n00:00:00,900 --> 00:00:05,900\n[Venue] 再见\nBye\n\n");
    EXPECT_TRUE(srt_text(venue, false).starts_with("1\n00:00:00,000 --> 00:00:01,000\n[会场 · EN] 你好\n"));
}

TEST(SrtText, CaptionTextCannotBreakACue) {
    const Session s = session_with({{true, "first\n\n2\n00:00:01,000 --> 00:00:02,000\r\n  \r\nforged", "a\r\nb--->c", 0}});
    EXPECT_EQ(srt_text(s),
              "1\n00:00:00,000 --> 00:00:05,000\n"
              "[我] first\n2\n00:00:01,000 -> 00:00:02,000\nforged\na\nb->c\n\n");
}

class SrtExportTest : public ::testing::Test {
protected:
    ArchiveHistory history_with(Session s) {
        ArchiveHistory h;
        h.folder = home_.root() / "sessions";
        h.sessions.push_back(std::move(s));
        return h;
    }

    TempHome home_;
    fs::path downloads_ = home_.root() / "Profile" / "Downloads";
};

TEST_F(SrtExportTest, WritesIntoANewFolderAndReplacesAnEarlierExport) {
    ArchiveHistory h = history_with(session_with({{true, "a", "b", 0}}));
    const std::string id = h.sessions[0].id;
    auto first = session_to_srt(h, id, downloads_);
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_EQ(*first, downloads_ / ("Vokari-" + id + ".srt"));
    EXPECT_EQ(read_file(*first), srt_text(h.sessions[0]));

    // A second export of the same session rewrites the same file with the session as it is now.
    h.sessions[0].captions.push_back({false, "c", "d", 2000});
    auto second = session_to_srt(h, id, downloads_);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first);
    EXPECT_EQ(read_file(*second), srt_text(h.sessions[0]));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(downloads_)) ++files;
    EXPECT_EQ(files, 1u) << "no temporary left behind";
}

TEST_F(SrtExportTest, UnknownSessionWritesNothing) {
    ArchiveHistory h = history_with(session_with({}));
    for (std::string_view id : {"nope", "../../etc/passwd", ""}) {
        auto r = session_to_srt(h, id, downloads_);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, ErrorCode::ArchiveNotFound);
        EXPECT_EQ(r.error().message, "会话不存在");
    }
    EXPECT_FALSE(fs::exists(downloads_));
}

TEST_F(SrtExportTest, AFailedExportLeavesNoPartialFile) {
    ArchiveHistory h = history_with(session_with({{true, "a", "b", 0}}));
    const std::string id = h.sessions[0].id;
    const fs::path target = downloads_ / ("Vokari-" + id + ".srt");
    auto first = session_to_srt(h, id, downloads_);
    ASSERT_TRUE(first);
    const std::string first_text = read_file(target);
    // A non-empty folder under the temporary's name: the new text cannot be written.
    const fs::path blocked_temp = downloads_ / ("Vokari-" + id + ".srt.tmp");
    fs::create_directories(blocked_temp / "x");
    h.sessions[0].captions.push_back({false, "c", "d", 2000});

    auto r = session_to_srt(h, id, downloads_);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, ErrorCode::ArchiveIo);
    EXPECT_EQ(read_file(target), first_text) << "the earlier export stays whole";
    fs::remove_all(blocked_temp);

    // A folder under the export's own name is never replaced.
    const fs::path other = home_.root() / "Other";
    const fs::path taken = other / ("Vokari-" + id + ".srt");
    fs::create_directories(taken / "x");
    auto refused = session_to_srt(h, id, other);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, ErrorCode::ArchiveIo);
    EXPECT_TRUE(fs::is_directory(taken / "x"));
    EXPECT_FALSE(fs::exists(other / ("Vokari-" + id + ".srt.tmp")));

    // A Downloads path that is a file cannot be made into a folder.
    testing::write_file(home_.root() / "file", "x");
    auto blocked = session_to_srt(h, id, home_.root() / "file");
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().code, ErrorCode::ArchiveIo);
}

}  // namespace
}  // namespace vokari::archive
