#pragma once
// SDK-device audio mode: the RTC SDK owns the microphone and the playout device. The SDK's
// playout thread asks for each 10 ms frame through the pull callback; the owner's commands open
// and release the SDK streams, select devices by name or id, and hand the devices to a venue run
// and back.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vokari/rtc_desktop/owner.hpp"

namespace vokari::rtc_desktop {

// The bridge's pull callback; the context is the owner's shared render slot. Never waits and
// never allocates: a command holding the slot costs one silent frame.
std::int32_t pull_callback(void* context, std::int16_t* frames, std::int32_t frame_count) noexcept;

// One float sample as the SDK's 16-bit sample: NaN and infinities are 0, the rest is clamped to
// [-1, 1], scaled by 32767 and rounded half away from zero.
std::int16_t to_sdk_sample(float x) noexcept;

constexpr std::uint32_t kPlayout = 0;
constexpr std::uint32_t kRecording = 1;

struct SdkDeviceKey {
    enum class By : std::uint8_t { Name, Id };
    By by = By::Name;
    std::string text;
};

struct SdkDeviceInfo {
    std::string name;
    std::string id;
    std::uint32_t rate = 48000;
    std::uint16_t channels = 2;
    bool output = true;
};

// Owner-thread step: lists the direction's devices, takes the one device whose name (or id)
// equals the key, switches the io off and selects it. The io stays off until the calling
// command applies it again.
Reply<SdkDeviceInfo> select_device(RtcBridgeState& state, std::uint32_t direction, const SdkDeviceKey& key);

class SdkStreamHandle;

// An opened SDK-device stream as its holder sees it; dropping the handle releases the stream.
struct SdkStream {
    SdkDeviceInfo device;
    std::shared_ptr<RtcLink> link;
    std::shared_ptr<SdkStreamHandle> handle;
};

class SdkStreamHandle {
public:
    SdkStreamHandle(RtcOwner owner, bool venue, std::uint32_t direction)
        : owner_(std::move(owner)), venue_(venue), direction_(direction) {}
    // Queues the release and does not wait for it.
    ~SdkStreamHandle();
    SdkStreamHandle(const SdkStreamHandle&) = delete;
    SdkStreamHandle& operator=(const SdkStreamHandle&) = delete;

private:
    RtcOwner owner_;
    bool venue_;
    std::uint32_t direction_;
};

// Command bodies (run them with RtcOwner::call or RtcOwner::async_call).
namespace sdk_command {

struct Opened {
    SdkDeviceInfo device;
    std::shared_ptr<RtcLink> link;
};

// The SDK playout plays `queue`, with the ear monitor mixed in when one is given; `venue` must
// be true exactly while a venue holds the devices. `status`, when given, is the holder's stream
// status: started with the stream, ended when the owner fails.
CommandBody<Opened> open_playout(SdkDeviceKey device, std::shared_ptr<audio::PlaybackQueue> queue, bool venue,
                                 std::shared_ptr<audio::SpeakMonitor> monitor = nullptr,
                                 std::shared_ptr<audio::StreamStatus> status = nullptr);
// The SDK recording device feeds `writer` through the tick.
CommandBody<Opened> open_recording(SdkDeviceKey device, std::shared_ptr<audio::CaptureWriter> writer, bool venue,
                                   std::shared_ptr<audio::StreamStatus> status = nullptr);
CommandBody<void> release_stream(bool venue, std::uint32_t direction);
CommandBody<void> stop_sdk_audio();
CommandBody<void> restore_venue_hardware();

}  // namespace sdk_command

// The stream as its holder keeps it: the device, the link, and the handle whose drop releases it.
SdkStream sdk_device_stream(const RtcOwner& owner, std::uint32_t direction, sdk_command::Opened opened, bool venue);

}  // namespace vokari::rtc_desktop
