#pragma once
// Condition waits with a deadline, where time_point::max() means no deadline at all (a plain
// wait_until would convert it between clocks and overflow).
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vokari {

// Waits until `pred` holds or the deadline passes; returns `pred()` at the end.
template <class Clock, class Duration, class Pred>
bool wait_until_deadline(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                         const std::chrono::time_point<Clock, Duration>& deadline, Pred pred) {
    if (deadline == std::chrono::time_point<Clock, Duration>::max()) {
        cv.wait(lock, pred);
        return true;
    }
    return cv.wait_until(lock, deadline, pred);
}

}  // namespace vokari
