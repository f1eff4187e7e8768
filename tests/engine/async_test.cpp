/*
 * Pins down how channels, watches, task handles and wakers behave at their edges: full, closed,
 * abandoned, timed out and aborted. Checks that need no waiting call the primitives directly. The
 * others spawn a coroutine on the runtime's strand, poll so that it reaches its wait, change
 * something from outside, then drive the runtime until the task has reacted.
 */
#include "vokari/engine/async.hpp"

#include <gtest/gtest.h>

#include "support.hpp"

namespace vokari::engine {
namespace {

using namespace std::chrono_literals;

TEST(Channel, BoundedSendsReportFullAndClosed) {
    auto [tx, rx] = make_channel<int>(2);
    EXPECT_EQ(tx.try_send(1), TrySend::Sent);
    EXPECT_EQ(tx.try_send(2), TrySend::Sent);
    EXPECT_EQ(tx.try_send(3), TrySend::Full);
    EXPECT_EQ(rx.try_receive(), 1);
    rx.close_and_drain();
    // One of the two slots is free here, so the refusal comes from the close and not from a lack
    // of room.
    EXPECT_EQ(tx.try_send(4), TrySend::Closed);
    EXPECT_EQ(rx.try_receive(), 2) << "what was queued before the close is still received";
    std::optional<int> item;
    EXPECT_EQ(rx.poll(item), Poll::Closed);
}

TEST(Channel, TheReceiverSeesTheEndOnlyAfterTheLastSenderAndTheQueue) {
    // A capacity of 0 still accepts a send, so it does not mean a queue without room.
    auto [tx, rx] = make_channel<int>(0);
    auto copy = tx;
    EXPECT_EQ(tx.try_send(1), TrySend::Sent);
    tx.reset();
    std::optional<int> item;
    EXPECT_EQ(rx.poll(item), Poll::Item);
    EXPECT_EQ(rx.poll(item), Poll::Empty) << "a copy of the sender is still alive";
    copy.reset();
    EXPECT_EQ(rx.poll(item), Poll::Closed);
}

TEST(Channel, ADroppedReceiverRefusesEverySender) {
    auto [tx, rx] = make_channel<int>(4);
    EXPECT_EQ(tx.try_send(1), TrySend::Sent);
    rx.reset();
    EXPECT_TRUE(tx.is_closed());
    EXPECT_EQ(tx.try_send(2), TrySend::Closed);
}

TEST(Channel, AWaitingSendResumesWhenRoomAppearsOrGivesUpWhenAbandoned) {
    test::Runtime rt;
    auto [tx, rx] = make_channel<int>(1);
    ASSERT_EQ(tx.try_send(1), TrySend::Sent);
    bool sent = false;
    // The lambda captures nothing and takes its state as parameters, which are kept in the
    // coroutine frame. Captures would die with the temporary lambda while the task is still
    // suspended.
    auto sending = spawn(rt.strand, [](Sender<int> tx, bool& sent) -> Task<void> {
        sent = co_await tx.send(2);
    }(tx, sent));
    // Lets the task start and block on the full queue; without this the next check would pass
    // before the send was even tried.
    rt.poll();
    EXPECT_FALSE(sending.is_finished());
    EXPECT_EQ(rx.try_receive(), 1);
    ASSERT_TRUE(rt.run_until([&] { return sending.is_finished(); }));
    EXPECT_TRUE(sent);
    EXPECT_EQ(rx.try_receive(), 2);

    // Fills the only slot again, so the send of 4 has to wait.
    ASSERT_EQ(tx.try_send(3), TrySend::Sent);
    auto [stop_tx, stop] = make_watch(false);
    auto abandoned = spawn(rt.strand, [](Sender<int> tx, StopSignal stop, bool& sent) -> Task<void> {
        auto waker = Waker::make(co_await boost::asio::this_coro::executor);
        // The same waker goes to the stop signal and to the send, so a stop wakes the waiting
        // send, which then asks `abandon` whether to give up.
        stop.add_waker(waker);
        std::function<bool()> abandon = [&] { return stop.has_changed(); };
        sent = co_await tx.send(4, waker, std::move(abandon));
    }(tx, stop, sent));
    rt.poll();
    stop_tx.send(true);
    ASSERT_TRUE(rt.run_until([&] { return abandoned.is_finished(); }));
    EXPECT_FALSE(sent);
    EXPECT_EQ(rx.size(), 1u);
}

TEST(Channel, ReceiveUntilGivesUpAtTheDeadline) {
    test::Runtime rt;
    auto [tx, rx] = make_channel<int>(1);
    auto r = rt.run(rx.receive_until(Clock::now() + 20ms));
    EXPECT_EQ(r.first, Poll::Empty);
    tx.reset();
    // The deadline is far off, so the result must come from the sender leaving.
    r = rt.run(rx.receive_until(Clock::now() + 10s));
    EXPECT_EQ(r.first, Poll::Closed);
}

TEST(Watch, ChangesAreSeenOnceAndTheSenderLeavingEndsTheWait) {
    test::Runtime rt;
    auto tx = std::make_unique<WatchSender<int>>(0);
    auto rx = tx->subscribe();
    EXPECT_TRUE(tx->has_receivers());
    EXPECT_FALSE(rx.has_changed());
    tx->send(5);
    EXPECT_TRUE(rx.has_changed());
    EXPECT_TRUE(rt.run(rx.changed()));
    EXPECT_FALSE(rx.has_changed());
    EXPECT_EQ(rx.borrow(), 5);
    tx.reset();
    EXPECT_TRUE(rx.has_changed()) << "a sender gone counts as a change";
    EXPECT_FALSE(rt.run(rx.changed()));
    {
        WatchSender<int> lonely(1);
        auto gone = lonely.subscribe();
        EXPECT_TRUE(lonely.has_receivers());
        gone = WatchReceiver<int>();
        EXPECT_FALSE(lonely.has_receivers());
    }
}

TEST(JoinHandle, AbortEndsATaskAtItsNextAwait) {
    test::Runtime rt;
    auto [tx, rx] = make_channel<int>(1);
    bool unwound = false;
    struct Flag {
        bool& flag;
        ~Flag() { flag = true; }
    };
    auto forever = spawn(rt.strand, [](Receiver<int> rx, bool& unwound) -> Task<int> {
        Flag f{unwound};
        // One value is sent and the sender stays alive, so the second receive can end only through
        // the abort.
        co_await rx.receive();
        co_await rx.receive();
        co_return 1;
    }(std::move(rx), unwound));
    rt.poll();
    EXPECT_FALSE(forever.is_finished());
    // A value wakes it; the abort lands before its next wait completes.
    ASSERT_EQ(tx.try_send(1), TrySend::Sent);
    forever.abort();
    auto joined = rt.run(forever.join());
    EXPECT_EQ(joined.outcome, JoinOutcome::Aborted);
    EXPECT_TRUE(unwound);

    auto quick = spawn(rt.strand, []() -> Task<int> { co_return 7; }());
    auto done = rt.run(quick.join());
    EXPECT_EQ(done.outcome, JoinOutcome::Finished);
    EXPECT_EQ(done.value, 7);
    quick.abort();
    EXPECT_TRUE(quick.is_finished());
}

TEST(Waker, KeepsOneNotificationForALaterWait) {
    test::Runtime rt;
    auto waker = Waker::make(rt.strand);
    waker->notify();
    waker->notify();
    // Two notifications leave one behind: the first wait takes it, the second runs into its
    // deadline.
    EXPECT_TRUE(rt.run(waker->wait_until(Clock::now() + 10s)));
    EXPECT_FALSE(rt.run(waker->wait_until(Clock::now() + 10ms)));
}

}  // namespace
}  // namespace vokari::engine
