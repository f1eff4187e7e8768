#pragma once
// The built bridge, simulated SDK and stand-in bridges the RTC tests load.
#include <filesystem>
#include <string>

namespace vokari::rtc_test {

inline const std::string kAppId = "0123456789abcdef0123456789ABCDEF";

inline std::filesystem::path test_bridge(const std::string& variant) {
    return std::filesystem::path(VOKARI_TEST_BRIDGE_DIR) / ("vokari_test_bridge_" + variant + VOKARI_SHARED_SUFFIX);
}

}  // namespace vokari::rtc_test
