#include <windows.h>

#include "vokari/audio_host/host.hpp"
#include "windows_error.hpp"

namespace vokari::audio_host {

namespace {

BOOL WINAPI console_stop_handler(DWORD) {
    stop_requested().store(true);
    return TRUE;
}

}  // namespace

void prepare_process() {
    // Libraries loaded from now on come from the system folder, never from the program's own.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

Status write_stdout(std::string_view bytes) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!WriteFile(out, bytes.data(), chunk, &written, nullptr)) return Err(last_error_failure("standard output"));
        bytes.remove_prefix(written);
    }
    return {};
}

Status install_stop_handler() {
    if (!SetConsoleCtrlHandler(console_stop_handler, TRUE)) return Err(last_error_failure("console stop handler"));
    return {};
}

std::vector<std::string> program_arguments(int, char**) { return small_programs::win::command_line_arguments(); }

}  // namespace vokari::audio_host
