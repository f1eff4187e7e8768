/*
 * Finds the running program's path and starts other programs: one elevated and waited for, and two
 * system settings windows that are started and left alone. The waiting launch owns a process
 * handle and closes it on each path after the wait. The settings launches close both of their
 * handles at once, so nothing remains for reap_child to do.
 */
#include "vokari/platform/launch.hpp"

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "vokari/platform/os_error.hpp"

namespace vokari::platform {

Result<std::filesystem::path> current_executable() {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return Err(os_failure(static_cast<int>(GetLastError())));
        if (n < buf.size()) return std::filesystem::path(std::wstring(buf.data(), n));
        // Windows paths stay below 32768 characters, so growth has an end: the buffer doubles from
        // 260 up to 33280, and a path that still does not fit is an error.
        if (buf.size() >= 32768) return Err(os_failure(ERROR_INSUFFICIENT_BUFFER));
        buf.resize(buf.size() * 2);
    }
}

Result<int> run_elevated_and_wait(const std::filesystem::path& program, std::chrono::milliseconds limit) {
    const std::wstring file = program.wstring();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // Makes the call hand back the process handle, which this function must then close.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"runas";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) {
        return Err(Error(ErrorCode::ElevatedLaunchNotStarted, static_cast<int>(GetLastError()), "the program did not start"));
    }
    // The launch can succeed without a new process handle, and then there is nothing to wait for.
    if (info.hProcess == nullptr) return Err(Error(ErrorCode::ElevatedLaunchNoProcess));
    // Fits the limit into a DWORD. A limit of -5 becomes 0, which checks once without waiting; a
    // huge one stops just short of INFINITE, so the wait does end.
    const auto ms = limit.count() <= 0 ? DWORD{0}
                    : limit.count() >= static_cast<long long>(INFINITE) ? INFINITE - 1
                                                                         : static_cast<DWORD>(limit.count());
    if (WaitForSingleObject(info.hProcess, ms) == WAIT_TIMEOUT) {
        // An elevated installer is not ours to end; the window stops waiting for it.
        CloseHandle(info.hProcess);
        return Err(Error(ErrorCode::ElevatedLaunchTimedOut));
    }
    DWORD code = 1;
    // An exit code that cannot be read is reported as 1, never as success.
    if (!GetExitCodeProcess(info.hProcess, &code)) code = 1;
    CloseHandle(info.hProcess);
    return static_cast<int>(code);
}

bool sound_settings_installed() { return true; }

Result<StartedChild, Error> start_sound_control_panel() {
    // control.exe from the system folder, never through a search path or an environment variable.
    wchar_t dir[MAX_PATH];
    const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
    // A result of MAX_PATH or more is the size that would have been needed, so dir holds no usable
    // path.
    if (n == 0 || n >= MAX_PATH) return Err(ErrorCode::SoundSettingsNotOpened, "Cannot find the system folder: " + last_os_error_text());
    std::wstring exe = std::wstring(dir, n) + L"\\control.exe";
    // The quotes keep a folder name with spaces in one argument. CreateProcessW may write into the
    // command line, so it gets a modifiable string.
    std::wstring command = L"\"" + exe + L"\" mmsys.cpl";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        return Err(ErrorCode::SoundSettingsNotOpened, "Cannot open the sound control panel: " + last_os_error_text());
    }
    // Closing the handles does not end the child; it only gives up this process's hold on it.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return StartedChild{};
}

Result<StartedChild, Error> start_microphone_privacy_settings() {
    // explorer.exe from the Windows folder hands the Settings address to the Settings app.
    wchar_t dir[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return Err(ErrorCode::SoundSettingsNotOpened, "Cannot find the Windows folder: " + last_os_error_text());
    std::wstring exe = std::wstring(dir, n) + L"\\explorer.exe";
    std::wstring command = L"\"" + exe + L"\" ms-settings:privacy-microphone";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    // Success means explorer.exe started, not that the Settings page has opened.
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        return Err(ErrorCode::SoundSettingsNotOpened,
                   "Cannot open the microphone privacy settings: " + last_os_error_text());
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return StartedChild{};
}

void reap_child(const StartedChild&) {}

}  // namespace vokari::platform
