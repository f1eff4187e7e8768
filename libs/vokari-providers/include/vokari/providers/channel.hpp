#pragma once
// Bounded channel between the engine and the session tasks: many senders, one receiver.
// Items already queued still reach the receiver after the last sender is gone, and senders
// learn at once when the receiver has been dropped.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace vokari::providers {

enum class TrySend { Sent, Full, Closed };
enum class Received { Item, Timeout, Ended };

namespace detail {

// A waiting task's wake-up: a one-slot signal on the task's own executor, set by wakers and by
// the time-out. The task waits on nothing else, so no wait is ever cancelled and nothing is left
// pending on the channel itself.
struct Waiter : std::enable_shared_from_this<Waiter> {
    explicit Waiter(const boost::asio::any_io_executor& ex) : signal(ex, 1), timer(ex) {}
    // On the waiter's own executor only.
    void wake() { (void)signal.try_send(boost::system::error_code{}); }
    // From any thread: the signal is touched on the waiter's executor, never while that
    // runtime is being torn down (a posted handler is then dropped unrun).
    void wake_from_anywhere() {
        boost::asio::post(timer.get_executor(), [w = shared_from_this()] { w->wake(); });
    }
    boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> signal;
    boost::asio::steady_timer timer;
};

class WaiterList {
public:
    void add(const std::shared_ptr<Waiter>& w) {
        std::lock_guard lock(mu_);
        // Waits that timed out leave expired entries behind; an idle channel must not collect them.
        std::erase_if(list_, [](const std::weak_ptr<Waiter>& e) { return e.expired(); });
        list_.push_back(w);
    }
    void wake_all() {
        std::vector<std::weak_ptr<Waiter>> list;
        {
            std::lock_guard lock(mu_);
            list.swap(list_);
        }
        for (auto& weak : list)
            if (auto w = weak.lock()) w->wake_from_anywhere();
    }

private:
    std::mutex mu_;
    std::vector<std::weak_ptr<Waiter>> list_;
};

// Waits are cut into slices, so a task re-checks at least this often.
inline constexpr auto kWaitSlice = std::chrono::milliseconds(50);

// Registers the running task as a waiter. Register first, then re-check, then wait: a wake-up
// between the check and the wait stays in the signal's slot.
inline boost::asio::awaitable<std::shared_ptr<Waiter>> register_waiter(WaiterList& list) {
    auto w = std::make_shared<Waiter>(co_await boost::asio::this_coro::executor);
    list.add(w);
    co_return w;
}

// Waits until woken, `until`, or one slice, whichever comes first. The caller re-checks.
inline boost::asio::awaitable<void> wait_once(const std::shared_ptr<Waiter>& w, std::chrono::steady_clock::time_point until) {
    auto now = std::chrono::steady_clock::now();
    w->timer.expires_at(std::min(until, now + kWaitSlice));
    w->timer.async_wait([w](boost::system::error_code) { w->wake(); });
    (void)co_await w->signal.async_receive(boost::asio::as_tuple(boost::asio::use_awaitable));
}

template <class T>
struct ChannelCore {
    explicit ChannelCore(std::size_t cap) : capacity(cap) {}
    std::mutex mu;
    std::deque<T> queue;
    const std::size_t capacity;
    std::atomic<std::size_t> senders{0};
    std::atomic<bool> ended{false};
    std::atomic<bool> receiver_gone{false};
    WaiterList receivers;  // wait for an item or the end
    WaiterList senders_waiting;  // wait for room or the receiver's end

    // Queued, or why not; the item is moved from only when it was queued.
    TrySend push(T& item) {
        {
            std::lock_guard lock(mu);
            if (receiver_gone) return TrySend::Closed;
            if (queue.size() >= capacity) return TrySend::Full;
            queue.push_back(std::move(item));
        }
        receivers.wake_all();
        return TrySend::Sent;
    }
    std::optional<T> pop() {
        std::optional<T> out;
        {
            std::lock_guard lock(mu);
            if (queue.empty()) return out;
            out = std::move(queue.front());
            queue.pop_front();
        }
        senders_waiting.wake_all();
        return out;
    }
    bool empty() {
        std::lock_guard lock(mu);
        return queue.empty();
    }
};

}  // namespace detail

template <class T>
class Receiver;

template <class T>
class Sender {
public:
    Sender() = default;
    explicit Sender(std::shared_ptr<detail::ChannelCore<T>> core) : core_(std::move(core)) {
        if (core_) ++core_->senders;
    }
    Sender(const Sender& o) : Sender(o.core_) {}
    Sender(Sender&& o) noexcept : core_(std::move(o.core_)) {}
    Sender& operator=(Sender o) noexcept {
        std::swap(core_, o.core_);
        return *this;
    }
    ~Sender() { reset(); }

    // Drops this sender; the receiver sees the end once every sender is gone and the queue is empty.
    void reset() {
        if (!core_) return;
        if (--core_->senders == 0) {
            core_->ended = true;
            core_->receivers.wake_all();
        }
        core_.reset();
    }
    explicit operator bool() const { return core_ != nullptr; }
    bool receiver_gone() const { return !core_ || core_->receiver_gone.load(); }

    // Never waits. The item is released when it cannot be queued.
    TrySend try_send(T item) {
        if (!core_) return TrySend::Closed;
        return core_->push(item);
    }

    // Waits without limit for room; false when the receiver is gone (the item is dropped).
    boost::asio::awaitable<bool> send(T item) {
        bool sent = co_await send_until(std::move(item), std::chrono::steady_clock::time_point::max());
        co_return sent;
    }

    // Waits at most `limit` for room; false when the item was dropped.
    boost::asio::awaitable<bool> send_for(T item, std::chrono::steady_clock::duration limit) {
        bool sent = co_await send_until(std::move(item), std::chrono::steady_clock::now() + limit);
        co_return sent;
    }

private:
    // Sent, dropped, or nothing yet.
    std::optional<bool> attempt(T& item, std::chrono::steady_clock::time_point until) {
        if (!core_) return false;
        switch (core_->push(item)) {
            case TrySend::Sent: return true;
            case TrySend::Closed: return false;
            case TrySend::Full: break;
        }
        if (std::chrono::steady_clock::now() >= until) return false;
        return std::nullopt;
    }

    boost::asio::awaitable<bool> send_until(T item, std::chrono::steady_clock::time_point until) {
        for (;;) {
            if (auto done = attempt(item, until)) co_return *done;
            auto w = co_await detail::register_waiter(core_->senders_waiting);
            if (auto done = attempt(item, until)) co_return *done;
            co_await detail::wait_once(w, until);
        }
    }

    std::shared_ptr<detail::ChannelCore<T>> core_;
};

template <class T>
class Receiver {
public:
    Receiver() = default;
    explicit Receiver(std::shared_ptr<detail::ChannelCore<T>> core) : core_(std::move(core)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& o) noexcept {
        if (this != &o) {
            reset();
            core_ = std::move(o.core_);
        }
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { reset(); }

    // Drops the receiving end: queued items are discarded and every sender fails from now on.
    void reset() {
        if (!core_) return;
        {
            std::lock_guard lock(core_->mu);
            core_->receiver_gone = true;
            core_->queue.clear();
        }
        core_->senders_waiting.wake_all();
        core_.reset();
    }
    explicit operator bool() const { return core_ != nullptr; }

    // The next item without waiting, if one is queued.
    std::optional<T> try_receive() {
        if (!core_) return std::nullopt;
        return core_->pop();
    }

    // The next item; nothing once every sender is gone and the queue is empty.
    boost::asio::awaitable<std::optional<T>> receive() {
        auto r = co_await receive_until(std::chrono::steady_clock::time_point::max());
        co_return std::move(r.second);
    }

    // Waits at most `limit` for the next item.
    boost::asio::awaitable<std::pair<Received, std::optional<T>>> receive_for(std::chrono::steady_clock::duration limit) {
        auto r = co_await receive_until(std::chrono::steady_clock::now() + limit);
        co_return r;
    }

private:
    boost::asio::awaitable<std::pair<Received, std::optional<T>>> receive_until(std::chrono::steady_clock::time_point until) {
        for (;;) {
            if (auto r = attempt(until)) co_return std::move(*r);
            auto w = co_await detail::register_waiter(core_->receivers);
            if (auto r = attempt(until)) co_return std::move(*r);
            co_await detail::wait_once(w, until);
        }
    }

    // An item, the end, the time up, or nothing yet.
    std::optional<std::pair<Received, std::optional<T>>> attempt(std::chrono::steady_clock::time_point until) {
        using R = std::pair<Received, std::optional<T>>;
        if (!core_) return R{Received::Ended, std::nullopt};
        if (auto item = try_receive()) return R{Received::Item, std::move(item)};
        // Every sender is gone: what they queued came first, so the queue is empty for good.
        if (core_->ended && core_->empty()) return R{Received::Ended, std::nullopt};
        if (std::chrono::steady_clock::now() >= until) return R{Received::Timeout, std::nullopt};
        return std::nullopt;
    }

    std::shared_ptr<detail::ChannelCore<T>> core_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity) {
    auto core = std::make_shared<detail::ChannelCore<T>>(capacity);
    return {Sender<T>(core), Receiver<T>(core)};
}

}  // namespace vokari::providers
