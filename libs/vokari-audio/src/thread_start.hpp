#pragma once
// Starting a named, guarded thread without letting the standard library's exception escape.
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "vokari/core/guarded_thread.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/core/result.hpp"
#include "vokari/platform/os_error.hpp"

namespace vokari::audio::detail {

// A failed start gives the system's error text. Nothing thrown by the body leaves the thread;
// the body's own state is released when the thread ends.
template <class F>
Result<std::thread, Error> start_thread(std::string name, F body) {
    auto shared = std::make_shared<F>(std::move(body));
    try {
        return spawn_guarded(std::move(name), [shared] { (*shared)(); }, nullptr);
    } catch (const std::system_error& e) {
        return Err(error_kind::kThreadStart, e.code().value(), platform::os_error_text(e.code().value()));
    }
}

}  // namespace vokari::audio::detail
