#pragma once
// An unbounded multi-producer, single-consumer channel. Senders are copied freely; the channel
// closes when the last sender goes or the receiver closes it. Values sent before the close are
// still received; after that the receiver reports ChannelClosed. A receive that gets nothing fails
// with its code alone (ChannelEmpty, ChannelTimeout, ChannelClosed): no words, so nothing allocates.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "vokari/core/deadline_wait.hpp"
#include "vokari/core/result.hpp"

namespace vokari {

namespace channel_detail {
template <class T>
struct Shared {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> queue;
    std::size_t senders = 1;
    bool receiver_closed = false;
    bool receiver_gone = false;
};
}  // namespace channel_detail

template <class T>
class Receiver;

template <class T>
class Sender {
public:
    Sender(const Sender& other) : shared_(other.shared_) {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        ++shared_->senders;
    }
    Sender(Sender&& other) noexcept = default;
    Sender& operator=(const Sender& other) {
        if (this != &other) *this = Sender(other);
        return *this;
    }
    Sender& operator=(Sender&& other) noexcept {
        if (this != &other) {
            release();
            shared_ = std::move(other.shared_);
        }
        return *this;
    }
    ~Sender() { release(); }

    // Queues the value; false (and the value dropped) when the receiver closed or is gone.
    bool send(T value) const {
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            if (shared_->receiver_closed || shared_->receiver_gone) return false;
            shared_->queue.push_back(std::move(value));
        }
        shared_->ready.notify_one();
        return true;
    }
    // Whether the receiver closed or is gone, so that sending is pointless.
    bool is_closed() const {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        return shared_->receiver_closed || shared_->receiver_gone;
    }

private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel();
    explicit Sender(std::shared_ptr<channel_detail::Shared<T>> shared) : shared_(std::move(shared)) {}

    void release() {
        if (!shared_) return;
        bool last;
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            last = --shared_->senders == 0;
        }
        if (last) shared_->ready.notify_all();
        shared_.reset();
    }

    std::shared_ptr<channel_detail::Shared<T>> shared_;
};

template <class T>
class Receiver {
public:
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            release();
            shared_ = std::move(other.shared_);
        }
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { release(); }

    // Waits for a value; nothing once the channel is closed and drained.
    std::optional<T> recv() {
        auto r = recv_until(std::chrono::steady_clock::time_point::max());
        if (!r) return std::nullopt;
        return std::move(r).value();
    }
    Result<T> try_recv() {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        if (!shared_->queue.empty()) return pop();
        return Err(Error(closed() ? ErrorCode::ChannelClosed : ErrorCode::ChannelEmpty));
    }
    template <class Clock, class Duration>
    Result<T> recv_until(const std::chrono::time_point<Clock, Duration>& deadline) {
        std::unique_lock<std::mutex> lock(shared_->mutex);
        auto ready = [&] { return !shared_->queue.empty() || closed(); };
        if (!wait_until_deadline(shared_->ready, lock, deadline, ready)) return Err(Error(ErrorCode::ChannelTimeout));
        if (!shared_->queue.empty()) return pop();
        return Err(Error(ErrorCode::ChannelClosed));
    }
    template <class Rep, class Period>
    Result<T> recv_for(const std::chrono::duration<Rep, Period>& timeout) {
        return recv_until(std::chrono::steady_clock::now() + timeout);
    }

    // Refuses further sends; what is queued can still be received.
    void close() {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->receiver_closed = true;
    }
    std::size_t size() const {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        return shared_->queue.size();
    }

private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel();
    explicit Receiver(std::shared_ptr<channel_detail::Shared<T>> shared) : shared_(std::move(shared)) {}

    bool closed() const { return shared_->receiver_closed || shared_->senders == 0; }
    T pop() {
        T value = std::move(shared_->queue.front());
        shared_->queue.pop_front();
        return value;
    }
    void release() {
        if (!shared_) return;
        std::deque<T> dropped;
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            shared_->receiver_gone = true;
            // Nobody can receive these any more; free them now, outside the lock.
            dropped.swap(shared_->queue);
        }
        shared_.reset();
    }

    std::shared_ptr<channel_detail::Shared<T>> shared_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
    auto shared = std::make_shared<channel_detail::Shared<T>>();
    return {Sender<T>(shared), Receiver<T>(shared)};
}

}  // namespace vokari
