/*
 * Opens a URL by running xdg-open, found through PATH, and waits for it to exit. The URL travels
 * as one argument with no shell between, so its characters need no quoting.
 */
#include "vokari/platform/browser.hpp"

#include <cerrno>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace vokari::platform {

Result<void> open_in_browser(std::string_view url) {
    std::string program = "xdg-open";
    std::string argument(url);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) return Err(os_failure(rc));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return Err(os_failure(errno));
    }
    // Death by a signal and a nonzero exit both count as failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Err(os_failure(ECHILD));
    return {};
}

}  // namespace vokari::platform
