// SDK-device audio: the pull callback's conversion and counters and its ear-monitor mix, device
// selection by name or id, the SDK's playout thread pulling from the program's queue, the SDK
// microphone reaching a capture queue, the venue hand-over, and the streams' end when the owner
// fails.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rtc_fixture.hpp"
#include "vokari/audio/monitor.hpp"
#include "vokari/rtc_desktop/sdk_audio.hpp"
#include "vokari/rtc_desktop/slot_commands.hpp"

namespace {

using namespace vokari::rtc_desktop;
using vokari::ErrorCode;
using vokari::rtc_test::eventually;
using vokari::rtc_test::run;
using vokari::rtc_test::SimWorld;

// The scale is 32767 with clamping on both sides, so the lowest result is -32767 and not -32768.
// For example 0.5 gives 16383.5, which rounds away from zero to 16384. NaN and the infinities
// become silence instead of being clamped.
TEST(SdkSample, ConversionAsATable) {
    const std::pair<float, std::int16_t> cases[] = {
        {1.5f, 32767},  {-1.5f, -32767}, {0.5f, 16384}, {-0.5f, -16384}, {1.0f, 32767},
        {0.0f, 0},      {std::numeric_limits<float>::quiet_NaN(), 0},   {std::numeric_limits<float>::infinity(), 0},
        {-std::numeric_limits<float>::infinity(), 0},   {1.0f / 65534.0f, 1},  // exactly half a step rounds away from zero
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(to_sdk_sample(in), out) << in;
}

// The return value is -1 for a bad call, otherwise the number of frames the listen queue
// delivered. Frames that weren't delivered are zeroed, so the SDK gets a fully written block
// either way.
TEST(PullCallback, BadCallsSilenceAndAStreamsCounters) {
    RenderSlot render;
    std::int16_t frame[960];
    EXPECT_EQ(pull_callback(nullptr, frame, 480), -1);
    EXPECT_EQ(pull_callback(&render, nullptr, 480), -1);
    // 441 frames would be 10 ms at 44.1 kHz; the callback takes 480.
    EXPECT_EQ(pull_callback(&render, frame, 441), -1);
    // Filled with 7 first, so the zeros found afterwards must come from the callback. The slot is
    // still empty here, which counts as silence and not as an error.
    std::fill(std::begin(frame), std::end(frame), std::int16_t{7});
    EXPECT_EQ(pull_callback(&render, frame, 480), 0);
    EXPECT_TRUE(std::all_of(std::begin(frame), std::end(frame), [](std::int16_t s) { return s == 0; }));

    // A queue with 100 frames buffered and no start level delivers 100; the rest is silent.
    auto queue = vokari::audio::PlaybackQueue::create(4800, 0, 0);
    queue->set_output_format(48000, 2);
    // 100 mono samples are 100 frames. The callback writes each one to both channels, so they fill
    // indices 0 to 199 and index 200 is the first silent one.
    const std::vector<float> mono(100, 0.5f);
    ASSERT_EQ(queue->push(mono), 0u);
    auto link = std::make_shared<RtcLink>();
    *render.lock() = RenderState{queue, link, {}, {}};
    EXPECT_EQ(pull_callback(&render, frame, 480), 100);
    EXPECT_EQ(frame[0], 16384);
    EXPECT_EQ(frame[199], 16384);
    EXPECT_EQ(frame[200], 0);
    // The link counts the full 480 requested against the 100 delivered. The earlier calls, made
    // before the link was in the slot, appear in none of these counters.
    EXPECT_EQ(link->frames_requested.load(), 480u);
    EXPECT_EQ(link->frames_delivered.load(), 100u);
    EXPECT_EQ(link->callbacks.load(), 1u);

    // While a command holds the slot the SDK gets one silent frame and nothing is counted.
    {
        auto held = render.lock();
        // The callback runs on a second thread while this one holds the slot. The join happens
        // inside the same scope, so a callback that waited for the lock would hang the test here:
        // it has to give up at once.
        std::thread pull([&] { EXPECT_EQ(pull_callback(&render, frame, 480), 0); });
        pull.join();
    }
    // Still 1 from the earlier pull.
    EXPECT_EQ(link->callbacks.load(), 1u);
}

// An ear monitor that is on and has the speak direction's audio queued.
std::shared_ptr<vokari::audio::SpeakMonitor> monitor_with(std::uint8_t volume, float level) {
    // The cell's generation is 3, and the same cell is given to the monitor.
    auto speak = vokari::audio::make_generation_cell(3);
    auto monitor = vokari::audio::SpeakMonitor::create(speak, true, volume);
    monitor->set_output_format(48000, 2);
    monitor->set_running(true);
    // With a target of 0 the queue plays at once instead of waiting for a start level.
    monitor->queue()->override_buffer_target(0);
    // Marks the queued audio with the speak cell's present generation, as though a current speak
    // output had fed it.
    monitor->set_last_generation(speak->load());
    // 4800 samples are 100 ms, more than the two 10 ms pulls of the mixing test use.
    monitor->queue()->push(std::vector<float>(4800, level));
    return monitor;
}

TEST(PullCallback, MixesTheEarMonitorFadingInOverTenMilliseconds) {
    // Left empty on purpose, so whatever is heard comes from the monitor. The callback still
    // returns 0, because its result counts listen frames only.
    auto queue = vokari::audio::PlaybackQueue::create(4800, 0, 0);
    queue->set_output_format(48000, 2);
    std::int16_t frame[960];
    for (const auto& [volume, heard] : {std::pair<std::uint8_t, bool>{100, true}, {0, false}}) {
        SCOPED_TRACE(int(volume));
        // A new slot with a new mixer in each round, so that the fade starts from zero again.
        RenderSlot render;
        auto monitor = monitor_with(volume, 0.5f);
        *render.lock() = RenderState{queue, std::make_shared<RtcLink>(), MonitorHandOver(monitor),
                                     vokari::audio::MonitorMixer(monitor, 48000)};
        EXPECT_EQ(pull_callback(&render, frame, 480), 0) << "the listen queue itself is empty";
        if (!heard) {
            EXPECT_TRUE(std::all_of(std::begin(frame), std::end(frame), [](std::int16_t s) { return s == 0; }));
            continue;
        }
        // The gain rises by 1/480 a frame from 0; both channels carry the monitor.
        EXPECT_EQ(frame[2 * 9], to_sdk_sample(0.5f * 10.0f / 480.0f));
        // Index 18 is the left sample of the tenth frame, where the gain is 10/480: 0.5 times that
        // is about 0.0104, or 341 as a sample.
        EXPECT_EQ(frame[2 * 9 + 1], frame[2 * 9]);
        // Frame index 479 is the 480th, where the gain reaches 480/480 and 0.5 becomes 16384.
        EXPECT_EQ(frame[2 * 479], 16384);
        EXPECT_EQ(pull_callback(&render, frame, 480), 0);
        EXPECT_EQ(frame[0], 16384) << "at full gain from the second frame on";
    }
}

// Three playout entries, of which two share the name "Twin". That makes the name ambiguous while
// the ids still tell them apart.
nlohmann::json two_speakers() {
    return {{"playout_devices",
             {{{"name", "Speakers"}, {"id", "spk-1"}}, {{"name", "Twin"}, {"id", "twin-1"}}, {{"name", "Twin"}, {"id", "twin-2"}}}},
            {"recording_devices", {{{"name", "Microphone"}, {"id", "mic-1"}}}},
            {"recording", {{"tone_hz", 1000}, {"level", 0.5}}}};
}

TEST(SdkDeviceMode, PlayoutOpensByNameOrIdAndTheSdkPullsFromTheQueue) {
    SimWorld world(two_speakers());
    auto owner = world.start_owner();
    ASSERT_TRUE(owner.has_value()) << reply_text(owner.error());
    auto queue = vokari::audio::PlaybackQueue::create(48000, 0, 0);
    using By = SdkDeviceKey::By;

    // Two devices match "Twin" and none matches "Nowhere"; both give the same error, since a name
    // has to pick exactly one.
    EXPECT_EQ(owner->call(sdk_command::open_playout({By::Name, "Twin"}, queue, false)).error().code,
              ErrorCode::RtcDeviceMissingOrAmbiguous);
    EXPECT_EQ(owner->call(sdk_command::open_playout({By::Name, "Nowhere"}, queue, false)).error().code,
              ErrorCode::RtcDeviceMissingOrAmbiguous);
    // The last argument asks for a venue stream, which is refused as long as no venue has taken
    // the devices.
    EXPECT_EQ(owner->call(sdk_command::open_playout({By::Name, "Speakers"}, queue, true)).error().code,
              ErrorCode::RtcDeviceOwnerBusy);

    // The id settles what the name couldn't, and the reply gives back both.
    auto opened = owner->call(sdk_command::open_playout({By::Id, "twin-2"}, queue, false));
    ASSERT_TRUE(opened.has_value()) << reply_text(opened.error());
    EXPECT_EQ(opened->device.name, "Twin");
    EXPECT_EQ(opened->device.id, "twin-2");
    EXPECT_EQ(opened->device.channels, 2);
    EXPECT_TRUE(opened->device.output);
    // The queue was created without an output format; opening the playout set it.
    EXPECT_EQ(queue->output_format()->rate, 48000u);
    EXPECT_EQ(opened->link->state.load(), 1);
    // One normal playout at a time: a second open is refused even though the name is valid.
    EXPECT_EQ(owner->call(sdk_command::open_playout({By::Name, "Speakers"}, queue, false)).error().code,
              ErrorCode::RtcOutputAlreadyOpen);

    // The SDK's playout thread now asks for a frame every 10 ms and plays what the queue holds.
    const std::vector<float> tone(4800, 0.25f);
    // 4800 frames at 480 a pull need at least ten callbacks, which is where the bound below comes
    // from.
    queue->push(tone);
    ASSERT_TRUE(eventually([&] { return opened->link->frames_delivered.load() >= 4800; }));
    EXPECT_GE(opened->link->callbacks.load(), 10u);

    // Releasing the stream (queued by the handle's drop, ahead of the next command) switches the
    // playout off: the SDK's thread has stopped by the time the next command answers.
    auto stream = sdk_device_stream(*owner, kPlayout, *opened, false);
    // Dropping the handle only queues the release. The next call goes through the same queue and
    // therefore sees its effect.
    stream.handle.reset();
    auto open = owner->call<bool>([](RtcBridgeState& s) -> Reply<bool> { return s.render->lock()->has_value(); });
    ASSERT_TRUE(open.has_value());
    EXPECT_FALSE(*open);
    // Read after the slot was found empty. The empty command that follows is one more round trip
    // to the owner, and a playout thread still running would have a chance to raise the count
    // meanwhile.
    const auto pulls = opened->link->callbacks.load();
    (void)owner->call<int>([](RtcBridgeState&) -> Reply<int> { return 0; });
    EXPECT_EQ(opened->link->callbacks.load(), pulls);
}

TEST(SdkDeviceMode, TheSdkMicrophoneReachesTheCaptureQueue) {
    SimWorld world(two_speakers());
    auto owner = world.start_owner();
    ASSERT_TRUE(owner.has_value());
    auto channel = vokari::audio::capture::capture_channel(1, 48000, 64, vokari::audio::ClientLease{});
    ASSERT_TRUE(channel.has_value());
    // The writer is shared with the owner, which fills it, while the reader stays with the test.
    auto writer = std::make_shared<vokari::audio::CaptureWriter>(std::move(channel->first));
    auto reader = std::move(channel->second);
    auto opened = owner->call(sdk_command::open_recording({SdkDeviceKey::By::Name, "Microphone"}, writer, false));
    ASSERT_TRUE(opened.has_value()) << reply_text(opened.error());
    EXPECT_EQ(opened->device.channels, 1);
    EXPECT_FALSE(opened->device.output);

    // The 1 kHz tone at half scale arrives as float samples of up to 0.5.
    float peak = 0.0f;
    // Each try drains the chunks that have arrived, and `peak` lives outside the lambda, so the
    // maximum builds up over the tries. At 48 samples a period a 1 kHz tone comes close to its
    // full 0.5, and 0.45 leaves some margin.
    ASSERT_TRUE(eventually([&] {
        vokari::audio::CaptureChunk chunk;
        while (reader.pop(chunk)) {
            for (std::uint64_t i = 0; i < chunk.sample_count; ++i) peak = std::max(peak, std::fabs(chunk.samples[i]));
        }
        return peak > 0.45f;
    }));
    EXPECT_LE(peak, 0.5f);
}

TEST(SdkDeviceMode, AVenueTakesTheDevicesAndGivesThemBack) {
    SimWorld world(two_speakers());
    auto owner = world.start_owner();
    ASSERT_TRUE(owner.has_value());
    auto queue = vokari::audio::PlaybackQueue::create(48000, 0, 0);
    using By = SdkDeviceKey::By;
    // This normal playout is the one that has to come back at the end without being opened again.
    ASSERT_TRUE(owner->call(sdk_command::open_playout({By::Name, "Speakers"}, queue, false)).has_value());

    // A meeting on slot 0 keeps the devices.
    auto meeting = run(join_slot(*owner, 0, "room", "t", 1, 2));
    ASSERT_TRUE(meeting.has_value());
    EXPECT_EQ(owner->call(sdk_command::stop_sdk_audio()).error().code, ErrorCode::RtcMeetingOrVenueActive);
    // The meeting has to be left first, or the take-over below would be refused like the one
    // above.
    run(leave(*meeting));

    ASSERT_TRUE(owner->call(sdk_command::stop_sdk_audio()).has_value());
    // A venue already holds the devices, so a second take-over gets the same error as one during a
    // meeting.
    EXPECT_EQ(owner->call(sdk_command::stop_sdk_audio()).error().code, ErrorCode::RtcMeetingOrVenueActive);
    // While the venue holds the devices the meeting slots are closed, but joining a free venue
    // slot works.
    EXPECT_EQ(run(join_slot(*owner, 1, "room", "t", 1, 2)).error().code, ErrorCode::RtcVenueActive);
    EXPECT_TRUE(run(join_free_slot(*owner, "venue", "t", 1, 2)).has_value());
    EXPECT_EQ(owner->call(sdk_command::open_playout({By::Name, "Speakers"}, queue, false)).error().code,
              ErrorCode::RtcDeviceOwnerBusy);

    // The venue's own speaker opens, and is released before the devices go back.
    auto venue_queue = vokari::audio::PlaybackQueue::create(48000, 0, 0);
    ASSERT_TRUE(owner->call(sdk_command::open_playout({By::Id, "twin-1"}, venue_queue, true)).has_value());
    // This has to come before the restore. With the venue's speaker still open, restoring fails
    // the whole owner, as the next test shows.
    ASSERT_TRUE(owner->call(sdk_command::release_stream(true, kPlayout)).has_value());
    ASSERT_TRUE(owner->call(sdk_command::restore_venue_hardware()).has_value());
    // The bridge state is read inside a command, so the lookup runs in order with the owner's
    // other work.
    auto restored = owner->call<std::string>([](RtcBridgeState& s) -> Reply<std::string> {
        auto guard = s.render->lock();
        if (!guard->has_value()) return vokari::Err(ErrorCode::RtcRenderState, "no render state");
        return s.playout_device.value_or("");
    });
    ASSERT_TRUE(restored.has_value()) << reply_text(restored.error());
    // The venue had "twin-1" open in between, so the name shows that the earlier selection was
    // brought back.
    EXPECT_EQ(*restored, "Speakers");
}

TEST(SdkDeviceMode, RestoringWhileTheVenueSpeakerIsOpenFailsTheOwner) {
    SimWorld world(two_speakers());
    auto owner = world.start_owner();
    ASSERT_TRUE(owner.has_value());
    auto queue = vokari::audio::PlaybackQueue::create(48000, 0, 0);
    ASSERT_TRUE(owner->call(sdk_command::stop_sdk_audio()).has_value());
    ASSERT_TRUE(
        owner->call(sdk_command::open_playout({SdkDeviceKey::By::Name, "Speakers"}, queue, true)).has_value());
    // The caller gets the reason as an error, and the owner ends as well; it doesn't carry on with
    // two claims on the devices.
    EXPECT_EQ(owner->call(sdk_command::restore_venue_hardware()).error().code, ErrorCode::RtcVenueStreamStillOpen);
    // The reply may arrive before the owner has finished ending, so this is polled.
    ASSERT_TRUE(eventually([&] { return owner->ended(); }));
    EXPECT_EQ(owner->call(sdk_command::stop_sdk_audio()).error().code, ErrorCode::RtcOwnerClosed);
    // The ended owner still leads to a working one. That the new owner accepts a take-over shows
    // that it inherited no venue state.
    auto fresh = owner->shared_or_start();
    ASSERT_TRUE(fresh.has_value()) << reply_text(fresh.error());
    EXPECT_TRUE(fresh->call(sdk_command::stop_sdk_audio()).has_value());
}

TEST(SdkDeviceMode, TheEarMonitorIsHandedToTheSdkPlayoutAndBack) {
    SimWorld world(two_speakers());
    auto owner = world.start_owner();
    ASSERT_TRUE(owner.has_value());
    auto queue = vokari::audio::PlaybackQueue::create(48000, 0, 0);
    auto monitor = monitor_with(100, 0.5f);
    // The helper leaves the monitor running. It is switched off here so that the later running()
    // can only come from the open.
    monitor->set_running(false);
    using By = SdkDeviceKey::By;
    auto opened = owner->call(sdk_command::open_playout({By::Name, "Speakers"}, queue, false, monitor));
    ASSERT_TRUE(opened.has_value()) << reply_text(opened.error());
    EXPECT_TRUE(monitor->running()) << "the speak output feeds the monitor while the SDK plays it";
    EXPECT_EQ(monitor->queue()->output_format()->rate, 48000u);

    // A venue run takes the devices: the monitor goes quiet, and comes back with them.
    ASSERT_TRUE(owner->call(sdk_command::stop_sdk_audio()).has_value());
    // Taking the devices parks the normal stream, and the monitor tied to it stops too. The
    // restore turns it on again with no new open.
    EXPECT_FALSE(monitor->running());
    ASSERT_TRUE(owner->call(sdk_command::restore_venue_hardware()).has_value());
    EXPECT_TRUE(monitor->running());
    ASSERT_TRUE(owner->call(sdk_command::release_stream(false, kPlayout)).has_value());
    EXPECT_FALSE(monitor->running());
}

// The holders' streams end with a failed owner, also a normal stream parked while a venue holds
// the devices, so that its follower opens it again on the next owner.
TEST(SdkDeviceMode, AFailedOwnerEndsEveryStreamItHolds) {
    SimWorld world(two_speakers());
    auto owner = world.start_owner();
    ASSERT_TRUE(owner.has_value());
    using By = SdkDeviceKey::By;
    // The holder keeps this status and passes it in with the open, so it can see the end of its
    // stream without asking the owner.
    auto listen = std::make_shared<vokari::audio::StreamStatus>();
    auto opened = owner->call(
        sdk_command::open_playout({By::Name, "Speakers"}, vokari::audio::PlaybackQueue::create(4800, 0, 0), false,
                                  nullptr, listen));
    ASSERT_TRUE(opened.has_value()) << reply_text(opened.error());
    EXPECT_EQ(listen->state.load(), vokari::audio::StreamState::Started);
    // Parks the normal stream, which sets up the case that matters: one stream parked and one open
    // when the owner fails.
    ASSERT_TRUE(owner->call(sdk_command::stop_sdk_audio()).has_value());
    auto venue = std::make_shared<vokari::audio::StreamStatus>();
    auto speaker = owner->call(sdk_command::open_playout(
        {By::Id, "twin-1"}, vokari::audio::PlaybackQueue::create(4800, 0, 0), true, nullptr, venue));
    ASSERT_TRUE(speaker.has_value()) << reply_text(speaker.error());
    EXPECT_FALSE(listen->has_ended()) << "parked, not ended";

    // Used here as the way to make the owner fail, because the venue speaker is still open.
    EXPECT_EQ(owner->call(sdk_command::restore_venue_hardware()).error().code, ErrorCode::RtcVenueStreamStillOpen);
    // Both streams report their end twice, in the holder's status and in the link that the open
    // returned.
    EXPECT_TRUE(venue->has_ended());
    EXPECT_TRUE(speaker->link->ended());
    EXPECT_TRUE(listen->has_ended());
    EXPECT_TRUE(opened->link->ended());
}

}  // namespace
