#pragma once
// Child processes run from a path and an argument list, never through a shell, with their
// standard output and error sent to a pipe, the null device or an anonymous temporary file.
// Pipe and file handles are never inherited by other children.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vokari/core/result.hpp"
#include "vokari/platform/native_handle.hpp"

namespace vokari::platform {

// The reading end of a child's pipe; closed when released.
class PipeReader {
public:
    PipeReader() = default;
    explicit PipeReader(std::intptr_t handle) : handle_(handle) {}
    explicit PipeReader(NativeHandle handle) : handle_(std::move(handle)) {}

    // Bytes read; 0 at the end of the stream.
    Result<std::size_t, Error> read(std::span<std::uint8_t> buffer);
    void close() { handle_.reset(); }
    bool is_open() const { return handle_.is_open(); }

private:
    NativeHandle handle_;
};

// An anonymous file in the temporary folder, gone once closed.
class TempFile {
public:
    static Result<TempFile, Error> create();

    Result<std::uint64_t, Error> size() const;
    // Up to `limit` bytes from the start of the file.
    Result<std::vector<std::uint8_t>, Error> read_from_start(std::size_t limit) const;
    std::intptr_t handle() const { return handle_.get(); }

private:
    explicit TempFile(std::intptr_t handle) : handle_(handle) {}
    NativeHandle handle_;
};

// How a child ended: an exit code, or (Linux) the signal that ended it.
struct ExitStatus {
    std::int64_t code = 0;
    std::optional<int> signal;
    bool success() const { return !signal && code == 0; }
    // "exit code: N" (hexadecimal with "0x" when the top bit of a 32-bit code is set), or
    // "signal: N".
    std::string describe() const;
};

enum class ChildOutput : std::uint8_t { Inherit, Null, Pipe, File };

struct ChildLaunch {
    std::filesystem::path program;
    std::vector<std::string> args;
    ChildOutput stdout_to = ChildOutput::Inherit;
    ChildOutput stderr_to = ChildOutput::Inherit;
    // The file for ChildOutput::File (standard output only).
    const TempFile* stdout_file = nullptr;
};

class ChildProcess {
public:
    // Starts `program` directly (no shell, no search of PATH, no window on Windows).
    static Result<ChildProcess, Error> spawn(const ChildLaunch& launch);

    // Dropping a child closes its handles; it is neither killed nor waited for.
    ChildProcess(ChildProcess&&) noexcept = default;
    ChildProcess& operator=(ChildProcess&&) noexcept = default;

    std::uint32_t pid() const { return pid_; }
    // Nothing while the child runs.
    Result<std::optional<ExitStatus>, Error> try_wait();
    Result<ExitStatus, Error> wait();
    // Ends the child at once; an already ended child is not an error.
    Result<void, Error> kill();

    std::optional<PipeReader> take_stdout();
    std::optional<PipeReader> take_stderr();

private:
    ChildProcess() = default;
    std::uint32_t pid_ = 0;
    NativeHandle process_;  // the process handle on Windows; none on Linux
    std::optional<ExitStatus> reaped_;
    std::optional<PipeReader> stdout_;
    std::optional<PipeReader> stderr_;
};

// The running program's own path.
Result<std::filesystem::path, Error> current_exe_path();
std::uint32_t current_pid();

}  // namespace vokari::platform
