#pragma once
// Asynchronous one-holder lock and the cancellation cell of the account operations. Both are
// shared between the runtimes of several threads; their waits wake through the toolkit's wakers.
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "vokari/core/async_channel.hpp"

namespace vokari::account {

template <class T>
using Task = boost::asio::awaitable<T>;

class AsyncMutex : public std::enable_shared_from_this<AsyncMutex> {
public:
    // Held until destroyed; given on to the next waiter in arrival order.
    class Guard {
    public:
        Guard() = default;
        explicit Guard(std::shared_ptr<AsyncMutex> mu) : mu_(std::move(mu)) {}
        Guard(Guard&& o) noexcept : mu_(std::move(o.mu_)) {}
        Guard& operator=(Guard&& o) noexcept {
            release();
            mu_ = std::move(o.mu_);
            return *this;
        }
        ~Guard() { release(); }
        void release() {
            if (auto mu = std::exchange(mu_, nullptr)) mu->unlock();
        }

    private:
        std::shared_ptr<AsyncMutex> mu_;
    };

    static std::shared_ptr<AsyncMutex> make() { return std::shared_ptr<AsyncMutex>(new AsyncMutex()); }

    // Waits for the lock; a wait that is abandoned leaves no trace.
    Task<Guard> lock();
    // The lock when it is free now; never waits.
    std::optional<Guard> try_lock() {
        std::lock_guard g(mutex_);
        if (locked_) return std::nullopt;
        locked_ = true;
        return Guard(shared_from_this());
    }
    bool is_locked() const {
        std::lock_guard g(mutex_);
        return locked_;
    }

private:
    AsyncMutex() = default;
    struct Waiter {
        async::WakerPtr waker;
        bool granted = false;
        bool abandoned = false;
    };
    void unlock();
    void abandon(const std::shared_ptr<Waiter>& w);

    mutable std::mutex mutex_;
    bool locked_ = false;
    std::deque<std::shared_ptr<Waiter>> waiters_;
};

// The sending side belongs to the caller; storing a value, or dropping the sender, cancels.
class CancelSender;
class CancelReceiver {
public:
    // The value stored last (false at creation).
    bool current() const;
    // Something was stored after creation, or the sender is gone.
    bool fired() const;
    // Completes once fired.
    Task<void> wait_fired() const;

private:
    friend class CancelSender;
    friend std::pair<CancelSender, CancelReceiver> make_cancel_cell(bool initial);
    struct State {
        mutable std::mutex mutex;
        bool value = false;
        bool changed = false;
        bool sender_gone = false;
        std::vector<std::weak_ptr<async::Waker>> wakers;
        void wake();
    };
    explicit CancelReceiver(std::shared_ptr<State> s) : state_(std::move(s)) {}
    std::shared_ptr<State> state_;
};

class CancelSender {
public:
    CancelSender(CancelSender&&) noexcept = default;
    CancelSender& operator=(CancelSender&& o) noexcept {
        drop();
        state_ = std::move(o.state_);
        return *this;
    }
    ~CancelSender() { drop(); }
    void store(bool value);
    void drop();

private:
    friend std::pair<CancelSender, CancelReceiver> make_cancel_cell(bool initial);
    explicit CancelSender(std::shared_ptr<CancelReceiver::State> s) : state_(std::move(s)) {}
    std::shared_ptr<CancelReceiver::State> state_;
};

std::pair<CancelSender, CancelReceiver> make_cancel_cell(bool initial = false);

// Races `op` against the cancellation, the cancellation first: nothing when it fired (also when
// both are ready together), else the result of `op`. An op never polled sends nothing.
template <class T>
Task<std::optional<T>> unless_cancelled(const CancelReceiver& cancel, Task<T> op) {
    using namespace boost::asio::experimental::awaitable_operators;
    if (cancel.fired()) co_return std::nullopt;
    std::variant<std::monostate, T> raced = co_await (cancel.wait_fired() || std::move(op));
    if (raced.index() == 0 || cancel.fired()) co_return std::nullopt;
    co_return std::optional<T>(std::move(std::get<1>(raced)));
}

}  // namespace vokari::account
