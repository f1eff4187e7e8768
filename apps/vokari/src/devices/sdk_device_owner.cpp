/*
 * Opens playout and recording devices through the RTC owner and returns them as ordinary
 * AudioStream objects. Each open sends the owner a command that carries a fresh status, then
 * stream_of wraps the reply with a closer that undoes it. Playout gives the owner the caller's
 * queue directly, while recording puts a capture worker between the owner's writer and the sink
 * that forwards the blocks. Once the owner has ended, shared_or_start builds a new object around a
 * renewed owner and leaves this one as it is.
 */
#include "devices/sdk_device_owner.hpp"

#include "devices/texts.hpp"
#include "vokari/audio/capture.hpp"
#include "vokari/audio/forwarders.hpp"
#include "vokari/rtc_desktop/rtc_audio_engine.hpp"
#include "vokari/rtc_desktop/sdk_audio.hpp"

namespace vokari::devices {

namespace {

// About five seconds of 1024-sample chunks at 48 kHz mono.
constexpr std::size_t kCaptureChunks = 256;

// Any kind other than Id is looked up by name, so `text` has to hold whichever of the two the kind
// says.
rtc_desktop::SdkDeviceKey key_of(const audio::DeviceSelection& selection) {
    return {selection.kind == audio::DeviceSelection::Kind::Id ? rtc_desktop::SdkDeviceKey::By::Id
                                                               : rtc_desktop::SdkDeviceKey::By::Name,
            selection.text};
}

// The SDK stream as an AudioStream: releasing it stops the capture worker (if any) and queues
// the stream's release on the owner thread, ahead of any later hand-back of the devices. Its
// status is the one the owner ends when it fails.
AudioStream stream_of(rtc_desktop::SdkStream sdk, audio::DeviceDirection direction,
                      std::shared_ptr<audio::CaptureWorker> worker, std::shared_ptr<audio::StreamStatus> status) {
    // These fields are copied while `sdk` is still whole; it is moved into `held` further down.
    AudioDevice device;
    device.id = sdk.device.id;
    device.name = sdk.device.name;
    device.rate = sdk.device.rate;
    device.channels = sdk.device.channels;
    device.direction = direction;
    // Null for playout, which has no capture worker.
    auto stats = worker ? worker->stats() : nullptr;
    auto held = std::make_shared<rtc_desktop::SdkStream>(std::move(sdk));
    // Stopped is stored before the listeners are told, so one that reads the state when called
    // finds the final value. The closer keeps its own references to the worker and the status,
    // which therefore last as long as it does.
    auto closer = [held, worker, status]() mutable {
        if (worker) worker->stop();
        held->handle.reset();
        status->state.store(audio::StreamState::Stopped);
        status->ended.tell();
    };
    // Copied first because `device` is moved in the call below, and C++ does not fix the order in
    // which arguments are evaluated.
    const std::uint32_t rate = device.rate;
    const std::uint16_t channels = device.channels;
    return AudioStream(std::move(device), std::move(status), 0, std::nullopt, std::move(closer), rate, channels,
                       std::move(stats));
}

}  // namespace

// A null monitor is passed on as it is; open_sdk_playout_default relies on that.
Result<AudioStream, Error> SdkDeviceOwner::open_playout(audio::DeviceSelection selection,
                                                        std::shared_ptr<audio::PlaybackQueue> queue,
                                                        std::shared_ptr<audio::SpeakMonitor> monitor, bool venue) {
    auto status = std::make_shared<audio::StreamStatus>();
    auto opened = owner_.call(
        rtc_desktop::sdk_command::open_playout(key_of(selection), std::move(queue), venue, std::move(monitor), status));
    if (!opened) return Err(rtc_owner_failure(opened.error(), rtc_desktop::reply_text(opened.error())));
    // `venue` goes into the open command and again into the wrapped stream, and the two must carry
    // the same value.
    return stream_of(rtc_desktop::sdk_device_stream(owner_, rtc_desktop::kPlayout, std::move(opened).value(), venue),
                     audio::DeviceDirection::Output, nullptr, std::move(status));
}

// The worker is started before the device is requested, because the command needs the worker's
// writer. At 48000 Hz mono a 10 ms block is 480 samples and a 20 ms block is 960, so two blocks
// from the owner make one for the sink.
Result<AudioStream, Error> SdkDeviceOwner::open_recording(audio::DeviceSelection selection, audio::CaptureSink sink,
                                                          bool venue) {
    // The owner's beat writes the SDK's 10 ms blocks; a worker of our own re-cuts them into the
    // 20 ms blocks every capture consumer expects.
    auto spawned = audio::cubeb_backend::spawn_capture_thread(1, 48000, kCaptureChunks, audio::ClientLease{}, std::move(sink));
    if (!spawned) return Err(std::move(spawned).error());
    auto worker = std::make_shared<audio::CaptureWorker>(std::move(spawned).value());
    // The writing end passes to the owner while the worker stays on this side, to be stopped by
    // the stream's closer.
    auto writer = std::make_shared<audio::CaptureWriter>(worker->take_writer());
    auto status = std::make_shared<audio::StreamStatus>();
    auto opened =
        owner_.call(rtc_desktop::sdk_command::open_recording(key_of(selection), std::move(writer), venue, status));
    if (!opened) return Err(rtc_owner_failure(opened.error(), rtc_desktop::reply_text(opened.error())));
    // Handing over the worker ties it to the stream: closing the stream stops the worker before
    // the device handle is released.
    return stream_of(rtc_desktop::sdk_device_stream(owner_, rtc_desktop::kRecording, std::move(opened).value(), venue),
                     audio::DeviceDirection::Input, std::move(worker), std::move(status));
}

Result<AudioStream, Error> SdkDeviceOwner::open_sdk_playout_for(audio::DeviceSelection selection,
                                                                std::shared_ptr<audio::PlaybackQueue> queue,
                                                                std::shared_ptr<audio::SpeakMonitor> monitor) {
    return open_playout(std::move(selection), std::move(queue), std::move(monitor), false);
}

Result<AudioStream, Error> SdkDeviceOwner::open_sdk_microphone(audio::DeviceSelection selection,
                                                               MicrophoneCaptureConsumer consumer) {
    // Takes the request's id along with the shared counter of the latest request, so that blocks
    // of an older selection can be told from current ones. The sink holds the forwarder by shared
    // pointer, so copies of the sink use the same one.
    auto forwarder = std::make_shared<audio::MicForwarder>(std::move(consumer.engine), std::move(consumer.latest_request),
                                                           consumer.request_id);
    return open_recording(std::move(selection), [forwarder](audio::CaptureBlock block) { forwarder->forward(std::move(block)); },
                          false);
}

Result<AudioStream, Error> SdkDeviceOwner::open_sdk_playout_default(audio::DeviceSelection selection,
                                                                    std::shared_ptr<audio::PlaybackQueue> queue) {
    return open_playout(std::move(selection), std::move(queue), nullptr, true);
}

Result<AudioStream, Error> SdkDeviceOwner::open_sdk_recording(audio::DeviceSelection selection,
                                                              async::Sender<audio::CaptureBlock> destination) {
    // Gets just the destination: these blocks belong to no microphone request, so there is no id
    // to compare.
    auto forwarder = std::make_shared<audio::VenueForwarder>(std::move(destination));
    return open_recording(std::move(selection), [forwarder](audio::CaptureBlock block) { forwarder->forward(std::move(block)); },
                          true);
}

// A live owner gives back this same object, which must already be held by a shared_ptr, or
// shared_from_this throws.
Result<std::shared_ptr<RtcAudioOwner>, Error> SdkDeviceOwner::shared_or_start() {
    if (!owner_.ended()) return std::shared_ptr<RtcAudioOwner>(shared_from_this());
    // Without a renew function the ended owner is asked for its successor instead.
    auto renewed = renew_ ? renew_() : owner_.shared_or_start();
    if (!renewed) return Err(rtc_owner_failure(renewed.error(), rtc_desktop::reply_text(renewed.error())));
    // The renewed owner may have ended as well by now; that is reported as an error instead of
    // being wrapped in a new object.
    if (renewed->ended()) return Err(rtc_owner_failure(ErrorCode::RtcOwnerClosed));
    // The renew function is copied along, so the new object can be replaced in the same way later.
    // Callers have to go on with the returned object, since this one keeps its ended owner.
    return std::shared_ptr<RtcAudioOwner>(std::make_shared<SdkDeviceOwner>(std::move(renewed).value(), renew_));
}

// The renew function captures nothing and asks for the process's owner at the moment of renewal,
// which shared_or_start does only after the present one has ended. No owner at that point becomes
// RtcAudioNotConfigured.
std::shared_ptr<RtcAudioOwner> sdk_device_owner_of_process(rtc_desktop::RtcOwner owner) {
    return std::make_shared<SdkDeviceOwner>(std::move(owner), []() -> Result<rtc_desktop::RtcOwner, Error> {
        auto current = rtc_desktop::rebuild_rtc_audio_if_idle();
        if (!current) return Err(Error(ErrorCode::RtcAudioNotConfigured));
        return std::move(*current);
    });
}

}  // namespace vokari::devices
