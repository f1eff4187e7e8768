// Processes through /proc: the parent and start time from /proc/N/stat, the image from
// /proc/N/exe, liveness through a pidfd.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <string>

#include "vokari/audio_host/process.hpp"
#include "vokari/core/utf8.hpp"
#include "vokari/platform/os_error.hpp"

namespace vokari::audio_host {

namespace {

Error os_failure(const std::string& label, int code) {
    return failure(label + ": " + platform::os_error_text(code));
}

struct StatFields {
    std::uint32_t ppid = 0;
    std::uint64_t start_time = 0;
};

// The fields after the command name, which may itself hold spaces and parentheses.
Result<StatFields, int> read_stat(std::uint32_t pid) {
    // Plain reads: a process that ends between the open and the read fails the read with ESRCH,
    // which a file stream would throw out of the helper instead of returning.
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Err(errno);
    std::string text;
    char buffer[1024];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        const int code = n < 0 ? errno : 0;
        ::close(fd);
        if (code != 0) return Err(code);
        break;
    }
    const auto close = text.rfind(')');
    if (close == std::string::npos) return Err(EINVAL);
    std::istringstream fields(text.substr(close + 1));
    std::string state;
    StatFields out;
    fields >> state >> out.ppid;
    // starttime is field 22; the state is field 3.
    std::string skip;
    for (int field = 5; field < 22 && fields; ++field) fields >> skip;
    fields >> out.start_time;
    if (!fields) return Err(EINVAL);
    return out;
}

}  // namespace

void ProcessHandle::close() {
    if (native_ != kNone) ::close(static_cast<int>(native_));
    native_ = kNone;
}

bool ProcessHandle::exited() const {
    if (native_ == kNone) return true;
    pollfd p{static_cast<int>(native_), POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&p, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready != 0;
}

Result<ProcessIdentity, Error> process_identity(std::uint32_t pid) {
    const long fd = ::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0);
    if (fd < 0) return Err(os_failure("open process", errno));
    ProcessIdentity identity;
    identity.handle = ProcessHandle(fd);
    std::string path(4096, '\0');
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
    if (n < 0) return Err(os_failure("process executable", errno));
    if (static_cast<std::size_t>(n) == path.size()) return Err(os_failure("process executable", ENAMETOOLONG));
    path.resize(static_cast<std::size_t>(n));
    identity.exe = utf8::replace_invalid(path);
    auto stat = read_stat(pid);
    if (!stat) return Err(os_failure("process identity", stat.error()));
    identity.start_time = stat->start_time;
    return identity;
}

Result<ProcessTree, Error> process_tree_snapshot() {
    DIR* dir = ::opendir("/proc");
    if (dir == nullptr) return Err(os_failure("process snapshot", errno));
    ProcessTree tree;
    while (const dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || pid == 0 || pid > 0xFFFFFFFFul) continue;
        // A process that ended during the walk is simply not part of the snapshot.
        if (auto stat = read_stat(static_cast<std::uint32_t>(pid))) {
            tree[static_cast<std::uint32_t>(pid)] = stat->ppid;
        }
    }
    ::closedir(dir);
    return tree;
}

std::uint32_t current_pid() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace vokari::audio_host
