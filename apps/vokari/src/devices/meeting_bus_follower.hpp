#pragma once
// "vokari-meeting-bus-follow": keeps the listen cable's capture open while the meeting bus is
// the listen source, reopening it every 750 ms while it cannot be opened or after it ended.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "devices/parker.hpp"
#include "vokari/core/result.hpp"
#include "vokari/engine/capture_sender.hpp"

namespace vokari::devices {

class MeetingBusFollower {
public:
    // Returns after the first open attempt.
    static Result<MeetingBusFollower, Error> spawn(std::shared_ptr<std::atomic<std::uint64_t>> wake_counter,
                                                   engine::BusForwardContext source);
    MeetingBusFollower(MeetingBusFollower&&) noexcept = default;
    MeetingBusFollower& operator=(MeetingBusFollower&&) noexcept = default;
    ~MeetingBusFollower() { stop(); }

    engine::CaptureStatus status() const;
    // Called after each change of the status, from the follower's thread.
    void on_change(std::function<void()> listener) { status_->changed.set(std::move(listener)); }
    void stop();

private:
    MeetingBusFollower() = default;
    std::shared_ptr<engine::SharedCaptureStatus> status_;
    std::shared_ptr<FollowerControl> control_;
    std::shared_ptr<std::atomic<std::uint64_t>> wake_counter_;
    std::thread thread_;
};

}  // namespace vokari::devices
