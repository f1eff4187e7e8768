#pragma once
// A watch cell: one sender publishes the latest value, any number of receivers read it and wait
// for the next change. Intermediate values may be skipped; the latest is never lost. When the
// sender goes away the cell is closed and waiting receivers wake up.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "vokari/core/deadline_wait.hpp"

namespace vokari {

enum class WatchWait {
    Changed,  // a value not seen yet by this receiver (it is now marked seen)
    Timeout,  // the deadline passed with nothing new
    Closed,   // the sender is gone and every value was seen
};

namespace watch_detail {
template <class T>
struct Shared {
    explicit Shared(T v) : value(std::move(v)) {}
    std::mutex mutex;
    std::condition_variable changed;
    T value;
    std::uint64_t version = 0;
    bool closed = false;
};
}  // namespace watch_detail

template <class T>
class WatchReceiver {
public:
    // The latest value; does not mark it seen.
    T get() const {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        return shared_->value;
    }
    // The latest value, marking it seen.
    T get_and_update() {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        seen_ = shared_->version;
        return shared_->value;
    }
    // Whether a value was sent since this receiver last marked one seen.
    bool has_changed() const {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        return shared_->version != seen_;
    }
    bool is_closed() const {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        return shared_->closed;
    }

    // Waits for a value not seen yet. A change that came before the close is still reported.
    WatchWait wait_changed() {
        return wait_changed_until(std::chrono::steady_clock::time_point::max());
    }
    template <class Clock, class Duration>
    WatchWait wait_changed_until(const std::chrono::time_point<Clock, Duration>& deadline) {
        std::unique_lock<std::mutex> lock(shared_->mutex);
        auto ready = [&] { return shared_->version != seen_ || shared_->closed; };
        if (!wait_until_deadline(shared_->changed, lock, deadline, ready)) return WatchWait::Timeout;
        if (shared_->version != seen_) {
            seen_ = shared_->version;
            return WatchWait::Changed;
        }
        return WatchWait::Closed;
    }
    template <class Rep, class Period>
    WatchWait wait_changed_for(const std::chrono::duration<Rep, Period>& timeout) {
        return wait_changed_until(std::chrono::steady_clock::now() + timeout);
    }

private:
    template <class U>
    friend class WatchSender;
    WatchReceiver(std::shared_ptr<watch_detail::Shared<T>> shared, std::uint64_t seen)
        : shared_(std::move(shared)), seen_(seen) {}

    std::shared_ptr<watch_detail::Shared<T>> shared_;
    std::uint64_t seen_;
};

template <class T>
class WatchSender {
public:
    explicit WatchSender(T initial) : shared_(std::make_shared<watch_detail::Shared<T>>(std::move(initial))) {}
    WatchSender(WatchSender&&) noexcept = default;
    WatchSender& operator=(WatchSender&& other) noexcept {
        if (this != &other) {
            close();
            shared_ = std::move(other.shared_);
        }
        return *this;
    }
    WatchSender(const WatchSender&) = delete;
    WatchSender& operator=(const WatchSender&) = delete;
    ~WatchSender() { close(); }

    // Replaces the value and wakes every waiting receiver.
    void send(T value) {
        modify([&](T& current) { current = std::move(value); });
    }
    // Changes the value in place under the cell's lock; counts as a change.
    template <class F>
    void modify(F&& change) {
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            change(shared_->value);
            ++shared_->version;
        }
        shared_->changed.notify_all();
    }
    T get() const {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        return shared_->value;
    }
    // A receiver that has seen the current value.
    WatchReceiver<T> subscribe() const {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        return WatchReceiver<T>(shared_, shared_->version);
    }

private:
    void close() {
        if (!shared_) return;
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            shared_->closed = true;
        }
        shared_->changed.notify_all();
        shared_.reset();
    }

    std::shared_ptr<watch_detail::Shared<T>> shared_;
};

}  // namespace vokari
