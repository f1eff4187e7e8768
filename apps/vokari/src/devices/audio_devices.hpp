#pragma once
// Device lists for the pickers and the cable code, the physical output and the speak input,
// and the slot that hands the devices to the RTC SDK when it owns them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vokari/audio/controller.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/core/async_channel.hpp"
#include "vokari/core/result.hpp"
#include "vokari/engine/device_filter.hpp"

namespace vokari::devices {

using audio::AudioDevice;
using audio::AudioStream;
using engine::translate::DeviceEntry;

DeviceEntry entry_from_device(const AudioDevice& device);

// The shared controller; the only way the device code reaches it, so that the RTC slot knows
// whether the devices were already used.
Result<audio::AudioController, Error> shared_controller();

// Hides the system's own and other vendors' virtual devices and every cable endpoint.
std::vector<AudioDevice> filter_devices(const std::vector<AudioDevice>& devices);

Result<std::vector<DeviceEntry>, Error> list_input_devices();
Result<std::vector<DeviceEntry>, Error> list_output_devices();
// As above; an error is logged ("VOKARI_DEVICES ...") and gives an empty list.
std::vector<DeviceEntry> output_devices_or_empty();
std::optional<AudioDevice> default_input_device();
std::optional<std::string> default_input_device_id();
// Unfiltered: capture when `capture` is true, else render.
Result<std::vector<AudioDevice>, Error> list_endpoints(bool capture);
// Unfiltered capture endpoints followed by unfiltered render endpoints.
Result<std::vector<AudioDevice>, Error> list_capture_endpoints();

// A new queue whose two buffering targets are 1000.
std::shared_ptr<audio::PlaybackQueue> playback_queue_with_default_buffering(std::size_t capacity);

// "default" or "uid:" + id among the filtered render devices.
Result<AudioDevice, Error> resolve_physical_output(const std::string& preference);
std::optional<std::string> default_physical_output();

struct OpenedOutput {
    AudioStream stream;
    std::uint32_t rate = 0;
};
Result<OpenedOutput, Error> open_physical_output(const std::string& endpoint_id,
                                                 std::shared_ptr<audio::PlaybackQueue> queue,
                                                 std::shared_ptr<audio::SpeakMonitor> monitor);

// What a microphone stream hands its blocks to: the engine's microphone channel, while the
// request id is still the latest one.
struct MicrophoneCaptureConsumer {
    async::Sender<audio::CaptureBlock> engine;
    audio::GenerationCell latest_request;
    std::uint64_t request_id = 0;
};

// "uid:" + id, or a device's exact friendly name, among the filtered capture devices.
Result<AudioStream, Error> open_speak_input(const std::string& preference, MicrophoneCaptureConsumer consumer);

// The RTC owner as far as the devices need it; the RTC client implements it.
class RtcAudioOwner {
public:
    virtual ~RtcAudioOwner() = default;
    virtual Result<AudioStream, Error> open_sdk_playout_for(audio::DeviceSelection selection,
                                                            std::shared_ptr<audio::PlaybackQueue> queue,
                                                            std::shared_ptr<audio::SpeakMonitor> monitor) = 0;
    virtual Result<AudioStream, Error> open_sdk_microphone(audio::DeviceSelection selection,
                                                           MicrophoneCaptureConsumer consumer) = 0;
    // The SDK's own devices, for the venue's first speaker and its capture.
    virtual Result<AudioStream, Error> open_sdk_playout_default(audio::DeviceSelection selection,
                                                                std::shared_ptr<audio::PlaybackQueue> queue) = 0;
    virtual Result<AudioStream, Error> open_sdk_recording(audio::DeviceSelection selection,
                                                          async::Sender<audio::CaptureBlock> destination) = 0;
    // This owner while it works, else a new one started with the same loader.
    virtual Result<std::shared_ptr<RtcAudioOwner>, Error> shared_or_start() = 0;
};

namespace audio_backend {
// Hands the devices to the RTC SDK; only before the first use of the shared controller, once.
Result<void, Error> init_rtc_audio(std::shared_ptr<RtcAudioOwner> owner);
// The owner, rebuilt when it failed; nothing while the devices are the controller's.
std::shared_ptr<RtcAudioOwner> rebuild_rtc_audio_if_idle();
}  // namespace audio_backend

#ifdef VOKARI_TEST_SEAMS
namespace test {
// Forgets the RTC slot and the record of the controller's first use.
void reset_backend_choice();
}  // namespace test
#endif

}  // namespace vokari::devices
