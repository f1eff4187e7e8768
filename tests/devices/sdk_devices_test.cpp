// SDK-device mode over the simulated RTC SDK: the microphone and the listen output open on the
// SDK's own devices (named with the sound server's ids), the microphone's 10 ms blocks reach
// the engine as 20 ms blocks, an output released is free for the next one, and when the owner
// fails its streams end and every caller gets the one owner started in its place.
#ifdef VOKARI_RTC_SIM
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "../platform/test_env.hpp"
#include "devices/audio_devices.hpp"
#include "devices/cable_lookup.hpp"
#include "devices/sdk_device_owner.hpp"
#include "host_support.hpp"
#include "pulse_admin.hpp"
#include "vokari/rtc_desktop/rtc_audio_engine.hpp"
#include "vokari/peers/tone_meter.hpp"

namespace vokari::devices {
namespace {

using namespace std::chrono_literals;

// Written into the simulator's settings and used again when measuring, so the tone heard can be
// traced to the SDK's microphone.
constexpr double kSdkMicrophoneHz = 1200;

class SdkDevices : public ::testing::Test {
protected:
    // A skip or a failed assertion here keeps the test body from running, but TearDown still runs.
    void SetUp() override {
        if (!audio::test::have_sound_server()) GTEST_SKIP() << "PULSE_SERVER is not set";
        // The extra brace level makes each device entry a list holding one object. The ids are the
        // sound server's, which is how the tests' device choices find the SDK's devices.
        const nlohmann::json settings{{"recording_devices", {{{"name", "SDK Microphone"}, {"id", "test_mic"}}}},
                                      {"playout_devices", {{{"name", "SDK Speakers"}, {"id", "headset_a"}}}},
                                      {"recording", {{"tone_hz", kSdkMicrophoneHz}, {"level", 0.3}}}};
        testing::spit(dir_.path() / "sim.json", settings.dump());
        // Set before the owner starts below, so that the simulator can find its settings.
        env_.set("VOKARI_SIM_RTC_SETTINGS", (dir_.path() / "sim.json").string());
        // Two registrations are cleared, the device code's and the bridge engine's; an owner left
        // in either would make the registrations below fail or mix two owners.
        test::reset_backend_choice();
        rtc_desktop::testing::reset_rtc_audio();
        // As start-up does: one owner, registered with the bridge's engine and the device code.
        auto started = rtc_desktop::RtcOwner::start(VOKARI_RTC_BRIDGE, VOKARI_RTC_SIM, "0123456789abcdef0123456789ABCDEF");
        ASSERT_TRUE(started) << started.error().to_string();
        // Built from the started owner before the next line moves that owner away; swapping the
        // two would use a moved-from value.
        owner_ = sdk_device_owner_of_process(*started);
        ASSERT_TRUE(rtc_desktop::init_rtc_audio(std::move(*started)).has_value());
        ASSERT_TRUE(audio_backend::init_rtc_audio(owner_).has_value());
    }
    void TearDown() override {
        test::reset_backend_choice();
        rtc_desktop::testing::reset_rtc_audio();
        install_cable_lookup(registered_cables());
    }

    // The cast is to a reference, so an owner of another type throws std::bad_cast. The result
    // points into the given owner and is valid only while that owner lives.
    static const rtc_desktop::RtcOwner& bridge_owner_of(const std::shared_ptr<RtcAudioOwner>& owner) {
        return dynamic_cast<const SdkDeviceOwner&>(*owner).owner();
    }

    // Members are destroyed in reverse order: the owner goes first, then the variable, and the
    // folder with the settings file last.
    testing::TempDir dir_;
    testing::EnvGuard env_;
    std::shared_ptr<RtcAudioOwner> owner_;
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
    // 48000 samples are one second, or 50 blocks of 960. The time limit ends the loop if the
    // microphone goes quiet, and the count is asserted afterwards.
    while (heard.size() < 48000 && std::chrono::steady_clock::now() < until) {
        auto block = rx.try_receive();
        if (!block) {
            std::this_thread::sleep_for(5ms);
            continue;
        }
        EXPECT_EQ(block->rate, 48000u);
        // 48000 samples a second times 0.02 s gives 960; an SDK block of 10 ms passed on unjoined
        // would have 480.
        EXPECT_EQ(block->samples.size(), 960u) << "20 ms blocks";
        // The tone meter takes 16-bit samples, so the floats are scaled: 0.5 becomes 16383.
        for (float s : block->samples) heard.push_back(static_cast<std::int16_t>(s * 32767));
    }
    ASSERT_GE(heard.size(), 48000u) << "the SDK's microphone delivered too little";
    EXPECT_GT(peers::read_tone(heard.data(), heard.size(), kSdkMicrophoneHz, 48000).share, 0.5);
}

TEST_F(SdkDevices, TheListenOutputIsTheSdksPlayoutAndOneAtATime) {
    CableLookup lookup;
    // With no device counted as a cable, each output opened here has to go through the SDK.
    lookup.is_cable_endpoint = [](const AudioDevice&) { return false; };
    install_cable_lookup(lookup);
    auto queue = playback_queue_with_default_buffering(48000);
    auto first = open_physical_output("headset_a", queue, nullptr);
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_EQ(first->rate, 48000u);
    EXPECT_EQ(first->stream.device().name, "SDK Speakers");
    EXPECT_EQ(open_physical_output("headset_a", queue, nullptr).error().message, "RTC_OUTPUT_ALREADY_OPEN");
    // Another device is refused too: the limit is one open playout for the SDK, not one per
    // device.
    EXPECT_EQ(open_physical_output("headset_b", queue, nullptr).error().message, "RTC_OUTPUT_ALREADY_OPEN");
    // The stream object still exists afterwards; the explicit release alone must free the playout.
    first->stream.release();
    auto again = open_physical_output("headset_a", queue, nullptr);
    EXPECT_TRUE(again) << "a released output frees the SDK's playout: " << (again ? "" : again.error().message);

    auto same = owner_->shared_or_start();
    ASSERT_TRUE(same);
    EXPECT_EQ(same->get(), owner_.get()) << "a working owner is kept";
}

TEST_F(SdkDevices, AFailedOwnersStreamsEndAndOneNewOwnerServesEveryCaller) {
    CableLookup lookup;
    lookup.is_cable_endpoint = [](const AudioDevice&) { return false; };
    install_cable_lookup(lookup);
    auto [tx, rx] = async::make_channel<audio::CaptureBlock>(256);
    auto microphone = open_speak_input("uid:test_mic", MicrophoneCaptureConsumer{tx, audio::make_generation_cell(0), 0});
    ASSERT_TRUE(microphone) << microphone.error().message;
    auto output = open_physical_output("headset_a", playback_queue_with_default_buffering(48000), nullptr);
    ASSERT_TRUE(output) << output.error().message;
    EXPECT_FALSE(microphone->has_ended());
    EXPECT_FALSE(output->stream.has_ended());

    // A copy, kept so that the failed owner can still be watched and compared after the rebuild
    // has replaced it.
    const rtc_desktop::RtcOwner failed = bridge_owner_of(owner_);
    // The call itself succeeds, as it returns 0 after marking the bridge state as failed.
    ASSERT_TRUE(failed.call<int>([](rtc_desktop::RtcBridgeState& s) -> rtc_desktop::Reply<int> {
        s.fail();
        return 0;
    }));
    // The followers see their streams end and open anew.
    EXPECT_TRUE(microphone->has_ended());
    EXPECT_TRUE(output->stream.has_ended());
    ASSERT_TRUE(test::wait_until([&] { return failed.ended(); }));

    // Callers asking at once all get the same new owner, the meetings' one too.
    std::vector<std::shared_ptr<RtcAudioOwner>> seen(4);
    // The vector has its full size before the threads start and each thread writes one element of
    // its own, so no lock is needed; joining comes before the first read.
    std::vector<std::thread> callers;
    for (auto& s : seen) callers.emplace_back([&s] { s = audio_backend::rebuild_rtc_audio_if_idle(); });
    for (auto& t : callers) t.join();
    auto meetings = rtc_desktop::rebuild_rtc_audio_if_idle();
    ASSERT_TRUE(meetings);
    EXPECT_FALSE(meetings->ended());
    EXPECT_FALSE(meetings->same_owner(failed));
    for (const auto& s : seen) {
        ASSERT_TRUE(s);
        // The same pointer for all four callers shows that one replacement was started, not one
        // per caller.
        EXPECT_EQ(s.get(), seen[0].get());
        EXPECT_TRUE(bridge_owner_of(s).same_owner(*meetings)) << "the device code and the meetings share one owner";
    }
    // The ended streams are released before the output is opened again, which must then work on
    // the new owner.
    microphone->release();
    output->stream.release();
    auto again = open_physical_output("headset_a", playback_queue_with_default_buffering(48000), nullptr);
    EXPECT_TRUE(again) << (again ? "" : again.error().message);
}

}  // namespace
}  // namespace vokari::devices
#endif
