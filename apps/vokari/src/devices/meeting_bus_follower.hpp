#pragma once
// "vokari-meeting-bus-follow": keeps the listen cable's capture open while the meeting bus is
// the listen source, opening it again when the devices, the cable routes or its stream's end
// tell of a change (every 750 ms where no news comes).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "devices/cable_lookup.hpp"
#include "devices/parker.hpp"
#include "vokari/core/result.hpp"
#include "vokari/engine/capture_sender.hpp"

namespace vokari::devices {

class MeetingBusFollower {
public:
    // Returns after the first open attempt.
    static Result<MeetingBusFollower, Error> spawn(std::shared_ptr<std::atomic<std::uint64_t>> wake_counter,
                                                   engine::BusForwardContext source,
                                                   audio::DeviceNews news = follower_news());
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
