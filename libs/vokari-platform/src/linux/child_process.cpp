/*
 * Runs child processes through posix_spawn, with their output inherited, discarded, piped or sent
 * to an unnamed temporary file. spawn prepares the descriptors and returns a ChildProcess holding
 * the pid and the read ends of its pipes. wait and try_wait collect the exit status once and keep
 * it in reaped_, which later waits and kill consult before using the pid. System calls that a
 * signal interrupts are repeated where they may block.
 */
#include "vokari/platform/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "vokari/platform/os_error.hpp"

extern char** environ;

namespace vokari::platform {

namespace {

Error os_error(int code) { return Error(ErrorCode::PlatformChild, code, os_error_text(code)); }

// Follows the shell's convention for signals: a child ended by SIGKILL (9) gets signal 9 and code
// 137, a normal exit with 3 gets code 3 and no signal.
ExitStatus from_wait_status(int status) {
    ExitStatus out;
    if (WIFSIGNALED(status)) {
        out.signal = WTERMSIG(status);
        out.code = 128 + WTERMSIG(status);
    } else {
        out.code = WEXITSTATUS(status);
    }
    return out;
}

// A pipe whose ends are both close-on-exec.
bool open_pipe(NativeHandle& read_end, NativeHandle& write_end) {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    read_end.reset(ends[0]);
    write_end.reset(ends[1]);
    return true;
}

}  // namespace

// Zero bytes means the end of the output, or a reader without an open handle. It may return less
// than the buffer holds, so callers read until zero.
Result<std::size_t, Error> PipeReader::read(std::span<std::uint8_t> buffer) {
    if (!handle_.is_open()) return std::size_t{0};
    for (;;) {
        const ssize_t n = ::read(static_cast<int>(handle_.get()), buffer.data(), buffer.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        return Err(os_error(errno));
    }
}

Result<TempFile, Error> TempFile::create() {
    const char* dir = std::getenv("TMPDIR");
    std::string folder = dir && *dir ? dir : "/tmp";
    // O_TMPFILE takes a folder and makes a file without a name, so nothing has to be deleted
    // later: the file vanishes with its last descriptor.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // File systems without O_TMPFILE: a named file, unlinked at once.
        std::string name = folder + "/vokari-XXXXXX";
        // mkostemp writes the chosen name over the X's in place, so name is then the path to
        // unlink.
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return Err(os_error(errno));
        ::unlink(name.c_str());
    }
    return TempFile(fd);
}

Result<std::uint64_t, Error> TempFile::size() const {
    struct stat st {};
    if (::fstat(static_cast<int>(handle_.get()), &st) != 0) return Err(os_error(errno));
    return static_cast<std::uint64_t>(st.st_size);
}

// Returns at most limit bytes, fewer when the file is shorter. The buffer is allocated at the full
// limit before the first read.
Result<std::vector<std::uint8_t>, Error> TempFile::read_from_start(std::size_t limit) const {
    std::vector<std::uint8_t> out(limit);
    std::size_t got = 0;
    while (got < limit) {
        // pread takes its own offset and leaves the file position alone. A child that received
        // this descriptor shares that position, so a plain read or a seek here would move where it
        // writes next.
        const ssize_t n = ::pread(static_cast<int>(handle_.get()), out.data() + got, limit - got, static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return Err(os_error(errno));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return out;
}

Result<ChildProcess, Error> ChildProcess::spawn(const ChildLaunch& launch) {
    NativeHandle out_read, out_write, err_read, err_write;
    if (launch.stdout_to == ChildOutput::Pipe && !open_pipe(out_read, out_write)) return Err(os_error(errno));
    if (launch.stderr_to == ChildOutput::Pipe && !open_pipe(err_read, err_write)) return Err(os_error(errno));
    if (launch.stdout_to == ChildOutput::File && launch.stdout_file == nullptr) return Err(os_error(EINVAL));

    // Every descriptor of ours is close-on-exec; the file actions give the child only the ends
    // meant for it, as its standard streams.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    auto route = [&](ChildOutput how, int target, int pipe_write) {
        switch (how) {
            case ChildOutput::Inherit:
                break;
            case ChildOutput::Null:
                posix_spawn_file_actions_addopen(&actions, target, "/dev/null", O_WRONLY, 0);
                break;
            case ChildOutput::Pipe:
                // dup2 gives the target a copy without close-on-exec, so the copy survives the
                // exec while the original pipe end closes.
                posix_spawn_file_actions_adddup2(&actions, pipe_write, target);
                break;
            case ChildOutput::File:
                posix_spawn_file_actions_adddup2(&actions, static_cast<int>(launch.stdout_file->handle()), target);
                break;
        }
    };
    route(launch.stdout_to, STDOUT_FILENO, static_cast<int>(out_write.get()));
    // Only stdout can go to the file; a File request for stderr is sent to /dev/null.
    route(launch.stderr_to == ChildOutput::File ? ChildOutput::Null : launch.stderr_to, STDERR_FILENO,
          static_cast<int>(err_write.get()));

    const std::string program = launch.program.string();
    std::vector<std::string> storage;
    storage.reserve(launch.args.size() + 1);
    storage.push_back(program);
    for (const auto& a : launch.args) storage.push_back(a);
    std::vector<char*> argv;
    // The pointers are taken only after storage is complete, since growing the vector could move
    // the strings. storage must outlive the spawn call.
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // An empty path is refused the way the system refuses a missing file.
    const int rc = program.empty() ? ENOENT : ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends: while one stays open here, the reader never sees the
    // end of the output, even after the child exits.
    out_write.reset();
    err_write.reset();
    if (rc != 0) return Err(os_error(rc));
    ChildProcess child;
    child.pid_ = static_cast<std::uint32_t>(pid);
    if (out_read.is_open()) child.stdout_.emplace(std::move(out_read));
    if (err_read.is_open()) child.stderr_.emplace(std::move(err_read));
    return child;
}

// An empty optional means the child still runs. Once a status was collected, it is answered from
// reaped_, because a second waitpid on the same pid would fail.
Result<std::optional<ExitStatus>, Error> ChildProcess::try_wait() {
    if (reaped_) return reaped_;
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(static_cast<pid_t>(pid_), &status, WNOHANG);
        if (r == 0) return std::optional<ExitStatus>{};
        if (r < 0) {
            if (errno == EINTR) continue;
            return Err(os_error(errno));
        }
        reaped_ = from_wait_status(status);
        return reaped_;
    }
}

Result<ExitStatus, Error> ChildProcess::wait() {
    if (reaped_) return *reaped_;
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(static_cast<pid_t>(pid_), &status, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            return Err(os_error(errno));
        }
        reaped_ = from_wait_status(status);
        return *reaped_;
    }
}

// Sends SIGKILL without waiting, so the child still has to be collected with wait or try_wait. A
// process that is already gone (ESRCH) counts as success.
Result<void, Error> ChildProcess::kill() {
    // A reaped pid may already belong to another process.
    if (reaped_) return {};
    if (::kill(static_cast<pid_t>(pid_), SIGKILL) != 0 && errno != ESRCH) return Err(os_error(errno));
    return {};
}

Result<std::filesystem::path, Error> current_exe_path() {
    std::error_code ec;
    // The kernel keeps this link pointing at the running executable, whatever argv[0] says.
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return Err(os_error(ec.value()));
    return p;
}

std::uint32_t current_pid() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace vokari::platform
