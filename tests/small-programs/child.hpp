#pragma once
// Child processes for the program tests: started without a shell, their output read through
// pipes, bounded in time, and killed and reaped when a test leaves them behind.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vokari::test {

using Clock = std::chrono::steady_clock;

class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    Child(Child&& o) noexcept { *this = std::move(o); }
    Child& operator=(Child&& o) noexcept {
        std::swap(pid, o.pid);
        std::swap(out, o.out);
        std::swap(err, o.err);
        return *this;
    }
    ~Child() {
        close_out();
        close_err();
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // `args[0]` is looked up on PATH. Standard output and error go to pipes of their own.
    static Child start(const std::vector<std::string>& args) {
        Child c;
        int out_pipe[2] = {-1, -1};
        int err_pipe[2] = {-1, -1};
        if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) return c;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) c.pid = pid;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out_pipe[1]);
        ::close(err_pipe[1]);
        c.out = out_pipe[0];
        c.err = err_pipe[0];
        return c;
    }

    // Reads what one pipe has within `limit`; empty when nothing came. Appends to `into`;
    // false at the end of the stream.
    static bool read_some(int fd, std::string& into, std::chrono::milliseconds limit) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return true;
        char buffer[65536];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    // Both streams to their end, then the exit code; nothing when the deadline passed first.
    std::optional<int> finish(std::string& out_text, std::string& err_text, std::chrono::seconds limit) {
        const auto until = Clock::now() + limit;
        bool out_open = out >= 0, err_open = err >= 0;
        while ((out_open || err_open) && Clock::now() < until) {
            if (out_open) out_open = read_some(out, out_text, std::chrono::milliseconds(10));
            if (err_open) err_open = read_some(err, err_text, std::chrono::milliseconds(10));
        }
        return wait(std::chrono::duration_cast<std::chrono::seconds>(until - Clock::now()) + std::chrono::seconds(1));
    }

    std::optional<int> wait(std::chrono::seconds limit) {
        const auto until = Clock::now() + limit;
        while (pid > 0) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (Clock::now() >= until) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

    void close_out() {
        if (out >= 0) ::close(out);
        out = -1;
    }
    void close_err() {
        if (err >= 0) ::close(err);
        err = -1;
    }

    pid_t pid = -1;
    int out = -1;
    int err = -1;
};

struct Outcome {
    std::optional<int> code;
    std::string out;
    std::string err;
};

inline Outcome run(const std::vector<std::string>& args, std::chrono::seconds limit = std::chrono::seconds(60)) {
    Child c = Child::start(args);
    Outcome o;
    o.code = c.finish(o.out, o.err, limit);
    return o;
}

// The lines of a text, without their line feeds.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace vokari::test
