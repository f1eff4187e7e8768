// The source-control thread: only the current selection is applied, the newest request wins,
// and each change of state is published once.
#include "eventually.hpp"
#include "devices/window/listen_source_control.hpp"

#include <gtest/gtest.h>

#include <future>
#include <functional>
#include <thread>

namespace {

using namespace vokari;
using namespace std::chrono_literals;
using devices::ListenSource;

using test::eventually;

struct Recorder {
    std::mutex mutex;
    std::vector<std::uint64_t> applied;
    std::shared_future<void> hold_first_request;  // holds the apply of generation 1 until set
    std::atomic<bool> holding = false;             // the apply of generation 1 is held
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
    // The thread asks whether the capture ended once per pass.
    std::shared_ptr<std::atomic<std::uint64_t>> passes = std::make_shared<std::atomic<std::uint64_t>>(0);

    wiring::SourceCapture capture() {
        wiring::SourceCapture c;
        c.apply = [this](std::uint64_t generation, const ListenSource& source) -> Result<bool, Error> {
            if (generation == 1 && hold_first_request.valid()) {
                holding = true;
                hold_first_request.wait();
            }
            std::lock_guard lock(mutex);
            applied.push_back(generation);
            if (source.kind == ListenSource::Kind::App) return Err(Error(ErrorCode::Devices, "no such application"));
            return source.kind != ListenSource::Kind::Off;
        };
        c.ended = [e = ended, p = passes] {
            ++*p;
            return e->load();
        };
        return c;
    }
    std::vector<std::uint64_t> seen() {
        std::lock_guard lock(mutex);
        return applied;
    }
};

TEST(ListenSourceControl, TheSavedSourceIsAppliedBeforeStartReturns) {
    Recorder r;
    testing::internal::CaptureStderr();
    auto control = wiring::ListenSourceControl::start(ListenSource::system(), [&](auto) { return r.capture(); });
    ASSERT_TRUE(control) << control.error().message;
    const auto s = (*control)->snapshot();
    EXPECT_TRUE(s.ready);
    EXPECT_EQ(s.selection, 0u);
    EXPECT_EQ(s.revision, 1u);
    control->reset();
    const auto err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "VOKARI_SOURCE_STATE selection=0 source=\"system\" ready=true error=None\n");
}

TEST(ListenSourceControl, OnlyTheNewestOfQueuedRequestsIsApplied) {
    Recorder r;
    std::promise<void> release;
    r.hold_first_request = release.get_future().share();
    auto control = wiring::ListenSourceControl::start(ListenSource::off(), [&](auto) { return r.capture(); });
    ASSERT_TRUE(control);
    auto& c = **control;
    c.request(ListenSource::system());  // generation 1, held inside its apply
    ASSERT_TRUE(eventually([&] { return r.holding.load(); }));
    c.request(ListenSource::meeting_bus());
    c.request(ListenSource::app("Zoom"));
    c.request(ListenSource::system());  // generation 4
    release.set_value();
    ASSERT_TRUE(eventually([&] { return c.snapshot().selection == 4 && c.snapshot().ready; }));
    // Generation 1 was taken before the others came, and its result (stale by then) is dropped;
    // of the three queued behind it only the newest is applied.
    EXPECT_EQ(r.seen(), (std::vector<std::uint64_t>{0, 1, 4}));
}

TEST(ListenSourceControl, AFailedStartAndAnEndedCaptureArePublished) {
    Recorder r;
    auto control = wiring::ListenSourceControl::start(ListenSource::system(), [&](auto) { return r.capture(); });
    ASSERT_TRUE(control);
    auto& c = **control;
    c.request(ListenSource::app("Zoom"));
    ASSERT_TRUE(eventually([&] { return c.snapshot().error.has_value(); }));
    EXPECT_EQ(c.snapshot().error->message, "no such application");
    EXPECT_FALSE(c.snapshot().ready);

    c.request(ListenSource::system());
    ASSERT_TRUE(eventually([&] { return c.snapshot().ready; }));
    const auto before = c.snapshot().revision;
    r.ended->store(true);
    const auto interrupted = [&] {
        const auto error = c.snapshot().error;
        return error && error->code == ErrorCode::ListenCaptureInterrupted;
    };
    ASSERT_TRUE(eventually(interrupted)) << "an ended capture is published by its code";
    EXPECT_EQ(c.snapshot().revision, before + 1);
    // Unchanged afterwards: no further revision through two more passes (the one running now
    // may have looked before the end, the next one has not).
    const auto passes = r.passes->load();
    ASSERT_TRUE(eventually([&] { return r.passes->load() >= passes + 2; }));
    EXPECT_EQ(c.snapshot().revision, before + 1);
}

// A capture that tells of its changes is looked at when it tells, never on a clock: at rest the
// thread sleeps, and an end it tells of is published.
TEST(ListenSourceControl, ACaptureThatTellsItsChangesIsLookedAtOnlyWhenItTells) {
    Recorder r;
    std::function<void()> tell;
    auto control = wiring::ListenSourceControl::start(ListenSource::system(), [&](auto) {
        auto c = r.capture();
        c.watch = [&tell](std::function<void()> listener) { tell = std::move(listener); };
        return c;
    });
    ASSERT_TRUE(control);
    auto& c = **control;
    ASSERT_TRUE(tell) << "the thread listens before its first pass";
    ASSERT_TRUE(c.snapshot().ready);
    const auto passes = r.passes->load();
    // Time for several of the passes a clock would make.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(r.passes->load(), passes) << "no pass without news";

    const auto before = c.snapshot().revision;
    r.ended->store(true);
    tell();
    ASSERT_TRUE(eventually([&] {
        const auto error = c.snapshot().error;
        return error && error->code == ErrorCode::ListenCaptureInterrupted;
    })) << "the told end is published";
    EXPECT_EQ(c.snapshot().revision, before + 1);
    EXPECT_EQ(r.passes->load(), passes + 1) << "one pass for one piece of news";

    c.request(ListenSource::off());
    ASSERT_TRUE(eventually([&] { return c.snapshot().selection == 1; })) << "requests still wake it";
}

}  // namespace
