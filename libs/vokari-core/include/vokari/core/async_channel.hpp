#pragma once
// Channels between tasks of Asio runtimes and plain threads: bounded or unbounded, many senders
// and one receiver. try_send never waits, so plain threads may send; every wait wakes on an
// event.
//
// A task that waits on several sources attaches one Waker to all of them, polls them without
// waiting, and only then waits on the waker. Nothing is taken from a source inside a wait that
// could be cancelled, so no item is lost when a wait is abandoned.
//
// Sources hold only a weak handle to a waker's slot, and the slot touches the waker's signal
// only while the waker lives; the waker itself lives in its task, so a runtime can be torn down
// with tasks waiting while other threads keep sending.
//
// GCC 12 miscompiles two coroutine shapes, which this file avoids: a co_await inside an if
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
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/detail/strand_executor_service.hpp>
#include <boost/asio/execution/context.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/query.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace vokari::async {

using Clock = std::chrono::steady_clock;
using Executor = boost::asio::any_io_executor;
template <class T>
using Task = boost::asio::awaitable<T>;

namespace detail {

using Signal = boost::asio::experimental::concurrent_channel<void(boost::system::error_code)>;

// Marks the teardown of a runtime. A context shuts its services down newest first; this one is
// registered right after the context's channel service, so it goes down first. From then on the
// frames the teardown destroys may still drop senders, but their wake-ups no longer touch
// signals whose service is gone.
class Teardown : public boost::asio::execution_context::service {
public:
    static inline boost::asio::execution_context::id id;
    explicit Teardown(boost::asio::execution_context& context) : service(context) {}
    bool begun() const { return begun_.load(std::memory_order_acquire); }

private:
    void shutdown() override { begun_.store(true, std::memory_order_release); }
    std::atomic<bool> begun_{false};
};

// What sources hold of a waker. The signal is touched only under the lock, only while the
// waker that owns it lives, and not once its runtime's teardown has begun.
struct WakeSlot {
    std::mutex mutex;
    Signal* signal = nullptr;
    const Teardown* teardown = nullptr;
    std::chrono::steady_clock::time_point armed = std::chrono::steady_clock::time_point::max();

    void notify() {
        std::lock_guard lock(mutex);
        signal_locked();
    }
    // The waker's timer came due.
    void fire(std::chrono::steady_clock::time_point deadline) {
        std::lock_guard lock(mutex);
        if (armed == deadline) armed = std::chrono::steady_clock::time_point::max();
        signal_locked();
    }

private:
    void signal_locked() {
        if (signal && !teardown->begun()) (void)signal->try_send(boost::system::error_code{});
    }
};

// Waits that may end early: each from its opening instant on, at the first wake-up of the
// runtime for anything else (awake()), so that a periodic chore with room to move is done on a
// wake-up the thread makes anyway instead of one on a grid of its own. Entries hold their waker's
// slot weakly; the list is short (a runtime has a chore or two), so it is searched in place.
class EarlyWakes : public boost::asio::execution_context::service {
public:
    static inline boost::asio::execution_context::id id;
    explicit EarlyWakes(boost::asio::execution_context& context) : service(context) {}

    void open(const std::shared_ptr<WakeSlot>& slot, std::chrono::steady_clock::time_point from) {
        std::lock_guard lock(mutex_);
        for (auto& e : entries_) {
            if (e.slot.lock() == slot) {
                e.from = from;
                refresh_first_locked();
                return;
            }
        }
        std::erase_if(entries_, [](const Entry& e) { return e.slot.expired(); });
        entries_.push_back(Entry{slot, from});
        refresh_first_locked();
    }
    void close(const std::shared_ptr<WakeSlot>& slot) {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const Entry& e) {
            auto held = e.slot.lock();
            return !held || held == slot;
        });
        refresh_first_locked();
    }
    // The runtime is awake for something: waits whose opening has come end now.
    void awake() {
        if (first_.load(std::memory_order_relaxed) > std::chrono::steady_clock::now().time_since_epoch().count()) return;
        std::vector<std::shared_ptr<WakeSlot>> due;
        {
            std::lock_guard lock(mutex_);
            const auto now = std::chrono::steady_clock::now();
            std::erase_if(entries_, [&](const Entry& e) {
                auto held = e.slot.lock();
                if (!held) return true;
                if (e.from > now) return false;
                due.push_back(std::move(held));
                return true;
            });
            refresh_first_locked();
        }
        for (const auto& slot : due) slot->notify();
    }

private:
    struct Entry {
        std::weak_ptr<WakeSlot> slot;
        std::chrono::steady_clock::time_point from;
    };
    void shutdown() override {
        std::lock_guard lock(mutex_);
        entries_.clear();
        refresh_first_locked();
    }
    void refresh_first_locked() {
        auto first = std::chrono::steady_clock::time_point::max();
        for (const auto& e : entries_) first = std::min(first, e.from);
        first_.store(first.time_since_epoch().count(), std::memory_order_relaxed);
    }
    std::mutex mutex_;
    std::vector<Entry> entries_;
    // The earliest opening, read without the lock: most wake-ups find nothing open.
    std::atomic<std::chrono::steady_clock::rep> first_{std::chrono::steady_clock::time_point::max().time_since_epoch().count()};
};

// Asio keeps one timer queue per clock and traits: timers of this kind sit in a queue of their
// own, where a new wait can always be made the first one. Scheduling the first timer of a queue
// makes the reactor set its wake-up afresh from the first timer of every queue.
struct ResetTraits : boost::asio::wait_traits<std::chrono::steady_clock> {};
using ResetTimer = boost::asio::basic_waitable_timer<std::chrono::steady_clock, ResetTraits, boost::asio::any_io_executor>;

}  // namespace detail

// Wakes one waiting task; notify() is safe from any thread and never waits. A notification
// that comes while nobody waits is kept (one), so a poll-then-wait loop never misses one.
class Waker {
public:
    explicit Waker(const Executor& executor)
        : signal_(executor, 1), timer_(executor), reset_(executor), slot_(std::make_shared<detail::WakeSlot>()) {
        auto& context = boost::asio::query(executor, boost::asio::execution::context);
        // A strand that is shut down destroys what is posted to it at once, frame and waker
        // included: a wake-up reaching it would destroy the waiting task inside the notifier,
        // under the slot's lock. So the strands' service must outlive the teardown mark:
        // registered first, it is shut down after it.
        (void)boost::asio::use_service<boost::asio::detail::strand_executor_service>(context);
        // After the signal, whose construction registers the channel service.
        slot_->teardown = &boost::asio::use_service<detail::Teardown>(context);
        slot_->signal = &signal_;
        early_ = &boost::asio::use_service<detail::EarlyWakes>(context);
    }
    ~Waker() {
        std::lock_guard lock(slot_->mutex);
        slot_->signal = nullptr;
    }
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;

    static std::shared_ptr<Waker> make(const Executor& executor) { return std::make_shared<Waker>(executor); }

    void notify() { slot_->notify(); }

    Task<void> wait() {
        // A kept notification ends the wait here: a receive that could complete at once would
        // still go through the runtime's queue.
        if (signal_.try_receive([](boost::system::error_code) {})) co_return;
        auto [ec] = co_await signal_.async_receive(boost::asio::as_tuple(boost::asio::use_awaitable));
        (void)ec;
        // The thread woke for this task: a chore that may be done early rides along.
        early_->awake();
    }
    // False when the deadline has passed. The timer stays armed across waits for the same
    // deadline, so a loop woken often before its deadline sets no timer per wait.
    Task<bool> wait_until(Clock::time_point deadline) {
        if (deadline == Clock::time_point::max()) {
            co_await wait();
            co_return true;
        }
        if (signal_.try_receive([](boost::system::error_code) {})) co_return true;
        if (deadline <= Clock::now()) co_return false;
        arm(deadline);
        co_await wait();
        co_return Clock::now() < deadline;
    }

    // The same, and from `early` on (at once when it has passed) the wait also ends at the first
    // wake-up of this runtime for anything else (see early_wakes): a chore due at `deadline` that
    // may be done a little sooner costs the thread no wake-up of its own while other work keeps
    // it waking.
    Task<bool> wait_until(Clock::time_point deadline, Clock::time_point early) {
        if (early >= deadline) co_return co_await wait_until(deadline);
        if (signal_.try_receive([](boost::system::error_code) {})) co_return true;
        const auto now = Clock::now();
        if (deadline <= now) co_return false;
        arm(deadline);
        early_->open(slot_, early);
        auto [ec] = co_await signal_.async_receive(boost::asio::as_tuple(boost::asio::use_awaitable));
        (void)ec;
        early_->close(slot_);
        // No awake() here: two such waits would otherwise keep waking each other while both are
        // open, and the runtime would never sleep.
        co_return Clock::now() < deadline;
    }

    const std::shared_ptr<detail::WakeSlot>& slot() const { return slot_; }

private:
    void arm(Clock::time_point deadline) {
        bool later = false;
        {
            std::lock_guard lock(slot_->mutex);
            if (slot_->armed == deadline) return;
            later = slot_->armed != Clock::time_point::max() && slot_->armed < deadline;
            slot_->armed = deadline;
        }
        timer_.expires_at(deadline);
        // Holds the slot weakly: a timer that fires after its waker is gone touches nothing.
        timer_.async_wait([slot = std::weak_ptr<detail::WakeSlot>(slot_), deadline](boost::system::error_code ec) {
            if (ec) return;
            if (auto held = slot.lock()) held->fire(deadline);
        });
        if (later) reset_wake_up();
    }

    // Asio sets the reactor's wake-up only when a timer becomes the first of its queue. A wait
    // moved later (a session's packet tick, a writer's quiet interval, pushed on by every packet)
    // leaves it set for the old deadline, and the thread would wake then for nothing: ten times a
    // second for a steady stream.
    void reset_wake_up() {
        // Ever earlier, so that it is the first of its queue whatever other wakers left there, and
        // so far off that it never comes due.
        reset_.expires_at(Clock::time_point::max() - Clock::now().time_since_epoch());
        reset_.async_wait([](boost::system::error_code) {});
    }

    detail::Signal signal_;
    boost::asio::steady_timer timer_;
    detail::ResetTimer reset_;
    std::shared_ptr<detail::WakeSlot> slot_;
    detail::EarlyWakes* early_ = nullptr;
};

using WakerPtr = std::shared_ptr<Waker>;

// The early wake-ups of the runtime of `executor`. Work that no Waker wait resumes (a socket's
// completion, say) calls awake() on it: the waits that may end early from then on end (see
// Waker::wait_until with an opening). Looked up once and kept: the lookup takes a lock.
inline detail::EarlyWakes& early_wakes(const Executor& executor) {
    return boost::asio::use_service<detail::EarlyWakes>(boost::asio::query(executor, boost::asio::execution::context));
}

namespace detail {

// Wakers to notify on a change, held weakly; expired ones are pruned as they are met.
// Notified under the owner's lock: a slot's lock is never held while taking another.
class WakerList {
public:
    void add(const WakerPtr& waker) {
        const auto& slot = waker->slot();
        for (auto& w : list_) {
            auto held = w.lock();
            if (held == slot) return;
            if (!held) {
                w = slot;
                return;
            }
        }
        list_.push_back(slot);
    }
    void notify_all() {
        std::erase_if(list_, [](const std::weak_ptr<WakeSlot>& w) {
            auto held = w.lock();
            if (!held) return true;
            held->notify();
            return false;
        });
    }

private:
    std::vector<std::weak_ptr<WakeSlot>> list_;
};

// A queue that reuses its storage: steady traffic allocates nothing.
template <class T>
class Ring {
public:
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    void push(T&& value) {
        if (count_ == slots_.size()) grow();
        slots_[(head_ + count_) % slots_.size()].emplace(std::move(value));
        ++count_;
    }
    T pop() {
        auto& slot = slots_[head_];
        T out = std::move(*slot);
        slot.reset();
        head_ = (head_ + 1) % slots_.size();
        --count_;
        return out;
    }
    void clear() {
        while (count_ != 0) (void)pop();
    }

private:
    void grow() {
        std::vector<std::optional<T>> bigger(std::max<std::size_t>(4, slots_.size() * 2));
        for (std::size_t i = 0; i < count_; ++i) bigger[i] = std::move(slots_[(head_ + i) % slots_.size()]);
        slots_.swap(bigger);
        head_ = 0;
    }
    std::vector<std::optional<T>> slots_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

// Items that tell how much audio they carry, found by `audio_length(item)`: their receiver may
// hold its wake-ups back until enough of it is queued.
template <class T>
concept TimedItem = requires(const T& item) {
    { audio_length(item) } -> std::convertible_to<Clock::duration>;
};

template <class T>
struct ChannelState {
    explicit ChannelState(std::size_t cap) : capacity(cap) {}
    std::mutex mutex;
    Ring<T> queue;
    const std::size_t capacity;  // 0: unbounded
    std::size_t senders = 1;
    bool closed = false;  // by the receiver: no further sends
    WakerList receiver_wakers;
    WakerList room_wakers;
    // Timed items only: the audio queued, and how much of it the receiver waits for before it
    // wants waking (zero: every item wakes it). Senders that relay to it watch its changes.
    Clock::duration queued_length{};
    Clock::duration wake_length{};
    WakerList demand_wakers;
    // A sender was told the receiver has all it waits for queued.
    bool demand_met_seen = false;
    // A receiver asleep with nothing queued and nothing of its own left may let a sender do its
    // step in its place, which spares the wake-up and the hop through the runtime. The step says
    // whether the receiver may sleep on; when not, it has kept what it could not finish and is
    // woken for it.
    std::function<bool(T&)> in_place;
    bool parked = false;
    bool serving = false;  // a sender runs the step: the receiver takes nothing meanwhile

    bool full() const { return capacity != 0 && queue.size() >= capacity; }

    void push(T&& value) {
        if constexpr (TimedItem<T>) queued_length += audio_length(value);
        queue.push(std::move(value));
    }
    T pop() {
        T value = queue.pop();
        if constexpr (TimedItem<T>) queued_length = queue.empty() ? Clock::duration{} : queued_length - audio_length(value);
        return value;
    }
    // After a push: the receiver is woken once it has the audio it waits for, and before the
    // channel is half full whatever it waits for, so a held-back queue never overflows.
    void pushed() {
        if (queued_length >= wake_length || (capacity != 0 && 2 * queue.size() >= capacity)) receiver_wakers.notify_all();
    }
};

}  // namespace detail

enum class TrySend : std::uint8_t { Sent, Full, Closed };
// What a poll or a timed receive found: an item, nothing yet (or the time ran out), or the end.
enum class Poll : std::uint8_t { Item, Empty, Closed };

template <class T>
class Receiver;

// The sending end of a channel. Copies count as further senders; the receiver sees the end
// once every sender is gone and what they sent is received.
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
        {
            std::lock_guard lock(state_->mutex);
            if (--state_->senders == 0) state_->receiver_wakers.notify_all();
        }
        state_.reset();
    }
    explicit operator bool() const { return state_ != nullptr; }

    // Never waits; the value is moved from only when it was queued.
    TrySend try_send(T& value) const {
        if (!state_) return TrySend::Closed;
        std::unique_lock lock(state_->mutex);
        if (state_->closed) return TrySend::Closed;
        if (state_->parked && !state_->serving && state_->queue.empty() && state_->in_place) {
            // Nothing queued ahead of it and nobody else taking: order is kept.
            state_->serving = true;
            state_->parked = false;
            lock.unlock();
            const bool sleeps_on = state_->in_place(value);
            lock.lock();
            state_->serving = false;
            state_->parked = sleeps_on && state_->queue.empty() && !state_->closed;
            if (!sleeps_on || !state_->queue.empty()) state_->receiver_wakers.notify_all();
            return TrySend::Sent;
        }
        if (state_->full()) return TrySend::Full;
        state_->push(std::move(value));
        state_->pushed();
        return TrySend::Sent;
    }
    TrySend try_send(T&& value) const { return try_send(value); }

    // Waits for room; false (the value dropped) when the channel refuses it.
    Task<bool> send(T value) const { return send_until(std::move(value), Clock::time_point::max(), nullptr, {}); }
    // Waits at most `limit` for room; false when the value was dropped.
    Task<bool> send_for(T value, Clock::duration limit) const {
        return send_until(std::move(value), Clock::now() + limit, nullptr, {});
    }
    // The same, and false when `abandon` answers true on a wake-up of `waker` (which the caller
    // also attaches to what it watches).
    Task<bool> send(T value, WakerPtr waker, std::function<bool()> abandon) const {
        return send_until(std::move(value), Clock::time_point::max(), std::move(waker), std::move(abandon));
    }

    // The receiver closed its end or is gone.
    bool is_closed() const {
        if (!state_) return true;
        std::lock_guard lock(state_->mutex);
        return state_->closed;
    }
    // How much more audio the receiver waits for before it wants waking: zero when it wants
    // every item, the longest duration when nobody receives.
    Clock::duration wake_shortfall() const
        requires detail::TimedItem<T>
    {
        if (!state_) return Clock::duration::max();
        std::lock_guard lock(state_->mutex);
        if (state_->closed) return Clock::duration::max();
        state_->demand_met_seen = state_->wake_length <= state_->queued_length;
        if (!state_->demand_met_seen) return state_->wake_length - state_->queued_length;
        return Clock::duration{};
    }
    // `waker` is woken when the receiver changes how much audio it waits for.
    void watch_demand(const WakerPtr& waker) const
        requires detail::TimedItem<T>
    {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        state_->demand_wakers.add(waker);
    }

private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel(std::size_t capacity);
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    // A copy of the sender is a parameter so it lives in the frame: the send counts as a sender
    // until it ends, even when the handle it came from is released first.
    static Task<bool> send_in(Sender self, T value, Clock::time_point deadline, WakerPtr waker,
                              std::function<bool()> abandon) {
        const auto& state = self.state_;
        if (!state) co_return false;
        for (;;) {
            if (abandon && abandon()) co_return false;
            {
                std::lock_guard lock(state->mutex);
                if (state->closed) co_return false;
                if (!state->full()) {
                    state->push(std::move(value));
                    state->pushed();
                    co_return true;
                }
            }
            // Only a send that must wait pays for a waker; it is re-checked once attached.
            if (!waker) waker = Waker::make(co_await boost::asio::this_coro::executor);
            {
                std::lock_guard lock(state->mutex);
                if (state->closed) co_return false;
                if (!state->full()) continue;
                state->room_wakers.add(waker);
            }
            const bool woken = co_await waker->wait_until(deadline);
            if (!woken && Clock::now() >= deadline) {
                std::lock_guard lock(state->mutex);
                if (state->closed || state->full()) co_return false;
                state->push(std::move(value));
                state->pushed();
                co_return true;
            }
        }
    }
    Task<bool> send_until(T value, Clock::time_point deadline, WakerPtr waker, std::function<bool()> abandon) const {
        return send_in(*this, std::move(value), deadline, std::move(waker), std::move(abandon));
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

// The one receiving end. Releasing it is close_and_discard().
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
        close_and_discard();
        state_.reset();
    }
    explicit operator bool() const { return state_ != nullptr; }

    // Refuses further sends; what is queued can still be received, then the end.
    void close_and_drain() { close(false); }
    // Refuses further sends and drops what is queued: the next receive sees the end.
    void close_and_discard() { close(true); }

    // The waker to notify when an item arrives or the channel ends.
    void set_waker(const WakerPtr& waker) {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        state_->receiver_wakers.add(waker);
    }

    // The step a sender may run in this receiver's place while it sleeps (see park); set before
    // the first park, from the runtime the senders run on.
    void serve_in_place(std::function<bool(T&)> step) {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        state_->in_place = std::move(step);
        state_->parked = false;
    }
    // Called right before a wait, after a poll found nothing and with nothing of the receiver's
    // own left to do: until the next poll, senders may run the step instead of queueing.
    void park() {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        state_->parked = state_->in_place && !state_->serving && state_->queue.empty() && !state_->closed;
    }

    // Whether the receiver may touch what its step keeps: false while a sender runs the step
    // (the sender wakes the receiver after it when there is anything left for it). On a runtime of
    // two threads the receiver can be woken meanwhile.
    bool own_turn() {
        if (!state_) return true;
        std::lock_guard lock(state_->mutex);
        state_->parked = false;
        return !state_->serving;
    }

    Poll poll(std::optional<T>& out) {
        if (!state_) return Poll::Closed;
        std::lock_guard lock(state_->mutex);
        state_->parked = false;
        // A sender is doing the step of an earlier item: what came after it waits its turn.
        if (state_->serving) return Poll::Empty;
        if (!state_->queue.empty()) {
            out.emplace(state_->pop());
            state_->room_wakers.notify_all();
            return Poll::Item;
        }
        return (state_->senders == 0 || state_->closed) ? Poll::Closed : Poll::Empty;
    }
    std::optional<T> try_receive() {
        std::optional<T> out;
        (void)poll(out);
        return out;
    }

    // The next item; nothing once the channel has ended.
    Task<std::optional<T>> receive() {
        const auto never = Clock::time_point::max();
        WakerPtr no_waker;
        auto r = co_await receive_until(never, no_waker);
        co_return std::move(r.second);
    }
    // The same with the caller's waker, which a loop keeps across receives.
    Task<std::optional<T>> receive(WakerPtr waker) {
        const auto never = Clock::time_point::max();
        auto r = co_await receive_until(never, std::move(waker));
        co_return std::move(r.second);
    }
    // (Item, value), (Closed, none), or (Empty, none) when the time ran out.
    Task<std::pair<Poll, std::optional<T>>> receive_for(Clock::duration limit) {
        return receive_until(Clock::now() + limit, nullptr);
    }
    // Without a waker of the caller's. A plain function: the empty waker it makes must not be a
    // temporary inside the caller's co_await.
    Task<std::pair<Poll, std::optional<T>>> receive_until(Clock::time_point deadline) {
        return receive_until(deadline, WakerPtr{});
    }
    Task<std::pair<Poll, std::optional<T>>> receive_until(Clock::time_point deadline, WakerPtr waker) {
        if (waker) set_waker(waker);
        for (;;) {
            std::optional<T> out;
            const Poll p = poll(out);
            if (p != Poll::Empty) co_return std::pair{p, std::move(out)};
            if (!waker) {
                // Attached before the re-poll, so an item sent in between still wakes it.
                waker = Waker::make(co_await boost::asio::this_coro::executor);
                set_waker(waker);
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

    // Holds the wake-ups back until `length` of audio is queued (zero: every item wakes the
    // receiver). Audio already queued that covers it wakes the receiver now.
    void wake_when_queued(Clock::duration length)
        requires detail::TimedItem<T>
    {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        // A sender that saw the demand met (and so relays every item) learns that it is open
        // again once the receiver has taken what it waited for, even at an unchanged length.
        const bool reopened = state_->demand_met_seen && state_->queued_length < length;
        if (length == state_->wake_length && !reopened) return;
        state_->wake_length = length;
        state_->demand_met_seen = false;
        state_->demand_wakers.notify_all();
        if (!state_->queue.empty() && state_->queued_length >= length) state_->receiver_wakers.notify_all();
    }

private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel(std::size_t capacity);
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    void close(bool discard) {
        if (!state_) return;
        detail::Ring<T> dropped;
        {
            std::lock_guard lock(state_->mutex);
            state_->closed = true;
            state_->parked = false;
            // The step may point into the receiver's task, which is ending.
            if (!state_->serving) state_->in_place = nullptr;
            if (discard) {
                std::swap(dropped, state_->queue);
                state_->queued_length = {};
            }
            state_->room_wakers.notify_all();
            state_->receiver_wakers.notify_all();
        }
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

// capacity 0: unbounded.
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity) {
    auto state = std::make_shared<detail::ChannelState<T>>(capacity);
    return {Sender<T>(state), Receiver<T>(state)};
}
template <class T>
std::pair<Sender<T>, Receiver<T>> make_bounded(std::size_t capacity) {
    return make_channel<T>(std::max<std::size_t>(capacity, 1));
}
template <class T>
std::pair<Sender<T>, Receiver<T>> make_unbounded() {
    return make_channel<T>(0);
}

// A channel whose receiving end is closed at once: every send is refused as closed.
template <class T>
Sender<T> closed_sender(std::size_t capacity) {
    auto [tx, rx] = make_channel<T>(capacity);
    rx.close_and_drain();
    return tx;
}

}  // namespace vokari::async
