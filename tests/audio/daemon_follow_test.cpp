// The virtual microphone follower and the reference recorder against the test sound server.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "daemon_support.hpp"
#include "vokari/audio/device_news.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/audio/reference.hpp"
#include "vokari/audio/virtual_mic.hpp"

namespace vokari::audio::test {
namespace {

std::vector<std::string> follower_lines(const log::Capture& lines) {
    return lines_starting(lines, "VOKARI_VIRTUAL_MIC ");
}

using Follower = SoundServerTest;

// How the follower learns of a change: by looking each interval where no news comes (as on
// Windows), or from the sound server's news and its stream's end with an interval no test reaches.
struct Waking {
    const char* name;
    std::chrono::milliseconds interval;
    DeviceNews news;
};

// Ready on the cable; the endpoint killed under it; back at once; then gone and back at another
// rate, with the queue detached in between.
TEST_F(Follower, ReopensALostEndpointAndFollowsItsRate) {
    for (const Waking& waking : {Waking{"interval", std::chrono::milliseconds(50), nullptr},
                                 Waking{"news", std::chrono::hours(24), sound_server_news()}}) {
        SCOPED_TRACE(waking.name);
        TestSink cable(admin, "vmic", 48000);
        ASSERT_TRUE(cable.loaded());
        log::Capture lines;
        auto queue = PlaybackQueue::create(96000, 100, 100);
        auto follower = VirtualMicFollower::spawn(output_device_opener(*controller, DeviceSelection::id(cable.name())),
                                                  queue, waking.interval, waking.news);
        ASSERT_TRUE(follower.has_value()) << follower.error().message;
        EXPECT_TRUE(follower->status().ready);
        EXPECT_EQ(follower->status().rate, 48000u);
        EXPECT_EQ(follower_lines(lines), std::vector<std::string>{"VOKARI_VIRTUAL_MIC ready=true rate=48000 error=None"});
        ASSERT_TRUE(queue->output_format().has_value());

        std::vector<std::uint32_t> inputs;
        ASSERT_TRUE(wait_until([&] { return (inputs = admin.sink_inputs_of(cable.name())).size() == 1; }));
        ASSERT_TRUE(admin.kill_sink_input(inputs[0]));
        ASSERT_TRUE(wait_until([&] { return follower_lines(lines).size() >= 3; }));
        EXPECT_EQ(follower_lines(lines),
                  (std::vector<std::string>{
                      "VOKARI_VIRTUAL_MIC ready=true rate=48000 error=None",
                      "VOKARI_VIRTUAL_MIC ready=false rate=0 error=Some(\"virtual microphone endpoint lost; reconnecting\")",
                      "VOKARI_VIRTUAL_MIC ready=true rate=48000 error=None"}));
        EXPECT_EQ(follower->status().lost_count, 1u);
        EXPECT_EQ(follower->status().version, 3u);

        cable.unload();
        // A device with a known id that is gone is published by its code, which the window names.
        const std::string missing = "DEVICE_MISSING: " + cable.name();
        ASSERT_TRUE(wait_until([&] { return logged_fault(follower->status().error) == missing; }));
        EXPECT_FALSE(queue->output_format().has_value());
        EXPECT_EQ(follower->status().lost_count, 2u);

        ASSERT_TRUE(cable.load(44100));
        ASSERT_TRUE(wait_until([&] { return follower->status().ready; }));
        const auto all = follower_lines(lines);
        ASSERT_EQ(all.size(), 6u);
        EXPECT_EQ(all[3], "VOKARI_VIRTUAL_MIC ready=false rate=0 error=Some(\"virtual microphone endpoint lost; reconnecting\")");
        EXPECT_EQ(all[4], "VOKARI_VIRTUAL_MIC ready=false rate=0 error=Some(\"DEVICE_MISSING: " + cable.name() + "\")");
        EXPECT_EQ(all[5], "VOKARI_VIRTUAL_MIC ready=true rate=44100 error=None");
        EXPECT_EQ(queue->output_format()->rate, 44100u);

        // Stopping closes the output and leaves the queue attached.
        follower->stop();
        EXPECT_TRUE(queue->output_format().has_value());
        EXPECT_TRUE(wait_until([&] { return admin.sink_inputs_of(cable.name()).empty(); }));
    }
}

TEST_F(Follower, ARepeatedFailureIsPublishedOnce) {
    log::Capture lines;
    std::atomic<int> attempts{0};
    auto queue = PlaybackQueue::create(96000, 100, 100);
    queue->set_output_format(48000, 2);
    auto follower = VirtualMicFollower::spawn(
        [&](const std::shared_ptr<PlaybackQueue>&) -> Result<OpenedOutput, Error> {
            ++attempts;
            return Err(ErrorCode::AudioDeviceUnavailable, "Windows Speak cable is not configured");
        },
        queue, std::chrono::milliseconds(10), nullptr);
    ASSERT_TRUE(follower.has_value());
    ASSERT_TRUE(wait_until([&] { return attempts.load() >= 4; }));
    EXPECT_EQ(follower_lines(lines), std::vector<std::string>{
                                         "VOKARI_VIRTUAL_MIC ready=false rate=0 error=Some(\"Windows Speak cable is not configured\")"});
    EXPECT_FALSE(queue->output_format().has_value());
    EXPECT_EQ(follower->status().version, 1u);
}

std::vector<float> tone(std::size_t n, double amplitude) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * 440.0 * i / 48000));
    return v;
}

// A second of tone played into a sink and recorded from its monitor comes out as a 24 kHz clip
// of exactly the recorded duration.
TEST_F(Follower, RecordsAReferenceTakeFromAMicrophone) {
    TestSink sink(admin, "ref", 48000);
    ASSERT_TRUE(sink.loaded());
    auto queue = PlaybackQueue::create(96000, 0, 0);
    auto output = controller->request_output(DeviceSelection::id(sink.name()), queue);
    ASSERT_TRUE(output.has_value());
    // A stall of a loaded machine loses capture blocks, and a take that lost some is refused as
    // it should be: such a take is made again, up to three times.
    for (int take = 0; take < 3; ++take) {
        auto recorder = reference_io::open_reference_recorder("uid:" + sink.monitor());
        ASSERT_TRUE(recorder.has_value()) << recorder.error().to_string();
        EXPECT_FALSE(recorder->status().code.has_value());
        queue->push(tone(48000, 0.5));
        ASSERT_TRUE(wait_until([&] { return recorder->status().elapsed_ms >= 1500; }));
        const ReferenceStatus status = recorder->status();
        if (status.code == ErrorCode::ReferenceLostBlocks && take < 2) continue;
        EXPECT_FALSE(status.code.has_value()) << error_code_name(status.code.value_or(ErrorCode::None));
        EXPECT_FALSE(status.limit_reached);
        auto clip = recorder->finish();
        ASSERT_TRUE(clip.has_value()) << clip.error().to_string();
        EXPECT_EQ(clip->rate, 24000u);
        EXPECT_GE(clip->duration_ms, 1500u);
        // A stall of the loaded machine can cut the tone; the filter rings at such a step by up to
        // about a tenth.
        EXPECT_NEAR(clip->peak, 0.5f, 0.06f);
        break;
    }

    EXPECT_EQ(reference_io::open_reference_recorder("uid:no_such_source").error().code, ErrorCode::ReferenceMicrophoneUnusable);
    EXPECT_EQ(reference_io::open_reference_recorder("uid:").error().code, ErrorCode::ReferenceMicrophoneUnusable);
}

TEST_F(Follower, AMicrophoneThatVanishesFailsTheTake) {
    TestSink sink(admin, "gone", 48000);
    ASSERT_TRUE(sink.loaded());
    auto recorder = ReferenceRecorder::start(*controller, DeviceSelection::id(sink.monitor()));
    ASSERT_TRUE(recorder.has_value());
    sink.unload();
    ASSERT_TRUE(wait_until([&] { return recorder->status().code == ErrorCode::ReferenceStreamFailed; }));
    EXPECT_EQ(recorder->finish().error().code, ErrorCode::ReferenceStreamFailed);
}

}  // namespace
}  // namespace vokari::audio::test
