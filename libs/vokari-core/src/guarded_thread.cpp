/*
 * Turns an exception that ends a thread's body into a text handed to a callback, because one that
 * left the thread's function would end the process through std::terminate.
 */
#include "vokari/core/guarded_thread.hpp"

#include <exception>
#include <future>

#include "vokari/platform/thread.hpp"

namespace vokari {

std::optional<std::string> run_guarded(const std::function<void()>& body) {
    try {
        body();
        return std::nullopt;
    } catch (const std::exception& e) {
        return std::string(e.what());
    } catch (...) {
        return std::string("unknown exception");
    }
}

std::thread spawn_guarded(std::string name, std::function<void()> body,
                          std::function<void(const std::string&)> on_failure) {
    // The thread is named before this returns, so whoever started it can already find it by name.
    std::promise<void> named;
    auto named_done = named.get_future();
    std::thread thread([name = std::move(name), body = std::move(body), on_failure = std::move(on_failure),
                        named = std::move(named)]() mutable {
        platform::set_current_thread_name(name);
        named.set_value();
        auto failure = run_guarded(body);
        if (failure && on_failure) {
            // The callback runs on the new thread and is guarded as well: if it throws, the text
            // run_guarded returns is dropped and the thread still ends normally.
            run_guarded([&] { on_failure(*failure); });
        }
    });
    named_done.wait();
    return thread;
}

}  // namespace vokari
