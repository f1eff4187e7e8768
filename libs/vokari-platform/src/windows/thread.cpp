/*
 * Sets and reads the calling thread's name through kernel32 functions found at run time. Where
 * they are missing, setting does nothing and reading gives an empty string.
 */
#include "vokari/platform/thread.hpp"

#include <windows.h>

#include "wide.hpp"

namespace vokari::platform {

namespace {

// Looked up at run time: Windows releases before 10 1607 lack these entry points.
using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);

FARPROC kernel32_proc(const char* name) {
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    // GetModuleHandleW adds no reference to the module, so there is nothing to free.
    return kernel32 ? GetProcAddress(kernel32, name) : nullptr;
}

}  // namespace

void set_current_thread_name(std::string_view name) {
    auto set = reinterpret_cast<SetDescription>(reinterpret_cast<void*>(kernel32_proc("SetThreadDescription")));
    if (!set) return;
    const std::wstring wide = detail::to_wide(name);
    set(GetCurrentThread(), wide.c_str());
}

std::string current_thread_name() {
    auto get = reinterpret_cast<GetDescription>(reinterpret_cast<void*>(kernel32_proc("GetThreadDescription")));
    if (!get) return {};
    PWSTR wide = nullptr;
    // A failed call also ends as an empty name, so callers cannot tell it from an unnamed thread.
    if (FAILED(get(GetCurrentThread(), &wide)) || !wide) return {};
    std::string out = detail::to_utf8(wide);
    // The system allocated the name; it is freed after the copy is made.
    LocalFree(wide);
    return out;
}

}  // namespace vokari::platform
