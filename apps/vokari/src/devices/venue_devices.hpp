#pragma once
// The venue's devices: the check at the start of a run, and its speakers and capture, opened
// on a private controller per call (or, in RTC mode, partly on the SDK's own devices).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devices/audio_devices.hpp"
#include "vokari/core/error_code.hpp"

namespace vokari::devices {

// The device check's answer for a venue microphone that is not listed.
inline constexpr std::string_view kVenueMicrophoneMissing = "所选会场麦克风不可用，请重新选择";

struct VenueOutput {
    std::string speaker_id;  // a bare endpoint id
    std::shared_ptr<audio::PlaybackQueue> queue;
};

// The run is current while the counter holds its generation and the stop flag is clear.
struct VenueRunGuard {
    std::shared_ptr<std::atomic<std::uint64_t>> generation;
    std::uint64_t run_generation = 0;
    std::shared_ptr<std::atomic<bool>> stop;
    Result<void, Error> check() const;
};

struct VenueDeviceRequest {
    std::string input;
    std::vector<VenueOutput> outputs;
    std::optional<std::vector<AudioStream>> speakers;
    async::Sender<audio::CaptureBlock> destination;
    VenueRunGuard guard;
    bool rtc_mode = false;
    // The RTC owner of the installation, asked for only in RTC mode.
    std::function<Result<std::shared_ptr<RtcAudioOwner>, Error>()> rtc_owner;
};

struct VenueStreams {
    AudioStream capture;
    std::vector<AudioStream> speakers;
};

// Why a venue run's devices did not open, as the run is to tell it: the check's finding under its
// code, the RTC SDK owner's refusal under the owner's own code (no words), anything else a device
// failure (AudioDeviceFailed) with the words it came in, never the connection.
Error venue_device_failure(const Error& error);

namespace venue_session {
Result<void, Error> validate_devices(const std::string& input, const std::vector<VenueOutput>& outputs);
Result<VenueStreams, Error> open_devices(VenueDeviceRequest request);
}  // namespace venue_session

}  // namespace vokari::devices
