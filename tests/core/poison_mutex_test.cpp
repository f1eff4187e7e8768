/*
 * Tests a mutex that owns its value and hands out guards to reach it. An exception that leaves a
 * guard's scope poisons the mutex; later lockers still get the lock and the value, and the mark
 * stays until it is cleared. A guard's poisoned() tells what it found on locking, while
 * is_poisoned() on the mutex gives the present state.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "vokari/core/poison_mutex.hpp"

namespace vokari {
namespace {

using namespace std::chrono_literals;

// A holder that fails half-way through an update.
void fail_while_holding(PoisonMutex<std::vector<int>>& m) {
    // The guard lives inside the try block, so unwinding destroys it before the handler runs. With
    // the try inside the guard's scope, nothing would be poisoned.
    try {
        auto g = m.lock();
        g->push_back(1);
        throw std::runtime_error("worker failed");
    } catch (const std::runtime_error&) {
    }
}

TEST(PoisonMutex, AFailedHolderPoisonsUntilCleared) {
    PoisonMutex<std::vector<int>> m;
    {
        auto g = m.lock();
        EXPECT_FALSE(g.poisoned());
        g->push_back(0);
    }
    EXPECT_FALSE(m.is_poisoned());

    fail_while_holding(m);
    EXPECT_TRUE(m.is_poisoned());
    {
        // Taking over: the half-made update is there to repair.
        auto g = m.lock();
        EXPECT_TRUE(g.poisoned());
        EXPECT_EQ(*g, (std::vector<int>{0, 1}));
    }
    // Not cleared: the next locker still learns of it.
    EXPECT_TRUE(m.lock().poisoned());
    {
        auto g = m.lock();
        g.clear_poison();
        EXPECT_TRUE(g.poisoned());  // what this guard found
    }
    EXPECT_FALSE(m.lock().poisoned());
}

TEST(PoisonMutex, OnlyAnExceptionLeavingTheGuardsScopePoisons) {
    PoisonMutex<int> m(0);
    {
        auto g = m.lock();
        try {
            throw std::runtime_error("handled inside");
        } catch (const std::runtime_error&) {
        }
    }
    EXPECT_FALSE(m.is_poisoned());

    // A guard taken and released inside a destructor that runs during unwinding did not fail.
    struct LocksOnUnwind {
        PoisonMutex<int>& m;
        ~LocksOnUnwind() { *m.lock() += 1; }
    };
    try {
        // The destructor of l takes and releases its guard while "unrelated" is already in flight.
        // That exception began before the guard existed, so it must not count against it.
        LocksOnUnwind l{m};
        throw std::runtime_error("unrelated");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(m.is_poisoned());
    EXPECT_EQ(*m.lock(), 1);

    // A holder can also declare the data unsound without throwing.
    m.lock().poison();
    EXPECT_TRUE(m.is_poisoned());
    m.clear_poison();
    EXPECT_FALSE(m.is_poisoned());
}

TEST(PoisonMutex, AFailureOnAnotherThreadIsSeenHere) {
    PoisonMutex<int> m(7);
    std::thread t([&] {
        try {
            auto g = m.lock();
            *g = 8;
            throw 42;  // not a std::exception
        } catch (int) {
        }
    });
    t.join();
    auto g = m.lock();
    EXPECT_TRUE(g.poisoned());
    EXPECT_EQ(*g, 8);
}

TEST(PoisonMutex, TryLockNeverWaits) {
    PoisonMutex<int> m(0);
    // held shows that the lock is taken and release keeps it taken, so the failed try_lock does
    // not depend on timing.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        auto g = m.lock();
        held = true;
        while (!release) std::this_thread::yield();
    });
    while (!held) std::this_thread::yield();
    EXPECT_FALSE(m.try_lock().has_value());
    release = true;
    holder.join();

    auto g = m.try_lock();
    ASSERT_TRUE(g.has_value());
    EXPECT_FALSE(g->poisoned());
    // Releases the lock; otherwise this thread would still hold it when it calls lock() below.
    g.reset();

    m.lock().poison();
    auto poisoned = m.try_lock();
    // Poison does not make try_lock come back empty; the caller gets a guard and must ask it.
    ASSERT_TRUE(poisoned.has_value());
    EXPECT_TRUE(poisoned->poisoned());
}

TEST(PoisonMutex, WaitsOnAConditionUnderTheLock) {
    PoisonMutex<int> m(0);
    std::condition_variable cv;
    std::thread producer([&] {
        for (int i = 0; i < 5; ++i) {
            *m.lock() += 1;
            // The temporary guard above is gone by the semicolon, so the waiter is notified with
            // the lock free.
            cv.notify_all();
        }
    });
    {
        auto g = m.lock();
        // The predicate is what counts, not the notification: if all five increments came first,
        // the wait still ends.
        g.wait(cv, [](int v) { return v == 5; });
        EXPECT_EQ(*g, 5);
        // The producer stops at 5, so this wait can only run out, and it returns false.
        EXPECT_FALSE(g.wait_until(cv, std::chrono::steady_clock::now() + 10ms, [](int v) { return v == 6; }));
    }
    producer.join();
}

}  // namespace
}  // namespace vokari
