/*
 * Starts a thread and blocks the starter until the body sends its ready signal or lets go of it.
 * Both sides share a State through shared ownership, so it outlives whichever finishes first.
 */
#include "devices/follower_start.hpp"

#include <condition_variable>
#include <mutex>
#include <system_error>

#include "devices/texts.hpp"
#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/log.hpp"

namespace vokari::devices {

struct ReadySignal::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    bool signalled = false;
};

ReadySignal& ReadySignal::operator=(ReadySignal&& o) noexcept {
    if (this != &o) {
        // Dropping the old state without this would leave a starter waiting on it forever.
        finish(false);
        state_ = std::move(o.state_);
    }
    return *this;
}

ReadySignal::~ReadySignal() { finish(false); }

void ReadySignal::send() { finish(true); }

void ReadySignal::finish(bool signalled) {
    if (!state_) return;
    {
        std::lock_guard lock(state_->mutex);
        state_->done = true;
        state_->signalled = signalled;
    }
    state_->changed.notify_all();
    // Giving up the state makes the first finish the only one that counts: the destructor after a
    // send finds no state and cannot turn success into failure.
    state_.reset();
}

Result<std::thread, Error> start_follower(const std::string& name, const std::string& label,
                                          std::function<void(ReadySignal)> body) {
    auto state = std::make_shared<ReadySignal::State>();
    std::thread thread;
    try {
        thread = spawn_guarded(
            name,
            [body = std::move(body), state]() mutable {
                // The signal is released with the body's frame, also when the body fails.
                body(ReadySignal(state));
            },
            [label](const std::string& text) { log::err(label + " exited: " + text); });
    } catch (const std::system_error& e) {
        return Err(ErrorCode::Devices, label + ": " + e.what());
    }
    std::unique_lock lock(state->mutex);
    // The predicate covers a signal that arrived before the wait began.
    state->changed.wait(lock, [&] { return state->done; });
    if (!state->signalled) {
        lock.unlock();
        // Destroying a joinable std::thread would terminate the process.
        thread.detach();
        return Err(ErrorCode::Devices, label + " exited during initialization");
    }
    return thread;
}

void join_follower(std::thread& thread) {
    if (!thread.joinable()) return;
    // A thread cannot join itself, so it is detached and ends on its own.
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
    } else {
        thread.join();
    }
}

}  // namespace vokari::devices
