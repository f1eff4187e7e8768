#pragma once
// The RTC installation file (rtc-desktop.json): where the bridge and SDK libraries are and which
// RTC modes are on. Read once at start; a broken file stops the program before anything else.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vokari/core/result.hpp"

namespace vokari::rtc_desktop {
class RtcOwner;
}  // namespace vokari::rtc_desktop

namespace vokari::account::rtc {
struct RtcInstallationAccess;
}  // namespace vokari::account::rtc

namespace vokari::startup {

struct Installation {
    std::string app_id;
    std::filesystem::path bridge_library;
    std::filesystem::path sdk_library;
    bool meeting_transport = false;
    bool sdk_audio_devices = true;
};

// Parses and checks the file's text; `base` is the folder that relative library paths are under.
// The error's code tells what is wrong (RtcInstallationFormat, ...).
Result<Installation, Error> parse_installation(std::string_view text, const std::filesystem::path& base);

// SDK-device mode's hand-over to the device code, which the installation knows nothing of: given
// the process's shared owner before the bridge registers it, the device code makes its own owner
// of it and answers the step that takes that owner over once the bridge holds the shared one.
using SdkDeviceHandOver = std::function<std::function<Status()>(const rtc_desktop::RtcOwner&)>;

// Finds and reads the file ("VOKARI_RTC_DESKTOP_CONFIG", else beside the program), stores it
// and the meeting-transport flag. True when either RTC mode is on; false without a file. A
// failure is logged as `rtc_desktop::reply_text` writes it. In SDK-device mode the shared owner
// goes to the device code through `hand_over`.
Result<bool, Error> load_rtc_installation(const SdkDeviceHandOver& hand_over);

// The flag as the last successful load stored it.
bool meeting_transport_flag();
// An owner for a caller that uses RTC: the shared one in SDK-device mode (restarted when its
// thread has ended), else a new owner of its own. RtcNotConfigured without an installation.
Result<rtc_desktop::RtcOwner, Error> rtc_owner_for_installation();
// The stored installation, if a load succeeded.
std::optional<Installation> stored_installation();

// What managed meetings over RTC take from the stored installation: its owners and its app id;
// none without an installation or when `rtc_installed` is false.
std::shared_ptr<const account::rtc::RtcInstallationAccess> rtc_meeting_access(bool rtc_installed);

}  // namespace vokari::startup
