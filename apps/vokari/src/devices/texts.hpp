#pragma once
// The texts more than one file of the device code uses; its own failures carry ErrorCode::Devices.
#include <string>
#include <string_view>

#include "vokari/core/result.hpp"

namespace vokari::devices {

// The SDK owner's failure as the device code passes it on: in `text` (the words the owner's reply
// is written in), with its native number, and with its code where the code alone tells it (no
// words of another part came with it); otherwise as ErrorCode::Rtc, the owner's failure in words.
// A code alone with no number is written as its name (rtc_desktop::reply_text): its words are coded.
inline Error rtc_owner_failure(const Error& owner, std::string text) {
    const bool code_alone = owner.message.empty() && owner.code != ErrorCode::None;
    Error out = Error(code_alone ? owner.code : ErrorCode::Rtc, std::move(text)).coded_words(code_alone && !owner.number);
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
