#include "vokari/platform/format_policy.hpp"

namespace vokari::platform {

// The policy-configuration interface is not wired up in this build: the automatic setup reports
// itself unavailable and the user sets the format in the Sound control panel.
Result<std::unique_ptr<FormatPolicy>, std::string> open_format_policy() {
    return Err(std::string("Class not registered (0x80040154)"));
}

Result<void, std::string> check_engine_format(const std::vector<std::string>&) {
    return Err(std::string("Audio engine check is not available (0x80004001)"));
}

}  // namespace vokari::platform
