#pragma once
// The audio host's form of a Windows failure: the step label, ": ", the system's message and the
// HRESULT as "(0x" and eight upper-case hex digits ")"; a Win32 error n is the HRESULT 0x8007nnnn.
#include <windows.h>

#include <cstdio>
#include <string>

#include "vokari/audio_host/command.hpp"
#include "windows/windows_text.hpp"

namespace vokari::audio_host {

inline Error hresult_failure(const std::string& label, HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    const std::string message = small_programs::win::system_message(static_cast<DWORD>(hr));
    return failure(label + ": " + (message.empty() ? std::string(code) : message + " (" + code + ")"));
}

inline HRESULT hresult_of_win32(DWORD error) {
    return error == 0 ? S_OK : static_cast<HRESULT>((error & 0xFFFF) | 0x80070000u);
}

// The calling thread's last error, read right after the failed call.
inline Error last_error_failure(const std::string& label) { return hresult_failure(label, hresult_of_win32(GetLastError())); }

}  // namespace vokari::audio_host
