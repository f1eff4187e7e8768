// A history whose closed sessions keep their captions in their files: the lists, the search, the
// detail rows and the export answer as they do with every caption in memory, and no save loses
// the captions that stayed in a file.
#include <gtest/gtest.h>

#include "support.hpp"
#include "vokari/archive/history.hpp"
#include "vokari/archive/srt.hpp"

namespace vokari::archive {
namespace {

using testing::read_file;
using testing::TempHome;
using testing::utc;
using testing::write_file;
namespace fs = std::filesystem;

// 12:00 on 10 March 2025, local time.
const Timestamp kListedAt{1741579200, 0};

Session session_of(std::string id, std::string_view started_at, std::vector<Caption> captions) {
    Session s;
    s.mode = RecordMode{api::SessionMode::Meeting};
    s.id = std::move(id);
    s.started_at = utc(started_at);
    s.ended_at = s.started_at.plus_millis(5 * 60'000);
    s.provider = "Doubao AST 2.0 · 个人 API";
    s.direction = "中文 ⇄ English";
    s.captions = std::move(captions);
    return s;
}

class StoredCaptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::use_fixed_time_zone();
        fs::create_directories(folder());
        Session greek = session_of("s-greek", "2025-03-10T02:00:00Z",
                                   {{true, "ΣΟΦΟΣ ÄRGER", "Hello World", 0}, {false, "abc", "def", 4000}});
        Session untitled = session_of("s-untitled", "2025-03-10T01:00:00Z", {{true, "   ", "İstanbul", 0}});
        // The title is cut inside a word ending in a capital sigma: its lower case differs there.
        Session cut = session_of("s-cut", "2025-03-09T23:00:00Z",
                                 {{true, std::string(34, 'x') + "ΑΣΒΓ", "译文：会议", 0},
                                  {false, "line one\nline two", "第二行", 9000}});
        Session venue = session_of("s-venue", "2025-03-09T22:00:00Z", {});
        venue.mode = RecordMode{api::SessionMode::Venue};
        venue.bills.push_back(ArchivedBill{"b1", "speak", "m", 1, 2, 3, std::nullopt, true, std::nullopt, true});
        Session empty = session_of("s-empty", "2025-03-09T21:00:00Z", {});
        for (const Session* s : {&greek, &untitled, &cut, &venue, &empty}) {
            write_file(folder() / (s->id + ".json"), s->to_json());
        }
    }
    fs::path folder() const { return home_.root() / "sessions"; }
    ArchiveHistory load(CaptionLoad captions) {
        auto h = ArchiveHistory::load(folder(), {}, captions);
        EXPECT_TRUE(h.has_value());
        return std::move(h).value();
    }

    TempHome home_;
};

TEST_F(StoredCaptionsTest, ListsAndSearchesAnswerAsWithEveryCaptionInMemory) {
    const ArchiveHistory whole = load(CaptionLoad::InMemory);
    const ArchiveHistory stored = load(CaptionLoad::InFile);
    ASSERT_TRUE(stored.find("s-greek")->stored_captions.has_value());
    EXPECT_TRUE(stored.find("s-greek")->captions.empty());
    EXPECT_EQ(stored.find("s-cut")->caption_count(), 2u);

    const std::string_view queries[] = {
        "", "  Hello ", "hello world", "σοφος", "ΣΟΦΟΣ ärger", "σοφοσ", "untitled", "未命名", "i\u0307stanbul",
        "venue", "会场", "nothing", "cdef",  // no match from one text into the next
        "def", "world", "xας", "ασβγ", "αςβ",  // the cut title's final sigma, the caption's own
        "one\nline", "line two", "译文：会", "第二", "\xff", "x",
    };
    for (bool english : {false, true}) {
        for (std::string_view q : queries) {
            EXPECT_EQ(stored.list_rows(q, english, kListedAt), whole.list_rows(q, english, kListedAt)) << q << " " << english;
        }
    }
    // The cases above reach every kind of answer.
    EXPECT_EQ(whole.list_rows("cdef", false, kListedAt).size(), 0u);
    EXPECT_EQ(whole.list_rows("x", false, kListedAt).size(), 1u);
    EXPECT_EQ(whole.list_rows("", false, kListedAt).size(), 4u);
    EXPECT_EQ(whole.list_rows("untitled", true, kListedAt).size(), 2u);
}

TEST_F(StoredCaptionsTest, AnOpenedOrExportedRecordReadsItsCaptionsFromTheFile) {
    const ArchiveHistory whole = load(CaptionLoad::InMemory);
    ArchiveHistory stored = load(CaptionLoad::InFile);
    for (const Session& s : whole.sessions) {
        auto captions = session_captions(stored, *stored.find(s.id));
        ASSERT_TRUE(captions.has_value()) << s.id;
        EXPECT_EQ(captions.value(), s.captions) << s.id;
        EXPECT_EQ(session_title(*stored.find(s.id), true), session_title(s, true));
    }
    const fs::path downloads = home_.root() / "Downloads";
    auto written = session_to_srt(stored, "s-cut", downloads);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(read_file(written.value()), srt_text(*whole.find("s-cut")));
    // Reading them keeps nothing in memory.
    EXPECT_TRUE(stored.find("s-cut")->captions.empty());

    // A file gone since the load is a record that is no more.
    fs::remove(folder() / "s-greek.json");
    auto gone = session_captions(stored, *stored.find("s-greek"));
    ASSERT_FALSE(gone.has_value());
    EXPECT_EQ(gone.error().message, kSessionNotFoundText);
    EXPECT_FALSE(session_to_srt(stored, "s-greek", downloads).has_value());
}

TEST_F(StoredCaptionsTest, ASaveOfAStoredSessionWritesItsCaptionsBack) {
    const std::string before = read_file(folder() / "s-cut.json");
    ArchiveHistory stored = load(CaptionLoad::InFile);
    ASSERT_TRUE(stored.put_bill("s-cut", ArchivedBill{"late", "listen", "m", 5, 6, 7, std::nullopt, true,
                                                      std::nullopt, false},
                                true));
    auto reread = Session::from_json(read_file(folder() / "s-cut.json"));
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(reread->captions, Session::from_json(before)->captions);
    ASSERT_EQ(reread->bills.size(), 1u);
    EXPECT_EQ(reread->bills[0].id, "late");
    // The session is whole in memory now, and still searched.
    EXPECT_FALSE(stored.find("s-cut")->stored_captions.has_value());
    EXPECT_EQ(stored.list_rows("line two", false, kListedAt).size(), 1u);

    // A save that cannot read the captions back writes nothing.
    fs::remove(folder() / "s-greek.json");
    EXPECT_FALSE(stored.put_bill("s-greek", ArchivedBill{"x", "speak", "m", 1, 2, 3, std::nullopt, true, std::nullopt, false}, true).has_value());
    EXPECT_FALSE(fs::exists(folder() / "s-greek.json"));
}

TEST_F(StoredCaptionsTest, AHistoryOpenedEmptyAdoptsTheStoredSessionsWithTheirTexts) {
    auto live = ArchiveHistory::open_empty(folder());
    ASSERT_TRUE(live.has_value());
    ASSERT_TRUE(begin_meeting_session(*live, "p", "d", "zh", "en"));
    ASSERT_TRUE(live->sync_captions({CaptionRow{"今天的议程", "today's agenda", true, std::nullopt}}));
    live->adopt_loaded(load(CaptionLoad::InFile).sessions);
    EXPECT_EQ(live->sessions.size(), 6u);
    EXPECT_EQ(live->list_rows("agenda", true, kListedAt).size(), 1u);
    EXPECT_EQ(live->list_rows("hello world", true, kListedAt).size(), 1u);
}

}  // namespace
}  // namespace vokari::archive
