#pragma once
// The engine's async plumbing on Asio coroutines: the toolkit's channels and wakers, watch cells
// that wake them, and spawned tasks that can be joined and aborted.
//
// Every wait here is a cancellable Asio operation, so an aborted task ends at its next await.
//
// GCC 12 miscompiles two coroutine shapes, which this library avoids: a co_await inside an if
// condition (its result is bound to a variable first), and a braced temporary passed to a
// coroutine inside a co_await expression (it is named first).
// GCC 12 takes the sized delete of Asio's coroutine frames for a mismatch with their new, and
// the default messages of Asio's channel cancel path for uninitialised reads.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "vokari/core/async_channel.hpp"

namespace vokari::engine {

using async::Clock;
using async::Executor;
using async::Task;

using async::closed_sender;
using async::make_channel;
using async::Poll;
using async::Receiver;
using async::Sender;
using async::TrySend;
using async::Waker;
using async::WakerPtr;

// ---- watch cells ------------------------------------------------------------------------------

namespace detail {
template <class T>
struct WatchState {
    explicit WatchState(T v) : value(std::move(v)) {}
    std::mutex mutex;
    T value;
    std::uint64_t version = 0;
    std::size_t receivers = 0;
    bool sender_gone = false;
    async::detail::WakerList wakers;
};
}  // namespace detail

template <class T>
class WatchSender;

// A reader of a watch cell. Copies read the same cell and keep their own "seen" mark.
template <class T>
class WatchReceiver {
public:
    WatchReceiver() = default;
    WatchReceiver(const WatchReceiver& o) : state_(o.state_), seen_(o.seen_) { attach(); }
    WatchReceiver(WatchReceiver&& o) noexcept : state_(std::move(o.state_)), seen_(o.seen_) {}
    WatchReceiver& operator=(WatchReceiver o) noexcept {
        std::swap(state_, o.state_);
        std::swap(seen_, o.seen_);
        return *this;
    }
    ~WatchReceiver() { detach(); }
    explicit operator bool() const { return state_ != nullptr; }

    T borrow() const {
        std::lock_guard lock(state_->mutex);
        return state_->value;
    }
    T borrow_and_update() {
        std::lock_guard lock(state_->mutex);
        seen_ = state_->version;
        return state_->value;
    }
    // A value not yet marked seen, or the sender gone.
    bool has_changed() const {
        std::lock_guard lock(state_->mutex);
        return state_->version != seen_ || state_->sender_gone;
    }
    bool sender_gone() const {
        std::lock_guard lock(state_->mutex);
        return state_->sender_gone;
    }
    void add_waker(const WakerPtr& waker) {
        std::lock_guard lock(state_->mutex);
        state_->wakers.add(waker);
    }
    // True on a change not seen yet (now marked seen); false when the sender is gone.
    Task<bool> changed() {
        auto waker = Waker::make(co_await boost::asio::this_coro::executor);
        add_waker(waker);
        for (;;) {
            {
                std::lock_guard lock(state_->mutex);
                if (state_->version != seen_) {
                    seen_ = state_->version;
                    co_return true;
                }
                if (state_->sender_gone) co_return false;
            }
            co_await waker->wait();
        }
    }

private:
    friend class WatchSender<T>;
    WatchReceiver(std::shared_ptr<detail::WatchState<T>> state, std::uint64_t seen)
        : state_(std::move(state)), seen_(seen) {
        attach();
    }
    void attach() {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        ++state_->receivers;
    }
    void detach() {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        --state_->receivers;
    }
    std::shared_ptr<detail::WatchState<T>> state_;
    std::uint64_t seen_ = 0;
};

template <class T>
class WatchSender {
public:
    explicit WatchSender(T initial) : state_(std::make_shared<detail::WatchState<T>>(std::move(initial))) {}
    WatchSender(WatchSender&&) noexcept = default;
    WatchSender& operator=(WatchSender&& o) noexcept {
        if (this != &o) {
            close();
            state_ = std::move(o.state_);
        }
        return *this;
    }
    WatchSender(const WatchSender&) = delete;
    WatchSender& operator=(const WatchSender&) = delete;
    ~WatchSender() { close(); }

    void send(T value) {
        modify([&](T& v) { v = std::move(value); });
    }
    template <class F>
    void modify(F&& change) {
        {
            std::lock_guard lock(state_->mutex);
            change(state_->value);
            ++state_->version;
            state_->wakers.notify_all();
        }
    }
    T get() const {
        std::lock_guard lock(state_->mutex);
        return state_->value;
    }
    // A receiver that has seen the current value.
    WatchReceiver<T> subscribe() const {
        std::uint64_t version;
        {
            std::lock_guard lock(state_->mutex);
            version = state_->version;
        }
        return WatchReceiver<T>(state_, version);
    }
    bool has_receivers() const {
        if (!state_) return false;
        std::lock_guard lock(state_->mutex);
        return state_->receivers > 0;
    }
    explicit operator bool() const { return state_ != nullptr; }

private:
    void close() {
        if (!state_) return;
        {
            std::lock_guard lock(state_->mutex);
            state_->sender_gone = true;
            state_->wakers.notify_all();
        }
        state_.reset();
    }
    std::shared_ptr<detail::WatchState<T>> state_;
};

template <class T>
std::pair<WatchSender<T>, WatchReceiver<T>> make_watch(T initial) {
    WatchSender<T> tx(std::move(initial));
    auto rx = tx.subscribe();
    return {std::move(tx), std::move(rx)};
}

// The stop signal of a session: true requests a stop; any change, or the sender going away, is
// a stop request too.
using StopSender = WatchSender<bool>;
using StopSignal = WatchReceiver<bool>;

inline bool stop_requested(const StopSignal& stop) { return stop.borrow(); }

// ---- spawned tasks ----------------------------------------------------------------------------

enum class JoinOutcome : std::uint8_t { Finished, Aborted, Failed };

template <class T>
struct Joined {
    JoinOutcome outcome = JoinOutcome::Finished;
    std::optional<T> value;
};

struct Unit {};

namespace detail {
template <class T>
struct TaskState {
    std::mutex mutex;
    std::optional<Joined<T>> result;
    async::detail::WakerList wakers;
    boost::asio::cancellation_signal cancel;
    Executor executor;
    bool abort_requested = false;
};
}  // namespace detail

// A spawned task. Releasing the handle does not stop the task; abort() ends it at its next
// await (its locals unwind). Handles are shared: copies see the same task.
template <class T>
class JoinHandle {
public:
    JoinHandle() = default;
    explicit JoinHandle(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}
    explicit operator bool() const { return state_ != nullptr; }

    bool is_finished() const {
        if (!state_) return true;
        std::lock_guard lock(state_->mutex);
        return state_->result.has_value();
    }
    void abort() {
        if (!state_) return;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->result || state_->abort_requested) return;
            state_->abort_requested = true;
        }
        auto st = state_;
        // Runs on the task's executor (a strand), where the completion also runs: a task that
        // finished meanwhile is left alone.
        boost::asio::dispatch(st->executor, [st] {
            {
                std::lock_guard lock(st->mutex);
                if (st->result) return;
            }
            st->cancel.emit(boost::asio::cancellation_type::terminal);
        });
    }
    void add_waker(const WakerPtr& waker) {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        state_->wakers.add(waker);
    }
    // The result once finished; taken once.
    std::optional<Joined<T>> try_take() {
        if (!state_) return Joined<T>{};
        std::lock_guard lock(state_->mutex);
        if (!state_->result) return std::nullopt;
        return std::exchange(state_->result, Joined<T>{JoinOutcome::Finished, std::nullopt});
    }
    Task<Joined<T>> join() {
        if (!state_) co_return Joined<T>{};
        auto waker = Waker::make(co_await boost::asio::this_coro::executor);
        add_waker(waker);
        for (;;) {
            if (auto r = try_take()) co_return std::move(*r);
            co_await waker->wait();
        }
    }

private:
    std::shared_ptr<detail::TaskState<T>> state_;
};

template <class T>
JoinHandle<T> spawn(const Executor& executor, Task<T> task) {
    auto state = std::make_shared<detail::TaskState<T>>();
    state->executor = executor;
    auto& slot_signal = state->cancel;
    boost::asio::co_spawn(executor, std::move(task),
                          boost::asio::bind_cancellation_slot(slot_signal.slot(), [state](std::exception_ptr e, T value) {
                              {
                                  std::lock_guard lock(state->mutex);
                                  if (!e) {
                                      state->result = Joined<T>{JoinOutcome::Finished, std::move(value)};
                                  } else {
                                      state->result = Joined<T>{state->abort_requested ? JoinOutcome::Aborted
                                                                                       : JoinOutcome::Failed,
                                                                std::nullopt};
                                  }
                                  state->wakers.notify_all();
                              }
                          }));
    return JoinHandle<T>(std::move(state));
}

inline Task<Unit> as_unit(Task<void> task) {
    co_await std::move(task);
    co_return Unit{};
}

inline JoinHandle<Unit> spawn(const Executor& executor, Task<void> task) {
    return spawn<Unit>(executor, as_unit(std::move(task)));
}

// Aborts its task when released: for helper tasks that must not outlive their owner.
template <class T>
class ScopedTask {
public:
    ScopedTask() = default;
    explicit ScopedTask(JoinHandle<T> handle) : handle_(std::move(handle)) {}
    ScopedTask(ScopedTask&&) noexcept = default;
    ScopedTask& operator=(ScopedTask&& o) noexcept {
        if (this != &o) {
            handle_.abort();
            handle_ = std::move(o.handle_);
        }
        return *this;
    }
    ~ScopedTask() { handle_.abort(); }
    JoinHandle<T>& handle() { return handle_; }

private:
    JoinHandle<T> handle_;
};

// One turn for the other tasks of the runtime.
inline Task<void> yield_once() {
    auto executor = co_await boost::asio::this_coro::executor;
    co_await boost::asio::post(executor, boost::asio::use_awaitable);
}

inline Task<void> sleep_until(Clock::time_point deadline) {
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, deadline);
    auto [ec] = co_await timer.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
    (void)ec;
}

}  // namespace vokari::engine
