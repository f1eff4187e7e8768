#pragma once
// Small pure texts the window shows: the two directions' recovery line, the account identity
// line, and the microphone follower's key of a chosen microphone.
#include <array>
#include <optional>
#include <string>

#include "vokari/account/records.hpp"
#include "devices/choices.hpp"
#include "vokari/engine/services.hpp"

namespace vokari::wiring {

struct DirectionStatusText {
    std::string text;
    bool warning = false;
};

// Speak first. Records of an older generation and directions without a status give no line; a
// recovered line shows for 4 whole seconds.
DirectionStatusText direction_status_text(const std::array<engine::DirectionStatusRecord, 2>& records,
                                          const std::array<std::uint64_t, 2>& generations, bool english,
                                          engine::Clock::time_point now);

// "Google · <e-mail>", "手机号 <masked>", or "Vokari 账号", then the user id, joined by " · ".
std::string account_identity_text(const account::User& user);

// "uid:" + the chosen device's id; nothing for the default and off choices.
std::optional<std::string> microphone_follow_key(const devices::DeviceChoice& choice);

}  // namespace vokari::wiring
