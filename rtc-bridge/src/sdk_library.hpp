#pragma once
// Loading the SDK library named by a NUL-terminated UTF-16 path. Never unloaded: SDK threads may
// outlive any one instance.
#include <cstdint>

namespace vokari::rtc_bridge {

// Null when the library does not load.
void* open_sdk_library(const std::uint16_t* path);
// Null when the symbol is missing.
void* sdk_symbol(void* library, const char* name);

}  // namespace vokari::rtc_bridge
