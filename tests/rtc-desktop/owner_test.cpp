// The owner thread's life: start-up failures, the queued commands that run before the end, a
// failure that ends the owner and the restart from the same loader.
#include <gtest/gtest.h>

#include "rtc_fixture.hpp"
#include "vokari/platform/thread.hpp"
#include "vokari/rtc_desktop/rtc_audio_engine.hpp"
#include "vokari/rtc_desktop/sdk_audio.hpp"

namespace {

using namespace vokari::rtc_desktop;
using vokari::rtc_test::eventually;
using vokari::rtc_test::kAppId;
using vokari::rtc_test::SimWorld;
using vokari::rtc_test::test_bridge;

TEST(RtcOwnerStart, LoaderFailuresComeBackAsTextAfterTheThreadEnded) {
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
        EXPECT_EQ(owner.error(), c.expected);
    }
}

TEST(RtcOwnerStart, CommandsRunOnTheNamedOwnerThread) {
    SimWorld world;
    auto owner = world.start_owner();
    ASSERT_TRUE(owner.has_value()) << owner.error();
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
        return vokari::Err(std::string("failed on purpose"));
    });
    EXPECT_EQ(failed.error(), "failed on purpose");
    ASSERT_TRUE(eventually([&] { return owner->ended(); }));
    auto after = owner->call<int>([](RtcBridgeState&) -> Reply<int> { return 1; });
    EXPECT_EQ(after.error(), "RTC_OWNER_CLOSED");

    auto fresh = owner->shared_or_start();
    ASSERT_TRUE(fresh.has_value()) << fresh.error();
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
    EXPECT_EQ(init_rtc_audio(*second).error(), "RTC audio already initialized");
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
