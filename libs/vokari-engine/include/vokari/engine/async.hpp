#pragma once
// The engine's own async plumbing on Asio coroutines: a waker that one task waits on, bounded
// and unbounded channels and watch cells that wake it, spawned tasks that can be joined and
// aborted, and a pump that moves items from another library's channel into an engine channel.
//
// A task that waits on several sources attaches one Waker to all of them, polls them without
// waiting, and only then waits on the waker. Nothing is ever taken from a source inside a wait
// that could be cancelled, so no item is lost when a wait is abandoned. Every wait here is a
// cancellable Asio operation, so an aborted task ends at its next await.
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

namespace vokari::engine {

using Clock = std::chrono::steady_clock;
using Executor = boost::asio::any_io_executor;
template <class T>
using Task = boost::asio::awaitable<T>;

// Wakes one waiting task; notify() is safe from any thread and never waits. A notification
// that comes while nobody waits is kept (one), so a poll-then-wait loop never misses one.
class Waker {
public:
    explicit Waker(const Executor& executor) : chan_(executor, 1) {}
    static std::shared_ptr<Waker> make(const Executor& executor) { return std::make_shared<Waker>(executor); }

    void notify() { (void)chan_.try_send(boost::system::error_code{}); }

    Task<void> wait() {
        auto [ec] = co_await chan_.async_receive(boost::asio::as_tuple(boost::asio::use_awaitable));
        (void)ec;
    }
    // False when the deadline came first.
    Task<bool> wait_until(Clock::time_point deadline) {
        if (deadline <= Clock::now()) {
            co_return chan_.try_receive([](boost::system::error_code) {});
        }
        using namespace boost::asio::experimental::awaitable_operators;
        boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, deadline);
        auto first = co_await (chan_.async_receive(boost::asio::as_tuple(boost::asio::use_awaitable)) ||
                               timer.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable)));
        co_return first.index() == 0;
    }

private:
    boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> chan_;
};

using WakerPtr = std::shared_ptr<Waker>;

namespace detail {

// Wakers to notify on a change; expired ones are pruned as they are met.
class WakerList {
public:
    void add(const WakerPtr& waker) {
        for (auto& w : list_) {
            auto held = w.lock();
            if (held == waker) return;
            if (!held) {
                w = waker;
                return;
            }
        }
        list_.push_back(waker);
    }
    // Taken out under the owner's lock, notified after it.
    std::vector<WakerPtr> collect() {
        std::vector<WakerPtr> out;
        out.reserve(list_.size());
        std::erase_if(list_, [&](const std::weak_ptr<Waker>& w) {
            auto held = w.lock();
            if (!held) return true;
            out.push_back(std::move(held));
            return false;
        });
        return out;
    }

private:
    std::vector<std::weak_ptr<Waker>> list_;
};

inline void notify_all(const std::vector<WakerPtr>& wakers) {
    for (const auto& w : wakers) w->notify();
}

template <class T>
struct ChannelState {
    explicit ChannelState(std::size_t cap) : capacity(cap) {}
    std::mutex mutex;
    std::deque<T> queue;
    std::size_t capacity;  // 0: unbounded
    std::size_t senders = 1;
    bool receiver_closed = false;
    bool receiver_gone = false;
    WakerList receiver_wakers;
    WakerList room_wakers;

    bool refuses() const { return receiver_closed || receiver_gone; }
    bool full() const { return capacity != 0 && queue.size() >= capacity; }
};

}  // namespace detail

enum class TrySend : std::uint8_t { Sent, Full, Closed };

template <class T>
class Receiver;

// The sending end of a channel. Copies count as further senders; the receiver sees the end
// once every sender is gone and the queue is drained.
template <class T>
class Sender {
public:
    Sender() = default;
    Sender(const Sender& o) : state_(o.state_) {
        if (state_) {
            std::lock_guard lock(state_->mutex);
            ++state_->senders;
        }
    }
    Sender(Sender&& o) noexcept : state_(std::move(o.state_)) {}
    Sender& operator=(Sender o) noexcept {
        std::swap(state_, o.state_);
        return *this;
    }
    ~Sender() { reset(); }

    void reset() {
        if (!state_) return;
        std::vector<WakerPtr> wake;
        {
            std::lock_guard lock(state_->mutex);
            if (--state_->senders == 0) wake = state_->receiver_wakers.collect();
        }
        detail::notify_all(wake);
        state_.reset();
    }
    explicit operator bool() const { return state_ != nullptr; }

    // Never waits; the value is moved from only when it was queued.
    TrySend try_send(T& value) const {
        if (!state_) return TrySend::Closed;
        std::vector<WakerPtr> wake;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->refuses()) return TrySend::Closed;
            if (state_->full()) return TrySend::Full;
            state_->queue.push_back(std::move(value));
            wake = state_->receiver_wakers.collect();
        }
        detail::notify_all(wake);
        return TrySend::Sent;
    }
    TrySend try_send(T&& value) const { return try_send(value); }

    // Waits for room; false (the value dropped) when the channel refuses it.
    Task<bool> send(T value) const { return send(std::move(value), nullptr, std::function<bool()>()); }
    // The same, and false when `abandon` answers true on a wake-up of `waker` (which the caller
    // also attaches to what it watches).
    Task<bool> send(T value, WakerPtr waker, std::function<bool()> abandon) const {
        if (!state_) co_return false;
        if (!waker) waker = Waker::make(co_await boost::asio::this_coro::executor);
        for (;;) {
            if (abandon && abandon()) co_return false;
            {
                std::lock_guard lock(state_->mutex);
                if (!state_->full() || state_->refuses()) {
                    // Room, or refused: try_send decides below without a wait.
                } else {
                    state_->room_wakers.add(waker);
                }
            }
            switch (try_send(value)) {
                case TrySend::Sent: co_return true;
                case TrySend::Closed: co_return false;
                case TrySend::Full: break;
            }
            co_await waker->wait();
        }
    }

    // The receiver closed its end or is gone.
    bool is_closed() const {
        if (!state_) return true;
        std::lock_guard lock(state_->mutex);
        return state_->refuses();
    }
    bool same_channel(const Sender& o) const { return state_ == o.state_; }

private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel(std::size_t capacity);
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::ChannelState<T>> state_;
};

enum class Poll : std::uint8_t { Item, Empty, Closed };

// The one receiving end. Releasing it refuses every later send and drops what is queued.
template <class T>
class Receiver {
public:
    Receiver() = default;
    Receiver(Receiver&& o) noexcept : state_(std::move(o.state_)) {}
    Receiver& operator=(Receiver&& o) noexcept {
        if (this != &o) {
            reset();
            state_ = std::move(o.state_);
        }
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { reset(); }

    void reset() {
        if (!state_) return;
        std::deque<T> dropped;
        std::vector<WakerPtr> wake;
        {
            std::lock_guard lock(state_->mutex);
            state_->receiver_gone = true;
            dropped.swap(state_->queue);
            wake = state_->room_wakers.collect();
        }
        detail::notify_all(wake);
        state_.reset();
    }
    explicit operator bool() const { return state_ != nullptr; }

    // Refuses further sends; what is queued can still be received.
    void close() {
        if (!state_) return;
        std::vector<WakerPtr> wake;
        {
            std::lock_guard lock(state_->mutex);
            state_->receiver_closed = true;
            wake = state_->room_wakers.collect();
        }
        detail::notify_all(wake);
    }

    // The waker to notify when an item arrives or the last sender goes.
    void set_waker(const WakerPtr& waker) {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        state_->receiver_wakers.add(waker);
    }

    Poll poll(std::optional<T>& out) {
        if (!state_) return Poll::Closed;
        std::vector<WakerPtr> wake;
        Poll result;
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->queue.empty()) {
                out.emplace(std::move(state_->queue.front()));
                state_->queue.pop_front();
                wake = state_->room_wakers.collect();
                result = Poll::Item;
            } else {
                result = (state_->senders == 0 || state_->receiver_closed) ? Poll::Closed : Poll::Empty;
            }
        }
        detail::notify_all(wake);
        return result;
    }
    std::optional<T> try_receive() {
        std::optional<T> out;
        (void)poll(out);
        return out;
    }

    // The next item; nothing once the channel has ended.
    Task<std::optional<T>> receive() {
        auto r = co_await receive_until(Clock::time_point::max());
        co_return std::move(r.second);
    }
    // (Item, value), (Closed, none) or (Empty, none) when the deadline passed.
    Task<std::pair<Poll, std::optional<T>>> receive_until(Clock::time_point deadline) {
        auto waker = Waker::make(co_await boost::asio::this_coro::executor);
        set_waker(waker);
        for (;;) {
            std::optional<T> out;
            const Poll p = poll(out);
            if (p != Poll::Empty) co_return std::pair{p, std::move(out)};
            if (deadline == Clock::time_point::max()) {
                co_await waker->wait();
                continue;
            }
            const bool woken = co_await waker->wait_until(deadline);
            if (!woken) {
                out.reset();
                const Poll last = poll(out);
                co_return std::pair{last, std::move(out)};
            }
        }
    }

    std::size_t size() const {
        if (!state_) return 0;
        std::lock_guard lock(state_->mutex);
        return state_->queue.size();
    }

private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel(std::size_t capacity);
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::ChannelState<T>> state_;
};

// capacity 0: unbounded.
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity) {
    auto state = std::make_shared<detail::ChannelState<T>>(capacity);
    return {Sender<T>(state), Receiver<T>(state)};
}

// A channel whose receiving end is closed at once: every send is refused as closed.
template <class T>
Sender<T> closed_sender(std::size_t capacity) {
    auto [tx, rx] = make_channel<T>(capacity);
    rx.close();
    return tx;
}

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
    WakerList wakers;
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
        std::vector<WakerPtr> wake;
        {
            std::lock_guard lock(state_->mutex);
            change(state_->value);
            ++state_->version;
            wake = state_->wakers.collect();
        }
        detail::notify_all(wake);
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
        std::vector<WakerPtr> wake;
        {
            std::lock_guard lock(state_->mutex);
            state_->sender_gone = true;
            wake = state_->wakers.collect();
        }
        detail::notify_all(wake);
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
    WakerList wakers;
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
                              std::vector<WakerPtr> wake;
                              {
                                  std::lock_guard lock(state->mutex);
                                  if (!e) {
                                      state->result = Joined<T>{JoinOutcome::Finished, std::move(value)};
                                  } else {
                                      state->result = Joined<T>{state->abort_requested ? JoinOutcome::Aborted
                                                                                       : JoinOutcome::Failed,
                                                                std::nullopt};
                                  }
                                  wake = state->wakers.collect();
                              }
                              detail::notify_all(wake);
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

// Moves items from another library's receiver (anything with `receive()` yielding an optional)
// into an engine channel, waiting for room, until either end is gone. The engine channel ends
// when the source does.
template <class Source, class T>
Task<void> pump(Source source, Sender<T> sink) {
    for (;;) {
        auto item = co_await source.receive();
        if (!item) co_return;
        const bool sent = co_await sink.send(std::move(*item));
        if (!sent) co_return;
    }
}

template <class Source, class T>
ScopedTask<Unit> spawn_pump(const Executor& executor, Source source, Sender<T> sink) {
    return ScopedTask<Unit>(spawn(executor, pump<Source, T>(std::move(source), std::move(sink))));
}

// One turn for the other tasks of the runtime.
inline Task<void> yield_once() {
    co_await boost::asio::post(co_await boost::asio::this_coro::executor, boost::asio::use_awaitable);
}

inline Task<void> sleep_until(Clock::time_point deadline) {
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, deadline);
    auto [ec] = co_await timer.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
    (void)ec;
}

}  // namespace vokari::engine
