// The background settings writer: order, the newest state last, failures reported, nothing lost
// at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "settings/settings.hpp"
#include "vokari/platform/os_error.hpp"
#include "settings/settings_save.hpp"
#include "settings/settings_writer.hpp"
#include "small_disk.hpp"
#include "test_env.hpp"

using namespace vokari;
using vokari::testing::EnvGuard;
using vokari::testing::TempDir;
using Outcome = settings::SettingsWriter::Outcome;

namespace {

// What an outcome says: "written", or the failure's kind and text.
std::string said(const Outcome& o) { return o ? std::string("written") : o.error().kind + ": " + o.error().message; }

// Holds the writer's thread inside its first write until released.
struct Gate {
    // Guards both flags. The two kinds of waiter share one condition variable, so the changes are
    // announced with notify_all; waking a single thread could pick the one whose flag has not
    // changed.
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    bool entered = false;
    // Called from inside a write, on the writer's thread. The condition is tested before sleeping,
    // so a release that came first is not missed, and once open the gate lets later calls straight
    // through.
    void wait() {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
    }
    // Has to return before a test submits more. Until the first write has begun, the next save
    // could still replace it, and the test would no longer know which writes take place.
    void wait_entered() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return entered; });
    }
    void release() {
        {
            // The inner block ends the lock before the notification, so a woken thread does not
            // run straight into a held mutex.
            std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
};

// The volume serves as a label that tells one save from another in the callbacks and on disk.
Settings with_volume(std::uint32_t v) {
    Settings s;
    s.speaker_volume = v;
    return s;
}

// Points APPDATA at a temporary directory, so that load_settings and save_settings work on a file
// of the test's own. env is declared after tmp and is therefore destroyed before it.
class SettingsWriterFile : public ::testing::Test {
protected:
    void SetUp() override { env.set("APPDATA", tmp.path().string()); }
    TempDir tmp;
    EnvGuard env;
};

// Volume 0 is held inside its write while 1 to 40 are submitted behind it. Since the volumes rise
// with the submits, the order of the writes can be read from the recorded numbers.
TEST_F(SettingsWriterFile, ABurstEndsWithTheNewestStateOnDiskWrittenInOrder) {
    Gate gate;
    std::mutex seen_mutex;
    std::vector<std::uint32_t> written;
    const auto caller = std::this_thread::get_id();
    bool off_caller = true;
    settings::SettingsWriter writer([&](const Settings& s) -> Outcome {
        {
            std::lock_guard lock(seen_mutex);
            // The first write alone decides which thread the writer uses.
            if (written.empty()) {
                off_caller = std::this_thread::get_id() != caller;
            }
            written.push_back(s.speaker_volume);
        }
        // Waits after the block above has given up seen_mutex, so the held write keeps no lock.
        // Just the save of volume 0 stops here.
        if (s.speaker_volume == 0) gate.wait();
        auto saved = settings::save_settings(s);
        return saved ? Outcome() : Outcome(settings::settings_not_written(saved.error().message));
    });
    int reports = 0;
    std::mutex report_mutex;
    writer.submit(with_volume(0), [&](const Outcome&) {
        std::lock_guard lock(report_mutex);
        ++reports;
    });
    // The submits return while the first write is held: none of them waits for the file.
    gate.wait_entered();
    // If submit waited for the file, this loop would never reach release() below and the test
    // would hang.
    for (std::uint32_t v = 1; v <= 40; ++v) {
        writer.submit(with_volume(v), [&](const Outcome& o) {
            EXPECT_TRUE(o);
            std::lock_guard lock(report_mutex);
            ++reports;
        });
    }
    gate.release();
    // The checks below count on flush() returning after the waiting saves are written and their
    // reports have run.
    writer.flush();
    EXPECT_EQ(settings::load_settings().speaker_volume, 40u);
    std::lock_guard lock(seen_mutex);
    EXPECT_TRUE(off_caller);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), 40u);
    for (std::size_t i = 1; i < written.size(); ++i) EXPECT_LT(written[i - 1], written[i]) << "never an older state after a newer";
    // There were 41 submits, 0 to 40, so fewer writes means that some were merged. A merged save
    // still gets its report, which is why the reports must number 41.
    EXPECT_LT(written.size(), 41u) << "saves waiting together are written once";
    std::lock_guard reported(report_mutex);
    EXPECT_EQ(reports, 41) << "every save hears the outcome of the write that carried it";
}

TEST_F(SettingsWriterFile, AFailedWriteIsReportedToEverySaveItCarried) {
    Gate gate;
    // Touches no file: volume 1 succeeds after the gate opens, and 2, 3 and 4 fail. 2 and 3 are
    // queued together behind the held write, while 4 comes after a flush and is a write of its
    // own.
    settings::SettingsWriter writer([&](const Settings& s) -> Outcome {
        if (s.speaker_volume == 1) gate.wait();
        if (s.speaker_volume >= 2) return settings::settings_not_written("disk full");
        return {};
    });
    std::mutex m;
    std::vector<Outcome> outcomes;
    const auto record = [&](const Outcome& o) {
        std::lock_guard lock(m);
        outcomes.push_back(o);
    };
    writer.submit(with_volume(1), record);
    gate.wait_entered();
    writer.submit(with_volume(2), record);
    writer.submit(with_volume(3), record);
    gate.release();
    writer.flush();
    writer.submit(with_volume(4), record);
    writer.flush();
    std::lock_guard lock(m);
    // Stops here on a wrong count, because the lines below index the list.
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_EQ(said(outcomes[0]), "written");
    EXPECT_EQ(said(outcomes[1]), "SETTINGS_WRITE: disk full");
    EXPECT_EQ(said(outcomes[2]), "SETTINGS_WRITE: disk full");
    EXPECT_EQ(said(outcomes[3]), "SETTINGS_WRITE: disk full");
}

TEST_F(SettingsWriterFile, StoppingWritesTheSaveStillWaiting) {
    // Stands outside the block so that it outlives the writer, whose thread may be waiting in it.
    Gate gate;
    {
        settings::SettingsWriter writer([&](const Settings& s) -> Outcome {
            if (s.speaker_volume == 1) gate.wait();
            auto saved = settings::save_settings(s);
            return saved ? Outcome() : Outcome(settings::settings_not_written(saved.error().message));
        });
        writer.submit(with_volume(1));
        gate.wait_entered();
        writer.submit(with_volume(77));
        // stop() cannot finish while the first write is held, so another thread has to open the
        // gate. It may do so before or after stop() begins; 77 must be on disk either way.
        std::thread releaser([&] { gate.release(); });
        writer.stop();
        releaser.join();
        EXPECT_EQ(settings::load_settings().speaker_volume, 77u);
        // After the stop a save still reaches the file, on the caller's thread.
        writer.submit(with_volume(78));
        // Read without a flush: the submit itself must have written the file before returning.
        EXPECT_EQ(settings::load_settings().speaker_volume, 78u);
        writer.submit(with_volume(79));
    }
    EXPECT_EQ(settings::load_settings().speaker_volume, 79u);
}

TEST_F(SettingsWriterFile, TwoThreadsSavingAtOnceLeaveOneWholeFile) {
    std::thread other([] {
        // A failed assertion leaves this lambda and not the test, so the thread ends early and can
        // still be joined.
        for (std::uint32_t i = 0; i < 50; ++i) ASSERT_TRUE(settings::save_settings(with_volume(11)));
    });
    for (std::uint32_t i = 0; i < 50; ++i) ASSERT_TRUE(settings::save_settings(with_volume(22)));
    other.join();
    const auto volume = settings::load_settings().speaker_volume;
    // Either thread may save last, so both volumes are right; what counts is that the file holds
    // one of the two saved records.
    EXPECT_TRUE(volume == 11u || volume == 22u) << volume;
}

}  // namespace

namespace {

// Whoever follows the landed writes hears each write that lands, whichever submit carried it, and
// after that write's own reports; a failed write is not heard.
TEST(SettingsWriterFollowers, HearEveryWriteThatLandsAfterItsOwnReports) {
    std::mutex m;
    std::vector<std::string> heard;
    // Reports and the follower both add to the list through this function, so their order in it is
    // the order in which they were called.
    auto note = [&](std::string what) {
        std::lock_guard lock(m);
        heard.push_back(std::move(what));
    };
    settings::SettingsWriter writer([](const Settings& s) -> Outcome {
        if (s.speaker_volume == 13) return settings::settings_not_written("disk full");
        return {};
    });
    writer.follow_landed([&] { note("landed"); });
    writer.submit(with_volume(13), [&](const Outcome& o) { note(o ? "written" : "failed"); });
    // The flush after each submit keeps the saves apart. Without it two of them could be merged
    // into one write and the list would be shorter.
    writer.flush();
    writer.submit(with_volume(40), [&](const Outcome& o) { note(o ? "written" : "failed"); });
    writer.flush();
    writer.submit(with_volume(41));
    writer.flush();
    writer.submit(with_volume(42), [&](const Outcome& o) { note(o ? "written" : "failed"); });
    writer.flush();
    std::lock_guard lock(m);
    // Volume 13 gives "failed" and nothing more, 40 gives "written" and "landed", 41 has no report
    // and gives "landed" alone, and 42 gives both again.
    EXPECT_EQ(heard, (std::vector<std::string>{"failed", "written", "landed", "landed", "written", "landed"}));
}

}  // namespace

namespace {

using vokari::testing::SmallDisk;

// A change the full disk refused reaches the file once the disk takes it again, without another
// change, and with the record as it stands then: a field put back after the failure stays back.
TEST(SettingsWriterRetry, AFailedSaveLandsOnceTheDiskTakesItAgain) {
    TempDir tmp;
    EnvGuard env;
    env.set("APPDATA", tmp.path().string());
    // Set up before the first save, so that the file with volume 10 lies on the disk that is
    // filled later.
    SmallDisk disk(tmp.path() / "Vokari");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.why();
    ASSERT_TRUE(settings::save_settings(with_volume(10)));

    auto live = make_shared_settings(with_volume(10));
    std::mutex m;
    std::condition_variable heard;
    int landed = 0;
    std::vector<Outcome> outcomes;
    settings::SettingsWriter writer([](const Settings& s) -> Outcome {
        auto saved = settings::save_settings(s);
        return saved ? Outcome() : Outcome(settings::settings_not_written(saved.error().message));
    });
    writer.retry_failed(std::chrono::milliseconds(20), [&]() -> std::optional<Settings> {
        // Asks for the lock without waiting, so a retry never blocks on a thread that holds the
        // settings. When it gets the lock, the record is copied while still held.
        auto guard = live->try_lock();
        if (!guard) return std::nullopt;
        return **guard;
    });
    writer.follow_landed([&] {
        std::lock_guard lock(m);
        ++landed;
        heard.notify_all();
    });
    // The condition runs with m held, so it may read landed and outcomes. The 30 seconds are a
    // ceiling that turns a missing event into a failed assertion instead of a hang.
    const auto wait_for = [&](auto done) {
        std::unique_lock lock(m);
        return heard.wait_for(lock, std::chrono::seconds(30), done);
    };

    disk.fill();
    {
        // The block gives the lock back before the test waits. Held longer, it would make the
        // retry's try_lock fail over and over.
        auto guard = live->lock();
        guard->speaker_volume = 55;
        guard->speak_monitor_volume = 7;
        writer.submit(*guard, [&](const Outcome& o) {
            std::lock_guard lock(m);
            outcomes.push_back(o);
            heard.notify_all();
        });
    }
    ASSERT_TRUE(wait_for([&] { return !outcomes.empty(); }));
    ASSERT_FALSE(outcomes[0].has_value());
    EXPECT_EQ(outcomes[0].error().kind, settings::kSettingsWriteFailed);
    EXPECT_NE(outcomes[0].error().message.find("(os error 28)"), std::string::npos) << outcomes[0].error().message;
    // The caller takes one of its fields back after the failure; the tries go on meanwhile.
    live->lock()->speak_monitor_volume = Settings{}.speak_monitor_volume;
    // Must return although the save is still refused, since the disk is emptied only further down.
    writer.flush();
    EXPECT_EQ(settings::load_settings().speaker_volume, 10u) << "the full disk took nothing";

    disk.empty();
    ASSERT_TRUE(wait_for([&] { return landed == 1; })) << "the save was never tried again";
    const Settings on_disk = settings::load_settings();
    EXPECT_EQ(on_disk.speaker_volume, 55u);
    // The refused save carried 7 here. Finding the default shows that the retry wrote the live
    // record and not the copy it was first given.
    EXPECT_EQ(on_disk.speak_monitor_volume, Settings{}.speak_monitor_volume);
    std::lock_guard lock(m);
    EXPECT_EQ(outcomes.size(), 1u) << "a retry reports to no submit";
}

// A save still refused when the writer stops gets one last try: the user may have freed the disk
// just before closing.
TEST(SettingsWriterRetry, TheStopTriesAFailedSaveOnceMore) {
    std::mutex m;
    // Declared outside the block, like the mutex and the flag, because the writer's last try uses
    // them while it is being destroyed.
    std::vector<std::uint32_t> tries;
    bool disk_full = true;
    {
        settings::SettingsWriter writer([&](const Settings& s) -> Outcome {
            std::lock_guard lock(m);
            tries.push_back(s.speaker_volume);
            return disk_full ? Outcome(settings::settings_not_written("disk full")) : Outcome();
        });
        // Far beyond the test: only the stop tries again.
        writer.retry_failed(std::chrono::hours(1), nullptr);
        writer.submit(with_volume(31));
        // Makes sure the first try has been refused before the disk is declared free.
        writer.flush();
        // Declared after the writer, so it is released before the writer's destructor runs. The
        // last try takes the same mutex and could not go on if it were still held.
        std::lock_guard lock(m);
        disk_full = false;
    }
    // No source of a newer record was given, so the second try carries the submitted 31 again.
    EXPECT_EQ(tries, (std::vector<std::uint32_t>{31, 31}));
}

// A save written at once tells how it went with the failure's kind and text, whatever the saver
// answered, and a failed write puts the committed field back.
TEST(SettingsSaveOutcome, AFailureKeepsItsKindAndTextAndPutsTheFieldBack) {
    // save replaces the real saver. volume_after is 9 where the change stays and 3 where it is put
    // back.
    struct Case {
        const char* name;
        settings::SettingsSave save;
        std::string said;
        std::uint32_t volume_after;
    };
    const Case cases[] = {
        {"written", [](const Settings&) { return Result<void>(); }, "written", 9},
        {"an error of its own kind",
         [](const Settings&) -> Result<void, Error> { return Err(ErrorCode::CredentialsWrite, "read-only"); },
         "CREDENTIALS_WRITE: read-only", 3},
        // a file the system would not write: the settings not written, in the system's words
        {"a file's failure", [](const Settings&) -> Status { return Err(app_paths::os_failure(28)); },
         "SETTINGS_WRITE: " + platform::os_error_text(28), 3},
        {"a producer's failure", [](const Settings&) -> Status { return Err(app_paths::io_failure("too large")); },
         "SETTINGS_WRITE: too large", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto shared = make_shared_settings(Settings{});
        // 3 differs from the default of 100 as well as from the new 9, so a field put back can be
        // told from one reset. The temporary guard ends with this statement, which lets the next
        // line take the lock.
        shared->lock()->speaker_volume = 3;
        auto live = shared->lock();
        Settings changed = *live;
        changed.speaker_volume = 9;
        std::vector<std::string> later;
        // The held lock is handed over together with the changed copy, and the member pointer
        // names the field to put back on failure. The call must have let go of the lock by the
        // time it returns, because the last check takes it again.
        const settings::SaveKnown known = settings::commit_and_save(
            shared, std::move(live), changed, c.save, [&](const Outcome& o) { later.push_back(said(o)); },
            &Settings::speaker_volume);
        EXPECT_EQ(said(known.outcome), c.said);
        EXPECT_EQ(known.failed(), c.said != "written");
        EXPECT_TRUE(later.empty()) << "an outcome known at the return is not told again";
        EXPECT_EQ(shared->lock()->speaker_volume, c.volume_after);
    }
}

}  // namespace
