/*
 * Turns Windows error codes into UTF-8 text that ends with the number, so code 5 reads "Access is
 * denied. (os error 5)" on an English system. A code without a system message still yields its
 * number.
 */
#include "vokari/platform/os_error.hpp"

#include <windows.h>

namespace vokari::platform {

std::string os_error_text(int code) {
    wchar_t* wide = nullptr;
    // IGNORE_INSERTS leaves placeholders such as %1 as they are, since no arguments are passed for
    // them.
    DWORD len = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&wide), 0, nullptr);
    std::string msg;
    if (len != 0 && wide != nullptr) {
        while (len > 0 && (wide[len - 1] == L'\r' || wide[len - 1] == L'\n' || wide[len - 1] == L' ')) --len;
        // The first call measures, the second fills the string.
        int n = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
        msg.resize(static_cast<size_t>(n));
        WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(len), msg.data(), n, nullptr, nullptr);
        // The system allocated this buffer, so it is released with LocalFree.
        LocalFree(wide);
    } else {
        msg = "Unknown error";
    }
    return msg + " (os error " + std::to_string(code) + ")";
}

int last_os_error() { return static_cast<int>(GetLastError()); }

std::string last_os_error_text() { return os_error_text(last_os_error()); }

}  // namespace vokari::platform
