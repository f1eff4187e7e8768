// Termination requests reach their callback on a thread of their own, one call per request, and
// no longer end the process.
#include "vokari/platform/termination.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Windows delivers its requests as console events, which a test cannot raise in its own process.
#ifndef _WIN32

TEST(TerminationRequests, EachSignalCallsTheCallbackOffTheSignalledThread) {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    std::thread::id caller;
    vokari::platform::on_termination_request([&] {
        std::lock_guard lock(mutex);
        ++calls;
        caller = std::this_thread::get_id();
        changed.notify_all();
    });
    const auto wait_for = [&](int n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 30s, [&] { return calls >= n; });
    };

    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(wait_for(1));
    ASSERT_EQ(std::raise(SIGINT), 0);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(wait_for(3));
    std::lock_guard lock(mutex);
    EXPECT_EQ(calls, 3);
    EXPECT_NE(caller, std::this_thread::get_id());

    // A later installation replaces the callback; the detached listener keeps running.
    vokari::platform::on_termination_request(nullptr);
}
#endif

}  // namespace
