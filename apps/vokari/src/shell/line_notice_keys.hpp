#pragma once
// The lasting conditions the session line tells (see vokari/ui/line_notices.hpp).
#include <string_view>

namespace vokari::wiring::notice_keys {

inline constexpr std::string_view kUnsavedSignIn = "unsaved-sign-in";
inline constexpr std::string_view kSettingsSave = "settings-save";
inline constexpr std::string_view kSettingsFile = "settings-file";
inline constexpr std::string_view kCredentialsFile = "credentials-file";
// The session records cannot be kept: the history's folder could not be made, or a record's
// file lags behind.
inline constexpr std::string_view kSessionRecordsOff = "session-records-off";
inline constexpr std::string_view kSessionRecord = "session-record";
// A start failed on a chosen device that is not there: told until it is back or another is chosen.
inline constexpr std::string_view kMissingMicrophone = "missing-microphone";
inline constexpr std::string_view kMissingOutput = "missing-output";

}  // namespace vokari::wiring::notice_keys
