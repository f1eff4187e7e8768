/*
 * Wraps Linux file, environment and process calls, handing errno back inside a returned Error
 * where the caller needs the cause. WriteFile::open leaves a descriptor in handle_, which
 * write_all and flush then use. To replace a file durably, write a new one beside it, flush it,
 * then call rename_replace, in that order. New files and folders get no group or other permission
 * bits, and make_private strips those bits from an existing tree.
 */
#include "vokari/platform/fs.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>


namespace vokari::platform {

namespace {

// Reads errno, so it must directly follow the failing call; another library call in between could
// replace the value.
Unexpected<Error> last_error() { return Err(os_failure(errno)); }
Unexpected<Error> last_error(const std::filesystem::path& path) { return Err(os_failure(errno, path)); }

// What the program keeps is the user's alone, as the base-directory rules ask for the folders.
constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kPrivateFolderMode = 0700;

// Takes the group's and others' bits from one entry, never through a link.
void make_entry_private(const std::filesystem::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return;
    // The owner's and the special bits stay: 0644 becomes 0600, and 02755 becomes 02700.
    if ((st.st_mode & 077) != 0) (void)::chmod(p.c_str(), st.st_mode & 07700);
}

// A bare name such as "notes.txt" has an empty parent, which open would reject with ENOENT; "."
// names the folder that holds it.
std::filesystem::path parent_or_current(const std::filesystem::path& p) {
    auto parent = p.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

}  // namespace

Result<WriteFile> WriteFile::open(const std::filesystem::path& path, CreateMode mode) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    flags |= mode == CreateMode::CreateNew ? O_EXCL : O_TRUNC;
    int fd;
    do {
        fd = ::open(path.c_str(), flags, kPrivateFileMode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return last_error(path);
    WriteFile file;
    file.handle_.reset(fd);
    // A file that existed keeps its mode through the open; it is emptied, so nothing of what
    // follows is readable before this.
    struct stat st {};
    if (::fstat(fd, &st) != 0) return last_error(path);
    if ((st.st_mode & 077) != 0 && ::fchmod(fd, st.st_mode & 0700) != 0) return last_error(path);
    return file;
}

Result<void> WriteFile::write_all(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    // write may take fewer bytes than offered. If 4 of 10 are taken, p moves on by 4 and left
    // becomes 6. After an error, bytes from earlier rounds stay in the file.
    while (left > 0) {
        ssize_t n = ::write(static_cast<int>(handle_.get()), p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        if (n == 0) return Err(os_failure(EIO));
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return {};
}

Result<void> WriteFile::flush() {
    if (::fsync(static_cast<int>(handle_.get())) != 0) return last_error();
    return {};
}


Result<void> rename_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return last_error(to);
    // Flushing the folder lets the new name itself survive a crash. An error from here on is
    // reported although the target has already been replaced.
    const NativeHandle dir(::open(parent_or_current(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.is_open()) return last_error(to);
    int rc = ::fsync(static_cast<int>(dir.get()));
    int err = errno;
    // Some file systems cannot flush a folder; the rename has happened all the same.
    if (rc != 0 && err != EINVAL) return Err(os_failure(err, to));
    return {};
}

// Tries the deepest folder first and climbs on ENOENT. With only a present, the mkdir of a/b/c
// fails, the recursion makes a/b, and the second mkdir makes a/b/c. An existing folder counts as
// success and keeps its mode.
Result<void> create_directories(const std::filesystem::path& dir) {
    if (dir.empty()) return {};
    if (::mkdir(dir.c_str(), kPrivateFolderMode) == 0) return {};
    int err = errno;
    if (err == EEXIST) {
        struct stat st {};
        if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
        return Err(os_failure(EEXIST, dir));
    }
    if (err != ENOENT) return Err(os_failure(err, dir));
    auto parent = dir.parent_path();
    if (parent.empty() || parent == dir) return Err(os_failure(err, dir));
    // Qualified because the argument's type would also bring in
    // std::filesystem::create_directories and make the call ambiguous.
    if (auto r = platform::create_directories(parent); !r) return r;
    if (::mkdir(dir.c_str(), kPrivateFolderMode) == 0) return {};
    err = errno;
    // Another process may have made the folder meanwhile, or the path ends in a slash: the parent
    // of "a/b/" is "a/b", so the recursion has just made it.
    if (err == EEXIST) {
        struct stat st {};
        if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
    }
    return Err(os_failure(err, dir));
}

std::optional<std::string> env_var(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
}

std::optional<std::filesystem::path> env_path(const char* name) {
    auto v = env_var(name);
    if (!v) return std::nullopt;
    return std::filesystem::path(*v);
}

unsigned long process_id() { return static_cast<unsigned long>(::getpid()); }

bool process_running(unsigned long pid) {
    // 0 and ids beyond pid_t would name a process group or nothing we can ask about.
    if (pid == 0 || pid > static_cast<unsigned long>(INT_MAX)) return true;
    // Signal 0 delivers nothing; the kernel just checks that the process exists and may be
    // signalled.
    if (::kill(static_cast<pid_t>(pid), 0) == 0) return true;
    return errno != ESRCH;  // EPERM: it runs, under another user
}

Result<std::filesystem::path> executable_path() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return Err(os_failure(ec.value()));
    return path;
}

Result<FileInfo> file_info(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return last_error(path);
    FileInfo info;
    info.is_directory = S_ISDIR(st.st_mode);
    info.size = static_cast<std::uint64_t>(st.st_size);
    return info;
}

Result<std::string> read_file(const std::filesystem::path& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return last_error(path);
    const NativeHandle file(fd);
    std::string out;
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error(path);
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

bool is_not_found(const Error& error) { return error.code == ErrorCode::IoOsError && error.number == ENOENT; }

void make_private(const std::filesystem::path& folder) {
    struct stat st {};
    // Refuses a folder given as a link, which the walk below would otherwise enter. Links to
    // folders inside are not followed by default, and an iteration error ends the walk without a
    // report.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    make_entry_private(folder);
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) make_entry_private(it->path());
}

}  // namespace vokari::platform
