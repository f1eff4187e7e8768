#pragma once
// Opening a web page in the user's browser: the address travels as one argument to the system's
// opener, never through a shell.
#include <string_view>

#include "vokari/core/result.hpp"
#include "vokari/platform/fs.hpp"

namespace vokari::platform {

// Starts the opener and waits for it. A missing opener or a non-zero exit is an error.
Result<void> open_in_browser(std::string_view url);

}  // namespace vokari::platform
