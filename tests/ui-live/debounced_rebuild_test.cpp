// The rebuild that waits for a burst of requests to pause and runs off the UI thread.
#include "vokari/ui/debounced_rebuild.hpp"
#include "vokari/ui/main_window.hpp"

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

// Every build thread has ended and whatever they posted to the UI thread has run: a marker
// posted now runs after those.
bool builds_settled() {
    if (!wait_until([] { return DebouncedRebuild::builds_running() == 0; })) return false;
    auto ran = std::make_shared<bool>(false);
    if (!post_to_ui([ran] { *ran = true; })) return false;
    return wait_until([&] { return *ran; });
}

// What the builds record; they hold it shared, so that a build outliving its test touches no
// freed memory.
struct Record {
    std::vector<int> delivered;  // on the UI thread
    std::atomic<bool> built_off_ui = true;
    std::atomic<bool> release = false;
    std::atomic<int> running = 0;
};

TEST(DebouncedRebuild, ABurstBuildsOnceOffTheUiThreadAndDeliversTheNewest) {
    app();
    auto record = std::make_shared<Record>();
    {
        DebouncedRebuild rebuild(std::chrono::milliseconds(20));
        const auto ui_thread = std::this_thread::get_id();
        for (int i = 1; i <= 5; ++i) {
            rebuild.request([record, ui_thread, i] {
                if (std::this_thread::get_id() == ui_thread) record->built_off_ui = false;
                return DebouncedRebuild::Delivery([record, i] { record->delivered.push_back(i); });
            });
        }
        EXPECT_EQ(rebuild.builds_started(), 0u) << "nothing is built inside a request";
        ASSERT_TRUE(wait_until([&] { return !record->delivered.empty(); }));
        ASSERT_TRUE(builds_settled());
        EXPECT_EQ(rebuild.builds_started(), 1u);
    }
    EXPECT_EQ(record->delivered, std::vector<int>{5});
    EXPECT_TRUE(record->built_off_ui);
}

TEST(DebouncedRebuild, AResultOvertakenByANewerRequestOrTheOwnersEndIsDropped) {
    app();
    auto record = std::make_shared<Record>();
    auto slow = [record](int n) {
        return [record, n] {
            ++record->running;
            while (!record->release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return DebouncedRebuild::Delivery([record, n] { record->delivered.push_back(n); });
        };
    };
    {
        DebouncedRebuild rebuild(std::chrono::milliseconds(1));
        rebuild.request(slow(1));
        ASSERT_TRUE(wait_until([&] { return record->running == 1; }));
        rebuild.request(slow(2));  // newer: the running build's result is stale
        ASSERT_TRUE(wait_until([&] { return record->running == 2; }));
        record->release = true;
        ASSERT_TRUE(builds_settled());
        EXPECT_EQ(record->delivered, std::vector<int>{2});

        record->release = false;
        rebuild.request(slow(3));
        ASSERT_TRUE(wait_until([&] { return record->running == 3; }));
    }
    record->release = true;  // the owner is gone before the build ends
    ASSERT_TRUE(builds_settled());
    EXPECT_EQ(record->delivered, std::vector<int>{2});
}

}  // namespace
}  // namespace vokari::ui
