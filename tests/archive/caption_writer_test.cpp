// The caption writer: a running session's captions reach its file within 2 s of the last save
// without a later caption to carry them, never more often, and never an older state over a newer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support.hpp"
#include "vokari/archive/caption_writer.hpp"
#include "vokari/archive/history.hpp"
#include "vokari/archive/shared_history.hpp"
#include "vokari/core/log.hpp"

namespace vokari::archive {
namespace {

using namespace std::chrono_literals;
using testing::read_file;
using testing::TempHome;
namespace fs = std::filesystem;

// A monotonic clock the test moves while the writer's thread reads it.
struct SteppedClock {
    std::atomic<std::int64_t> offset_ms{0};
    MonoTime base = MonoTime{} + std::chrono::hours(1);
    void advance(std::chrono::milliseconds d) { offset_ms += d.count(); }
    ArchiveClock clock() {
        return ArchiveClock{&Timestamp::now, [this] { return base + std::chrono::milliseconds(offset_ms.load()); }};
    }
};

class CaptionWriterTest : public ::testing::Test {
protected:
    fs::path folder() const { return home_.root() / "AppData" / "Vokari" / "sessions"; }

    SharedHistory load(ArchiveClock clock = {}) {
        auto h = ArchiveHistory::load(folder(), std::move(clock));
        EXPECT_TRUE(h);
        return make_shared_history(h ? std::move(*h) : ArchiveHistory{});
    }
    std::string begin(const SharedHistory& history) {
        auto guard = lock_history(*history);
        EXPECT_TRUE(begin_meeting_session(*guard, "p", "d", "zh", "en"));
        return guard->open_session_id.value_or("");
    }
    static void sync(const SharedHistory& history, const std::vector<CaptionRow>& rows) {
        EXPECT_TRUE(lock_history(*history)->sync_captions(rows));
    }
    // The captions of the session's file, or nothing for a file that is unreadable.
    std::optional<Session> on_disk(const std::string& id) const {
        auto s = Session::from_json(read_file(folder() / (id + ".json")));
        if (!s) return std::nullopt;
        return std::move(*s);
    }
    std::size_t captions_on_disk(const std::string& id) const {
        auto s = on_disk(id);
        return s ? s->captions.size() : 0;
    }
    // Polls the file; the limit only bounds a failure.
    void wait_for_captions(const std::string& id, std::size_t n) const {
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (captions_on_disk(id) < n && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
    }
    // A history with the writer started and a session begun.
    struct Running {
        SharedHistory history;
        std::unique_ptr<CaptionWriter> writer;
        std::string id;
    };
    Running run_session(ArchiveClock clock = {}) {
        Running r{load(std::move(clock)), nullptr, {}};
        r.writer = CaptionWriter::start(r.history);
        EXPECT_TRUE(r.writer);
        r.id = begin(r.history);
        return r;
    }
    // Moves the clock on, has the writer look at the history and waits until it has; gives the
    // captions in the file then.
    std::size_t captions_after(std::chrono::milliseconds step, const Running& r) {
        clock_.advance(step);
        r.writer->wake();
        r.writer->wait_idle();
        return captions_on_disk(r.id);
    }

    TempHome home_;
    SteppedClock clock_;
};

// The fault a crash showed: captions shown for seconds and none in the file, because no later
// caption came to carry them past the throttle.
TEST_F(CaptionWriterTest, LastCaptionsReachTheFileWithoutALaterSync) {
    const Running r = run_session();
    ASSERT_TRUE(r.writer);
    const std::string& id = r.id;
    sync(r.history, {{"大家好", "Hello, everyone", true}, {"Good morning", "早上好", false}, {"三", "three", true}});

    wait_for_captions(id, 3);
    const auto saved = on_disk(id);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->captions.size(), 3u);
    EXPECT_EQ(saved->captions[1].original, "Good morning");
    EXPECT_FALSE(saved->ended_at);  // still running
}

TEST_F(CaptionWriterTest, WritesAtMostEveryTwoSecondsFromTheLastSave) {
    const Running r = run_session(clock_.clock());
    ASSERT_TRUE(r.writer);
    clock_.advance(500ms);
    sync(r.history, {{"1", "", true}});
    EXPECT_EQ(captions_after(0ms, r), 0u);  // 0.5 s after the begin's save
    EXPECT_EQ(captions_after(1499ms, r), 0u);
    EXPECT_EQ(captions_after(1ms, r), 1u);

    sync(r.history, {{"1", "", true}, {"2", "", false}});
    EXPECT_EQ(captions_after(1999ms, r), 1u);
    EXPECT_EQ(captions_after(1ms, r), 2u);

    // Nothing new: nothing written.
    EXPECT_EQ(captions_after(10s, r), 2u);
    EXPECT_EQ(r.writer->writes(), 2u);
    EXPECT_FALSE(lock_history(*r.history)->captions_unsaved);
}

TEST_F(CaptionWriterTest, AFailedWriteIsTriedAgainTwoSecondsLater) {
    const Running r = run_session(clock_.clock());
    ASSERT_TRUE(r.writer);
    // A folder where the temporary file must go.
    fs::create_directories(folder() / (r.id + ".json.tmp") / "x");
    log::Capture capture;
    clock_.advance(2s);
    sync(r.history, {{"1", "", true}});
    EXPECT_EQ(captions_after(0ms, r), 0u);
    bool logged = false;
    for (const auto& line : capture.texts(log::Stream::Err)) logged = logged || line.rfind("VOKARI_ARCHIVE update failed: ", 0) == 0;
    EXPECT_TRUE(logged);

    fs::remove_all(folder() / (r.id + ".json.tmp"));
    EXPECT_EQ(captions_after(1999ms, r), 0u);
    EXPECT_EQ(captions_after(1ms, r), 1u);
}

// The writer's snapshot is written after the lock is let go; a close that wrote in between
// must not be undone by it.
TEST_F(CaptionWriterTest, AnOlderSnapshotNeverReplacesANewerFile) {
    const SharedHistory history = load();
    const std::string id = begin(history);
    std::optional<SessionSnapshot> early;
    {
        auto guard = lock_history(*history);
        ASSERT_TRUE(guard->sync_captions({{"1", "", true}}));
        auto taken = snapshot_session(*guard, 0);
        ASSERT_TRUE(taken);
        early = std::move(*taken);
        ASSERT_TRUE(guard->close_open_session());
    }
    ASSERT_TRUE(write_snapshot(*early));
    const auto saved = on_disk(id);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->ended_at);
    EXPECT_EQ(saved->captions.size(), 1u);
}

TEST_F(CaptionWriterTest, AfterStopTheSyncsWriteThemselvesAgain) {
    const Running r = run_session(clock_.clock());
    ASSERT_TRUE(r.writer);
    r.writer->stop(std::chrono::steady_clock::now() + 30s);
    clock_.advance(2s);
    sync(r.history, {{"1", "", true}});
    EXPECT_EQ(captions_on_disk(r.id), 1u);
    EXPECT_EQ(r.writer->writes(), 0u);
}

// The engine's batches, one per caption: new rows, rows changed again, a row merged away, and a
// batch of a session that is no longer open in between.
struct BatchRun {
    std::vector<CaptionBatch> batches;
    std::vector<std::string> originals;  // what the file must hold after them, in order
};
BatchRun mixed_run(const std::string& id, std::atomic<int>& listed) {
    auto batch = [&](std::string session, std::vector<std::pair<std::size_t, std::string>> rows, std::size_t count) {
        CaptionBatch b{std::move(session), {}, count, [&listed] { ++listed; }, false};
        for (auto& [row, text] : rows) b.changes.push_back({row, {text, "t-" + text, row % 2 == 0, {}}});
        return b;
    };
    BatchRun run;
    run.batches.push_back(batch(id, {{0, "a"}}, 1));
    run.batches.push_back(batch(id, {{0, "a1"}, {1, "b"}}, 2));
    run.batches.push_back(batch("an-earlier-session", {{0, "x"}, {1, "y"}, {2, "z"}}, 3));
    run.batches.push_back(batch(id, {{2, "c"}}, 3));
    run.batches.push_back(batch(id, {{1, "b1"}}, 3));
    run.batches.push_back(batch(id, {}, 2));
    run.batches.push_back(batch(id, {{2, "d"}}, 3));
    run.originals = {"a1", "b1", "d"};
    return run;
}

std::vector<std::string> originals(const std::vector<Caption>& captions) {
    std::vector<std::string> out;
    for (const auto& c : captions) out.push_back(c.original);
    return out;
}

TEST_F(CaptionWriterTest, TheEnginesBatchesReachTheFileWholeAndInOrder) {
    const Running r = run_session(clock_.clock());
    ASSERT_TRUE(r.writer);
    std::atomic<int> listed{0};
    BatchRun run = mixed_run(r.id, listed);
    const auto inbox = lock_history(*r.history)->caption_inbox;
    for (auto& b : run.batches) ASSERT_TRUE(inbox->post(b));

    // Within the 2 s since the begin's save they are in the history, not yet in the file.
    EXPECT_EQ(captions_after(0ms, r), 0u);
    {
        auto guard = lock_history(*r.history);
        EXPECT_EQ(originals(guard->open_session()->captions), run.originals);
    }
    EXPECT_EQ(listed.load(), 1) << "told once, when the session had its first caption";

    EXPECT_EQ(captions_after(2s, r), 3u);
    const auto saved = on_disk(r.id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(originals(saved->captions), run.originals);
    EXPECT_EQ(saved->captions[1].translation, "t-b1");
    EXPECT_EQ(r.writer->writes(), 1u) << "the run is written once";
}

// The venue's batches come through the same inbox: a venue session takes them and no engine
// batch, a meeting's session the engine's and no venue batch.
TEST_F(CaptionWriterTest, EachSessionTakesOnlyTheBatchesOfItsKind) {
    for (const bool venue : {true, false}) {
        SCOPED_TRACE(venue ? "a venue session" : "a meeting's session");
        Running r{load(clock_.clock()), nullptr, {}};
        r.writer = CaptionWriter::start(r.history);
        ASSERT_TRUE(r.writer);
        {
            auto guard = lock_history(*r.history);
            ASSERT_TRUE(venue ? begin_venue_session(*guard, "Qwen", "zh", "en")
                              : begin_meeting_session(*guard, "p", "d", "zh", "en"));
            r.id = guard->open_session_id.value_or("");
        }
        const auto inbox = lock_history(*r.history)->caption_inbox;
        CaptionBatch from_venue{r.id, {{0, {"venue", "t-venue", true, {}}}}, 1, {}, true};
        CaptionBatch from_engine{r.id, {{0, {"engine", "t-engine", true, {}}}}, 1, {}, false};
        ASSERT_TRUE(inbox->post(venue ? from_engine : from_venue));
        ASSERT_TRUE(inbox->post(venue ? from_venue : from_engine));
        EXPECT_EQ(captions_after(2s, r), 1u);
        const auto saved = on_disk(r.id);
        ASSERT_TRUE(saved);
        EXPECT_EQ(originals(saved->captions), std::vector<std::string>{venue ? "venue" : "engine"});
        r.writer->stop(std::chrono::steady_clock::now() + 30s);
    }
}

// A stop closes the session before the writer has looked: what waited is in the file the close
// writes, with the end.
TEST_F(CaptionWriterTest, AStopWritesTheBatchesStillWaiting) {
    const Running r = run_session(clock_.clock());
    ASSERT_TRUE(r.writer);
    std::atomic<int> listed{0};
    BatchRun run = mixed_run(r.id, listed);
    {
        // Held, so that the writer cannot take them before the close.
        auto guard = lock_history(*r.history);
        for (auto& b : run.batches) ASSERT_TRUE(guard->caption_inbox->post(b));
        ASSERT_TRUE(guard->close_open_session());
    }
    const auto saved = on_disk(r.id);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->ended_at);
    EXPECT_EQ(originals(saved->captions), run.originals);
    r.writer->wait_idle();
    EXPECT_EQ(r.writer->writes(), 0u);
}

// Once the writer has stopped, a posted batch is given back to its caller; those that waited are
// in the history. A batch left all the same waits for a writer started later.
TEST_F(CaptionWriterTest, AStoppedWriterTakesNoMoreBatches) {
    const Running r = run_session(clock_.clock());
    ASSERT_TRUE(r.writer);
    std::atomic<int> listed{0};
    BatchRun run = mixed_run(r.id, listed);
    const auto inbox = lock_history(*r.history)->caption_inbox;
    ASSERT_TRUE(inbox->post(run.batches[0]));
    r.writer->stop(std::chrono::steady_clock::now() + 30s);
    EXPECT_EQ(originals(lock_history(*r.history)->open_session()->captions), std::vector<std::string>{"a"});
    EXPECT_EQ(listed.load(), 1);

    CaptionBatch late = run.batches[1];
    EXPECT_FALSE(inbox->post(late));
    EXPECT_EQ(late.session_id, r.id) << "given back untouched";
    EXPECT_EQ(late.changes.size(), 2u);

    inbox->put(std::move(late));
    EXPECT_EQ(originals(lock_history(*r.history)->open_session()->captions), std::vector<std::string>{"a"});
    const auto next = CaptionWriter::start(r.history);
    ASSERT_TRUE(next);
    next->wait_idle();
    EXPECT_EQ(originals(lock_history(*r.history)->open_session()->captions), (std::vector<std::string>{"a1", "b"}));
    EXPECT_EQ(listed.load(), 1) << "the session was listed already";
}

// With no writer thread the engine's batches are left all the same; the periodic look brings
// them in and writes them on the writer's 2 s rhythm, and leaves them alone while a writer runs.
TEST_F(CaptionWriterTest, WithoutAWriterThePeriodicLookBringsTheBatchesIn) {
    const SharedHistory history = load(clock_.clock());
    const std::string id = begin(history);
    std::atomic<int> listed{0};
    BatchRun run = mixed_run(id, listed);
    const auto inbox = lock_history(*history)->caption_inbox;
    for (auto& b : run.batches) inbox->put(std::move(b));

    auto look = [&] {
        auto taken = lock_history(*history)->take_in_waiting_captions();
        EXPECT_TRUE(taken.saved);
        for (auto& notice : taken.listed) notice();
    };
    look();
    EXPECT_EQ(originals(lock_history(*history)->open_session()->captions), run.originals);
    EXPECT_EQ(listed.load(), 1);
    EXPECT_EQ(captions_on_disk(id), 0u) << "within 2 s of the begin's save";
    clock_.advance(2s);
    look();
    EXPECT_EQ(captions_on_disk(id), 3u);

    const auto writer = CaptionWriter::start(history);
    ASSERT_TRUE(writer);
    CaptionBatch more{id, {{3, {"e", "t-e", false, {}}}}, 4, {}, false};
    {
        auto guard = lock_history(*history);
        ASSERT_TRUE(guard->caption_inbox->post(more));
        EXPECT_TRUE(guard->take_in_waiting_captions().listed.empty());
        EXPECT_EQ(guard->open_session()->captions.size(), 3u) << "the writer's to take";
    }
    writer->wait_idle();
    EXPECT_EQ(lock_history(*history)->open_session()->captions.size(), 4u);
}

// What the crash leaves is a running session's file: after a restart it is in the list with its
// captions, not open, and its minutes count to now.
TEST_F(CaptionWriterTest, ASessionACrashLeftRunningIsListedWithWhatItKept) {
    std::string id;
    {
        const Running r = run_session();
        ASSERT_TRUE(r.writer);
        id = r.id;
        sync(r.history, {{"before the crash", "崩溃之前", true}});
        wait_for_captions(id, 1);
        // No close: the process ends here as a kill would end it.
        r.writer->stop(std::chrono::steady_clock::now() + 30s);
    }
    const SharedHistory restarted = load();
    auto guard = lock_history(*restarted);
    EXPECT_FALSE(guard->open_session_id);
    const auto rows = guard->list_rows("", true);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, id);
    EXPECT_EQ(rows[0].title, "before the crash");
    ASSERT_EQ(guard->sessions.size(), 1u);
    EXPECT_EQ(guard->sessions[0].captions.size(), 1u);
    EXPECT_FALSE(guard->sessions[0].ended_at);
}

}  // namespace
}  // namespace vokari::archive
