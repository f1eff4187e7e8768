#pragma once
// Starting a named, guarded thread without letting the standard library's exception escape.
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "vokari/core/guarded_thread.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/core/log.hpp"
#include "vokari/core/result.hpp"
#include "vokari/platform/os_error.hpp"

namespace vokari::audio::detail {

// A failed start gives the system's error text. Nothing thrown by the body leaves the thread:
// it ends with a failure line naming it; the body's own state is released when the thread ends.
template <class F>
Result<std::thread, Error> start_thread(std::string name, F body) {
    auto shared = std::make_shared<F>(std::move(body));
    try {
        auto failure_line = [name](const std::string& text) { log::err("audio thread " + name + " failed: " + text); };
        return spawn_guarded(std::move(name), [shared] { (*shared)(); }, std::move(failure_line));
    } catch (const std::system_error& e) {
        return Err(ErrorCode::AudioThreadStart, e.code().value(), platform::os_error_text(e.code().value()));
    }
}

}  // namespace vokari::audio::detail
