// The RTC installation file lies beside the program, where an installer or the user may have
// written anything: whatever the text, reading must not crash, a refusal names an installation
// error, and an installation it accepts has a 32-digit hex app id and absolute library paths.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rtc_meeting/rtc_installation.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A folder that does not exist: the libraries are looked for only where the installation
    // turns an RTC mode on.
    const std::filesystem::path base("/nonexistent/vokari-fuzz");
    auto installation = vokari::startup::parse_installation(text, base);
    if (!installation) {
        const auto code = installation.error().code;
        if (code < vokari::ErrorCode::RtcInstallationPath || code > vokari::ErrorCode::RtcInstallationLibraryMissing) std::abort();
        return 0;
    }
    if (installation->app_id.size() != 32 ||
        installation->app_id.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        std::abort();
    if (!installation->bridge_library.is_absolute() || !installation->sdk_library.is_absolute()) std::abort();
    return 0;
}
