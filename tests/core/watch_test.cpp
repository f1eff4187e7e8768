#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "vokari/core/watch.hpp"

namespace vokari {
namespace {

using namespace std::chrono_literals;
constexpr auto kWatchLimit = 30s;  // an upper bound only: the waits below end as soon as they can

TEST(Watch, ReceiversSeeTheLatestValueOnce) {
    WatchSender<std::string> tx("a");
    auto rx = tx.subscribe();
    EXPECT_EQ(rx.get(), "a");
    EXPECT_FALSE(rx.has_changed());
    EXPECT_EQ(rx.wait_changed_for(1ms), WatchWait::Timeout);

    tx.send("b");
    tx.send("c");  // intermediate values may be skipped, the latest is kept
    EXPECT_TRUE(rx.has_changed());
    EXPECT_EQ(rx.wait_changed_for(kWatchLimit), WatchWait::Changed);
    EXPECT_EQ(rx.get(), "c");
    EXPECT_FALSE(rx.has_changed());

    auto copy = rx;  // a copy keeps what was seen
    tx.modify([](std::string& s) { s += "!"; });
    EXPECT_EQ(copy.get_and_update(), "c!");
    EXPECT_FALSE(copy.has_changed());
    EXPECT_TRUE(rx.has_changed());
    EXPECT_EQ(tx.get(), "c!");
}

TEST(Watch, ClosingWakesWaitersButKeepsTheLastChange) {
    std::optional<WatchSender<int>> tx(std::in_place, 0);
    auto rx = tx->subscribe();
    auto waiting = tx->subscribe();
    std::thread waiter([&] {
        while (waiting.wait_changed() == WatchWait::Changed) {
        }
    });
    tx->send(1);
    // The change came first: it is reported, then the close.
    EXPECT_EQ(rx.wait_changed_for(kWatchLimit), WatchWait::Changed);
    tx->send(2);
    tx.reset();
    waiter.join();  // (it may have seen 1 or 2 first; it ends only on the close)
    EXPECT_TRUE(rx.is_closed());
    EXPECT_EQ(rx.wait_changed_for(kWatchLimit), WatchWait::Changed);
    EXPECT_EQ(rx.get(), 2);
    EXPECT_EQ(rx.wait_changed_for(kWatchLimit), WatchWait::Closed);
    EXPECT_EQ(rx.wait_changed(), WatchWait::Closed);
}

TEST(Watch, AWaiterOnAnotherThreadWakesOnSend) {
    WatchSender<int> tx(0);
    auto rx = tx.subscribe();
    std::thread t([&] {
        while (rx.wait_changed_until(std::chrono::steady_clock::now() + kWatchLimit) == WatchWait::Changed) {
            if (rx.get() == 100) return;
        }
        ADD_FAILURE() << "no change";
    });
    for (int i = 1; i <= 100; ++i) tx.send(i);
    t.join();
}

}  // namespace
}  // namespace vokari
