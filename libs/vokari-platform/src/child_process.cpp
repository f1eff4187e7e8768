/*
 * Turns a child's exit status into text and hands over its output pipes, each at most once.
 */
#include "vokari/platform/child_process.hpp"

#include <cstdio>

namespace vokari::platform {

std::string ExitStatus::describe() const {
    if (signal) return "signal: " + std::to_string(*signal);
    const auto bits = static_cast<std::uint32_t>(code);
    // A set top bit prints as hex: 0xC0000005 gives "exit code: 0xc0000005", while 1 gives "exit
    // code: 1".
    if (bits & 0x80000000u) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%x", bits);
        return std::string("exit code: ") + text;
    }
    return "exit code: " + std::to_string(code);
}

std::optional<PipeReader> ChildProcess::take_stdout() {
    auto out = std::move(stdout_);
    // Moving from an optional leaves it engaged, so without the reset a second call would return
    // an emptied reader.
    stdout_.reset();
    return out;
}

std::optional<PipeReader> ChildProcess::take_stderr() {
    auto out = std::move(stderr_);
    stderr_.reset();
    return out;
}

}  // namespace vokari::platform
