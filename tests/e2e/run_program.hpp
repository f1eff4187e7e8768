#pragma once
// Runs a program of the end-to-end checks to its end without a shell, bounded in time.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vokari::e2e {

// The program's exit code, or -1 when it could not start, died of a signal or was killed after
// `limit`. `search_path`: look the program up on PATH.
inline int run_program(const std::vector<std::string>& args, std::chrono::seconds limit, bool search_path = false) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = search_path ? posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ)
                                    : posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) return -1;
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() >= until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vokari::e2e
