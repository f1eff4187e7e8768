// The cable re-detection behind the meeting-bus shortcut, and the Hi-Fi set-up's refusals.
#include "handler_fixture.hpp"

#include "setup/cable_actions.hpp"
#include "vokari/cables/routes.hpp"
#include "vokari/ui/window_states.hpp"

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace handler_test;

// The listen ids are filled in whatever the state is. A NotReady detection therefore shows that
// the state, not an empty id, keeps the cable out of the settings.
cables::CableDetection detection(cables::CableState::Kind hifi) {
    cables::CableDetection d;
    d.hifi = cables::CableState::of(hifi);
    d.routes.listen_render_id = "hifi-render";
    d.routes.listen_capture_id = "hifi-capture";
    return d;
}

TEST(CableDetection, OnlyAReadyHifiCableBecomesTheListenRoute) {
    int applied = 0;
    int saved = 0;
    actions::CableSteps steps;
    steps.apply_routes = [&](Settings&, const cables::CableDetection&) -> Status {
        ++applied;
        return {};
    };
    steps.save = [&](const Settings&) -> actions::CommandStatus {
        ++saved;
        return {};
    };

    Settings s;
    steps.detect = [] { return Result<cables::CableDetection, Error>(Err(Error(ErrorCode::Devices, "device tree unavailable"))); };
    EXPECT_EQ(failure_text(actions::refresh_cable_detection(s, steps)), std::optional<std::string>("device tree unavailable"));
    steps.detect = [] { return Result<cables::CableDetection, Error>(detection(cables::CableState::Kind::NotReady)); };
    EXPECT_EQ(failure_text(actions::refresh_cable_detection(s, steps)), std::optional<std::string>(actions::kHifiCableNotReady));
    EXPECT_EQ(s.windows_audio.listen_render_id, "");
    // Neither counter ever goes down, so a sum of zero proves that both the failed and the
    // not-ready detection ended before the route and save steps.
    EXPECT_EQ(applied + saved, 0);

    steps.detect = [] { return Result<cables::CableDetection, Error>(detection(cables::CableState::Kind::Ready)); };
    EXPECT_EQ(failure_text(actions::refresh_cable_detection(s, steps)), std::nullopt);
    EXPECT_EQ(s.windows_audio.listen_render_id, "hifi-render");
    EXPECT_EQ(s.windows_audio.listen_capture_id, "hifi-capture");
    EXPECT_TRUE(s.windows_hifi_default_applied && s.windows_meeting_speaker_default_applied);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(saved, 1);

    // Routes are applied before the settings are saved, and a refusal there ends the run: saved
    // stays at the 1 left by the successful run above.
    steps.apply_routes = [](Settings&, const cables::CableDetection&) -> Status {
        return Err(Error(ErrorCode::CableRoutes, "route registry refused"));
    };
    EXPECT_EQ(failure_text(actions::refresh_cable_detection(s, steps)), std::optional<std::string>("route registry refused"));
    EXPECT_EQ(saved, 1);
}

// The program's re-detection holds the settings' lock neither while it detects nor while its
// write runs, and publishes the routes only once the file holds them.
TEST(CableDetection, TheLockIsFreeWhileTheWriteRunsAndTheRoutesFollowIt) {
    struct Case {
        const char* name;
        std::optional<std::string> write_failure;
    };
    for (const auto& c : {Case{"written", std::nullopt}, Case{"not written", "disk full"}}) {
        SCOPED_TRACE(c.name);
        // The published routes outlive a loop pass, so they are emptied first. Otherwise the check
        // made during the held write could see an earlier publication.
        ASSERT_TRUE(cables::publish_routes({}).has_value());
        std::mutex m;
        std::condition_variable changed;
        bool open = false;
        bool entered = false;
        std::vector<Settings> written;
        actions::HandlerContext ctx;
        // Stands in for the settings file. It reports that the write has begun, then blocks until
        // the test sets open; the wait gives up m meanwhile, so the test can take it. The settings
        // are recorded before the failure is returned, which gives one entry in both cases.
        ctx.settings_writer = std::make_shared<settings::SettingsWriter>([&](const Settings& s) -> actions::CommandStatus {
            std::unique_lock lock(m);
            entered = true;
            changed.notify_all();
            changed.wait(lock, [&] { return open; });
            written.push_back(s);
            if (c.write_failure) return settings::settings_not_written(*c.write_failure);
            return {};
        });
        actions::SystemCableRedetection redetection(ctx, [] {
            auto d = detection(cables::CableState::Kind::Ready);
            d.routes.speak_render_id = "vb-render";
            d.routes.speak_capture_id = "vb-capture";
            return Result<cables::CableDetection, Error>(d);
        });
        auto settings = make_shared_settings(Settings{});
        // redetect does not return until the write ends, so it runs on its own thread and leaves
        // this one free to look at the state in between.
        auto result = std::async(std::launch::async, [&] { return redetection.redetect(settings); });
        {
            std::unique_lock lock(m);
            changed.wait(lock, [&] { return entered; });
        }
        // The write is held: the settings' lock comes free (once the hand-over is done) and
        // nothing is published yet.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool lock_free = false;
        // The first tries may meet the hand-over still holding the lock, so it is polled for up to
        // 30 seconds. A lock gained by a try is a temporary and is released at once.
        while (!lock_free && std::chrono::steady_clock::now() < deadline) {
            lock_free = settings->try_lock().has_value();
            if (!lock_free) std::this_thread::yield();
        }
        EXPECT_TRUE(lock_free);
        EXPECT_FALSE(cables::current_routes().has_value());
        {
            std::lock_guard lock(m);
            open = true;
        }
        changed.notify_all();
        // The result carries the write's own failure, so the write is over by now and written can
        // be read without m.
        EXPECT_EQ(failure_text(result.get()), c.write_failure);
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0].windows_audio.listen_capture_id, "hifi-capture");
        // A successful write leads to published routes, and "disk full" leaves none.
        EXPECT_EQ(cables::current_routes().has_value(), !c.write_failure);
        // The writer's callback refers to locals of this loop pass, so the writer is stopped
        // before they go out of scope.
        ctx.settings_writer->stop();
    }
    ASSERT_TRUE(cables::publish_routes({}).has_value());
}

}  // namespace
