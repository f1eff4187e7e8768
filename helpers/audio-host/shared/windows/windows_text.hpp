#pragma once
// Text between the small programs and Win32: UTF-16 and UTF-8 (invalid input becomes U+FFFD),
// the system's message for an error code, and the command line as UTF-8 arguments.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <string_view>
#include <vector>

namespace vokari::small_programs::win {

inline std::string to_utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

inline std::wstring to_wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// The system's message for a Win32 error or HRESULT, without its line end; empty when none.
inline std::string system_message(DWORD code) {
    wchar_t* text = nullptr;
    DWORD len = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                               nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string message;
    if (len != 0 && text != nullptr) {
        while (len > 0 && (text[len - 1] == L'\r' || text[len - 1] == L'\n' || text[len - 1] == L' ')) --len;
        message = to_utf8(std::wstring_view(text, len));
    }
    if (text != nullptr) LocalFree(text);
    return message;
}

// The arguments after the program's name, read from the UTF-16 command line.
inline std::vector<std::string> command_line_arguments() {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    if (argv == nullptr) return args;
    for (int i = 1; i < count; ++i) args.push_back(to_utf8(argv[i]));
    LocalFree(argv);
    return args;
}

// A library from the system folder only, never from the program's folder or the search path.
inline HMODULE load_system_library(const wchar_t* name) {
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace vokari::small_programs::win
