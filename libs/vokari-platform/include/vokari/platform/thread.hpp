#pragma once
#include <string>
#include <string_view>

namespace vokari::platform {

// Names the calling thread. Linux keeps 15 bytes: the name is cut there (on a UTF-8 boundary);
// log lines keep the full name.
void set_current_thread_name(std::string_view name);

// The calling thread's name as the system holds it (empty when unnamed or unknown).
std::string current_thread_name();

}  // namespace vokari::platform
