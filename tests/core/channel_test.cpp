/*
 * Exercises both ends of the pair that make_channel returns: delivery order, the error code of
 * each kind of empty-handed receive, and what one end sees once the other is gone. Receives report
 * closure only after the last sender is destroyed and the queue is drained, so the tests drop a
 * sender by moving it into a short-lived local. The threaded tests depend on that drop to end
 * their receives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "vokari/core/channel.hpp"

namespace vokari {
namespace {

using namespace std::chrono_literals;
constexpr auto kChannelWait = 30s;  // an upper bound only

TEST(Channel, DeliversInOrderThenReportsClosed) {
    auto [tx, rx] = make_channel<std::unique_ptr<int>>();
    EXPECT_EQ(rx.try_recv().error().code, ErrorCode::ChannelEmpty);
    EXPECT_EQ(rx.recv_for(1ms).error().code, ErrorCode::ChannelTimeout);
    EXPECT_TRUE(tx.send(std::make_unique<int>(1)));
    EXPECT_TRUE(tx.send(std::make_unique<int>(2)));
    EXPECT_EQ(rx.size(), 2u);
    EXPECT_EQ(**rx.try_recv(), 1);
    {
        // Moving empties tx, so no sender is left once moved is destroyed. A copy would keep the
        // channel open, and the second recv() below would block.
        auto moved = std::move(tx);
        EXPECT_TRUE(moved.send(std::make_unique<int>(3)));
    }
    // Every sender is gone: what was queued still comes out, then Closed.
    EXPECT_EQ(**rx.recv_for(kChannelWait), 2);
    EXPECT_EQ(**rx.recv(), 3);
    EXPECT_EQ(rx.recv(), std::nullopt);
    EXPECT_EQ(rx.try_recv().error().code, ErrorCode::ChannelClosed);
    EXPECT_EQ(rx.recv_for(kChannelWait).error().code, ErrorCode::ChannelClosed);
}

TEST(Channel, ReceiverCloseAndDropRefuseSends) {
    auto [tx, rx] = make_channel<int>();
    auto tx2 = tx;
    EXPECT_TRUE(tx.send(1));
    rx.close();
    EXPECT_TRUE(tx2.is_closed());
    EXPECT_FALSE(tx2.send(2));
    EXPECT_EQ(*rx.try_recv(), 1);
    EXPECT_EQ(rx.try_recv().error().code, ErrorCode::ChannelClosed);

    auto [tx3, rx3] = make_channel<std::shared_ptr<int>>();
    auto value = std::make_shared<int>(5);
    EXPECT_TRUE(tx3.send(value));
    { auto gone = std::move(rx3); }
    // The queued value was freed with the receiver, not kept alive by the senders.
    EXPECT_EQ(value.use_count(), 1);
    EXPECT_FALSE(tx3.send(value));
}

TEST(Channel, ManyProducersOneConsumer) {
    auto [tx, rx] = make_channel<int>();
    constexpr int kThreads = 4, kEach = 1000;
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        // The init-capture gives each thread its own sender. Values stay unique and decodable: t =
        // 2, i = 5 sends 2005, and 2005 / 1000 = 2, 2005 % 1000 = 5.
        producers.emplace_back([t, tx = tx] {
            for (int i = 0; i < kEach; ++i) tx.send(t * kEach + i);
        });
    }
    { auto drop = std::move(tx); }
    std::set<int> got;
    std::vector<int> last(kThreads, -1);
    while (auto v = rx.recv()) {
        // Each producer's values arrive in the order it sent them.
        EXPECT_GT(*v % kEach, last[*v / kEach]);
        last[*v / kEach] = *v % kEach;
        got.insert(*v);
    }
    for (auto& p : producers) p.join();
    EXPECT_EQ(got.size(), static_cast<std::size_t>(kThreads * kEach));
}

TEST(Channel, ABlockedReceiverWakesWhenTheLastSenderGoes) {
    auto [tx, rx] = make_channel<int>();
    // The deadline turns a missed wake-up into a ChannelTimeout mismatch instead of a hang.
    std::thread t([&rx] { EXPECT_EQ(rx.recv_until(std::chrono::steady_clock::now() + kChannelWait).error().code, ErrorCode::ChannelClosed); });
    { auto drop = std::move(tx); }
    t.join();
}

}  // namespace
}  // namespace vokari
