// SDK-device mode over the simulated RTC SDK: the microphone and the listen output open on the
// SDK's own devices (named with the sound server's ids), the microphone's 10 ms blocks reach
// the engine as 20 ms blocks, and an output released is free for the next one.
#ifdef VOKARI_RTC_SIM
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "../platform/test_env.hpp"
#include "devices/audio_devices.hpp"
#include "devices/cable_lookup.hpp"
#include "devices/sdk_device_owner.hpp"
#include "pulse_admin.hpp"
#include "vokari/peers/tone_meter.hpp"

namespace vokari::devices {
namespace {

using namespace std::chrono_literals;

constexpr double kSdkMicrophoneHz = 1200;

class SdkDevices : public ::testing::Test {
protected:
    void SetUp() override {
        if (!audio::test::have_sound_server()) GTEST_SKIP() << "PULSE_SERVER is not set";
        const nlohmann::json settings{{"recording_devices", {{{"name", "SDK Microphone"}, {"id", "test_mic"}}}},
                                      {"playout_devices", {{{"name", "SDK Speakers"}, {"id", "headset_a"}}}},
                                      {"recording", {{"tone_hz", kSdkMicrophoneHz}, {"level", 0.3}}}};
        testing::spit(dir_.path() / "sim.json", settings.dump());
        env_.set("VOKARI_SIM_RTC_SETTINGS", (dir_.path() / "sim.json").string());
        test::reset_backend_choice();
        auto started = rtc_desktop::RtcOwner::start(VOKARI_RTC_BRIDGE, VOKARI_RTC_SIM, "0123456789abcdef0123456789ABCDEF");
        ASSERT_TRUE(started) << started.error();
        owner_ = std::make_shared<SdkDeviceOwner>(std::move(*started), nullptr);
        ASSERT_TRUE(audio_backend::init_rtc_audio(owner_).has_value());
    }
    void TearDown() override {
        test::reset_backend_choice();
        install_cable_lookup(registered_cables());
    }

    testing::TempDir dir_;
    testing::EnvGuard env_;
    std::shared_ptr<SdkDeviceOwner> owner_;
};

TEST_F(SdkDevices, TheMicrophoneIsTheSdksRecordingDevice) {
    auto [tx, rx] = async::make_channel<audio::CaptureBlock>(256);
    auto stream = open_speak_input("uid:test_mic", MicrophoneCaptureConsumer{tx, audio::make_generation_cell(0), 0});
    ASSERT_TRUE(stream) << stream.error().message;
    EXPECT_EQ(stream->device().name, "SDK Microphone");
    EXPECT_EQ(stream->rate(), 48000u);
    EXPECT_EQ(stream->channels(), 1u);

    std::vector<std::int16_t> heard;
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (heard.size() < 48000 && std::chrono::steady_clock::now() < until) {
        auto block = rx.try_receive();
        if (!block) {
            std::this_thread::sleep_for(5ms);
            continue;
        }
        EXPECT_EQ(block->rate, 48000u);
        EXPECT_EQ(block->samples.size(), 960u) << "20 ms blocks";
        for (float s : block->samples) heard.push_back(static_cast<std::int16_t>(s * 32767));
    }
    ASSERT_GE(heard.size(), 48000u) << "the SDK's microphone delivered too little";
    EXPECT_GT(peers::read_tone(heard.data(), heard.size(), kSdkMicrophoneHz, 48000).share, 0.5);
}

TEST_F(SdkDevices, TheListenOutputIsTheSdksPlayoutAndOneAtATime) {
    CableLookup lookup;
    lookup.is_cable_endpoint = [](const AudioDevice&) { return false; };
    install_cable_lookup(lookup);
    auto queue = playback_queue_with_default_buffering(48000);
    auto first = open_physical_output("headset_a", queue, nullptr);
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_EQ(first->rate, 48000u);
    EXPECT_EQ(first->stream.device().name, "SDK Speakers");
    EXPECT_EQ(open_physical_output("headset_a", queue, nullptr).error().message, "RTC_OUTPUT_ALREADY_OPEN");
    EXPECT_EQ(open_physical_output("headset_b", queue, nullptr).error().message, "RTC_OUTPUT_ALREADY_OPEN");
    first->stream.release();
    auto again = open_physical_output("headset_a", queue, nullptr);
    EXPECT_TRUE(again) << "a released output frees the SDK's playout: " << (again ? "" : again.error().message);

    auto same = owner_->shared_or_start();
    ASSERT_TRUE(same);
    EXPECT_EQ(same->get(), owner_.get()) << "a working owner is kept";
}

}  // namespace
}  // namespace vokari::devices
#endif
