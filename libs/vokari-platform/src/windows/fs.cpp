/*
 * Wraps Win32 file, folder, environment and process calls, turning failures into Result errors
 * that carry the Windows error code, with the path added where one is at hand. A WriteFile comes
 * from open, which stores the handle that write_all and flush then work on. Environment lookups
 * share one wide reader, so the text and path variants agree on what counts as unset. Each error
 * code must be fetched before another system call can replace it, which sets the order of the
 * failure branches.
 */
#include "vokari/platform/fs.hpp"

#include <windows.h>

#include <vector>

#include "wide.hpp"


namespace vokari::platform {

namespace {

// Reads the calling thread's last error, so it has to run directly after the failed call, with no
// other API call between.
Unexpected<Error> last_error() { return Err(os_failure(static_cast<int>(GetLastError()))); }
Unexpected<Error> last_error(const std::filesystem::path& path) {
    return Err(os_failure(static_cast<int>(GetLastError()), path));
}

HANDLE as_handle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

std::optional<std::wstring> env_wide(const char* name) {
    std::wstring wname = detail::to_wide(name);
    // A successful read of an empty value also returns 0 and may leave the old error code in
    // place. Clearing it first keeps a stale ERROR_ENVVAR_NOT_FOUND from making a set variable
    // look unset.
    SetLastError(ERROR_SUCCESS);
    DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    if (n == 0) {
        // An empty value is set but has length 0; only "not found" means unset.
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::wstring();
    }
    // With a null buffer the call returned the size including the terminating zero, so the value
    // "abc" gives n = 4 here and got = 3 below.
    std::vector<wchar_t> buf(n);
    DWORD got = GetEnvironmentVariableW(wname.c_str(), buf.data(), n);
    if (got == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::wstring(buf.data(), got < n ? got : n - 1);
}

}  // namespace

Result<WriteFile> WriteFile::open(const std::filesystem::path& path, CreateMode mode) {
    // CREATE_NEW fails when the file already exists; CREATE_ALWAYS empties an existing file as
    // soon as it is opened.
    DWORD disposition = mode == CreateMode::CreateNew ? CREATE_NEW : CREATE_ALWAYS;
    // The share flags let others read, write, rename or delete the file while this handle is open.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error(path);
    WriteFile file;
    file.handle_.reset(reinterpret_cast<std::intptr_t>(h));
    return file;
}

Result<void> WriteFile::write_all(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // The system call takes a 32-bit count, so large buffers go out in pieces of at most 1
        // GiB: 2.5 GiB is sent as 1, 1 and 0.5 GiB.
        DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!::WriteFile(as_handle(handle_.get()), p, chunk, &written, nullptr)) return last_error();
        // A successful call that wrote nothing would otherwise repeat this loop forever.
        if (written == 0) return Err(os_failure(ERROR_WRITE_FAULT));
        p += written;
        left -= written;
    }
    return {};
}

// Asks the system to push its buffered data for this file to the device; write_all alone may leave
// it in the cache.
Result<void> WriteFile::flush() {
    if (!FlushFileBuffers(as_handle(handle_.get()))) return last_error();
    return {};
}

Result<void> rename_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy.
    // The error names the target, not the source.
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return last_error(to);
    return {};
}

// Tries the folder itself first and climbs only when its parent is missing. For a\b\c with just a
// present, c fails, the recursion creates a\b, and the second attempt creates c.
Result<void> create_directories(const std::filesystem::path& dir) {
    if (dir.empty()) return {};
    auto is_dir = [&] {
        DWORD attr = GetFileAttributesW(dir.c_str());
        return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
    };
    if (CreateDirectoryW(dir.c_str(), nullptr)) return {};
    // Kept in a variable because is_dir makes a system call that can overwrite the last error.
    DWORD err = GetLastError();
    if (err == ERROR_ALREADY_EXISTS) {
        // An existing folder is success, but a plain file of that name is an error.
        if (is_dir()) return {};
        return Err(os_failure(static_cast<int>(err), dir));
    }
    if (err != ERROR_PATH_NOT_FOUND) return Err(os_failure(static_cast<int>(err), dir));
    auto parent = dir.parent_path();
    // A root is its own parent and a bare relative name has none; both end the recursion here.
    if (parent.empty() || parent == dir) return Err(os_failure(static_cast<int>(err), dir));
    if (auto r = platform::create_directories(parent); !r) return r;
    if (CreateDirectoryW(dir.c_str(), nullptr)) return {};
    err = GetLastError();
    // Another process may have created the folder since the first attempt.
    if (err == ERROR_ALREADY_EXISTS && is_dir()) return {};
    return Err(os_failure(static_cast<int>(err), dir));
}

std::optional<std::string> env_var(const char* name) {
    auto wide = env_wide(name);
    if (!wide) return std::nullopt;
    return detail::to_utf8(*wide);
}

std::optional<std::filesystem::path> env_path(const char* name) {
    auto wide = env_wide(name);
    if (!wide) return std::nullopt;
    return std::filesystem::path(*wide);
}

unsigned long process_id() { return static_cast<unsigned long>(GetCurrentProcessId()); }

bool process_running(unsigned long pid) {
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    // OpenProcess gives ERROR_INVALID_PARAMETER for an id that no process has.
    if (h == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;  // access denied: it runs
    DWORD code = 0;
    // If the exit code cannot be read, the process counts as running.
    bool running = GetExitCodeProcess(h, &code) == 0 || code == STILL_ACTIVE;
    CloseHandle(h);
    return running;
}

Result<std::filesystem::path> executable_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return last_error();
        // A result equal to the buffer size means the path was cut. A path of 300 characters fills
        // the first 260, then fits after the buffer doubles to 520.
        if (n < buffer.size()) {
            buffer.resize(n);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

Result<FileInfo> file_info(const std::filesystem::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return last_error(path);
    FileInfo info;
    info.is_directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The size comes in two 32-bit halves: high 1 and low 5 give 4294967301 bytes.
    info.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return info;
}

Result<std::string> read_file(const std::filesystem::path& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error(path);
    std::string out;
    char buf[16384];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h, buf, sizeof buf, &got, nullptr)) {
            // Saved before CloseHandle, which may change the last error.
            DWORD err = GetLastError();
            CloseHandle(h);
            return Err(os_failure(static_cast<int>(err), path));
        }
        // A successful read of zero bytes marks the end of the file.
        if (got == 0) break;
        out.append(buf, got);
    }
    CloseHandle(h);
    return out;
}

bool is_not_found(const Error& error) {
    // The first code means the last name is missing, the second that a folder on the way to it is.
    return error.code == ErrorCode::IoOsError && (error.number == ERROR_FILE_NOT_FOUND || error.number == ERROR_PATH_NOT_FOUND);
}

// The profile's folders already admit only their user.
void make_private(const std::filesystem::path&) {}

}  // namespace vokari::platform
