#include "vokari/platform/thread.hpp"

#include <windows.h>

namespace vokari::platform {

namespace {

// Looked up at run time: Windows releases before 10 1607 lack these entry points.
using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);

FARPROC kernel32_proc(const char* name) {
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    return kernel32 ? GetProcAddress(kernel32, name) : nullptr;
}

std::wstring to_wide(std::string_view text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::string to_utf8(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}

}  // namespace

void set_current_thread_name(std::string_view name) {
    auto set = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(kernel32_proc("SetThreadDescription")));
    if (!set) return;
    const std::wstring wide = to_wide(name);
    set(GetCurrentThread(), wide.c_str());
}

std::string current_thread_name() {
    auto get = reinterpret_cast<GetDescription>(reinterpret_cast<void*>(kernel32_proc("GetThreadDescription")));
    if (!get) return {};
    PWSTR wide = nullptr;
    if (FAILED(get(GetCurrentThread(), &wide)) || !wide) return {};
    std::string out = to_utf8(wide);
    LocalFree(wide);
    return out;
}

}  // namespace vokari::platform
