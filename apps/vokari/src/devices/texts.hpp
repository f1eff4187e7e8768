#pragma once
// The error kind of the device code and the texts more than one file of it uses.
#include <string_view>

namespace vokari::devices {

inline constexpr const char* kDevicesError = "DEVICES";
// The kind of a failure the RTC SDK's owner answered with; its message is the SDK's own text.
inline constexpr const char* kRtcError = "RTC";

inline constexpr std::string_view kHifiNotReady =
    "Hi-Fi Cable is not ready. Open Settings > Audio devices > Setup guide, check both endpoint formats and detect "
    "again; or select system/app capture";

}  // namespace vokari::devices
