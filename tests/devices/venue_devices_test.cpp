#include <gtest/gtest.h>

#include "devices/texts.hpp"
#include "devices/venue_devices.hpp"
#include "pulse_admin.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/core/error_code.hpp"

namespace vokari::devices {
namespace {

class VenueDevices : public ::testing::Test {
protected:
    void SetUp() override {
        if (!audio::test::have_sound_server()) GTEST_SKIP() << "PULSE_SERVER is not set";
    }
    static VenueOutput output(std::string id) { return {std::move(id), playback_queue_with_default_buffering(48000)}; }
};

TEST_F(VenueDevices, TheCheckRefusesCablesMissingAndSharedSpeakers) {
    struct Case {
        std::string input;
        std::vector<std::string> speakers;
        std::string error;  // empty: accepted
        ErrorCode code = ErrorCode::None;  // what the window decides on, named by the error's kind
    };
    using C = ErrorCode;
    const std::vector<Case> cases = {
        {"uid:test_mic", {"headset_a", "headset_b"}, ""},
        {"Test Microphone", {}, ""},
        {"uid:vb_cable_output", {"headset_a"}, "所选会场麦克风不可用，请重新选择", C::VenueMicrophoneUnavailable},
        {"No Such Mic", {"headset_a"}, "所选会场麦克风不可用，请重新选择", C::VenueMicrophoneUnavailable},
        {"uid:test_mic", {"vb_cable_input"}, "selected venue speaker is unavailable", C::VenueSpeakerUnavailable},
        {"uid:test_mic", {"headset_a", "headset_a"}, "each venue output requires a different physical speaker",
         C::VenueSpeakersShared},
        {"uid:test_mic", {"headset_a", "missing", "headset_a"}, "selected venue speaker is unavailable",
         C::VenueSpeakerUnavailable},
    };
    for (const auto& c : cases) {
        std::vector<VenueOutput> outputs;
        for (const auto& s : c.speakers) outputs.push_back(output(s));
        auto r = venue_session::validate_devices(c.input, outputs);
        if (c.error.empty()) {
            EXPECT_TRUE(r.has_value()) << c.input << ": " << r.error().message;
        } else {
            ASSERT_FALSE(r.has_value()) << c.input;
            EXPECT_EQ(r.error().message, c.error) << c.input;
            EXPECT_EQ(r.error().code, c.code) << c.input;
        }
    }
}

// How a run whose devices did not open fails, by what the failure carries: the check's findings
// under their own codes, the SDK owner's bare codes as they are, anything else as a device failure
// (never as the connection, whatever its words).
TEST(VenueDeviceFailures, AreToldByTheCodeTheyCarry) {
    struct Case {
        Error error;
        ErrorCode code;
        std::string text;  // what the run's record and log keep: the code, and the words after it
    };
    const std::vector<Case> cases = {
        {Error(ErrorCode::VenueSpeakerUnavailable, "selected venue speaker is unavailable"),
         ErrorCode::VenueSpeakerUnavailable, "VENUE_SPEAKER_UNAVAILABLE: selected venue speaker is unavailable"},
        {Error(ErrorCode::VenueMicrophoneUnavailable, "所选会场麦克风不可用，请重新选择"),
         ErrorCode::VenueMicrophoneUnavailable, "VENUE_MICROPHONE_UNAVAILABLE: 所选会场麦克风不可用，请重新选择"},
        {Error(ErrorCode::VenueSpeakersShared, "each venue output requires a different physical speaker"),
         ErrorCode::VenueSpeakersShared, "VENUE_SPEAKERS_SHARED: each venue output requires a different physical speaker"},
        // the SDK owner's bare codes are told as they are, with no words
        {rtc_owner_failure(ErrorCode::RtcOwnerClosed), ErrorCode::RtcOwnerClosed, "RTC_OWNER_CLOSED"},
        {rtc_owner_failure(ErrorCode::RtcDeviceMissingOrAmbiguous), ErrorCode::RtcDeviceMissingOrAmbiguous,
         "RTC_DEVICE_MISSING_OR_AMBIGUOUS"},
        {rtc_owner_failure(Error(ErrorCode::RtcOwnerClosed), "RTC_OWNER_CLOSED"), ErrorCode::RtcOwnerClosed,
         "RTC_OWNER_CLOSED"},
        // words that are the code's name, not written so by the owner, are kept as words
        {Error(ErrorCode::RtcOwnerClosed, "RTC_OWNER_CLOSED"), ErrorCode::RtcOwnerClosed,
         "RTC_OWNER_CLOSED: RTC_OWNER_CLOSED"},
        // a code with the SDK's number, or with another part's words, is a device failure
        {rtc_owner_failure(Error(ErrorCode::RtcIo, -3, ""), "RTC_IO:-3"), ErrorCode::AudioDeviceFailed,
         "AUDIO_DEVICE_FAILED: RTC_IO:-3"},
        {rtc_owner_failure(Error(ErrorCode::RtcRendererAttach, "queue closed"), "queue closed"),
         ErrorCode::AudioDeviceFailed, "AUDIO_DEVICE_FAILED: queue closed"},
        // the words of a code decide nothing without the code
        {Error(ErrorCode::Rtc, "RTC_OWNER_CLOSED"), ErrorCode::AudioDeviceFailed, "AUDIO_DEVICE_FAILED: RTC_OWNER_CLOSED"},
        {Error(ErrorCode::AudioStream, "cubeb stream could not be opened"), ErrorCode::AudioDeviceFailed,
         "AUDIO_DEVICE_FAILED: cubeb stream could not be opened"},
        {Error(ErrorCode::Devices, "RTC_OWNER_CLOSED"), ErrorCode::AudioDeviceFailed, "AUDIO_DEVICE_FAILED: RTC_OWNER_CLOSED"},
        {Error(ErrorCode::Devices, "session superseded"), ErrorCode::AudioDeviceFailed,
         "AUDIO_DEVICE_FAILED: session superseded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.to_string());
        const Error failure = venue_device_failure(c.error);
        EXPECT_EQ(failure.code, c.code);
        EXPECT_EQ(failure.to_string(), c.text);
    }
}

TEST_F(VenueDevices, SpeakersOpenUntilTheRunIsSuperseded) {
    VenueRunGuard guard{std::make_shared<std::atomic<std::uint64_t>>(3), 3, std::make_shared<std::atomic<bool>>(false)};
    auto [tx, rx] = async::make_channel<audio::CaptureBlock>(64);
    const auto open = [&](std::vector<VenueOutput> outputs) {
        VenueDeviceRequest request;
        request.input = "uid:test_mic";
        request.outputs = std::move(outputs);
        request.destination = tx;
        request.guard = guard;
        return venue_session::open_devices(std::move(request));
    };
    auto streams = open({output("headset_a"), output("headset_b")});
    ASSERT_TRUE(streams.has_value()) << streams.error().message;
    ASSERT_EQ(streams->speakers.size(), 2u);
    EXPECT_EQ(streams->speakers[1].device().id, "headset_b");

    guard.stop->store(true);
    auto stopped = open({output("headset_a")});
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(stopped.error().message, "session superseded");
    guard.stop->store(false);
    guard.generation->store(4);
    EXPECT_EQ(open({output("headset_a")}).error().message, "session superseded");
}

TEST_F(VenueDevices, CaptureAndSpeakersTogether) {
    VenueRunGuard guard{std::make_shared<std::atomic<std::uint64_t>>(1), 1, std::make_shared<std::atomic<bool>>(false)};
    auto [tx, rx] = async::make_channel<audio::CaptureBlock>(64);
    VenueDeviceRequest request;
    request.input = "uid:test_mic";
    request.outputs = {output("headset_a")};
    request.destination = tx;
    request.guard = guard;
    auto streams = venue_session::open_devices(std::move(request));
    ASSERT_TRUE(streams.has_value()) << streams.error();
    EXPECT_EQ(streams->capture.device().id, "test_mic");
    ASSERT_EQ(streams->speakers.size(), 1u);
}

}  // namespace
}  // namespace vokari::devices
