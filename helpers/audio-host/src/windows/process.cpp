/*
 * Answers process questions through Win32: who a pid is, whether it still runs, who its parent is
 * and which processes own visible windows. process_identity opens a handle that ProcessHandle then
 * owns, and exited() polls that handle. The tree and the window list are snapshots that can be
 * stale on return.
 */
#include <windows.h>
#include <tlhelp32.h>

#include <set>

#include "vokari/audio_host/process.hpp"
#include "windows_error.hpp"

namespace vokari::audio_host {

void ProcessHandle::close() {
    if (native_ != kNone) CloseHandle(reinterpret_cast<HANDLE>(native_));
    native_ = kNone;
}

bool ProcessHandle::exited() const {
    if (native_ == kNone) return true;
    // A process handle becomes signalled when the process ends, so a zero wait that times out
    // means it still runs. A failed wait counts as exited.
    return WaitForSingleObject(reinterpret_cast<HANDLE>(native_), 0) != WAIT_TIMEOUT;
}

Result<ProcessIdentity, Error> process_identity(std::uint32_t pid) {
    // exited() needs SYNCHRONIZE; the limited query right suffices for the path and times.
    HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (h == nullptr) return Err(last_error_failure("open process"));
    ProcessIdentity identity;
    // Owned from here on, so the early returns below close it.
    identity.handle = ProcessHandle(reinterpret_cast<std::intptr_t>(h));
    std::wstring path(32768, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(h, 0, path.data(), &size)) return Err(last_error_failure("process executable"));
    path.resize(size);
    FILETIME creation{}, exit_time{}, kernel{}, user{};
    if (!GetProcessTimes(h, &creation, &exit_time, &kernel, &user)) return Err(last_error_failure("process identity"));
    identity.exe = small_programs::win::to_utf8(path);
    // The cast must precede the shift, or the high half would be lost. High 1 and low 2 give
    // 4294967298.
    identity.start_time = (static_cast<std::uint64_t>(creation.dwHighDateTime) << 32) | creation.dwLowDateTime;
    return identity;
}

Result<ProcessTree, Error> process_tree_snapshot() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return Err(last_error_failure("process snapshot"));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    if (!Process32FirstW(snapshot, &entry)) {
        // Read before CloseHandle, which may overwrite the last error.
        const Error error = last_error_failure("first process");
        CloseHandle(snapshot);
        return Err(error);
    }
    ProcessTree tree;
    do {
        tree[entry.th32ProcessID] = entry.th32ParentProcessID;
        entry.dwSize = sizeof entry;
    } while (Process32NextW(snapshot, &entry));
    CloseHandle(snapshot);
    return tree;
}

std::uint32_t current_pid() { return GetCurrentProcessId(); }

Result<std::vector<std::uint32_t>, Error> listed_pids() {
    std::set<std::uint32_t> pids;
    const BOOL listed = EnumWindows(
        [](HWND window, LPARAM user) -> BOOL {
            if (IsWindowVisible(window)) {
                DWORD pid = 0;
                GetWindowThreadProcessId(window, &pid);
                if (pid != 0) reinterpret_cast<std::set<std::uint32_t>*>(user)->insert(pid);
            }
            // Returning FALSE would stop the enumeration and make EnumWindows report failure.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&pids));
    if (!listed) return Err(last_error_failure("enumerate application windows"));
    return std::vector<std::uint32_t>(pids.begin(), pids.end());
}

}  // namespace vokari::audio_host
