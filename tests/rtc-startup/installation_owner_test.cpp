// The stored installation in this process: owners handed out before and after the load, and a
// second load refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../platform/test_env.hpp"
#include "rtc_meeting/rtc_installation.hpp"
#include "vokari/core/log.hpp"
#include "vokari/rtc_desktop/owner.hpp"

namespace {

namespace fs = std::filesystem;

// The loaded installation belongs to the process, so the order matters: the first check needs a
// process in which nothing has been loaded yet.
TEST(RtcInstallationOwners, EachCallerGetsItsOwnOwnerWithoutSdkDeviceMode) {
    EXPECT_EQ(vokari::startup::rtc_owner_for_installation().error().code, vokari::ErrorCode::RtcNotConfigured);

    vokari::testing::TempDir dir;
    // The file names both libraries without a directory. The links put them beside it, and the
    // path checks below expect them to be found there.
    fs::create_symlink(VOKARI_RTC_BRIDGE, dir.path() / "bridge.so");
    fs::create_symlink(VOKARI_RTC_SIM, dir.path() / "sdk.so");
    const auto file = dir.path() / "rtc-desktop.json";
    std::ofstream(file) << R"({"app_id":"0123456789abcdef0123456789abcdef","bridge_library":"bridge.so",)"
                           R"("sdk_library":"sdk.so","sdk_audio_devices":false})";
    vokari::testing::EnvGuard env;
    env.set("VOKARI_RTC_DESKTOP_CONFIG", file.string());
    // A value inherited from the surrounding environment must not reach the load.
    env.unset("VOKARI_SIM_RTC_SETTINGS");

    // Capturing starts before the first load, because its line is among those compared at the end.
    vokari::log::Capture lines;
    auto loaded = vokari::startup::load_rtc_installation({});
    ASSERT_TRUE(loaded.has_value()) << loaded.error().kind;
    // The load succeeded and the value it holds is false; these are two separate checks.
    EXPECT_FALSE(*loaded);
    EXPECT_FALSE(vokari::startup::meeting_transport_flag());

    auto first = vokari::startup::rtc_owner_for_installation();
    auto second = vokari::startup::rtc_owner_for_installation();
    ASSERT_TRUE(first.has_value()) << first.error().kind;
    ASSERT_TRUE(second.has_value()) << second.error().kind;
    EXPECT_FALSE(first->same_owner(*second));
    EXPECT_EQ(first->loader()->bridge_path(), dir.path() / "bridge.so");
    EXPECT_EQ(first->loader()->sdk_path(), dir.path() / "sdk.so");

    // A second load prints its line again and is refused.
    EXPECT_EQ(vokari::startup::load_rtc_installation({}).error().code, vokari::ErrorCode::RtcAlreadyConfigured);
    const std::string line =
        "VOKARI_RTC_INSTALLATION meeting_transport=false sdk_audio_devices=false server_url=official_default";
    // The whole list is compared, so an additional error line, for example from handing out an
    // owner, would fail here too.
    EXPECT_EQ(lines.texts(vokari::log::Stream::Err), (std::vector<std::string>{line, line}));
}

}  // namespace
