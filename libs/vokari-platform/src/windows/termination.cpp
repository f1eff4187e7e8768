#include "vokari/platform/termination.hpp"

#include <windows.h>

#include <mutex>

#include "../termination_listener.hpp"

namespace vokari::platform {

namespace {

// The system runs console handlers on a thread of their own.
BOOL WINAPI note_request(DWORD event) {
    if (event != CTRL_C_EVENT) return FALSE;
    termination::notify();
    return TRUE;
}

}  // namespace

void on_termination_request(std::function<void()> on_request) {
    termination::set_callback(std::move(on_request));
    static std::once_flag installed;
    std::call_once(installed, [] { ::SetConsoleCtrlHandler(note_request, TRUE); });
}

}  // namespace vokari::platform
