#pragma once
// The set-up's blocking steps (the start's audio preflight and prefetch, the cable check) run on
// workers of their own and hand their results to the UI thread.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "vokari/core/guarded_thread.hpp"
#include "vokari/ui/main_window.hpp"
#include "vokari/core/log.hpp"
#include <fmt/format.h>

namespace vokari::wiring::device_window {

// An unnamed worker, never joined; the program cannot go on without it.
inline void spawn_setup_worker(std::function<void()> body) {
    try {
        spawn_guarded("", std::move(body), [](const std::string& text) {
            log::err(fmt::format("audio setup worker failed: {}", text));
        }).detach();
    } catch (const std::exception&) {
        log::err("failed to spawn thread");
        std::abort();
    }
}

// A closure for the UI thread; dropped when the event loop has ended.
inline void post_to_window(std::function<void()> closure) { (void)ui::post_to_ui(std::move(closure)); }

}  // namespace vokari::wiring::device_window
