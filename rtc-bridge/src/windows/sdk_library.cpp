#include "sdk_library.hpp"

#include <windows.h>

namespace vokari::rtc_bridge {

void* open_sdk_library(const std::uint16_t* path) {
    if (!path) return nullptr;
    // The SDK's own folder and the system folder only, never the current folder or PATH.
    return reinterpret_cast<void*>(::LoadLibraryExW(reinterpret_cast<const wchar_t*>(path), nullptr,
                                                    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
}

void* sdk_symbol(void* library, const char* name) {
    if (!library) return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

}  // namespace vokari::rtc_bridge
