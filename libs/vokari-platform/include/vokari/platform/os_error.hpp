#pragma once
#include <string>

namespace vokari::platform {

// The system's message for an OS error code, then " (os error N)".
std::string os_error_text(int code);
// The same for the calling thread's last error (errno / GetLastError).
std::string last_os_error_text();
int last_os_error();

}  // namespace vokari::platform
