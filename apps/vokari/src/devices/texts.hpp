#pragma once
// The error kind of the device code and the texts more than one file of it uses.
#include <string>
#include <string_view>

#include "vokari/core/result.hpp"

namespace vokari::devices {

inline constexpr const char* kDevicesError = "DEVICES";
// The kind of a failure the RTC SDK's owner answered with; its message is the SDK's own text.
inline constexpr const char* kRtcError = "RTC";

// The SDK owner's failure as the device code passes it on: under kRtcError, in `text` (the words
// the owner's reply is written in), with its native number, and with its code where the code
// alone tells it (no words of another part came with it).
inline Error rtc_owner_failure(const Error& owner, std::string text) {
    Error out(kRtcError, std::move(text));
    if (owner.message.empty()) out.code = owner.code;
    out.number = owner.number;
    return out;
}
// The owner's own refusal by its code alone ("RTC_OWNER_CLOSED").
inline Error rtc_owner_failure(ErrorCode code) {
    return rtc_owner_failure(Error(code), std::string(error_code_name(code)));
}

inline constexpr std::string_view kHifiNotReady =
    "Hi-Fi Cable is not ready. Open Settings > Audio devices > Setup guide, check both endpoint formats and detect "
    "again; or select system/app capture";

}  // namespace vokari::devices
