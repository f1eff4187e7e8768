// Worker threads: one job on its own runtime, the outcome posted to the UI thread; the
// device-list switch of the command line.
#include "startup/command_line.hpp"
#include "shell/ui_worker.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <thread>

namespace {

using namespace vokari;
using namespace std::chrono_literals;

boost::asio::awaitable<std::string> waits_then_answers() {
    // A real wait makes the coroutine suspend, so the job finishes only if its runtime keeps
    // running until the timer fires.
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, 10ms);
    co_await timer.async_wait(boost::asio::use_awaitable);
    co_return std::string("answered on ") + (std::this_thread::get_id() == std::thread::id() ? "?" : "worker");
}

boost::asio::awaitable<std::string> throws() {
    // This co_await makes the function a coroutine. Without it the throw would happen in the call
    // itself, before run_worker_job could turn it into an outcome.
    co_await boost::asio::this_coro::executor;
    throw std::runtime_error("job broke");
}

TEST(UiWorker, AJobRunsOnItsOwnRuntimeAndAThrowIsItsFailure) {
    // Turns the exception's text into an outcome of the job's own type, so the caller gets
    // "failed: job broke" as a plain string and no exception.
    const auto failed = [](std::string text) { return "failed: " + text; };
    EXPECT_EQ(wiring::run_worker_job<std::string>(waits_then_answers(), failed), "answered on worker");
    EXPECT_EQ(wiring::run_worker_job<std::string>(throws(), failed), "failed: job broke");
}

TEST(UiWorker, TheOutcomeIsPostedToTheUiThread) {
    auto w = ui::MainWindow::create();
    ASSERT_TRUE(w) << w.error().message;
    const auto ui_thread = std::this_thread::get_id();
    // The callback writes both variables by reference without a lock; that holds because it runs
    // on this thread, inside the event calls of the loop below.
    std::optional<std::string> seen;
    bool on_ui_thread = false;
    wiring::start_worker<std::string>(
        w->as_weak(), waits_then_answers(), [](std::string t) { return t; },
        [&](const ui::MainWindow&, std::string outcome) {
            seen = std::move(outcome);
            on_ui_thread = std::this_thread::get_id() == ui_thread;
        });
    // The job takes about 10 ms; the 20 s only keep a lost outcome from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!seen && std::chrono::steady_clock::now() < deadline) {
        // No Qt event loop runs in this test, so it has to deliver the events itself. Without
        // these calls the posted outcome would stay in the queue and seen would remain empty.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(seen);
    EXPECT_EQ(*seen, "answered on worker");
    EXPECT_TRUE(on_ui_thread);
}

TEST(DeviceListSwitch, OnlyTheExactArgumentCounts) {
    struct Case {
        std::vector<const char*> args;
        bool wanted;
    };
    // The switch counts in any position after the program name, but only as a whole argument: a
    // longer one that merely begins with it does not.
    for (const auto& c : {Case{{"vokari", "--list-audio-devices"}, true},
                          Case{{"vokari", "--hifi-setup", "--list-audio-devices"}, true},
                          Case{{"vokari", "--list-audio-devices-now"}, false}, Case{{"vokari"}, false}}) {
        // Unlike the argv of main, this array has no null pointer after its last entry, so the
        // count alone marks its end.
        EXPECT_EQ(wiring::wants_device_list(static_cast<int>(c.args.size()), c.args.data()), c.wanted);
    }
}

}  // namespace
