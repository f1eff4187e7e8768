#pragma once
// Durable file writes: the OS primitives behind every "write a temporary file, then replace" save.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "vokari/core/result.hpp"
#include "vokari/platform/native_handle.hpp"

namespace vokari::platform {

// An operating-system call's failure: ErrorCode::IoOsError, the system's number, its message
// "<message> (os error N)", and the path the call was about where it had one.
Error os_failure(int code);
Error os_failure(int code, const std::filesystem::path& path);

enum class CreateMode {
    TruncateOrCreate,  // open an existing file and cut it to zero, else create it
    CreateNew,         // fail with the OS's "file exists" error when the name is taken
};

// An open file being written; closing happens in the destructor.
class WriteFile {
public:
    static Result<WriteFile> open(const std::filesystem::path& path, CreateMode mode);
    WriteFile(WriteFile&&) noexcept;
    WriteFile& operator=(WriteFile&&) noexcept;
    WriteFile(const WriteFile&) = delete;
    WriteFile& operator=(const WriteFile&) = delete;
    ~WriteFile();

    Result<void> write_all(std::string_view bytes);
    Result<void> flush();  // to the disk, not only the OS cache
    void close();

private:
    WriteFile() = default;
    NativeHandle handle_;
};

// Renames `from` over `to`, replacing an existing file, then flushes the folder so that the
// rename itself survives a crash.
Result<void> rename_replace(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates the folder and every missing ancestor; an existing folder is no error. Folders made
// here, like the files that WriteFile creates, are the user's alone (on Linux 0700 and 0600).
Result<void> create_directories(const std::filesystem::path& dir);

// Makes the folder and everything in it the user's alone, as if this program had made them:
// on Linux the group's and others' bits go; links are not followed. Best effort; Windows keeps
// the per-user folder's own access rules.
void make_private(const std::filesystem::path& folder);

// The value of an environment variable, or nothing when it is not set (an empty value is a value).
std::optional<std::string> env_var(const char* name);

// The same as a path in the system's own encoding, so that no character is lost on the way.
std::optional<std::filesystem::path> env_path(const char* name);

// Process id of this process.
unsigned long process_id();

// False only when no process of that id runs now (an id that cannot be checked counts as running).
bool process_running(unsigned long pid);

// Removes the temporaries a save killed mid-way left in `dir`: files named "<prefix><pid>.tmp" or
// "<prefix><pid>.<more>.tmp" whose process no longer runs. Those of running processes, this one
// included, stay: another instance may be writing them. Best effort; nothing is reported.
void remove_orphaned_temps(const std::filesystem::path& dir, std::string_view prefix);

// Removes the regular files in `dir` whose names `ours` accepts: temporaries whose names carry no
// process, left by a save that was killed. Best effort; nothing is reported.
void remove_temps(const std::filesystem::path& dir, const std::function<bool(std::string_view name)>& ours);

// The full path of this program's own file.
Result<std::filesystem::path> executable_path();

// What the file system says about a path (following links).
struct FileInfo {
    bool is_directory = false;
    std::uint64_t size = 0;
};
Result<FileInfo> file_info(const std::filesystem::path& path);

// The whole contents of a file.
Result<std::string> read_file(const std::filesystem::path& path);

// True for an os_failure whose number means "no such file or folder" (and nothing else).
bool is_not_found(const Error& error);

}  // namespace vokari::platform
