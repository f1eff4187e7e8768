#pragma once
// "vokari-microphone-follow": owns the speak direction's microphone stream. Each selection gets
// a request id; a result that belongs to an older request is closed and never published. Between
// selections it sleeps until the devices or its stream tell of a change (every period where no
// news comes).
#include <atomic>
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
#include "vokari/audio/device_fault.hpp"
#include "vokari/core/channel.hpp"
#include "vokari/core/result.hpp"

namespace vokari::devices {

struct MicrophoneState {
    std::optional<std::string> selection;
    // The failure with its code; its message is what the logs print.
    std::optional<Error> error;
    std::uint64_t request_id = 0;
    std::uint64_t lost_count = 0;
    std::uint64_t revision = 0;
    bool ready = false;
    bool operator==(const MicrophoneState&) const = default;
};

struct MicrophoneCommand {
    std::optional<std::string> selection;
    std::uint64_t request_id = 0;
    // Only a wake-up (device news, the stream's end, the follower's end): the selection stays.
    bool look_again = false;
};

// The state behind the follower's mutex.
class MicrophoneStateCell {
public:
    MicrophoneState snapshot() const;
    // Drops a record whose request is no longer the latest; stores and logs a changed one.
    void publish(const std::atomic<std::uint64_t>& latest, MicrophoneState record, bool lost);
    audio::ChangeHook changed;

private:
    friend class MicrophoneFollower;
    mutable std::mutex mutex_;
    MicrophoneState state_;
};

// How the follower opens a selection; the device code's `open_speak_input` by default.
using MicrophoneOpener = std::function<Result<AudioStream, Error>(const std::string&, MicrophoneCaptureConsumer)>;

class MicrophoneFollower {
public:
    static Result<std::shared_ptr<MicrophoneFollower>, Error> spawn(async::Sender<audio::CaptureBlock> engine,
                                                                    MicrophoneOpener opener = open_speak_input,
                                                                    std::chrono::milliseconds period = kFollowPeriod,
                                                                    audio::DeviceNews news = follower_news());
    ~MicrophoneFollower();

    // The request id that now applies.
    Result<std::uint64_t, Error> send_command(std::optional<std::string> selection);
    MicrophoneState status() const { return state_->snapshot(); }
    std::uint64_t passes() const { return control_->passes.load(); }
    // Called after each change, from the thread that made it.
    void on_change(std::function<void()> listener) { state_->changed.set(std::move(listener)); }

private:
    MicrophoneFollower() = default;
    std::shared_ptr<MicrophoneStateCell> state_;
    std::shared_ptr<FollowerControl> control_;
    audio::GenerationCell latest_;
    std::optional<vokari::Sender<MicrophoneCommand>> commands_;
    std::thread thread_;
};

}  // namespace vokari::devices
