#pragma once
// Bounded channel between the engine and the session tasks: many senders, one receiver.
// Unlike a plain asio channel, items already queued still reach the receiver after the last
// sender is gone, and senders learn at once when the receiver has been dropped.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/system_executor.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace vokari::providers {

namespace detail {

// One queued item, or the end marker that the last sender leaves.
template <class T>
struct Slot {
    T value{};
    bool end = true;
};

template <class T>
Slot<T> item_slot(T v) {
    return Slot<T>{std::move(v), false};
}

template <class T>
struct ChannelCore {
    using Chan = boost::asio::experimental::concurrent_channel<void(boost::system::error_code, Slot<T>)>;
    explicit ChannelCore(std::size_t capacity) : chan(boost::asio::system_executor(), capacity) {}
    Chan chan;
    std::atomic<std::size_t> senders{0};
    std::atomic<bool> ended{false};
    std::atomic<bool> receiver_gone{false};
};

}  // namespace detail

enum class TrySend { Sent, Full, Closed };
enum class Received { Item, Timeout, Ended };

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
            // Wakes a receiver waiting on an empty queue; a full queue is drained first anyway.
            (void)core_->chan.try_send(boost::system::error_code{}, detail::Slot<T>{});
        }
        core_.reset();
    }
    explicit operator bool() const { return core_ != nullptr; }
    bool receiver_gone() const { return !core_ || core_->receiver_gone.load(); }

    // Never waits. The item is released when it cannot be queued.
    TrySend try_send(T item) {
        if (receiver_gone()) return TrySend::Closed;
        if (core_->chan.try_send(boost::system::error_code{}, detail::item_slot(std::move(item)))) return TrySend::Sent;
        return receiver_gone() || !core_->chan.is_open() ? TrySend::Closed : TrySend::Full;
    }

    // Waits without limit for room; false when the receiver is gone (the item is dropped).
    boost::asio::awaitable<bool> send(T item) {
        if (receiver_gone()) co_return false;
        // Named locals, not temporaries, cross the suspension: GCC 12 mishandles temporaries there.
        auto slot = detail::item_slot(std::move(item));
        auto [ec] = co_await core_->chan.async_send(boost::system::error_code{}, std::move(slot),
                                                    boost::asio::as_tuple(boost::asio::use_awaitable));
        co_return !ec;
    }

    // Waits at most `limit` for room; false when the item was dropped.
    boost::asio::awaitable<bool> send_for(T item, std::chrono::steady_clock::duration limit) {
        if (receiver_gone()) co_return false;
        if (core_->chan.try_send(boost::system::error_code{}, detail::item_slot(item))) co_return true;
        auto ex = co_await boost::asio::this_coro::executor;
        boost::asio::steady_timer timer(ex, limit);
        auto slot = detail::item_slot(std::move(item));
        auto group = boost::asio::experimental::make_parallel_group(
            core_->chan.async_send(boost::system::error_code{}, std::move(slot), boost::asio::deferred),
            timer.async_wait(boost::asio::deferred));
        auto [order, send_ec, timer_ec] =
            co_await std::move(group).async_wait(boost::asio::experimental::wait_for_one(), boost::asio::use_awaitable);
        (void)order;
        (void)timer_ec;
        co_return !send_ec;
    }

private:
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
        core_->receiver_gone = true;
        core_->chan.close();
        core_->chan.cancel();
        core_.reset();
    }
    explicit operator bool() const { return core_ != nullptr; }

    // The next item without waiting, if one is queued.
    std::optional<T> try_receive() {
        std::optional<T> out;
        if (!core_) return out;
        core_->chan.try_receive([&](boost::system::error_code ec, detail::Slot<T> v) {
            if (!ec && !v.end) out = std::move(v.value);
        });
        return out;
    }

    // The next item; nothing once every sender is gone and the queue is empty.
    boost::asio::awaitable<std::optional<T>> receive() {
        if (!core_) co_return std::nullopt;
        for (;;) {
            if (auto item = try_receive()) co_return item;
            if (core_->ended) {
                // A sentinel may still sit in front of nothing: the queue is empty for good.
                co_return std::nullopt;
            }
            auto [ec, v] = co_await core_->chan.async_receive(boost::asio::as_tuple(boost::asio::use_awaitable));
            if (ec || v.end) co_return std::nullopt;  // closed, or the end marker: nothing follows it
            co_return std::move(v.value);
        }
    }

    // Waits at most `limit` for the next item. An item that arrives as the time runs out is kept.
    boost::asio::awaitable<std::pair<Received, std::optional<T>>> receive_for(std::chrono::steady_clock::duration limit) {
        using R = std::pair<Received, std::optional<T>>;
        if (!core_) co_return R{Received::Ended, std::nullopt};
        if (auto item = try_receive()) co_return R{Received::Item, std::move(item)};
        if (core_->ended) co_return R{Received::Ended, std::nullopt};
        auto ex = co_await boost::asio::this_coro::executor;
        boost::asio::steady_timer timer(ex, limit);
        auto group = boost::asio::experimental::make_parallel_group(core_->chan.async_receive(boost::asio::deferred),
                                                                    timer.async_wait(boost::asio::deferred));
        auto [order, recv_ec, value, timer_ec] =
            co_await std::move(group).async_wait(boost::asio::experimental::wait_for_one(), boost::asio::use_awaitable);
        (void)order;
        (void)timer_ec;
        if (!recv_ec) {
            if (!value.end) co_return R{Received::Item, std::move(value.value)};
            co_return R{Received::Ended, std::nullopt};
        }
        if (core_->ended && !has_items()) co_return R{Received::Ended, std::nullopt};
        co_return R{Received::Timeout, std::nullopt};
    }

private:
    bool has_items() const { return core_ && core_->chan.ready(); }
    std::shared_ptr<detail::ChannelCore<T>> core_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity) {
    auto core = std::make_shared<detail::ChannelCore<T>>(capacity);
    return {Sender<T>(core), Receiver<T>(core)};
}

}  // namespace vokari::providers
