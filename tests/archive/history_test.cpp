// The session history: its life cycle against a real folder, the folder scan, deletion, the
// caption throttle and the shared lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "support.hpp"
#include "vokari/archive/history.hpp"
#include "vokari/archive/shared_history.hpp"
#include "vokari/archive/srt.hpp"
#include "vokari/core/app_paths.hpp"
#include "vokari/core/log.hpp"

namespace vokari::archive {
namespace {

using namespace std::chrono_literals;
using testing::fixture;
using testing::ManualClock;
using testing::read_file;
using testing::TempHome;
using testing::utc;
using testing::write_file;
namespace fs = std::filesystem;

// Puts the run's id in place of the first "@ID@" of a fixture text. The 4 is the marker's length.
// A text without the marker makes find give npos, and replace then throws std::out_of_range.
std::string replace_id(std::string text, const std::string& id) {
    return std::string(text.replace(text.find("@ID@"), 4, id));
}

// A small readable session file.
std::string session_file(std::string_view id, std::string_view started_at, bool open = false) {
    Session s;
    s.mode = RecordMode{api::SessionMode::Meeting};
    s.id = id;
    s.started_at = utc(started_at);
    // A closed session ends 60 s after its start. With open set, ended_at stays empty, which is
    // what a session still running has in its file.
    if (!open) s.ended_at = s.started_at.plus_millis(60'000);
    s.provider = "p";
    s.direction = "d";
    s.captions.push_back(Caption{true, "hello", "你好", 10});
    return s.to_json();
}

// The start time's prefix, then a version-4 UUID as 32 lower-case hex digits.
bool is_session_id_of(std::string_view id, std::string_view prefix) {
    // The length is checked first, so the fixed indexes 12 and 16 further down lie inside the 32
    // digits.
    if (id.size() != prefix.size() + 32 || id.substr(0, prefix.size()) != prefix) return false;
    const std::string_view uuid = id.substr(prefix.size());
    if (uuid.find_first_not_of("0123456789abcdef") != std::string_view::npos) return false;
    // Without hyphens the version digit stands at index 12 and the variant digit at index 16. A
    // version-4 UUID has 4 in the first and one of 8, 9, a or b in the second.
    return uuid[12] == '4' && std::string_view("89ab").find(uuid[16]) != std::string_view::npos;
}

std::vector<std::string> err_lines(const log::Capture& capture) { return capture.texts(log::Stream::Err); }

// Runs each test on its own temporary home and its own hand-moved clock. Calling load() again on
// the same folder plays a restart: the new history knows nothing but what the files hold.
class HistoryTest : public ::testing::Test {
protected:
    fs::path folder() const { return home_.root() / "AppData" / "Vokari" / "sessions"; }

    // A failed load is reported as a test failure, and an empty history is given back so that the
    // test goes on without reading a value that is not there.
    ArchiveHistory load() {
        auto h = ArchiveHistory::load(folder(), testing::clock_of(clock_));
        EXPECT_TRUE(h) << (h ? "" : h.error().message);
        return h ? std::move(*h) : ArchiveHistory{};
    }

    std::string file_of(const std::string& id) const { return read_file(folder() / (id + ".json")); }

    // Makes the saves of `id` fail, with its file left as it is: a folder stands where the
    // temporary file must go.
    void block_saves_of(const std::string& id) { fs::create_directories(folder() / (id + ".json.tmp") / "x"); }
    // The blocking folder is not empty, so it takes remove_all; a plain remove would fail on it.
    void unblock_saves_of(const std::string& id) { fs::remove_all(folder() / (id + ".json.tmp")); }

    // The sessions folder lies below this root, and so do the data and downloads folders that
    // app_paths gives.
    TempHome home_;
    // Shared with the histories that load() makes, so moving it here moves the time they see. It
    // starts at 2025-03-01T08:15:02.123456700Z.
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
};

// Takes one session from begin through captions, bills and close, then compares the file byte for
// byte with a fixture, reads it back and exports it as subtitles.
TEST_F(HistoryTest, SessionLifeCycleWritesTheExactFileAndReloads) {
    // Start-up takes the archive folder from the data folder.
    ASSERT_EQ(app_paths::data_dir() / "sessions", folder());
    ArchiveHistory h = load();
    EXPECT_TRUE(fs::is_directory(folder()));
    EXPECT_TRUE(h.sessions.empty());

    ASSERT_TRUE(begin_meeting_session(h, "Doubao AST 2.0 · 个人 API", "中文 ⇄ English", "zh", "en"));
    const std::string id = *h.open_session_id;
    EXPECT_TRUE(is_session_id_of(id, "20250301T081502.123Z-")) << id;
    // The begin itself writes the file, with a null end. A process that dies right afterwards thus
    // still leaves a record.
    EXPECT_NE(file_of(id).find("\"ended_at\": null"), std::string::npos);

    // The syncs come 5210 ms and 9000 ms after the begin, each more than 2 s after the save before
    // it, so both are written at once. The first caption keeps its 5210 ms when the second sync
    // passes it again.
    clock_->advance(5210ms);
    ASSERT_TRUE(h.sync_captions({{"大家好", "Hello, everyone", true}}));
    clock_->advance(3790ms);
    ASSERT_TRUE(h.sync_captions({{"大家好", "Hello, everyone", true}, {"Good morning", "早上好", false}}));

    ArchivedBill bill{"conn-1", "speak", "Doubao AST 2.0", 1740816903000, 0, 0, std::nullopt, false, std::nullopt,
                      false};
    ASSERT_TRUE(h.put_bill(id, bill, true));
    bill.ended_at_ms = 1740818830000;
    // The difference of the two times: 1740818830000 - 1740816903000 = 1927000 ms.
    bill.connected_ms = 1927000;
    bill.tokens = TokenUsage{};
    bill.tokens->total_tokens = 1834;
    bill.tokens->input_tokens = 1200;
    bill.tokens->output_tokens = 634;
    // A fractional count, so the number must come through the file without being cut to an
    // integer.
    bill.tokens->output_audio_tokens = 512.5;
    bill.finalized = true;
    ASSERT_TRUE(h.put_bill(id, bill, true));  // the same connection billed again: one bill

    // The wall clock is set directly, with digits below the millisecond. The close takes this as
    // the end, and the comparison after the reload would show a lost digit.
    clock_->utc = utc("2025-03-01T08:47:10.500184300Z");
    ASSERT_TRUE(h.close_open_session());
    EXPECT_FALSE(h.open_session_id);
    EXPECT_FALSE(h.open_since);

    // The id is random for each run, so it is put into the fixture first; everything else must
    // match exactly.
    EXPECT_EQ(file_of(id), replace_id(fixture("finished_session.json"), id));

    ArchiveHistory reloaded = load();
    ASSERT_EQ(reloaded.sessions.size(), 1u);
    EXPECT_EQ(reloaded.sessions[0], h.sessions[0]);
    EXPECT_FALSE(reloaded.open_session_id);

    auto path = session_to_srt(reloaded, id, app_paths::downloads_dir());
    ASSERT_TRUE(path) << path.error().message;
    EXPECT_EQ(*path, home_.root() / "Profile" / "Downloads" / ("Vokari-" + id + ".srt"));
    EXPECT_EQ(read_file(*path), fixture("finished_session.srt"));
}

// Ten entries lie in the folder. One loads, four are skipped with a log line, and five are passed
// over without a word: the temporary file, the upper-case extension, the text file, the directory
// and the symbolic link.
TEST_F(HistoryTest, FolderScanSkipsWhatIsNotASessionFile) {
    const std::string good = "20250301T081502.123Z-00000000000000000000000000000001";
    fs::create_directories(folder());
    write_file(folder() / (good + ".json"), session_file(good, "2025-03-01T08:15:02Z"));
    write_file(folder() / "b.json", session_file("a", "2025-03-01T08:15:02Z"));                  // id differs
    write_file(folder() / "has space.json", session_file("has space", "2025-03-01T08:15:02Z"));  // unsafe id
    write_file(folder() / "broken.json", "{\"id\": ");
    // The byte 0xff cannot occur in UTF-8. The file must neither stop the scan nor vanish from the
    // log: the line names it with its raw byte.
    write_file(folder() / "\xff.json", session_file("x", "2025-03-01T08:15:02Z"));
    write_file(folder() / (good + ".json.tmp"), "{");
    write_file(folder() / "UPPER.JSON", session_file("UPPER", "2025-03-01T08:15:02Z"));
    write_file(folder() / "notes.txt", "notes");
    fs::create_directories(folder() / "old.json");
    // The link leads to a readable session, yet it is not followed. Otherwise the same record
    // could be met under a second name.
    fs::create_symlink(folder() / (good + ".json"), folder() / "link.json");
    const std::string b_before = read_file(folder() / "b.json");

    log::Capture capture;
    ArchiveHistory h = load();
    ASSERT_EQ(h.sessions.size(), 1u);
    EXPECT_EQ(h.sessions[0].id, good);

    const std::vector<std::string> lines = err_lines(capture);
    // The order of a folder listing is not fixed, so the lines are compared as a set. A set hides
    // repeats, which is why the number of lines is compared as well.
    const std::set<std::string> got(lines.begin(), lines.end());
    const std::string prefix = "VOKARI_ARCHIVE skipped unreadable session " + folder().string() + "/";
    const std::set<std::string> expected = {prefix + "b.json", prefix + "has space.json", prefix + "broken.json",
                                            prefix + "\xff.json"};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(lines.size(), expected.size());
    EXPECT_EQ(read_file(folder() / "b.json"), b_before);  // skipped files stay untouched
}

TEST_F(HistoryTest, ARecordBeyondTheSizeBoundIsLeftOnDiskWithALine) {
    fs::create_directories(folder());
    const std::string big = "20250301T081502.123Z-00000000000000000000000000000002";
    const std::string fits = "20250301T081502.123Z-00000000000000000000000000000003";
    // A well-formed record whose one caption makes it just too large, and one at the bound.
    const auto record_of = [](const std::string& id, std::size_t total) {
        // The size comes from trailing spaces, not from a long caption. The total must be at least
        // the length of the unpadded record, as the subtraction below is unsigned and would wrap.
        const std::string head = session_file(id, "2025-03-01T08:15:02Z");
        std::string padded = head;
        padded.append(total - head.size(), ' ');  // white space after the value is allowed
        return padded;
    };
    // The bound is inclusive: a file of kMaxSessionFileBytes loads, and one byte more is skipped.
    // Both records are otherwise alike, so size alone decides.
    write_file(folder() / (big + ".json"), record_of(big, kMaxSessionFileBytes + 1));
    write_file(folder() / (fits + ".json"), record_of(fits, kMaxSessionFileBytes));

    log::Capture capture;
    ArchiveHistory h = load();
    ASSERT_EQ(h.sessions.size(), 1u);
    EXPECT_EQ(h.sessions[0].id, fits);
    // The skip is counted as well as logged, so code that holds the history can tell that a record
    // was left out.
    EXPECT_EQ(h.oversized_skipped, 1u);
    EXPECT_EQ(err_lines(capture), (std::vector<std::string>{"VOKARI_ARCHIVE skipped oversized session " +
                                                            (folder() / (big + ".json")).string() + " (" +
                                                            std::to_string(kMaxSessionFileBytes + 1) + " bytes)"}));
    EXPECT_TRUE(fs::exists(folder() / (big + ".json")));
}

// Three sessions share one start time and must stay in the order in which the folder lists them,
// so the sort has to be stable. The expected order is read from the folder itself, as it differs
// between file systems.
TEST_F(HistoryTest, LoadSortsNewestFirstAndKeepsListingOrderForEqualTimes) {
    fs::create_directories(folder());
    const std::vector<std::string> ids = {"t-a", "t-b", "t-c", "t-d"};
    for (const std::string& id : ids) {
        const std::string_view at = id == "t-d" ? "2025-03-02T00:00:00Z" : "2025-03-01T00:00:00Z";
        write_file(folder() / (id + ".json"), session_file(id, at));
    }
    std::vector<std::string> listing;
    for (const auto& e : fs::directory_iterator(folder())) listing.push_back(e.path().stem().string());
    // The newest session comes first whatever its place in the listing. With it taken out,
    // listing[i] belongs at sessions[i + 1].
    listing.erase(std::find(listing.begin(), listing.end(), "t-d"));

    ArchiveHistory h = load();
    ASSERT_EQ(h.sessions.size(), 4u);
    EXPECT_EQ(h.sessions[0].id, "t-d");
    for (std::size_t i = 0; i < listing.size(); ++i) EXPECT_EQ(h.sessions[i + 1].id, listing[i]);
}

TEST_F(HistoryTest, LoadFailsWhenTheFolderCannotBeMade) {
    fs::create_directories(folder().parent_path());
    // A plain file under the folder's name makes creating the directory fail, and the system's
    // error number must come through in the message.
    write_file(folder(), "a file where the folder belongs");
    auto h = ArchiveHistory::load(folder());
    ASSERT_FALSE(h);
    EXPECT_EQ(h.error().code, ErrorCode::ArchiveIo);
    EXPECT_NE(h.error().message.find("(os error "), std::string::npos) << h.error().message;
}

TEST_F(HistoryTest, SessionLeftOpenByACrashLoadsClosedToTheHistoryAndCanBeDeleted) {
    fs::create_directories(folder());
    write_file(folder() / "crashed.json", session_file("crashed", "2025-03-01T00:00:00Z", /*open=*/true));
    ArchiveHistory h = load();
    ASSERT_EQ(h.sessions.size(), 1u);
    EXPECT_FALSE(h.sessions[0].ended_at);
    // Whether a session is open is decided by open_session_id, not by a missing end. A loaded
    // record without an end is therefore not open, and the delete below is allowed.
    EXPECT_FALSE(h.open_session_id);
    ASSERT_TRUE(delete_session(h, "crashed"));
    EXPECT_TRUE(h.sessions.empty());
    EXPECT_FALSE(fs::exists(folder() / "crashed.json"));
}

// Plays a start-up in which the folder is read while the history is already in use. Adopting the
// result must merge the two lists without listing a session twice and without losing what memory
// has gained since.
TEST_F(HistoryTest, HistoryOpenedEmptyAdoptsItsFolderLaterAndKeepsWhatBeganMeanwhile) {
    fs::create_directories(folder());
    write_file(folder() / "t-old.json", session_file("t-old", "2025-02-27T00:00:00Z"));
    write_file(folder() / "t-new.json", session_file("t-new", "2025-03-02T00:00:00Z"));

    auto opened = ArchiveHistory::open_empty(folder(), testing::clock_of(clock_));
    ASSERT_TRUE(opened) << opened.error().message;
    ArchiveHistory h = std::move(*opened);
    EXPECT_TRUE(h.sessions.empty()) << "nothing is read before the worker reads it";

    // A session begins while the folder is being read; its file is on disk before the read ends.
    ASSERT_TRUE(begin_meeting_session(h, "p", "d", "zh", "en"));
    const std::string begun = *h.open_session_id;
    // This stands for the background read. It finds the two old files and the one just begun,
    // whose copy has no captions yet.
    ArchiveHistory read = load();
    ASSERT_EQ(read.sessions.size(), 3u);
    // 3 s is past the 2 s throttle, so this caption reaches both memory and file, while the copy
    // read earlier stays without it. Taking that copy over would lose the caption.
    clock_->advance(3s);
    ASSERT_TRUE(h.sync_captions({{"大家好", "Hello, everyone", true}}));

    // The begun session is in both lists and memory wins. By start time the order is 2 March, 1
    // March, 27 February, so the running session ends up in the middle and is no longer
    // sessions[0].
    h.adopt_loaded(std::move(read.sessions));
    std::vector<std::string> ids;
    for (const auto& s : h.sessions) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"t-new", begun, "t-old"})) << "newest first, each once";
    ASSERT_NE(h.find(begun), nullptr);
    EXPECT_EQ(h.find(begun)->captions.size(), 1u) << "the running session is not replaced by its older file";
    EXPECT_EQ(h.open_session_id, begun);
    ASSERT_TRUE(h.close_open_session());
    EXPECT_NE(file_of(begun).find("Hello, everyone"), std::string::npos);

    write_file(folder().parent_path() / "blocked", "a file where the folder belongs");
    EXPECT_FALSE(ArchiveHistory::open_empty(folder().parent_path() / "blocked"));
}

TEST_F(HistoryTest, BeginClosesThePreviousSessionFirst) {
    ArchiveHistory h = load();
    ASSERT_TRUE(begin_venue_session(h, "Doubao AST 2.0 · Vokari 服务", "zh", "en / ja"));
    const std::string first = *h.open_session_id;
    // The venue's direction is put together from the source and target given to the begin; a
    // meeting is given its direction as a text.
    EXPECT_EQ(h.sessions[0].direction, "zh → en / ja");
    EXPECT_EQ(h.sessions[0].mode, api::SessionMode::Venue);

    clock_->advance(1000ms);
    ASSERT_TRUE(begin_meeting_session_both(h, "p", "d", "zh", "en", "en", "zh"));
    const std::string second = *h.open_session_id;
    ASSERT_EQ(h.sessions.size(), 2u);
    EXPECT_EQ(h.sessions[0].id, second);
    EXPECT_EQ(h.sessions[0].listen_source_code, "en");
    EXPECT_EQ(h.sessions[0].listen_target_code, "zh");
    // The first session ends at the moment the second begins: the clock's start of
    // 08:15:02.123456700 plus the 1000 ms advanced.
    EXPECT_NE(file_of(first).find("\"ended_at\": \"2025-03-01T08:15:03.123456700Z\""), std::string::npos);

    // When the previous session cannot be written, nothing new begins.
    block_saves_of(second);
    // The close of the running session fails first, so the begin stops there. The running session
    // stays open, and no half-begun one enters the list.
    EXPECT_FALSE(begin_meeting_session(h, "p", "d", "zh", "en"));
    EXPECT_EQ(h.open_session_id, second);
    EXPECT_EQ(h.sessions.size(), 2u);
}

TEST_F(HistoryTest, FailedSavesKeepTheOldFileAndTheSessionOpen) {
    ArchiveHistory h = load();
    ASSERT_TRUE(begin_meeting_session(h, "p", "d", "zh", "en"));
    const std::string id = *h.open_session_id;
    const std::string on_disk = file_of(id);
    block_saves_of(id);

    // More than 2 s after the begin's save, so the sync really tries to write and meets the
    // blocked file. Within the 2 s it would succeed without touching the disk.
    clock_->advance(3000ms);
    const auto sync = h.sync_captions({{"a", "b", true}});
    ASSERT_FALSE(sync);
    EXPECT_EQ(sync.error().code, ErrorCode::ArchiveIo);
    EXPECT_FALSE(h.close_open_session());
    // The new text goes to a temporary file that is renamed into place once written. A failure
    // before the rename leaves the old file as it was.
    EXPECT_EQ(file_of(id), on_disk);
    EXPECT_EQ(h.open_session_id, id);
    // Memory already has the end although the session still counts as open. That is what lets a
    // later close try again.
    EXPECT_TRUE(h.sessions[0].ended_at);

    unblock_saves_of(id);
    clock_->advance(1000ms);
    ASSERT_TRUE(h.close_open_session());
    EXPECT_FALSE(h.open_session_id);
    auto back = Session::from_json(file_of(id));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->captions.size(), 1u);
    // A repeated close_open_session takes the current time as the end, here 1000 ms after the
    // failed one. To keep the first end, the retry goes through save_unsaved instead.
    EXPECT_EQ(back->ended_at, clock_->utc);
}

// A record the disk would not take is written once it can be: a begun one stays open, an ended
// one is finished with the end it was given when it stopped, not the time of the late write.
TEST_F(HistoryTest, ARecordWhoseWriteFailedIsWrittenLaterAndAnEndedOneKeepsItsEnd) {
    ArchiveHistory h = load();
    // Nothing waits: a write of nothing is no error.
    EXPECT_TRUE(h.save_unsaved());
    ASSERT_TRUE(begin_meeting_session(h, "p", "d", "zh", "en"));
    const std::string id = *h.open_session_id;
    block_saves_of(id);
    // No time has passed since the begin's save, so nothing is written and the blocked file goes
    // unnoticed. The failure shows at the next sync, 3000 ms later.
    ASSERT_TRUE(h.sync_captions({{"a", "b", true}}));
    clock_->advance(3000ms);
    ASSERT_FALSE(h.sync_captions({{"a", "b", true}}));
    ASSERT_TRUE(h.unsaved);
    EXPECT_EQ(h.unsaved->id, id);
    EXPECT_FALSE(h.unsaved->reason.empty());
    EXPECT_FALSE(h.end_unsaved()) << "still running";

    ASSERT_FALSE(h.close_open_session());
    // Now an end waits to be written, not just captions. This is the state in which the session
    // takes no further rows.
    EXPECT_TRUE(h.end_unsaved());
    const auto ended = h.sessions[0].ended_at;
    ASSERT_TRUE(ended);
    ASSERT_TRUE(h.sync_captions({{"a", "b", true}, {"late", "x", false}}));
    EXPECT_EQ(h.sessions[0].captions.size(), 1u) << "an ended session takes no more captions";
    EXPECT_FALSE(h.save_unsaved());
    EXPECT_TRUE(h.end_unsaved());

    unblock_saves_of(id);
    clock_->advance(60'000ms);
    // Another write of it lands first (a bill, the caption writer's): the session is still open.
    ASSERT_TRUE(save_session(h, 0));
    EXPECT_FALSE(h.unsaved);
    EXPECT_TRUE(h.end_unsaved());
    ASSERT_TRUE(h.save_unsaved());
    EXPECT_FALSE(h.open_session_id);
    EXPECT_FALSE(h.unsaved);
    EXPECT_FALSE(h.end_unsaved());
    auto back = Session::from_json(file_of(id));
    ASSERT_TRUE(back);
    // The end is that of the failed close, although the write came 60 s later.
    EXPECT_EQ(back->ended_at, ended);
    EXPECT_EQ(back->captions.size(), 1u);
    EXPECT_TRUE(h.save_unsaved()) << "nothing left";
}

TEST_F(HistoryTest, CaptionSyncWritesAtMostEveryTwoSeconds) {
    ArchiveHistory h = load();
    ASSERT_TRUE(begin_meeting_session(h, "p", "d", "zh", "en"));
    const std::string id = *h.open_session_id;
    // Reads the file anew at each call and takes the parsed value unchecked, so the file must be
    // readable whenever this is used.
    auto captions_on_disk = [&] { return Session::from_json(file_of(id))->captions.size(); };

    clock_->advance(1999ms);
    ASSERT_TRUE(h.sync_captions({{"1", "", true}}));
    EXPECT_EQ(captions_on_disk(), 0u);
    EXPECT_EQ(h.sessions[0].captions.size(), 1u);  // memory is always current

    // 1999 ms + 1 ms = 2000 ms since the begin's save: the interval is reached, and this sync
    // writes both rows. The next interval counts from this write, so 1500 ms is too early and a
    // further 500 ms is enough.
    clock_->advance(1ms);
    ASSERT_TRUE(h.sync_captions({{"1", "", true}, {"2", "", false}}));
    EXPECT_EQ(captions_on_disk(), 2u);

    clock_->advance(1500ms);
    ASSERT_TRUE(h.sync_captions({{"1", "", true}, {"2", "", false}, {"3", "", true}}));
    EXPECT_EQ(captions_on_disk(), 2u);
    clock_->advance(500ms);
    // The rows equal those of the sync before, yet they are written, because the third one had
    // been held back from the file.
    ASSERT_TRUE(h.sync_captions({{"1", "", true}, {"2", "", false}, {"3", "", true}}));
    EXPECT_EQ(captions_on_disk(), 3u);
}

TEST_F(HistoryTest, CaptionSyncOverwritesAppendsAndTruncates) {
    ArchiveHistory h = load();
    EXPECT_TRUE(h.sync_captions({{"nobody listens", "", true}}));  // no open session: nothing to do
    ASSERT_TRUE(begin_meeting_session(h, "p", "d", "zh", "en"));
    std::vector<CaptionRow> rows;
    for (int i = 0; i < 5; ++i) {
        clock_->advance(100ms);
        rows.push_back({"o" + std::to_string(i), "t", i % 2 == 0});
        ASSERT_TRUE(h.sync_captions(rows));
    }
    // A copy, as the next sync changes the captions in place.
    const std::vector<Caption> before = h.sessions[0].captions;
    // The fifth row first appeared after five steps of 100 ms. A row's elapsed time is set when it
    // is appended and is not moved by later changes.
    EXPECT_EQ(before[4].elapsed_ms, 500u);

    clock_->advance(100ms);
    // Three rows against five held: the first three are overwritten and the last two dropped.
    // Every mine flag is the opposite of before, so a flag left over would show. The kept rows
    // retain 100, 200 and 300 ms, though the sync comes at 600 ms.
    ASSERT_TRUE(h.sync_captions({{"x0", "y0", false}, {"x1", "y1", true}, {"x2", "y2", false}}));
    const std::vector<Caption>& after = h.sessions[0].captions;
    ASSERT_EQ(after.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(after[i].elapsed_ms, before[i].elapsed_ms);
        EXPECT_EQ(after[i].original, "x" + std::to_string(i));
        EXPECT_EQ(after[i].mine, i == 1);
    }
}

// Every write of a running session must carry exactly the bytes a whole serialisation gives,
// whichever rows the captions changed since the write before.
TEST_F(HistoryTest, EachWriteOfARunningSessionHoldsExactlyItsWholeRecord) {
    ArchiveHistory h = load();
    ASSERT_TRUE(begin_meeting_session(h, "p", "d", "zh", "en"));
    const std::string id = *h.open_session_id;
    auto row = [](std::string o, std::string t, bool mine, std::string src = "", std::string dst = "") {
        // The 0 is filled in by the loop below, which numbers the changes of a step from
        // changes_at.
        return CaptionRowChange{0, CaptionRow{std::move(o), std::move(t), mine, std::nullopt, std::move(src), std::move(dst)}};
    };
    struct Step {
        const char* what;
        std::vector<CaptionRowChange> changes;
        std::size_t rows;
        std::size_t changes_at;  // the first change's row; the others follow it
    };
    // The steps cover quotes and line breaks that need escaping, rows with and without language
    // codes, rows sent again unchanged, and cuts. Growing after a cut matters most: a serialised
    // piece kept from a dropped row would turn up here in place of the new one.
    const std::vector<Step> steps = {
        {"the first caption", {row("大家好", "", true)}, 1, 0},
        {"its translation comes", {row("大家好", "Hello, \"all\"", true)}, 1, 0},
        {"two more", {row("a\nb", "c", false), row("d", "e", true, "en", "zh")}, 3, 1},
        {"an earlier one changes", {row("x", "y", false)}, 3, 0},
        {"the same rows again", {row("d", "e", true, "en", "zh")}, 3, 2},
        {"cut back to one", {}, 1, 0},
        {"grows past where it was cut", {row("again", "", true), row("and", "more", false)}, 3, 1},
        {"cut to none", {}, 0, 0},
        {"starts over", {row("new", "新", true)}, 1, 0},
    };
    for (const Step& step : steps) {
        std::vector<CaptionRowChange> changes = step.changes;
        // For "two more", changes_at is 1, so its two changes become rows 1 and 2 of 3.
        for (std::size_t k = 0; k < changes.size(); ++k) changes[k].row = step.changes_at + k;
        // A full interval before each step, so that every step is written and can be compared with
        // the file.
        clock_->advance(kCaptionSaveInterval);
        ASSERT_TRUE(h.apply_caption_changes(changes, step.rows)) << step.what;
        const std::string on_disk = file_of(id);
        EXPECT_EQ(on_disk, h.sessions[0].to_json()) << step.what;
        ASSERT_TRUE(Session::from_json(on_disk)) << step.what;
        EXPECT_EQ(Session::from_json(on_disk)->captions, h.sessions[0].captions) << step.what;
    }
    // The close writes the end after the same captions.
    ASSERT_TRUE(h.close_open_session());
    EXPECT_EQ(file_of(id), h.sessions[0].to_json());
}

// The fault an hour-long session showed: each write serialised every caption of the record, so
// the writer's cost grew with the session's length. Counted in captions serialised, not in time.
TEST_F(HistoryTest, AWriteSerialisesOnlyTheCaptionsChangedSinceTheLastOne) {
    ArchiveHistory h = load();
    ASSERT_TRUE(begin_meeting_session(h, "p", "d", "zh", "en"));
    const std::string id = *h.open_session_id;
    // At most two captions per write make 800 in all. Serialising the whole record each time would
    // take 1 + 2 + ... + 400 = 80,200.
    constexpr std::size_t kCaptions = 400;
    for (std::size_t i = 0; i < kCaptions; ++i) {
        clock_->advance(kCaptionSaveInterval);
        // The caption before is finished (its translation comes) as the next one begins.
        const std::vector<CaptionRowChange> changes = {
            {i == 0 ? 0 : i - 1, {"caption " + std::to_string(i == 0 ? 0 : i - 1), "done", true}},
            {i, {"caption " + std::to_string(i), "", false}},
        };
        // The counter runs on over the whole session, so each write is measured by the difference.
        // In the first round both changes name row 0, hence a lower bound of 1 and not 2.
        const std::uint64_t before = h.captions_json.serialised;
        ASSERT_TRUE(h.apply_caption_changes(changes, i + 1));
        // The new caption at least, and never the rows before the two changed.
        ASSERT_GE(h.captions_json.serialised - before, 1u) << "write " << i;
        ASSERT_LE(h.captions_json.serialised - before, 2u) << "write " << i;
    }
    EXPECT_EQ(file_of(id), h.sessions[0].to_json());
    // A crash now leaves the last write: a restart lists the session with every caption.
    ArchiveHistory restarted = load();
    // The session was not closed, so the file holds what the last caption write left. All 400
    // captions are there because each round waited out the save interval.
    ASSERT_EQ(restarted.sessions.size(), 1u);
    EXPECT_FALSE(restarted.open_session_id);
    EXPECT_EQ(restarted.sessions[0].captions, h.sessions[0].captions);
    // The temporary file is renamed onto the session's file, so none remains after a write that
    // worked.
    EXPECT_FALSE(fs::exists(folder() / (id + ".json.tmp")));
}

TEST_F(HistoryTest, BillsGoToTheNamedSessionOnly) {
    ArchiveHistory h = load();
    ASSERT_TRUE(begin_meeting_session(h, "p", "d", "zh", "en"));
    const std::string older = *h.open_session_id;
    // The second begin closes the first session, so the bill below is for one that has already
    // ended and is no longer at the front of the list.
    ASSERT_TRUE(begin_meeting_session(h, "p", "d", "zh", "en"));
    const Session before = h.sessions[0];

    ArchivedBill bill;
    bill.id = "c";
    const fs::path stale_temp = folder() / (older + ".json.tmp");
    // A leftover from an earlier attempt must not block the next save of the same session.
    write_file(stale_temp, "left by a failed save");
    ASSERT_TRUE(h.put_bill(older, bill, false));  // a closed session still takes its late bill
    EXPECT_FALSE(fs::exists(stale_temp));          // overwritten, then renamed into place
    EXPECT_EQ(h.find(older)->bills.size(), 1u);
    EXPECT_EQ(Session::from_json(file_of(older))->bills.size(), 1u);

    // A bill for an unknown session, or for none, is dropped and still counts as success. The open
    // session must not receive it in their place.
    EXPECT_TRUE(h.put_bill("unknown", bill, true));
    EXPECT_TRUE(h.put_bill(std::optional<std::string>{}, bill, true));
    EXPECT_EQ(h.sessions[0], before);
}

TEST_F(HistoryTest, DeleteRefusesTheOpenSessionAndUnknownIds) {
    ArchiveHistory h = load();
    ASSERT_TRUE(begin_meeting_session(h, "p", "d", "zh", "en"));
    const std::string id = *h.open_session_id;

    // The open session is refused before its file is touched; its next save would only write the
    // file again.
    auto open = delete_session(h, id);
    ASSERT_FALSE(open);
    EXPECT_EQ(open.error().code, ErrorCode::ArchivePermissionDenied);
    EXPECT_EQ(open.error().message, "不能删除进行中的会话");

    // The id is looked up among the known sessions and not used as a path, so one with path parts
    // is simply not found, like an empty one.
    for (std::string_view unknown : {"nope", "../sessions/x", ""}) {
        auto missing = delete_session(h, unknown);
        ASSERT_FALSE(missing);
        EXPECT_EQ(missing.error().code, ErrorCode::ArchiveNotFound);
        EXPECT_EQ(missing.error().message, "会话不存在");
    }
    EXPECT_TRUE(fs::exists(folder() / (id + ".json")));
}

TEST_F(HistoryTest, DeleteOfASessionWhoseFileVanishedSucceeds) {
    ArchiveHistory h = load();
    ASSERT_TRUE(begin_meeting_session(h, "p", "d", "zh", "en"));
    const std::string id = *h.open_session_id;
    ASSERT_TRUE(h.close_open_session());
    // The file is gone before the delete. What the delete is to bring about is already so, so the
    // session leaves the list without an error.
    fs::remove(folder() / (id + ".json"));

    ASSERT_TRUE(delete_session(h, id));
    EXPECT_TRUE(h.sessions.empty());
}

TEST_F(HistoryTest, DeleteKeepsTheSessionWhenTheFileCannotBeRemoved) {
    ArchiveHistory h = load();
    ASSERT_TRUE(begin_meeting_session(h, "p", "d", "zh", "en"));
    const std::string id = *h.open_session_id;
    ASSERT_TRUE(h.close_open_session());
    // A non-empty folder under the file's name cannot be removed.
    fs::remove(folder() / (id + ".json"));
    fs::create_directories(folder() / (id + ".json") / "x");

    auto r = delete_session(h, id);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, ErrorCode::ArchiveIo);
    // The session stays listed while something remains under its file's name, so the delete can be
    // tried again. Removing it from the list first would lose that chance.
    EXPECT_EQ(h.sessions.size(), 1u);
}

TEST_F(HistoryTest, IdsOfTheSameMillisecondDiffer) {
    // The digits below the millisecond are cut, not rounded: .123999999 still gives 123 in the
    // prefix. With the prefix the same for all fifty, the random part alone keeps them apart.
    const Timestamp t = utc("2025-03-01T08:15:02.123999999Z");
    std::set<std::string> ids;
    for (int i = 0; i < 50; ++i) {
        const std::string id = make_session_id(t);
        EXPECT_TRUE(is_session_id_of(id, "20250301T081502.123Z-")) << id;
        EXPECT_TRUE(is_safe_session_id(id));
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 50u);
}

TEST_F(HistoryTest, HolderThatFailedIsTakenOverWithItsDataUnchanged) {
    ArchiveHistory loaded = load();
    ASSERT_TRUE(begin_meeting_session(loaded, "p", "d", "zh", "en"));
    SharedHistory shared = make_shared_history(std::move(loaded));

    std::thread worker([&] {
        // The exception is caught inside the thread, since one that leaves a std::thread's
        // function ends the process. The guard lies within the try block, so it is destroyed while
        // the exception is in flight, and that marks the history as poisoned.
        try {
            HistoryGuard guard = lock_history(*shared);
            guard->sessions[0].provider = "changed before the failure";
            throw std::runtime_error("worker failed");
        } catch (const std::runtime_error&) {
        }
    });
    // The join comes first, so the guard is gone and the mark is set before it is read.
    worker.join();
    ASSERT_TRUE(shared->is_poisoned());

    log::Capture capture;
    {
        HistoryGuard guard = lock_history(*shared);
        // Nothing is rolled back: the change made before the exception stays, and the session is
        // still open.
        EXPECT_EQ(guard->sessions[0].provider, "changed before the failure");
        EXPECT_TRUE(guard->open_session_id);
    }
    { HistoryGuard again = lock_history(*shared); }
    // Two locks were taken and one line was logged. The first lock reports the takeover and clears
    // the mark, so the second finds an ordinary history.
    EXPECT_EQ(err_lines(capture),
              std::vector<std::string>{"VOKARI_ARCHIVE recovering shared history after a worker panic"});
    EXPECT_FALSE(shared->is_poisoned());
}

}  // namespace
}  // namespace vokari::archive
