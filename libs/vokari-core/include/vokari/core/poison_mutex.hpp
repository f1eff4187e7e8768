#pragma once
// A mutex that owns its data and remembers a holder that failed: when a guard's scope is left by
// an exception, the data may be half-updated, so the mutex marks itself poisoned. Every later
// locker learns of it and decides: take the data over (and perhaps clear the poison) or fail.
// The poison stays until someone clears it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include "vokari/core/deadline_wait.hpp"

namespace vokari {

template <class T>
class PoisonMutex {
public:
    class Guard {
    public:
        Guard(Guard&& other) noexcept
            : owner_(std::exchange(other.owner_, nullptr)),
              lock_(std::move(other.lock_)),
              was_poisoned_(other.was_poisoned_),
              exceptions_(other.exceptions_) {}
        Guard& operator=(Guard&&) = delete;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

        ~Guard() {
            if (owner_ && lock_.owns_lock() && std::uncaught_exceptions() > exceptions_) {
                owner_->poisoned_.store(true, std::memory_order_release);
            }
        }

        // Whether the mutex was poisoned when this guard took it.
        bool poisoned() const noexcept { return was_poisoned_; }
        // Declares the data sound again: later lockers see no poison.
        void clear_poison() noexcept { owner_->poisoned_.store(false, std::memory_order_release); }
        // Marks the data unsound without an exception (a holder that gave up half-way).
        void poison() noexcept { owner_->poisoned_.store(true, std::memory_order_release); }

        T& operator*() noexcept { return owner_->value_; }
        const T& operator*() const noexcept { return owner_->value_; }
        T* operator->() noexcept { return &owner_->value_; }
        const T* operator->() const noexcept { return &owner_->value_; }

        // Waits on `cv` (notified by whoever changes the data) until `pred` holds on the data.
        template <class Pred>
        void wait(std::condition_variable& cv, Pred pred) {
            cv.wait(lock_, [&] { return pred(owner_->value_); });
        }
        // The same with a deadline; false when it passed with `pred` still false.
        template <class Clock, class Duration, class Pred>
        bool wait_until(std::condition_variable& cv, const std::chrono::time_point<Clock, Duration>& deadline,
                        Pred pred) {
            return wait_until_deadline(cv, lock_, deadline, [&] { return pred(owner_->value_); });
        }

    private:
        friend class PoisonMutex;
        Guard(PoisonMutex* owner, std::unique_lock<std::mutex> lock)
            : owner_(owner),
              lock_(std::move(lock)),
              was_poisoned_(owner->poisoned_.load(std::memory_order_acquire)),
              exceptions_(std::uncaught_exceptions()) {}

        PoisonMutex* owner_;
        std::unique_lock<std::mutex> lock_;
        bool was_poisoned_;
        int exceptions_;
    };

    template <class... Args>
    explicit PoisonMutex(Args&&... args) : value_(std::forward<Args>(args)...) {}
    PoisonMutex(const PoisonMutex&) = delete;
    PoisonMutex& operator=(const PoisonMutex&) = delete;

    // Waits for the mutex. The guard tells whether it was poisoned.
    Guard lock() { return Guard(this, std::unique_lock<std::mutex>(mutex_)); }

    // Never waits (for real-time threads): nothing when another thread holds the mutex.
    std::optional<Guard> try_lock() {
        std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock()) return std::nullopt;
        return Guard(this, std::move(lock));
    }

    bool is_poisoned() const noexcept { return poisoned_.load(std::memory_order_acquire); }
    void clear_poison() noexcept { poisoned_.store(false, std::memory_order_release); }

private:
    std::mutex mutex_;
    std::atomic<bool> poisoned_{false};
    T value_;
};

}  // namespace vokari
