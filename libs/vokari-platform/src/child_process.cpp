#include "vokari/platform/child_process.hpp"

#include <cstdio>

namespace vokari::platform {

PipeReader& PipeReader::operator=(PipeReader&& o) noexcept {
    if (this != &o) {
        close();
        handle_ = o.handle_;
        o.handle_ = -1;
    }
    return *this;
}

std::string ExitStatus::describe() const {
    if (signal) return "signal: " + std::to_string(*signal);
    const auto bits = static_cast<std::uint32_t>(code);
    if (bits & 0x80000000u) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%x", bits);
        return std::string("exit code: ") + text;
    }
    return "exit code: " + std::to_string(code);
}

ChildProcess::ChildProcess(ChildProcess&& o) noexcept
    : pid_(o.pid_), process_(o.process_), reaped_(o.reaped_), stdout_(std::move(o.stdout_)), stderr_(std::move(o.stderr_)) {
    o.pid_ = 0;
    o.process_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& o) noexcept {
    if (this != &o) {
        release_process();
        pid_ = o.pid_;
        process_ = o.process_;
        reaped_ = o.reaped_;
        stdout_ = std::move(o.stdout_);
        stderr_ = std::move(o.stderr_);
        o.pid_ = 0;
        o.process_ = -1;
    }
    return *this;
}

ChildProcess::~ChildProcess() { release_process(); }

std::optional<PipeReader> ChildProcess::take_stdout() {
    auto out = std::move(stdout_);
    stdout_.reset();
    return out;
}

std::optional<PipeReader> ChildProcess::take_stderr() {
    auto out = std::move(stderr_);
    stderr_.reset();
    return out;
}

}  // namespace vokari::platform
