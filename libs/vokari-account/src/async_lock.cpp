/*
 * Two coroutine primitives: a first-come, first-served mutex whose waiters suspend instead of
 * blocking a thread, and a one-value cancel cell with a sender and receivers. Both keep their
 * state under a short std::mutex and wake waiters through Waker objects. A woken waiter checks the
 * state again before it goes on, so a spurious wake does no harm.
 */
#include "vokari/account/async_lock.hpp"

#include <boost/asio/this_coro.hpp>

namespace vokari::account {

Task<AsyncMutex::Guard> AsyncMutex::lock() {
    auto self = shared_from_this();
    std::shared_ptr<Waiter> waiter;
    {
        std::lock_guard g(mutex_);
        if (!locked_) {
            locked_ = true;
            co_return Guard(self);
        }
        waiter = std::make_shared<Waiter>();
        waiter->waker = async::Waker::make(co_await boost::asio::this_coro::executor);
        waiters_.push_back(waiter);
    }
    // Gives the lock on, or drops the place in the queue, when the wait is abandoned.
    struct Leave {
        // Declared after the waiter is queued, so its destructor also covers a coroutine destroyed
        // while suspended in the loop below.
        AsyncMutex* mu;
        std::shared_ptr<Waiter> w;
        bool done = false;
        ~Leave() {
            if (!done) mu->abandon(w);
        }
    } leave{this, waiter};
    for (;;) {
        {
            std::lock_guard g(mutex_);
            if (waiter->granted) {
                leave.done = true;
                co_return Guard(self);
            }
        }
        co_await waiter->waker->wait();
    }
}

void AsyncMutex::unlock() {
    std::lock_guard g(mutex_);
    while (!waiters_.empty()) {
        auto next = std::move(waiters_.front());
        waiters_.pop_front();
        if (next->abandoned) continue;
        // Ownership passes straight to this waiter: locked_ stays true, so a newcomer cannot slip
        // in before it resumes.
        next->granted = true;
        next->waker->notify();
        return;
    }
    locked_ = false;
}

void AsyncMutex::abandon(const std::shared_ptr<Waiter>& w) {
    bool pass_on = false;
    {
        std::lock_guard g(mutex_);
        w->abandoned = true;
        pass_on = w->granted;
    }
    // The grant came before the wait was given up, so it must go to the next waiter or the mutex
    // would stay locked. unlock takes mutex_ itself, hence the call outside the block.
    if (pass_on) unlock();
}

void CancelReceiver::State::wake() {
    for (auto& weak : wakers)
        if (auto w = weak.lock()) w->notify();
}

bool CancelReceiver::current() const {
    std::lock_guard g(state_->mutex);
    return state_->value;
}

bool CancelReceiver::fired() const {
    std::lock_guard g(state_->mutex);
    // Sticky: a store counts even when it repeats the old value, and so does a dropped sender.
    return state_->changed || state_->sender_gone;
}

Task<void> CancelReceiver::wait_fired() const {
    auto waker = async::Waker::make(co_await boost::asio::this_coro::executor);
    {
        std::lock_guard g(state_->mutex);
        // Registered before the first check, so that a store between the check and the wait still
        // reaches this waker.
        state_->wakers.push_back(waker);
    }
    for (;;) {
        if (fired()) co_return;
        co_await waker->wait();
    }
}

void CancelSender::store(bool value) {
    if (!state_) return;
    std::lock_guard g(state_->mutex);
    state_->value = value;
    state_->changed = true;
    state_->wake();
}

void CancelSender::drop() {
    if (auto s = std::exchange(state_, nullptr)) {
        std::lock_guard g(s->mutex);
        s->sender_gone = true;
        s->wake();
    }
}

std::pair<CancelSender, CancelReceiver> make_cancel_cell(bool initial) {
    auto state = std::make_shared<CancelReceiver::State>();
    state->value = initial;
    return {CancelSender(state), CancelReceiver(state)};
}

}  // namespace vokari::account
