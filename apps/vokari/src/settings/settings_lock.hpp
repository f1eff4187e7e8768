#pragma once
// The one settings record the program shares, under a lock that tells a change: many writers
// change it (the pages' saves, the rollback of a save that failed, the wizard), and whoever shows
// what it holds hears once a guard that changed it is released.
#include <functional>
#include <optional>
#include <utility>

#include "vokari/core/poison_mutex.hpp"

namespace vokari {

template <class Record>
class RecordLock {
    using Inner = PoisonMutex<Record>;

public:
    class Guard {
    public:
        Guard(Guard&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)), inner_(std::move(other.inner_)) {}
        Guard& operator=(Guard&&) = delete;
        // Still under the lock: the listener hears of the change before anyone sees the record.
        ~Guard() {
            if (owner_) owner_->released(*inner_);
        }

        bool poisoned() const noexcept { return inner_.poisoned(); }
        void clear_poison() noexcept { inner_.clear_poison(); }
        void poison() noexcept { inner_.poison(); }
        Record& operator*() noexcept { return *inner_; }
        const Record& operator*() const noexcept { return *inner_; }
        Record* operator->() noexcept { return &*inner_; }
        const Record* operator->() const noexcept { return &*inner_; }

    private:
        friend class RecordLock;
        Guard(RecordLock* owner, typename Inner::Guard inner) : owner_(owner), inner_(std::move(inner)) {}
        RecordLock* owner_;
        typename Inner::Guard inner_;
    };

    explicit RecordLock(Record initial) : mutex_(std::move(initial)) {}
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

    Guard lock() { return Guard(this, mutex_.lock()); }
    // Never waits: nothing when another thread holds the lock.
    std::optional<Guard> try_lock() {
        auto inner = mutex_.try_lock();
        if (!inner) return std::nullopt;
        return Guard(this, std::move(*inner));
    }
    bool is_poisoned() const noexcept { return mutex_.is_poisoned(); }
    void clear_poison() noexcept { mutex_.clear_poison(); }

    // One listener at a time; empty: none. It runs under the lock, so it must not take it, and
    // it should only hand the news on.
    void set_change_listener(std::function<void()> listener) {
        auto guard = mutex_.lock();
        listener_ = std::move(listener);
        told_ = *guard;
    }

private:
    void released(const Record& now) noexcept {
        if (!listener_) return;
        try {
            try {
                if (told_ && *told_ == now) return;
                told_ = now;
            } catch (...) {
                // Without memory to keep a copy, say it changed: a needless refresh is harmless.
                told_.reset();
            }
            listener_();
        } catch (...) {
            // A guard goes in a destructor: a listener that failed to hand on loses this one change.
        }
    }

    Inner mutex_;
    // Both under mutex_.
    std::function<void()> listener_;
    std::optional<Record> told_;
};

}  // namespace vokari
