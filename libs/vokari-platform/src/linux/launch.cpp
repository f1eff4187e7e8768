#include "vokari/platform/launch.hpp"

#include <spawn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "vokari/platform/os_error.hpp"

extern char** environ;

namespace vokari::platform {
namespace {

// The restart-needed code 3010 as an 8-bit exit status.
constexpr int kTruncatedRestartCode = 3010 & 0xFF;

int exit_code(int status) {
    if (!WIFEXITED(status)) return 1;
    const int code = WEXITSTATUS(status);
    return code == kTruncatedRestartCode ? 3010 : code;
}

void reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) != pid && errno == EINTR) {
    }
}

// Polls the child until it ends or the limit passes; a child past the limit is killed and reaped.
Result<int> wait_exit(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return exit_code(status);
        if (done < 0 && errno != EINTR) return 1;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            reap(pid);
            return Err(Error(ErrorCode::ElevatedLaunchTimedOut));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

Result<std::filesystem::path> current_executable() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return Err(os_failure(ec.value()));
    return p;
}

Result<int> run_elevated_and_wait(const std::filesystem::path& program, std::chrono::milliseconds limit) {
    // The user's own sound server needs no elevation: the installer runs directly.
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) return Err(Error(ErrorCode::ElevatedLaunchNotStarted, rc, "the program did not start"));
    if (pid <= 0) return Err(Error(ErrorCode::ElevatedLaunchNoProcess));
    return wait_exit(pid, limit);
}

bool sound_settings_installed() { return ::access("/usr/bin/pavucontrol", X_OK) == 0; }

namespace {

// pavucontrol by its full system path: a search path, which the environment sets, never picks
// the program that opens.
Result<StartedChild, Error> start_pavucontrol(const char* tab, const std::string& failure) {
    char name[] = "/usr/bin/pavucontrol";
    std::string tab_argument = tab ? tab : "";
    std::vector<char*> argv{name};
    if (tab) argv.push_back(tab_argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, name, nullptr, nullptr, argv.data(), environ);
    if (rc == ENOENT) {
        return Err(ErrorCode::SoundSettingsNotInstalled, rc, "The sound control panel (pavucontrol) is not installed");
    }
    if (rc != 0) return Err(ErrorCode::SoundSettingsNotOpened, rc, failure + os_error_text(rc));
    return StartedChild{pid};
}

}  // namespace

Result<StartedChild, Error> start_microphone_privacy_settings() {
    // The sound server grants every desktop program the microphone; its input devices tab is
    // where a muted or missing microphone shows.
    return start_pavucontrol("--tab=4", "Cannot open the microphone settings: ");
}

Result<StartedChild, Error> start_sound_control_panel() {
    return start_pavucontrol(nullptr, "Cannot open the sound control panel: ");
}

void reap_child(const StartedChild& child) {
    if (child.pid <= 0) return;
    int status = 0;
    while (waitpid(static_cast<pid_t>(child.pid), &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace vokari::platform
