#pragma once
// The audio host's command line: either the process list, or one capture with the process
// identity the main program saw, and the JSON event lines of its standard error.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vokari/core/result.hpp"

namespace vokari::audio_host {

// Every failure of the host carries ErrorCode::AudioHost; its message is the text of the error event.
Error failure(std::string text);

struct CaptureRequest {
    // Nothing for the whole system, else the process whose tree is recorded.
    std::optional<std::uint32_t> target_pid;
    std::uint32_t excluded_pid = 0;
    // Present exactly for a process target.
    std::string expected_exe;
    std::uint64_t expected_start = 0;
};

// The list, or one capture.
struct HostCommand {
    bool list = false;
    CaptureRequest capture;
};

Result<HostCommand, Error> parse_arguments(const std::vector<std::string>& args);

// A decimal number with an optional leading "+", digits only, at most `max`.
std::optional<std::uint64_t> parse_unsigned(std::string_view text, std::uint64_t max);

// {"code":"capture_failed","event":"error","message":...}
std::string error_event(std::string_view message);
// {"backend":...,"channels":1,"event":"format","sampleFormat":"s16le","sampleRate":48000}
std::string format_event(std::string_view backend);

}  // namespace vokari::audio_host
