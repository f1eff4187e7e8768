// The rebuild that waits for a burst of requests to pause and runs off the UI thread.
#include "vokari/ui/debounced_rebuild.hpp"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace vokari::ui {
namespace {

QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "debounced_rebuild_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);  // lives to the end of the program
    return *QCoreApplication::instance();
}

bool wait_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        app().processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(DebouncedRebuild, ABurstBuildsOnceOffTheUiThreadAndDeliversTheNewest) {
    app();
    DebouncedRebuild rebuild(std::chrono::milliseconds(20));
    const auto ui_thread = std::this_thread::get_id();
    std::vector<int> delivered;
    std::atomic<bool> built_off_ui = false;
    for (int i = 1; i <= 5; ++i) {
        rebuild.request([&, i] {
            built_off_ui = std::this_thread::get_id() != ui_thread;
            return DebouncedRebuild::Delivery([&delivered, i] { delivered.push_back(i); });
        });
    }
    EXPECT_EQ(rebuild.builds_started(), 0u) << "nothing is built inside a request";
    ASSERT_TRUE(wait_until([&] { return !delivered.empty(); }));
    EXPECT_EQ(delivered, std::vector<int>{5});
    EXPECT_EQ(rebuild.builds_started(), 1u);
    EXPECT_TRUE(built_off_ui);
}

TEST(DebouncedRebuild, AResultOvertakenByANewerRequestOrTheOwnersEndIsDropped) {
    app();
    std::vector<int> delivered;
    std::atomic<bool> release = false;
    std::atomic<int> running = 0;
    auto slow = [&](int n) {
        return [&, n] {
            ++running;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return DebouncedRebuild::Delivery([&delivered, n] { delivered.push_back(n); });
        };
    };
    {
        DebouncedRebuild rebuild(std::chrono::milliseconds(1));
        rebuild.request(slow(1));
        ASSERT_TRUE(wait_until([&] { return running == 1; }));
        rebuild.request(slow(2));  // newer: the running build's result is stale
        ASSERT_TRUE(wait_until([&] { return running == 2; }));
        release = true;
        ASSERT_TRUE(wait_until([&] { return !delivered.empty(); }));
        EXPECT_EQ(delivered, std::vector<int>{2});

        release = false;
        rebuild.request(slow(3));
        ASSERT_TRUE(wait_until([&] { return running == 3; }));
    }
    release = true;  // the owner is gone before the build ends
    for (int i = 0; i < 20; ++i) {
        app().processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(delivered, std::vector<int>{2});
}

}  // namespace
}  // namespace vokari::ui
