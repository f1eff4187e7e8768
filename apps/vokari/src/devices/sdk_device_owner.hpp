#pragma once
// The device code's RTC owner over the bridge's owner thread: in SDK-device mode the SDK's own
// playout and recording devices stand in for the sound server's, for the listen output, the
// microphone and a venue run that has taken the devices over.
#include <functional>
#include <memory>
#include <string>

#include "devices/audio_devices.hpp"
#include "vokari/rtc_desktop/owner.hpp"

namespace vokari::devices {

class SdkDeviceOwner final : public RtcAudioOwner, public std::enable_shared_from_this<SdkDeviceOwner> {
public:
    // Gives the process's owner again, restarted when its thread has ended.
    using Renewal = std::function<Result<rtc_desktop::RtcOwner, Error>()>;

    SdkDeviceOwner(rtc_desktop::RtcOwner owner, Renewal renew) : owner_(std::move(owner)), renew_(std::move(renew)) {}

    Result<AudioStream, Error> open_sdk_playout_for(audio::DeviceSelection selection,
                                                    std::shared_ptr<audio::PlaybackQueue> queue,
                                                    std::shared_ptr<audio::SpeakMonitor> monitor) override;
    Result<AudioStream, Error> open_sdk_microphone(audio::DeviceSelection selection,
                                                   MicrophoneCaptureConsumer consumer) override;
    Result<AudioStream, Error> open_sdk_playout_default(audio::DeviceSelection selection,
                                                        std::shared_ptr<audio::PlaybackQueue> queue) override;
    Result<AudioStream, Error> open_sdk_recording(audio::DeviceSelection selection,
                                                  async::Sender<audio::CaptureBlock> destination) override;
    Result<std::shared_ptr<RtcAudioOwner>, Error> shared_or_start() override;

    const rtc_desktop::RtcOwner& owner() const { return owner_; }

private:
    Result<AudioStream, Error> open_playout(audio::DeviceSelection selection, std::shared_ptr<audio::PlaybackQueue> queue,
                                            std::shared_ptr<audio::SpeakMonitor> monitor, bool venue);
    Result<AudioStream, Error> open_recording(audio::DeviceSelection selection, audio::CaptureSink sink, bool venue);

    rtc_desktop::RtcOwner owner_;
    Renewal renew_;
};

// The process's shared owner as the device code's: its renewal restarts the one registered with
// the bridge, so the device code and the meetings never hold two owners.
std::shared_ptr<RtcAudioOwner> sdk_device_owner_of_process(rtc_desktop::RtcOwner owner);

}  // namespace vokari::devices
