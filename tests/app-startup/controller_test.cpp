// The window side of a session: engine updates that reach the window only while their
// generation is current, the session clock and the archive status.
#include "vokari/engine/session_builder.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTimer>


#include "shell/ui_timers.hpp"
#include "startup/window_engine_ui.hpp"
#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/session_phase.hpp"

namespace {

using namespace vokari;
using namespace std::chrono_literals;

// Creation fails by throwing with the result's message: a function that returns a window cannot
// use gtest's ASSERT macros, which need a void return.
ui::MainWindow make_window() {
    auto w = ui::MainWindow::create();
    if (!w) throw std::runtime_error(w.error().message);
    return std::move(w).value();
}

// Runs what was posted to the UI thread so far (the test thread made the window).
void run_posts(const ui::MainWindow&) {
    // Delivers queued events first, then lets the loop handle whatever else is pending. Without
    // this call an update posted by a test would still sit in the queue, and the expectations
    // after it would read the old window state.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

TEST(SessionClock, FormatsMinutesWithoutWrapping) {
    struct Case {
        std::chrono::milliseconds elapsed;
        const char* text;
    };
    // Seconds are cut, not rounded: 65.9 s is one minute and 5 s, so 01:05. Minutes are not folded
    // into hours: 75 min 3 s stays 75:03, and 100 minutes takes a third digit.
    for (const auto& c : {Case{0s, "00:00"}, Case{59s, "00:59"}, Case{61s, "01:01"}, Case{65s + 900ms, "01:05"}, Case{75min + 3s, "75:03"},
                          Case{100min, "100:00"}}) {
        EXPECT_EQ(wiring::session_clock_text(c.elapsed), c.text);
    }
}

TEST(SessionBeat, TheNextBeatIsTheNextWholeMultipleOfThePeriod) {
    struct Case {
        std::chrono::nanoseconds now;
        std::chrono::milliseconds period;
        std::chrono::milliseconds wait;
    };
    // The wait is rounded up to a whole millisecond: from 1234.567 ms the next 100 ms beat is
    // 1300, 65.433 ms away, so 66. A time exactly on a beat waits a full period instead of zero,
    // and 1 ns before a beat still waits 1 ms, which keeps a timer from firing early.
    for (const auto& c : {Case{1234567us, 100ms, 66ms}, Case{1300ms, 100ms, 100ms}, Case{1299999999ns, 100ms, 1ms},
                          Case{0ns, 250ms, 250ms}, Case{10ms, 250ms, 240ms}, Case{999999us, 250ms, 1ms},
                          Case{1000001us, 250ms, 250ms}}) {
        const std::chrono::steady_clock::time_point now(std::chrono::duration_cast<std::chrono::steady_clock::duration>(c.now));
        EXPECT_EQ(wiring::time_to_beat(now, c.period), c.wait) << c.now.count() << " ns, period " << c.period.count();
    }
}

class ControllerTest : public ::testing::Test {
protected:
    // One window serves the whole suite, so what one test leaves in it is there for the next;
    // SetUp puts back the session flags, the phase and the error line.
    static void SetUpTestSuite() { window_ = std::make_unique<ui::MainWindow>(make_window()); }
    static void TearDownTestSuite() { window_.reset(); }
    void SetUp() override {
        w().set_session_active(false);
        w().set_session_started(false);
        vokari::ui::show_session_phase(w(), vokari::ui::SessionPhase::Idle);
        w().set_session_error_text(QString());
    }
    static const ui::MainWindow& w() { return *window_; }

    static std::unique_ptr<ui::MainWindow> window_;
};
std::unique_ptr<ui::MainWindow> ControllerTest::window_;

TEST_F(ControllerTest, TheSessionClockTicksOnlyWhileTheSessionRuns) {
    auto clock = std::make_unique<wiring::SessionClockTimer>(w());
    const auto settle = [] { w().settle_reactions(); };
    EXPECT_FALSE(clock->ticking());
    w().set_session_active(true);
    settle();
    EXPECT_FALSE(clock->ticking()) << "active but not yet started";
    w().set_session_started(true);
    settle();
    EXPECT_TRUE(clock->ticking());
    // Read after the start, so the clock's own start is no later. The count begins at the
    // half-second beat at or before the start, which adds about half a second at most: 61 s to
    // 61.5 s still reads 01:01.
    const auto begun = std::chrono::steady_clock::now();
    clock->tick(begun + 61s);
    EXPECT_EQ(w().get_session_elapsed_text().toStdString(), "01:01");
    w().set_session_active(false);
    settle();
    EXPECT_FALSE(clock->ticking());
    EXPECT_EQ(w().get_session_elapsed_text().toStdString(), "00:00");
    // A clock that is gone is not reached by the window's later changes.
    clock.reset();
    w().set_session_active(true);
    settle();
    w().set_session_active(false);
    settle();
}

TEST_F(ControllerTest, TheClocksSecondsTurnOnTheHalfSecondBeats) {
    // The count starts at the half-second beat before the start: its seconds turn where the queue
    // lines' 100 ms beats and the clock's own 250 ms beats meet. A start that falls across a beat
    // leaves the beat unknown to the test, and is taken again.
    const auto beat = [](std::chrono::steady_clock::time_point t) {
        // Integer division drops the remainder: 12340 ms / 500 ms is 24, which times 500 ms gives
        // 12000 ms.
        return std::chrono::steady_clock::time_point(t.time_since_epoch() / 500ms * 500ms);
    };
    auto clock = std::make_unique<wiring::SessionClockTimer>(w());
    for (int attempt = 0; attempt < 5; ++attempt) {
        w().set_session_active(true);
        w().settle_reactions();
        const auto before = std::chrono::steady_clock::now();
        w().set_session_started(true);
        w().settle_reactions();
        const auto after = std::chrono::steady_clock::now();
        // Equal beats on both sides of the start mean that the clock, which read the time in
        // between, rounded to that same beat; the exact edges below can then be checked, down to 1
        // ns before the minute.
        if (beat(before) == beat(after)) {
            const auto start = beat(before);
            for (const auto& [at, text] : {std::pair{start + 999ms, "00:00"}, std::pair{start + 1s, "00:01"},
                                           std::pair{start + 60s - 1ns, "00:59"}, std::pair{start + 60s, "01:00"}}) {
                clock->tick(at);
                EXPECT_EQ(w().get_session_elapsed_text().toStdString(), text);
            }
            EXPECT_TRUE(clock->ticking());
            w().set_session_active(false);
            w().settle_reactions();
            return;
        }
        // Both flags go down so that the next attempt makes the same change from stopped to
        // started again.
        w().set_session_active(false);
        w().set_session_started(false);
        w().settle_reactions();
    }
    FAIL() << "every start fell across a half-second beat";
}

TEST_F(ControllerTest, AnArchiveStatusIsClearedOnlyWhileItIsStillShown) {
    // Runs the event loop in slices of at most 10 ms until done() holds or 20 s pass. It asks
    // done() once more at the end, so a timeout comes back as false.
    const auto wait_posts = [](auto done) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return done();
    };
    wiring::show_archive_status(w(), QStringLiteral("已导出"), 20ms);
    EXPECT_EQ(w().history_controller().status_text(), QStringLiteral("已导出"));
    EXPECT_TRUE(wait_posts([] { return w().history_controller().status_text().isEmpty(); }));

    bool fired = false;
    wiring::show_archive_status(w(), QStringLiteral("已导出"), 20ms);
    w().history_controller().show_status(QStringLiteral("已删除"));
    // At 40 ms, twice the status's 20 ms, the pending clearing has had its turn before the text is
    // compared; without this wait the check would pass before the clearing could act.
    QTimer::singleShot(40ms, [&fired] { fired = true; });
    EXPECT_TRUE(wait_posts([&] { return fired; }));
    EXPECT_EQ(w().history_controller().status_text(), QStringLiteral("已删除"));
    w().history_controller().clear_status();
}

TEST_F(ControllerTest, EngineUpdatesRunOnlyUnderTheirCurrentGeneration) {
    auto counter = audio::make_generation_cell(4);
    wiring::WindowEngineUi ui_side(w().as_weak());
    w().set_session_active(true);

    ui_side.direction_live(engine::kSpeak, engine::GenerationStamp{counter, 3});  // stale
    run_posts(w());
    EXPECT_FALSE(w().get_session_started());
    EXPECT_EQ(w().session_controller().status_text(), QStringLiteral("空闲"));

    ui_side.direction_live(engine::kSpeak, engine::GenerationStamp{counter, 4});
    // Posted under generation 4, but the direction moved on before the update ran.
    ui_side.access_check_failure(engine::kSpeak, engine::GenerationStamp{counter, 4}, "x");
    // The move to 5 comes after the posts and before they run. At posting the stamps still
    // matched, so a comparison made then would let both updates through; it has to be made when
    // the update runs.
    counter->store(5);
    run_posts(w());
    EXPECT_FALSE(w().get_session_started());

    ui_side.direction_live(engine::kSpeak, engine::GenerationStamp{counter, 5});
    run_posts(w());
    EXPECT_TRUE(w().get_session_started());
    EXPECT_EQ(w().session_controller().status_text(), QStringLiteral("会话已开始"));

    engine::FailureUpdate failure;
    failure.code = ErrorCode::ProviderWriteTimeout;
    // Two stamps go with a total failure. Both are current here, 5 against 5 and a separate cell's
    // 0 against 0, so the update takes effect.
    failure.stamps = {engine::GenerationStamp{counter, 5}, engine::GenerationStamp{audio::make_generation_cell(0), 0}};
    ui_side.total_failure(failure, nullptr);
    run_posts(w());
    EXPECT_FALSE(w().get_session_active());
    EXPECT_EQ(w().session_controller().status_text(), QStringLiteral("连接失败"));
    EXPECT_FALSE(w().state_holder("session_error_text")->property("session_error_text").toString().isEmpty());
}

// A failed access check under the current generation ends the meeting through the session's own
// stop step, once, and says why; a window given no stop step only shows it.
TEST_F(ControllerTest, AFailedAccessCheckStopsTheMeetingThroughItsStopStep) {
    auto counter = audio::make_generation_cell(2);
    for (const bool with_stop : {true, false}) {
        SCOPED_TRACE(with_stop);
        wiring::WindowEngineUi ui_side(w().as_weak());
        int stops = 0;
        if (with_stop) ui_side.set_meeting_stop([&stops] { ++stops; });
        w().set_session_active(true);
        ui_side.access_check_failure(engine::kListen, engine::GenerationStamp{counter, 2}, "denied");
        run_posts(w());
        EXPECT_EQ(stops, with_stop ? 1 : 0);
        EXPECT_FALSE(w().get_session_active());
        EXPECT_EQ(w().session_controller().status_text(), QStringLiteral("访问校验失败"));
        EXPECT_EQ(w().state_holder("session_error_text")->property("session_error_text").toString(),
                  QStringLiteral("denied"));
    }
}

TEST_F(ControllerTest, AnUpdateForAWindowThatIsGoneDoesNothing) {
    auto counter = audio::make_generation_cell(1);
    wiring::WindowEngineUi ui_side{ui::MainWindowWeak()};
    // The stamp is current, 1 against 1, so it is the empty window handle and not the generation
    // that makes this a no-op.
    ui_side.direction_live(engine::kSpeak, engine::GenerationStamp{counter, 1});
    w().set_session_active(true);
    run_posts(w());
    EXPECT_FALSE(w().get_session_started());
}

}  // namespace
