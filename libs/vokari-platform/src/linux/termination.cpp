#include "vokari/platform/termination.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>

#include "../termination_listener.hpp"
#include "vokari/platform/thread.hpp"

namespace vokari::platform {

namespace {

// A signal handler may only write to the pipe; the waiting thread does the rest.
int g_request_pipe[2] = {-1, -1};

extern "C" void note_request(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a request that has not been handled yet.
    [[maybe_unused]] const auto written = ::write(g_request_pipe[1], &byte, 1);
    errno = saved;
}

void wait_for_requests() {
    set_current_thread_name("vokari-termination");
    for (;;) {
        char byte = 0;
        const auto got = ::read(g_request_pipe[0], &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        termination::notify();
    }
}

}  // namespace

void on_termination_request(std::function<void()> on_request) {
    termination::set_callback(std::move(on_request));
    static std::once_flag installed;
    std::call_once(installed, [] {
        if (::pipe2(g_request_pipe, O_CLOEXEC) != 0) return;
        ::fcntl(g_request_pipe[1], F_SETFL, O_NONBLOCK);
        std::thread(wait_for_requests).detach();
        struct sigaction action {};
        action.sa_handler = note_request;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
    });
}

}  // namespace vokari::platform
