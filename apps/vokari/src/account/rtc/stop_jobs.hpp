#pragma once
// The stops of meetings still being confirmed with the service, counted process-wide: a new
// meeting waits for them before it creates its own run.
#include <atomic>
#include <memory>

namespace vokari::account::rtc {

// Held by the task that finishes one stop; releasing it (or dropping it) lowers the count once.
class StopJob {
public:
    StopJob();
    ~StopJob();
    StopJob(StopJob&& other) noexcept;
    StopJob& operator=(StopJob&&) = delete;
    StopJob(const StopJob&) = delete;
    StopJob& operator=(const StopJob&) = delete;
    void release();

private:
    bool held_ = true;
};

// Stops whose job is still held.
int stops_in_flight();

}  // namespace vokari::account::rtc
