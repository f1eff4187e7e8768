#include "vokari/core/guarded_thread.hpp"

#include <exception>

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
    return std::thread([name = std::move(name), body = std::move(body), on_failure = std::move(on_failure)] {
        platform::set_current_thread_name(name);
        auto failure = run_guarded(body);
        if (failure && on_failure) {
            run_guarded([&] { on_failure(*failure); });
        }
    });
}

}  // namespace vokari
