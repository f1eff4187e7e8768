#include "vokari/platform/browser.hpp"

#include <windows.h>

#include <string>

#include "wide.hpp"

namespace vokari::platform {

namespace {

// One command-line argument in the quoting that CommandLineToArgvW undoes.
std::wstring quote_argument(const std::wstring& arg) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            out.append(backslashes * 2 + 1, L'\\');
        } else {
            out.append(backslashes, L'\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

}  // namespace

Result<void> open_in_browser(std::string_view url) {
    wchar_t system_dir[MAX_PATH];
    const UINT len = GetSystemDirectoryW(system_dir, MAX_PATH);
    if (len == 0 || len >= MAX_PATH) return Err(os_failure(static_cast<int>(GetLastError())));
    const std::wstring program = std::wstring(system_dir, len) + L"\\rundll32.exe";
    std::wstring command = quote_argument(program) + L" url.dll,FileProtocolHandler " + quote_argument(detail::to_wide(url));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return Err(os_failure(static_cast<int>(GetLastError())));
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    if (code != 0) return Err(os_failure(static_cast<int>(ERROR_GEN_FAILURE)));
    return {};
}

}  // namespace vokari::platform
