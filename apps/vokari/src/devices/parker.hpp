#pragma once
// A follower thread's park: waits for an unpark (or up to a period), and keeps an unpark that
// comes before the park so it is not lost.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vokari::devices {

class Parker {
public:
    void park_for(std::chrono::milliseconds period) {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, period, [&] { return token_; });
        token_ = false;
    }
    void park() {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return token_; });
        token_ = false;
    }
    void unpark() {
        {
            std::lock_guard lock(mutex_);
            token_ = true;
        }
        wake_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool token_ = false;
};

// The flag and park a follower's owner uses to end it.
struct FollowerControl {
    std::atomic<bool> stop{false};
    Parker parker;
    // Passes the follower has ended, each before it waits for the next; for the tests, which
    // wait on it to see that a pass changed nothing.
    std::atomic<std::uint64_t> passes{0};
    void request_stop() {
        stop.store(true);
        parker.unpark();
    }
};

inline constexpr std::chrono::milliseconds kFollowPeriod{750};

}  // namespace vokari::devices
