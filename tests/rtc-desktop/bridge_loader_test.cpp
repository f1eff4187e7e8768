// The loader: path checks, interface version, entry points and create, against stand-in bridges
// built from one source and against the real bridge with the simulated SDK.
#include <gtest/gtest.h>

#include "../platform/test_env.hpp"
#include "rtc_paths.hpp"
#include "vokari/rtc_desktop/bridge_api.hpp"

namespace {

using namespace vokari::rtc_desktop;
using vokari::rtc_test::kAppId;
using vokari::rtc_test::test_bridge;
namespace fs = std::filesystem;

std::string load_text(const fs::path& bridge, const fs::path& sdk, const std::string& app_id = kAppId) {
    int context = 0;
    auto api = load_bridge(bridge, sdk, app_id, [](void*, std::int16_t*, std::int32_t) { return 0; }, &context);
    if (api) {
        api->destroy(api->handle);
        return "loaded";
    }
    return reply_text(api.error());
}

TEST(BridgeLoader, RefusalsAndCreateResultsAsATable) {
    vokari::testing::TempDir dir;
    const fs::path not_a_library = dir.path() / "not-a-library.so";
    vokari::testing::spit(not_a_library, "plain text, no library here");
    const fs::path sdk = VOKARI_RTC_SIM;
    struct Case {
        const char* name;
        fs::path bridge;
        fs::path sdk;
        std::string app_id;
        std::string expected;
    };
    const Case cases[] = {
        {"relative bridge path", "vokari_rtc_desktop.so", sdk, kAppId, "RTC_LIBRARY_PATH:-1"},
        {"missing bridge file", dir.path() / "missing.so", sdk, kAppId, "RTC_LIBRARY_PATH:-1"},
        {"missing SDK file with a good bridge", VOKARI_RTC_BRIDGE, dir.path() / "missing-sdk.so", kAppId,
         "RTC_LIBRARY_PATH:-1"},
        {"app id with a NUL byte", VOKARI_RTC_BRIDGE, sdk, std::string("0123456789abcdef\0" "123456789abcdef", 32),
         "RTC_STRING:-1"},
        {"bridge that is not a library", not_a_library, sdk, kAppId, "RTC_BRIDGE_LOAD:-1"},
        {"interface version 4", test_bridge("abi4"), sdk, kAppId, "RTC_BRIDGE_ABI:-1"},
        {"interface version 6", test_bridge("abi6"), sdk, kAppId, "RTC_BRIDGE_ABI:-1"},
        {"status export missing", test_bridge("without_status"), sdk, kAppId, "RTC_BRIDGE_SYMBOL:-1"},
        {"create answers -31", test_bridge("create_m31"), sdk, kAppId, "RTC_CREATE:-31"},
        {"create writes no handle", test_bridge("no_handle"), sdk, kAppId, "RTC_CREATE:-1"},
        {"stand-in bridge loads", test_bridge("plain"), sdk, kAppId, "loaded"},
        // The real bridge's own creation steps.
        {"SDK file that is not a library", VOKARI_RTC_BRIDGE, not_a_library, kAppId, "RTC_CREATE:-31"},
        {"SDK without the port entry", VOKARI_RTC_BRIDGE, test_bridge("plain"), kAppId, "RTC_CREATE:-32"},
        {"app id of 31 digits", VOKARI_RTC_BRIDGE, sdk, kAppId.substr(1), "RTC_CREATE:-1"},
        {"real bridge with the simulated SDK", VOKARI_RTC_BRIDGE, sdk, kAppId, "loaded"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(load_text(c.bridge, c.sdk, c.app_id), c.expected) << c.name;
    }
}

#ifndef _WIN32
TEST(BridgeLoader, PathsAreCanonicalAndNulTerminated) {
    vokari::testing::TempDir dir;
    const fs::path link = dir.path() / "through-a-link.so";
    fs::create_symlink(VOKARI_RTC_SIM, link);
    auto wide = bridge_path_wide(link);
    ASSERT_TRUE(wide.has_value());
    ASSERT_FALSE(wide->empty());
    EXPECT_EQ(wide->back(), u'\0');
    EXPECT_EQ(fs::path(wide->substr(0, wide->size() - 1)), fs::canonical(VOKARI_RTC_SIM));
}
#endif

TEST(BridgeLoader, DeviceListingLimitsAndTexts) {
    int context = 0;
    auto api = load_bridge(test_bridge("plain"), VOKARI_RTC_SIM, kAppId,
                           [](void*, std::int16_t*, std::int32_t) { return 0; }, &context);
    ASSERT_TRUE(api.has_value()) << reply_text(api.error());
    struct Case {
        const char* count;
        bool unterminated;
        std::string expected;  // "n=<entries>" or the error text
    };
    const Case cases[] = {
        {"0", false, "n=0"},
        {"256", false, "n=256"},
        {"257", false, "RTC_DEVICES:257"},
        {"-3", false, "RTC_DEVICES:-3"},
        {"2", true, "RTC_DEVICE_TEXT:-1"},
    };
    for (const auto& c : cases) {
        vokari::testing::EnvGuard env;
        env.set("VOKARI_TEST_BRIDGE_DEVICES", c.count);
        if (c.unterminated) env.set("VOKARI_TEST_BRIDGE_UNTERMINATED", "1");
        auto listed = list_devices(*api, 1);
        const std::string got = listed ? "n=" + std::to_string(listed->size()) : reply_text(listed.error());
        EXPECT_EQ(got, c.expected) << "count " << c.count;
        if (listed && !listed->empty()) {
            EXPECT_EQ(listed->back(), (RtcDeviceInfo{"Device 255", "dev-255", 255}));
        }
    }
}

TEST(BridgeLoader, TextsWithNulBytesNeverReachTheBridge) {
    int context = 0;
    auto api = load_bridge(test_bridge("plain"), VOKARI_RTC_SIM, kAppId,
                           [](void*, std::int16_t*, std::int32_t) { return 0; }, &context);
    ASSERT_TRUE(api.has_value());
    // The stand-in refuses every join it sees with -2.
    EXPECT_EQ(reply_text(bridge_join(*api, 0, "room", "tok", 1, 2).error()), "RTC_JOIN:-2");
    EXPECT_EQ(reply_text(bridge_join(*api, 0, "room", std::string("to\0k", 4), 1, 2).error()), "RTC_STRING:-1");
    EXPECT_EQ(reply_text(bridge_join(*api, 0, std::string("ro\0om", 5), "tok", 1, 2).error()), "RTC_STRING:-1");
}

// A failure keeps its code and the bridge's number apart; the text it goes on as where only a text
// travels is the one the owner always wrote.
TEST(BridgeLoader, AFailureIsDecidedByItsCodeAndWrittenAsBefore) {
    using vokari::Error;
    using vokari::ErrorCode;
    struct Case {
        const char* name;
        Error error;
        ErrorCode code;
        std::string text;
    };
    const Case cases[] = {
        {"the bridge's number", bridge_failure(ErrorCode::RtcJoin, -2), ErrorCode::RtcJoin, "RTC_JOIN:-2"},
        {"the owner's own refusal", Error(ErrorCode::RtcOwnerClosed), ErrorCode::RtcOwnerClosed, "RTC_OWNER_CLOSED"},
        {"another part's words", Error(ErrorCode::RtcRendererAttach, "stale playback renderer"),
         ErrorCode::RtcRendererAttach, "stale playback renderer"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.code, c.code) << c.name;
        EXPECT_EQ(reply_text(c.error), c.text) << c.name;
    }
    EXPECT_EQ((bridge_failure(ErrorCode::RtcJoin, -2).number), std::int64_t{-2});
}

}  // namespace
