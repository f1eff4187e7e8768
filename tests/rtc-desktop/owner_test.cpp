// The owner thread's life: start-up failures, the queued commands that run before the end, a
// failure that ends the owner and the restart from the same loader.
#include <gtest/gtest.h>

#include <algorithm>

#include "rtc_fixture.hpp"
#include "vokari/core/log.hpp"
#include "vokari/platform/thread.hpp"
#include "vokari/rtc_desktop/rtc_audio_engine.hpp"
#include "vokari/rtc_desktop/sdk_audio.hpp"
#include "vokari/rtc_desktop/slot_commands.hpp"

namespace {

using namespace vokari::rtc_desktop;
using vokari::ErrorCode;
using vokari::rtc_test::eventually;
using vokari::rtc_test::kAppId;
using vokari::rtc_test::SimWorld;
using vokari::rtc_test::test_bridge;

TEST(RtcOwnerStart, LoaderFailuresComeBackWithTheirCodeAndNumberAfterTheThreadEnded) {
    struct Case {
        std::filesystem::path bridge;
        std::string expected;
    };
    const Case cases[] = {
        {test_bridge("abi4"), "RTC_BRIDGE_ABI:-1"},
        {test_bridge("create_m31"), "RTC_CREATE:-31"},
        {"relative/bridge.so", "RTC_LIBRARY_PATH:-1"},
    };
    for (const auto& c : cases) {
        auto owner = RtcOwner::start(c.bridge, VOKARI_RTC_SIM, kAppId);
        ASSERT_FALSE(owner.has_value()) << c.expected;
        EXPECT_EQ(reply_text(owner.error()), c.expected);
    }
}

TEST(RtcOwnerStart, CommandsRunOnTheNamedOwnerThread) {
    SimWorld world;
    auto owner = world.start_owner();
    ASSERT_TRUE(owner.has_value()) << reply_text(owner.error());
    auto name = owner->call<std::string>([](RtcBridgeState&) -> Reply<std::string> {
        return vokari::platform::current_thread_name();
    });
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(*name, "vokari-rtc-audi");  // the full name cut at Linux's 15 bytes
}

TEST(RtcOwnerStart, DroppingTheLastHandleRunsTheQueuedCommandsFirst) {
    SimWorld world;
    auto ran = std::make_shared<std::atomic<int>>(0);
    auto closed = std::make_shared<std::atomic<int>>(0);
    {
        auto owner = world.start_owner();
        ASSERT_TRUE(owner.has_value());
        for (int i = 0; i < 10; ++i) {
            CommandBody<void> body = [ran](RtcBridgeState&) -> Reply<void> {
                ran->fetch_add(1);
                return {};
            };
            owner->submit(std::make_unique<detail::BodyCommand<void>>(body, [closed](Reply<void> r) {
                if (!r) closed->fetch_add(1);
            }));
        }
    }
    EXPECT_EQ(ran->load(), 10);
    EXPECT_EQ(closed->load(), 0);
}

TEST(RtcOwnerStart, AFailedOwnerEndsAndTheSameLoaderStartsAnother) {
    SimWorld world;
    auto owner = world.start_owner();
    ASSERT_TRUE(owner.has_value());
    auto failed = owner->call<void>([](RtcBridgeState& state) -> Reply<void> {
        state.fail();
        return vokari::Err(vokari::ErrorCode::RtcOwnerFailed, "failed on purpose");
    });
    EXPECT_EQ(failed.error().message, "failed on purpose");
    ASSERT_TRUE(eventually([&] { return owner->ended(); }));
    auto after = owner->call<int>([](RtcBridgeState&) -> Reply<int> { return 1; });
    EXPECT_EQ(after.error().code, ErrorCode::RtcOwnerClosed);

    auto fresh = owner->shared_or_start();
    ASSERT_TRUE(fresh.has_value()) << reply_text(fresh.error());
    EXPECT_FALSE(fresh->same_owner(*owner));
    EXPECT_EQ(fresh->loader(), owner->loader());
    auto works = fresh->call<int>([](RtcBridgeState&) -> Reply<int> { return 7; });
    ASSERT_TRUE(works.has_value());
    EXPECT_EQ(*works, 7);
    // A working owner hands out itself.
    EXPECT_TRUE(fresh->shared_or_start()->same_owner(*fresh));
}

TEST(RtcAudioEngine, RegisteredOnceAndRebuiltWhenItsThreadEnded) {
    SimWorld world;
    vokari::rtc_desktop::testing::reset_rtc_audio();
    EXPECT_FALSE(rebuild_rtc_audio_if_idle().has_value());
    auto owner = world.start_owner();
    ASSERT_TRUE(owner.has_value());
    ASSERT_TRUE(init_rtc_audio(*owner).has_value());
    auto second = world.start_owner();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(init_rtc_audio(*second).error().code, ErrorCode::RtcAudioAlreadyInitialized);
    EXPECT_EQ(reply_text(init_rtc_audio(*second).error()), "RTC audio already initialized");
    EXPECT_TRUE(rebuild_rtc_audio_if_idle()->same_owner(*owner));

    (void)owner->call<void>([](RtcBridgeState& state) -> Reply<void> {
        state.fail();
        return {};
    });
    ASSERT_TRUE(eventually([&] { return owner->ended(); }));
    auto rebuilt = rebuild_rtc_audio_if_idle();
    ASSERT_TRUE(rebuilt.has_value());
    EXPECT_FALSE(rebuilt->same_owner(*owner));
    EXPECT_FALSE(rebuilt->ended());
    vokari::rtc_desktop::testing::reset_rtc_audio();
}

}  // namespace

namespace {

// The slot lines of one slot, in order.
std::vector<std::string> quality_lines(const vokari::log::Capture& lines, const std::string& slot) {
    std::vector<std::string> out;
    const std::string prefix = "VOKARI_RTC_QUALITY direction=" + slot + " ";
    for (const auto& l : lines.texts(vokari::log::Stream::Err)) {
        if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    }
    return out;
}

TEST(RtcOwnerBeat, AFullSlotQueueDropsItsOldestAndLogsAtPowersOfTwo) {
    vokari::log::Capture lines;
    auto owner = RtcOwner::start(test_bridge("flowing"), VOKARI_RTC_SIM, kAppId);
    ASSERT_TRUE(owner.has_value()) << reply_text(owner.error());
    ASSERT_TRUE(owner->call(slot_command::join(3, "room", "t", 1, 2)).has_value());
    // Every beat drains 20 blocks into a queue of 100 that nobody reads.
    ASSERT_TRUE(eventually([&] { return quality_lines(lines, "3").size() >= 4; }));
    const auto got = quality_lines(lines, "3");
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 4),
              (std::vector<std::string>{"dropped_handoff_blocks=1", "dropped_handoff_blocks=2",
                                        "dropped_handoff_blocks=4", "dropped_handoff_blocks=8"}));
    // The queue holds the newest 100: the oldest left is the one after the drops.
    auto state = owner->call<std::pair<std::size_t, std::uint64_t>>(
        [](RtcBridgeState& s) -> Reply<std::pair<std::size_t, std::uint64_t>> {
            return std::make_pair(s.queues[3].size(), s.drop_counts[3]);
        });
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->first, 100u);
    EXPECT_GE(state->second, 8u);
    EXPECT_TRUE(quality_lines(lines, "4").empty());
}

TEST(RtcOwnerBeat, ABadLocalCaptureBlockFailsTheWholeOwner) {
    vokari::log::Capture lines;
    vokari::testing::EnvGuard env;
    env.set("VOKARI_TEST_BRIDGE_BAD_CAPTURE", "1");
    auto owner = RtcOwner::start(test_bridge("flowing"), VOKARI_RTC_SIM, kAppId);
    ASSERT_TRUE(owner.has_value()) << reply_text(owner.error());
    ASSERT_TRUE(eventually([&] { return owner->ended(); }));
    const auto err = lines.texts(vokari::log::Stream::Err);
    EXPECT_NE(std::find(err.begin(), err.end(), "VOKARI_RTC_OWNER_FAILURE phase=pump code=RTC_POLL native=1"),
              err.end());
    EXPECT_EQ(owner->call(slot_command::status(0)).error().code, ErrorCode::RtcOwnerClosed);
}

}  // namespace

namespace {

TEST(RtcOwnerBeat, AStereoCaptureBlockGivesItsFirst480InterleavedSamplesToTheCapture) {
    vokari::testing::EnvGuard env;
    env.set("VOKARI_TEST_BRIDGE_STEREO_CAPTURE", "1");
    auto owner = RtcOwner::start(test_bridge("flowing"), VOKARI_RTC_SIM, kAppId);
    ASSERT_TRUE(owner.has_value()) << reply_text(owner.error());
    auto channel = vokari::audio::capture::capture_channel(1, 48000, 256, vokari::audio::ClientLease{});
    ASSERT_TRUE(channel.has_value());
    auto writer = std::make_shared<vokari::audio::CaptureWriter>(std::move(channel->first));
    auto reader = std::move(channel->second);
    auto opened = owner->call(sdk_command::open_recording({SdkDeviceKey::By::Name, "Device 0"}, writer, false));
    ASSERT_TRUE(opened.has_value()) << reply_text(opened.error());

    // Whole blocks of 480 samples arrive in chunks of up to 1024: sample k of the stream is
    // interleaved sample (k mod 480) of a block.
    std::vector<float> got;
    ASSERT_TRUE(eventually([&] {
        vokari::audio::CaptureChunk chunk;
        while (reader.pop(chunk)) got.insert(got.end(), chunk.samples.begin(), chunk.samples.begin() + chunk.sample_count);
        return got.size() >= 960;
    }));
    for (std::size_t k = 0; k < 960; ++k) {
        ASSERT_FLOAT_EQ(got[k], static_cast<float>(k % 480) / 32768.0f) << k;
    }
}

}  // namespace
