/*
 * Checks how the device code picks and uses an RTC owner, with a fake that refuses each request.
 * The chosen backend and the cable lookup are shared by the whole process, so the fixture resets
 * the choice before and after each test and puts the registered lookup back. Only the output test
 * needs a sound server, because its cable endpoint really opens.
 */
#include <gtest/gtest.h>

#include "devices/audio_devices.hpp"
#include "devices/cable_lookup.hpp"
#include "devices/texts.hpp"
#include "pulse_admin.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/core/log.hpp"

namespace vokari::devices {
namespace {

// An RTC owner that records what it was asked to open and refuses it.
class FakeOwner : public RtcAudioOwner {
public:
    Result<AudioStream, Error> open_sdk_playout_for(audio::DeviceSelection selection, std::shared_ptr<audio::PlaybackQueue>,
                                                    std::shared_ptr<audio::SpeakMonitor>) override {
        // Recorded before the refusal, so a test can tell a request that reached the owner from
        // one routed elsewhere.
        playouts.push_back(selection.text);
        return Err(rtc_owner_failure(ErrorCode::RtcOwnerFailed));
    }
    Result<AudioStream, Error> open_sdk_microphone(audio::DeviceSelection, MicrophoneCaptureConsumer) override {
        return Err(rtc_owner_failure(ErrorCode::RtcOwnerClosed));
    }
    Result<AudioStream, Error> open_sdk_playout_default(audio::DeviceSelection, std::shared_ptr<audio::PlaybackQueue>) override {
        return Err(rtc_owner_failure(ErrorCode::RtcOwnerFailed));
    }
    Result<AudioStream, Error> open_sdk_recording(audio::DeviceSelection, async::Sender<audio::CaptureBlock>) override {
        return Err(rtc_owner_failure(ErrorCode::RtcOwnerFailed));
    }
    // This refusal is what makes an idle rebuild fail while the owner itself stays registered.
    Result<std::shared_ptr<RtcAudioOwner>, Error> shared_or_start() override { return Err(rtc_owner_failure(ErrorCode::RtcOwnerFailed)); }
    std::vector<std::string> playouts;
};

class RtcBackend : public ::testing::Test {
protected:
    void SetUp() override { test::reset_backend_choice(); }
    void TearDown() override {
        test::reset_backend_choice();
        install_cable_lookup(registered_cables());
    }
};

TEST_F(RtcBackend, ChosenOnceAndOnlyBeforeTheDevicesAreUsed) {
    (void)shared_controller();
    // Merely asking for the shared controller settles the backend, so registering an owner now
    // comes too late, and with no owner registered a rebuild has nothing to return.
    EXPECT_EQ(audio_backend::init_rtc_audio(std::make_shared<FakeOwner>()).error().message,
              "audio backend already initialized");
    EXPECT_EQ(audio_backend::rebuild_rtc_audio_if_idle(), nullptr);

    test::reset_backend_choice();
    ASSERT_TRUE(audio_backend::init_rtc_audio(std::make_shared<FakeOwner>()).has_value());
    // A second owner gets a different message from the late one above: here the RTC choice has
    // been made, not the default one.
    EXPECT_EQ(audio_backend::init_rtc_audio(std::make_shared<FakeOwner>()).error().message, "RTC audio already initialized");
}

TEST_F(RtcBackend, AFailedRebuildKeepsTheOwnerAndSaysSoEachTime) {
    auto owner = std::make_shared<FakeOwner>();
    ASSERT_TRUE(audio_backend::init_rtc_audio(owner).has_value());
    // Capturing starts after registration, so the exact comparison below sees the lines of the two
    // rebuilds alone.
    log::Capture lines;
    EXPECT_EQ(audio_backend::rebuild_rtc_audio_if_idle(), owner);
    EXPECT_EQ(audio_backend::rebuild_rtc_audio_if_idle(), owner);
    EXPECT_EQ(lines.texts(log::Stream::Err), (std::vector<std::string>(2, "VOKARI_RTC_AUDIO idle_rebuild_failed=RTC_OWNER_FAILED")));
}

TEST_F(RtcBackend, OutputsGoToTheSdkExceptCableEndpoints) {
    if (!audio::test::have_sound_server()) GTEST_SKIP() << "PULSE_SERVER is not set";
    auto owner = std::make_shared<FakeOwner>();
    ASSERT_TRUE(audio_backend::init_rtc_audio(owner).has_value());
    CableLookup lookup;
    lookup.is_cable_endpoint = [](const AudioDevice& d) { return d.id == "vb_cable_input"; };
    install_cable_lookup(lookup);
    auto queue = playback_queue_with_default_buffering(48000);
    // headset_a is no cable by the lookup above, so it goes to the owner and comes back with the
    // owner's code as its message.
    EXPECT_EQ(open_physical_output("headset_a", queue, nullptr).error().message, "RTC_OWNER_FAILED");
    auto cable = open_physical_output("vb_cable_input", queue, nullptr);
    ASSERT_TRUE(cable.has_value()) << cable.error().message;
    EXPECT_EQ(cable->rate, 48000u);
    // The cable opened although this owner refuses everything, and its id is absent here: it never
    // reached the owner.
    EXPECT_EQ(owner->playouts, std::vector<std::string>{"headset_a"});
}

}  // namespace
}  // namespace vokari::devices
