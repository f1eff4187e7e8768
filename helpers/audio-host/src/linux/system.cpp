/*
 * Gives the helper its process-level plumbing on POSIX: signal setup, whole writes to standard
 * output and argument collection. Stop signals only raise the shared stop flag, and a closed pipe
 * comes back from write_stdout as an error once prepare_process has run.
 */
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "vokari/audio_host/host.hpp"
#include "vokari/platform/os_error.hpp"

namespace vokari::audio_host {

namespace {

void on_stop_signal(int) { stop_requested().store(true); }

}  // namespace

void prepare_process() {
    // A reader that went away must show up as a failed write, not end the process.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

Status write_stdout(std::string_view bytes) {
    // A write may take part of the data: if 6 of 10 bytes go out, the view shrinks to the last 4
    // and the loop goes on.
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return Err(failure(platform::os_error_text(errno)));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

Status install_stop_handler() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    // A failure partway leaves the handlers already installed in place.
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        if (::sigaction(sig, &action, nullptr) != 0) {
            return Err(failure("console stop handler: " + platform::os_error_text(errno)));
        }
    }
    return {};
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

}  // namespace vokari::audio_host
