#pragma once
// The stops of meetings still being finished with the service, counted process-wide: a new
// meeting waits for them before it creates its own run.
#include <string>
#include <vector>

#include "rtc_meeting/control_link.hpp"
#include "vokari/rtc_desktop/slot_commands.hpp"

namespace vokari::account::rtc {

// What a stopped meeting's run leaves to finish. Giving it up (release, or dropping it) leaves
// the joined slots in order, revokes the client lease and, when counted, lowers the count.
class StopJob {
public:
    StopJob() = default;
    StopJob(std::vector<rtc_desktop::SharedSlot> slots, ControlLink control, std::string meeting_key, bool counted);
    // A job that only counts (no slots, no lease).
    static StopJob counted() { return StopJob({}, nullptr, {}, true); }
    ~StopJob();
    StopJob(StopJob&& other) noexcept;
    StopJob& operator=(StopJob&&) = delete;
    StopJob(const StopJob&) = delete;
    StopJob& operator=(const StopJob&) = delete;
    void release();

private:
    std::vector<rtc_desktop::SharedSlot> slots_;
    ControlLink control_;
    std::string meeting_key_;
    bool counted_ = false;
    bool held_ = false;
};

// Counted stops whose job is still held.
int stops_in_flight();

}  // namespace vokari::account::rtc
