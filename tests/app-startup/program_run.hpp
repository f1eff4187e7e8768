/*
 * Spawns a child process with both output streams sent to files and follows it by polling. The
 * constructor builds the environment and arguments and starts the child; both waits then go
 * through one non-blocking check that reaps it and keeps its status. The output files are read
 * afresh on each look, so text can be seen while the child still runs. Destroying the object kills
 * a child whose end has not been seen.
 */
#pragma once
// Runs the real program as a child with its own environment and output files, so a test can
// watch its lines, ask it to close and see how it ends.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vokari::test {

// A file that is missing or empty gives an empty string, not an error.
inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A final newline adds no empty line, while blank lines in between are kept: "a\n\nb\n" gives "a",
// "" and "b".
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class ProgramRun {
public:
    // `env` overrides (or with an empty optional, removes) variables of this process's environment.
    ProgramRun(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::optional<std::string>>& env, const std::filesystem::path& out_dir)
        : out_(out_dir / "stdout.txt"), err_(out_dir / "stderr.txt") {
        std::vector<std::string> vars;
        for (char** e = environ; *e; ++e) {
            const std::string var = *e;
            const auto name = var.substr(0, var.find('='));
            // A name in `env` is left out here whether it has a value or not; the next loop adds
            // back those with one. With A=1 and B=2 inherited, A set to 3 and B empty, the child
            // gets only A=3.
            if (!env.count(name)) vars.push_back(var);
        }
        for (const auto& [name, value] : env) {
            if (value) vars.push_back(name + "=" + *value);
        }
        // These pointers lead into the strings of `vars`, which must not change or go away before
        // the spawn.
        std::vector<char*> envp;
        for (auto& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        // The program is also argument 0, and posix_spawn takes it as a path without searching
        // PATH.
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Truncating drops the output of an earlier run in the same directory, which could
        // otherwise satisfy a wait.
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The pid is unspecified after a failed spawn, so it is set to 0, which started() and the
        // destructor take as no child.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ProgramRun() {
        if (pid_ > 0 && !exited_) {
            // SIGKILL cannot be caught, so the wait that follows ends, and it leaves no zombie.
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    std::string out() const { return read_text(out_); }
    std::string err() const { return read_text(err_); }

    // Waits until standard output holds `text` or the program ended.
    bool wait_for_output(const std::string& text, std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (out().find(text) != std::string::npos) return true;
            // The child may have written the text after the read above and then ended, so the file
            // is read once more.
            if (poll_exit()) return out().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void terminate() const { kill(pid_, SIGTERM); }

    // The exit code, or nothing when the program did not end in time or died of a signal.
    std::optional<int> wait_exit(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        for (;;) {
            // The exit is checked before the clock, so even a limit of 0 looks once.
            if (poll_exit()) break;
            if (std::chrono::steady_clock::now() >= until) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!WIFEXITED(status_)) return std::nullopt;
        return WEXITSTATUS(status_);
    }

private:
    bool poll_exit() {
        // A reaped child must not be waited for again: the second waitpid would fail. While the
        // child runs, WNOHANG makes the call return 0 at once.
        if (exited_) return true;
        if (waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
        return exited_;
    }

    std::filesystem::path out_;
    std::filesystem::path err_;
    pid_t pid_ = 0;
    // Holds the child's end only once `exited_` is true.
    int status_ = 0;
    bool exited_ = false;
};

}  // namespace vokari::test
