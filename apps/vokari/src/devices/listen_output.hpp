#pragma once
// The listen output: "vokari-output-follow" keeps the listen queue attached to the device the
// preference names ("default" or "uid:" + id), re-resolving it when the sound server's devices,
// the cable routes, the preference or the stream change (every 750 ms where no news comes).
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "devices/audio_devices.hpp"
#include "devices/cable_lookup.hpp"
#include "devices/parker.hpp"
#include "vokari/audio/change_hook.hpp"
#include "vokari/audio/device_news.hpp"
#include "vokari/audio/device_fault.hpp"
#include "vokari/audio/monitor.hpp"
#include "vokari/core/result.hpp"

namespace vokari::devices {

struct OutputStatus {
    std::string preference;
    std::string device_id;
    std::string label = "未找到";
    // The failure with its code, which the window words its line by (DeviceFault::of); its
    // message is what the logs print.
    std::optional<Error> error;
    std::uint64_t revision = 0;
    std::uint32_t sample_rate = 0;
    bool ready = false;
    bool operator==(const OutputStatus&) const = default;
};

class ListenOutputState {
public:
    OutputStatus status() const;
    // Stores and logs a record that differs from the held one (revision aside).
    void publish(OutputStatus record);
    audio::ChangeHook changed;

private:
    mutable std::mutex mutex_;
    OutputStatus status_;
};

// The interface language the output's lines on standard error are written in, as the window
// shows them; the follower runs before the window and on its own thread, so it is told.
void set_output_lines_english(bool english);

namespace audio_devices {
Result<void, Error> validate_listen_output_preference(const std::string& preference);
}

// How the follower finds and opens the output; the device code's functions by default.
struct OutputOpeners {
    std::function<Result<AudioDevice, Error>(const std::string&)> resolve = resolve_physical_output;
    std::function<Result<OpenedOutput, Error>(const std::string&, std::shared_ptr<audio::PlaybackQueue>,
                                              std::shared_ptr<audio::SpeakMonitor>)>
        open = open_physical_output;
    // What wakes the follower between its passes; empty, it looks again each period.
    audio::DeviceNews news = follower_news();
};

class ListenOutputControl {
public:
    // Validates the stored preference, starts the thread and waits for its first pass.
    static Result<std::shared_ptr<ListenOutputControl>, Error> start(std::string preference,
                                                                     std::shared_ptr<audio::PlaybackQueue> queue,
                                                                     std::shared_ptr<audio::SpeakMonitor> monitor,
                                                                     OutputOpeners openers = {},
                                                                     std::chrono::milliseconds period = kFollowPeriod);
    ~ListenOutputControl();

    Result<void, Error> set_preference(std::string preference);
    OutputStatus status() const { return state_->status(); }
    std::uint64_t passes() const { return control_->passes.load(); }
    // Called from the follower's thread after each published change.
    void on_change(std::function<void()> listener) { state_->changed.set(std::move(listener)); }

private:
    ListenOutputControl() = default;
    std::shared_ptr<ListenOutputState> state_;
    std::shared_ptr<std::mutex> preference_mutex_;
    std::shared_ptr<std::string> preference_;
    std::shared_ptr<FollowerControl> control_;
    std::thread thread_;
};

}  // namespace vokari::devices
