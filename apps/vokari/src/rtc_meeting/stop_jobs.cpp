#include "rtc_meeting/stop_jobs.hpp"

#include <atomic>

namespace vokari::account::rtc {
namespace {
std::atomic<int> g_stops_in_flight{0};
}

StopJob::StopJob(std::vector<rtc_desktop::SharedSlot> slots, ControlLink control, std::string meeting_key, bool counted)
    : slots_(std::move(slots)), control_(std::move(control)), meeting_key_(std::move(meeting_key)), counted_(counted),
      held_(true) {
    if (counted_) g_stops_in_flight.fetch_add(1);
}

StopJob::~StopJob() { release(); }

StopJob::StopJob(StopJob&& other) noexcept
    : slots_(std::move(other.slots_)), control_(std::move(other.control_)), meeting_key_(std::move(other.meeting_key_)),
      counted_(other.counted_), held_(other.held_) {
    other.held_ = false;
}

void StopJob::release() {
    if (!held_) return;
    held_ = false;
    // Dropping the last reference to a slot leaves it.
    for (auto& slot : slots_) slot.reset();
    slots_.clear();
    if (control_) {
        auto guard = control_->lock();
        if (!guard.poisoned()) (void)guard->revoke(meeting_key_);
    }
    if (counted_) g_stops_in_flight.fetch_sub(1);
}

int stops_in_flight() { return g_stops_in_flight.load(); }

}  // namespace vokari::account::rtc
