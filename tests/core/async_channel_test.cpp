#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include "vokari/core/async_channel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace vokari::async {
namespace {

using namespace std::chrono_literals;
constexpr auto kLong = 30s;  // an upper bound only

// Runs one task on its own runtime to its end.
template <class T>
T run(Task<T> task) {
    boost::asio::io_context io;
    std::optional<T> out;
    boost::asio::co_spawn(io, std::move(task), [&](std::exception_ptr e, T value) {
        if (e) std::rethrow_exception(e);
        out.emplace(std::move(value));
    });
    io.run();
    return std::move(*out);
}

Task<std::vector<int>> receive_all(Receiver<int>& rx) {
    std::vector<int> got;
    for (;;) {
        auto item = co_await rx.receive();
        if (!item) co_return got;
        got.push_back(*item);
    }
}

enum class Ending { LastSenderGone, CloseAndDrain, CloseAndDiscard };

struct EndCase {
    const char* name;
    std::size_t capacity;
    Ending ending;
    std::vector<int> received;
};

class ChannelEnd : public ::testing::TestWithParam<EndCase> {};

// Queued 1 and 2, then the end: what the receiver still gets, and that it then sees the end.
TEST_P(ChannelEnd, ReceiverSeesTheEndAfterTheLastItem) {
    const EndCase& c = GetParam();
    auto [tx, rx] = make_channel<int>(c.capacity);
    auto kept = tx;  // a sender that outlives a close
    ASSERT_EQ(tx.try_send(1), TrySend::Sent);
    ASSERT_EQ(kept.try_send(2), TrySend::Sent);
    switch (c.ending) {
        case Ending::LastSenderGone:
            tx.reset();
            kept.reset();
            break;
        case Ending::CloseAndDrain: rx.close_and_drain(); break;
        case Ending::CloseAndDiscard: rx.close_and_discard(); break;
    }
    if (kept) {
        EXPECT_EQ(kept.try_send(3), TrySend::Closed);
        EXPECT_TRUE(kept.is_closed());
    }
    EXPECT_EQ(run(receive_all(rx)), c.received);
    std::optional<int> out;
    EXPECT_EQ(rx.poll(out), Poll::Closed);
    auto [kind, item] = run(rx.receive_for(kLong));
    EXPECT_EQ(kind, Poll::Closed);
}

INSTANTIATE_TEST_SUITE_P(
    All, ChannelEnd,
    ::testing::Values(EndCase{"bounded_senders_gone", 2, Ending::LastSenderGone, {1, 2}},
                      EndCase{"unbounded_senders_gone", 0, Ending::LastSenderGone, {1, 2}},
                      EndCase{"bounded_drain", 2, Ending::CloseAndDrain, {1, 2}},
                      EndCase{"unbounded_drain", 0, Ending::CloseAndDrain, {1, 2}},
                      EndCase{"bounded_discard", 2, Ending::CloseAndDiscard, {}},
                      EndCase{"unbounded_discard", 0, Ending::CloseAndDiscard, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Channel, TrySendNeverWaits) {
    auto [tx, rx] = make_channel<int>(2);
    EXPECT_EQ(tx.try_send(1), TrySend::Sent);
    EXPECT_EQ(tx.try_send(2), TrySend::Sent);
    int kept = 3;
    EXPECT_EQ(tx.try_send(kept), TrySend::Full);
    EXPECT_EQ(kept, 3);
    EXPECT_EQ(rx.try_receive(), 1);
    EXPECT_EQ(tx.try_send(kept), TrySend::Sent);

    auto [utx, urx] = make_channel<int>(0);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(utx.try_send(i), TrySend::Sent);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(urx.try_receive(), i);
    EXPECT_EQ(urx.try_receive(), std::nullopt);

    rx.reset();
    EXPECT_EQ(tx.try_send(4), TrySend::Closed);
    EXPECT_TRUE(tx.is_closed());
}

// A send that waits for room: what ends the wait, and what it answers.
enum class Release { Receive, DropReceiver, CloseAndDrain, CloseAndDiscard };
struct WaitingSendCase {
    const char* name;
    Release release;
    bool sent;
};

class WaitingSend : public ::testing::TestWithParam<WaitingSendCase> {};

TEST_P(WaitingSend, WakesOnTheEventThatEndsIt) {
    const WaitingSendCase& c = GetParam();
    boost::asio::io_context io;
    auto [tx, rx] = make_channel<int>(1);
    ASSERT_EQ(tx.try_send(1), TrySend::Sent);
    std::optional<bool> result;
    boost::asio::co_spawn(io, tx.send(2), [&](std::exception_ptr, bool sent) { result = sent; });
    tx.reset();  // the waiting send keeps the channel open
    io.run_for(10ms);
    ASSERT_FALSE(result);
    switch (c.release) {
        case Release::Receive: EXPECT_EQ(rx.try_receive(), 1); break;
        case Release::DropReceiver: rx.reset(); break;
        case Release::CloseAndDrain: rx.close_and_drain(); break;
        case Release::CloseAndDiscard: rx.close_and_discard(); break;
    }
    io.restart();
    io.run();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, c.sent);
    if (c.sent) {
        EXPECT_EQ(rx.try_receive(), 2);
        std::optional<int> out;
        EXPECT_EQ(rx.poll(out), Poll::Closed);
    }
}

INSTANTIATE_TEST_SUITE_P(All, WaitingSend,
                         ::testing::Values(WaitingSendCase{"receive", Release::Receive, true},
                                           WaitingSendCase{"drop_receiver", Release::DropReceiver, false},
                                           WaitingSendCase{"close_and_drain", Release::CloseAndDrain, false},
                                           WaitingSendCase{"close_and_discard", Release::CloseAndDiscard, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Channel, TimedWaitsEndAtTheirTime) {
    auto [tx, rx] = make_channel<int>(1);
    ASSERT_EQ(tx.try_send(1), TrySend::Sent);
    EXPECT_FALSE(run(tx.send_for(2, 1ms)));
    EXPECT_EQ(rx.try_receive(), 1);
    auto [kind, item] = run(rx.receive_for(1ms));
    EXPECT_EQ(kind, Poll::Empty);
    EXPECT_FALSE(item);
    EXPECT_TRUE(run(tx.send_for(3, kLong)));
    auto [kind2, item2] = run(rx.receive_for(kLong));
    EXPECT_EQ(kind2, Poll::Item);
    EXPECT_EQ(item2, 3);
}


// A notification kept while nobody waited ends the next wait there and then: the handler queued
// before the wait has not run yet when the task goes on, with or without a deadline.
TEST(Channel, AKeptNotificationEndsTheWaitWithoutATurn) {
    for (const bool timed : {false, true}) {
        boost::asio::io_context io;
        bool queued_ran = false;
        std::optional<bool> ran_before_wake;
        boost::asio::co_spawn(
            io,
            [&]() -> Task<void> {
                auto waker = Waker::make(co_await boost::asio::this_coro::executor);
                waker->notify();
                boost::asio::post(io, [&] { queued_ran = true; });
                if (timed) {
                    const auto never = Clock::time_point::max();
                    const bool woken = co_await waker->wait_until(never);
                    EXPECT_TRUE(woken);
                } else {
                    co_await waker->wait();
                }
                ran_before_wake = queued_ran;
            },
            boost::asio::detached);
        io.run();
        ASSERT_TRUE(ran_before_wake.has_value()) << "timed=" << timed;
        EXPECT_FALSE(*ran_before_wake) << "timed=" << timed;
        EXPECT_TRUE(queued_ran);
    }
}
// A wait with an opening ends at another task's wake-up, or at a completion that reports the
// runtime awake, once its opening has come; before it, neither ends it. Deadlines are far off,
// so only the wake-ups can end the waits.
TEST(Channel, AWaitThatMayEndEarlyRidesOnTheRuntimesOtherWakeUps) {
    struct Case {
        const char* name;
        bool opened;   // the opening has come when the other work wakes the runtime
        bool by_task;  // a task's waker, else a completion that calls awake()
    };
    for (const Case c : {Case{"opened_task", true, true}, Case{"opened_completion", true, false},
                         Case{"closed_task", false, true}, Case{"closed_completion", false, false}}) {
        boost::asio::io_context io;
        auto chore = Waker::make(io.get_executor());
        auto other = Waker::make(io.get_executor());
        std::optional<bool> chore_woken;
        bool other_woken = false;
        const auto deadline = Clock::now() + kLong;
        const auto early = c.opened ? Clock::now() : deadline - 1s;
        boost::asio::co_spawn(
            io, [&]() -> Task<void> { chore_woken = co_await chore->wait_until(deadline, early); }, boost::asio::detached);
        boost::asio::co_spawn(
            io,
            [&]() -> Task<void> {
                co_await other->wait();
                other_woken = true;
            },
            boost::asio::detached);
        (void)io.poll();
        ASSERT_FALSE(chore_woken) << c.name;
        if (c.by_task) {
            other->notify();
        } else {
            boost::asio::post(io, [&] {
                other_woken = true;
                early_wakes(io.get_executor()).awake();
            });
        }
        (void)io.poll();
        EXPECT_TRUE(other_woken) << c.name;
        EXPECT_EQ(chore_woken.has_value(), c.opened) << c.name;
        if (c.opened) {
            EXPECT_TRUE(*chore_woken) << c.name;  // before its deadline
        } else {
            chore->notify();
            (void)io.poll();
            ASSERT_TRUE(chore_woken) << c.name;
        }
        if (!c.by_task) other->notify();
        (void)io.poll();
        // The wakers' timers go with them, so the runtime ends without waiting for the deadline.
        chore.reset();
        other.reset();
        io.run();
    }
}

// Two open waits that each wait again at once: a wake-up ends both, and they do not keep ending
// each other's waits after it (the runtime goes quiet).
TEST(Channel, OpenWaitsDoNotWakeEachOther) {
    boost::asio::io_context io;
    auto other = Waker::make(io.get_executor());
    std::vector<std::shared_ptr<Waker>> chores{Waker::make(io.get_executor()), Waker::make(io.get_executor())};
    std::vector<int> ends(chores.size(), 0);
    bool done = false;
    const auto deadline = Clock::now() + kLong;
    for (std::size_t i = 0; i < chores.size(); ++i) {
        boost::asio::co_spawn(
            io,
            [&, i]() -> Task<void> {
                while (!done) {
                    const auto opens_at = Clock::now();
                    (void)co_await chores[i]->wait_until(deadline, opens_at);
                    ++ends[i];
                }
            },
            boost::asio::detached);
    }
    boost::asio::co_spawn(io, [&]() -> Task<void> { co_await other->wait(); }, boost::asio::detached);
    (void)io.poll();
    other->notify();
    std::size_t turns = 0;
    while (io.poll_one() != 0 && turns < 1000) ++turns;
    EXPECT_LT(turns, 1000u);
    EXPECT_EQ(ends, (std::vector<int>{1, 1}));
    done = true;
    for (auto& c : chores) c->notify();
    (void)io.poll();
    chores.clear();
    other.reset();
    io.run();
}

// Plain threads send while a task waits; every item arrives, each wait ends on an event.
TEST(Channel, ThreadsSendToAWaitingTask) {
    auto [tx, rx] = make_channel<int>(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([tx = tx, t] {
            for (int i = 0; i < 200; ++i) {
                int v = t * 1000 + i;
                while (tx.try_send(v) == TrySend::Full) std::this_thread::yield();
            }
        });
    }
    tx.reset();
    const std::vector<int> got = run(receive_all(rx));
    for (auto& th : threads) th.join();
    ASSERT_EQ(got.size(), 600u);
    std::vector<int> last(3, -1);
    for (int v : got) {
        EXPECT_GT(v % 1000, last[v / 1000]);  // each sender's order kept
        last[v / 1000] = v % 1000;
    }
}

// One waker attached to several sources: poll them all, then wait once.
TEST(Channel, OneWakerWatchesSeveralChannels) {
    boost::asio::io_context io;
    auto [atx, arx] = make_channel<int>(1);
    auto [btx, brx] = make_channel<int>(0);
    std::vector<int> got;
    auto loop = [&]() -> Task<void> {
        auto waker = Waker::make(co_await boost::asio::this_coro::executor);
        arx.set_waker(waker);
        brx.set_waker(waker);
        for (;;) {
            std::optional<int> item;
            const Poll a = arx.poll(item);
            if (item) got.push_back(*item);
            item.reset();
            const Poll b = brx.poll(item);
            if (item) got.push_back(*item);
            if (a == Poll::Closed && b == Poll::Closed) co_return;
            if (a == Poll::Empty && b == Poll::Empty) co_await waker->wait();
        }
    };
    boost::asio::co_spawn(io, loop(), boost::asio::detached);
    std::thread sender([atx = std::move(atx), btx = std::move(btx)]() mutable {
        ASSERT_EQ(btx.try_send(20), TrySend::Sent);
        while (atx.try_send(10) == TrySend::Full) std::this_thread::yield();
        atx.reset();
        btx.reset();
    });
    io.run();
    sender.join();
    EXPECT_EQ(std::multiset<int>(got.begin(), got.end()), (std::multiset<int>{10, 20}));
}

// An item that tells how much audio it carries.
struct QueuedAudio {
    Clock::duration length;
};
Clock::duration audio_length(const QueuedAudio& item) { return item.length; }

// A receiver that waits for an amount of audio is woken once that much is queued, or once the
// channel is half full; relaying senders learn what it waits for, and when it waits again after
// they saw it had enough.
TEST(Channel, ATimedReceiverIsWokenOnceItsAudioIsQueued) {
    auto [tx, rx] = make_channel<QueuedAudio>(8);
    run([&]() -> Task<int> {
        const auto executor = co_await boost::asio::this_coro::executor;
        auto woken = Waker::make(executor);
        auto demand = Waker::make(executor);
        rx.set_waker(woken);
        tx.watch_demand(demand);
        // A notification is pending exactly when a wait that is already due still answers true.
        auto notified = [](WakerPtr waker) -> Task<bool> {
            const auto already_due = Clock::now() - 1s;
            co_return co_await waker->wait_until(already_due);
        };

        EXPECT_EQ(tx.wake_shortfall(), 0ns);
        rx.wake_when_queued(100ms);
        EXPECT_TRUE(co_await notified(demand));
        EXPECT_EQ(tx.wake_shortfall(), 100ms);
        for (const auto length : {40ms, 40ms}) {
            EXPECT_EQ(tx.try_send(QueuedAudio{length}), TrySend::Sent);
            EXPECT_FALSE(co_await notified(woken));
        }
        EXPECT_EQ(tx.wake_shortfall(), 20ms);
        EXPECT_EQ(tx.try_send(QueuedAudio{20ms}), TrySend::Sent);
        EXPECT_TRUE(co_await notified(woken));
        EXPECT_EQ(tx.wake_shortfall(), 0ns);
        while (rx.try_receive()) {
        }
        EXPECT_EQ(tx.wake_shortfall(), 100ms);

        // The same figure again tells nobody; four of eight slots wake whatever is waited for.
        rx.wake_when_queued(100ms);
        EXPECT_FALSE(co_await notified(demand));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(tx.try_send(QueuedAudio{1ms}), TrySend::Sent);
            EXPECT_FALSE(co_await notified(woken));
        }
        EXPECT_EQ(tx.try_send(QueuedAudio{1ms}), TrySend::Sent);
        EXPECT_TRUE(co_await notified(woken));

        // Less than is queued wakes at once; zero wakes on every item.
        rx.wake_when_queued(2ms);
        EXPECT_TRUE(co_await notified(woken));
        while (rx.try_receive()) {
        }
        rx.wake_when_queued(0ms);
        EXPECT_EQ(tx.try_send(QueuedAudio{1ms}), TrySend::Sent);
        EXPECT_TRUE(co_await notified(woken));

        // A sender that saw the demand met relays every item: once the receiver has taken them
        // and waits again for the same figure, the sender is told, once.
        while (rx.try_receive()) {
        }
        rx.wake_when_queued(100ms);
        EXPECT_TRUE(co_await notified(demand));
        EXPECT_EQ(tx.try_send(QueuedAudio{100ms}), TrySend::Sent);
        EXPECT_EQ(tx.wake_shortfall(), 0ns);
        while (rx.try_receive()) {
        }
        rx.wake_when_queued(100ms);
        EXPECT_TRUE(co_await notified(demand));
        rx.wake_when_queued(100ms);
        EXPECT_FALSE(co_await notified(demand));

        rx.close_and_discard();
        EXPECT_EQ(tx.wake_shortfall(), Clock::duration::max());
        co_return 0;
    }());
}

// A receiver with a step of its own, shaped as the audio road's tasks are: a negative item is
// one its step cannot finish, which the task keeps and finishes itself.
struct InPlaceReceiver {
    std::vector<int> stepped;   // by the step, wherever it ran
    std::vector<int> finished;  // in the order the items were done with
    std::optional<int> kept;
    bool ended = false;

    Task<void> run(Receiver<int> rx) {
        auto waker = Waker::make(co_await boost::asio::this_coro::executor);
        rx.set_waker(waker);
        auto step = [this](int& item) {
            stepped.push_back(item);
            if (item < 0) {
                kept = item;
                return false;
            }
            finished.push_back(item);
            return true;
        };
        rx.serve_in_place(step);
        for (;;) {
            if (!rx.own_turn()) {
                co_await waker->wait();
                continue;
            }
            if (kept) {
                finished.push_back(-*kept);
                kept.reset();
                continue;
            }
            std::optional<int> item;
            const Poll p = rx.poll(item);
            if (p == Poll::Closed) break;
            if (p == Poll::Empty) {
                rx.park();
                co_await waker->wait();
                continue;
            }
            (void)step(*item);
        }
        rx.serve_in_place(nullptr);
        ended = true;
    }
};

// A sleeping receiver's step runs inside the send; one it cannot finish wakes the task, and what
// comes meanwhile queues behind it, up to the channel's room.
TEST(Channel, ASleepingReceiversStepRunsInsideTheSendInOrder) {
    boost::asio::io_context io;
    auto [tx, rx] = make_channel<int>(2);
    InPlaceReceiver r;
    boost::asio::co_spawn(io, r.run(std::move(rx)), boost::asio::detached);
    io.poll();  // to its first sleep

    ASSERT_EQ(tx.try_send(1), TrySend::Sent);
    EXPECT_EQ(r.stepped, (std::vector<int>{1}));  // no runtime turn in between
    ASSERT_EQ(tx.try_send(-2), TrySend::Sent);
    // The task has work of its own now: later items queue, and the room stays bounded.
    ASSERT_EQ(tx.try_send(3), TrySend::Sent);
    ASSERT_EQ(tx.try_send(4), TrySend::Sent);
    int refused = 5;
    EXPECT_EQ(tx.try_send(refused), TrySend::Full);
    EXPECT_EQ(r.stepped, (std::vector<int>{1, -2}));
    while (io.poll() > 0) {
    }
    EXPECT_EQ(r.finished, (std::vector<int>{1, 2, 3, 4}));

    // Asleep again: the step runs in place once more.
    ASSERT_EQ(tx.try_send(refused), TrySend::Sent);
    EXPECT_EQ(r.finished, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(r.ended);
    tx.reset();
    io.run();
    EXPECT_TRUE(r.ended);
}

// A sender on another thread runs the step while the receiver's own thread may be woken: every
// item is done with once, in the order sent.
TEST(Channel, StepsRunFromAnotherThreadKeepTheOrder) {
    boost::asio::io_context io;
    auto [tx, rx] = make_channel<int>(4);
    InPlaceReceiver r;
    boost::asio::co_spawn(io, r.run(std::move(rx)), boost::asio::detached);
    std::thread sender([tx = std::move(tx)]() mutable {
        for (int i = 1; i <= 3000; ++i) {
            int item = i % 7 == 0 ? -i : i;
            while (tx.try_send(item) == TrySend::Full) std::this_thread::yield();
        }
    });
    io.run();  // until the sender is gone and everything is done
    sender.join();
    ASSERT_EQ(r.finished.size(), 3000u);
    for (int i = 1; i <= 3000; ++i) ASSERT_EQ(r.finished[static_cast<std::size_t>(i - 1)], i);
    EXPECT_TRUE(r.ended);
}

// A task torn down in its sleep takes nothing more in place: its step pointed into it.
TEST(Channel, AReceiverGoneWithItsRuntimeTakesNothingInPlace) {
    auto io = std::make_unique<boost::asio::io_context>();
    auto [tx, rx] = make_channel<int>(2);
    InPlaceReceiver r;
    boost::asio::co_spawn(*io, r.run(std::move(rx)), boost::asio::detached);
    io->poll();
    ASSERT_EQ(tx.try_send(1), TrySend::Sent);
    io.reset();
    EXPECT_EQ(tx.try_send(2), TrySend::Closed);
    EXPECT_EQ(r.stepped, (std::vector<int>{1}));
    EXPECT_FALSE(r.ended);
}

// A runtime torn down while its tasks wait to receive and to send; other threads keep sending.
TEST(Channel, RuntimeTornDownWithWaitingTasks) {
    auto [tx, rx] = make_channel<int>(1);
    auto [full_tx, full_rx] = make_channel<int>(1);
    ASSERT_EQ(full_tx.try_send(0), TrySend::Sent);
    std::atomic<bool> stop{false};
    std::thread sender([tx = tx, &stop] {
        while (!stop) (void)tx.try_send(1);
    });
    {
        auto io = std::make_unique<boost::asio::io_context>();
        auto waiting_receive = [](Receiver<int> r) -> Task<void> {
            for (;;) {
                auto [kind, item] = co_await r.receive_for(kLong);
                if (kind == Poll::Closed) co_return;
            }
        };
        boost::asio::co_spawn(*io, waiting_receive(std::move(rx)), boost::asio::detached);
        boost::asio::co_spawn(*io, full_tx.send(2), boost::asio::detached);
        io->run_for(20ms);
        io.reset();
    }
    stop = true;
    sender.join();
    // The receiver went with its task: the senders see the channel closed.
    EXPECT_EQ(tx.try_send(3), TrySend::Closed);
    EXPECT_EQ(full_rx.try_receive(), 0);
}


#ifndef _WIN32  // the hang is caught by an alarm
Task<void> wait_for_item(Receiver<int> rx, WakerPtr waker) { (void)co_await rx.receive(std::move(waker)); }
Task<void> hold_sender(Sender<int> tx) {
    (void)tx;
    co_return;
}

// A runtime torn down while a task waits on a strand made after its waker, with a task not yet
// started that holds the sender: the sender dropped during the teardown must not destroy the
// waiting task inside its own wake-up (that hung under the wake-up's lock).
void tear_down_with_a_sender_in_a_task_not_started() {
    alarm(30);
    {
        boost::asio::io_context context;
        auto waker = Waker::make(context.get_executor());
        auto [tx, rx] = make_unbounded<int>();
        auto strand = boost::asio::make_strand(context);
        boost::asio::co_spawn(strand, wait_for_item(std::move(rx), std::move(waker)), boost::asio::detached);
        context.poll();
        boost::asio::co_spawn(strand, hold_sender(std::move(tx)), boost::asio::detached);
    }
    std::_Exit(0);
}

TEST(AsyncTeardown, ASenderDroppedDuringTeardownDoesNotHang) {
    EXPECT_EXIT(tear_down_with_a_sender_in_a_task_not_started(), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace vokari::async
