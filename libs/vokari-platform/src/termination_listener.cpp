#include "termination_listener.hpp"

#include <mutex>

namespace vokari::platform::termination {

namespace {

struct Listener {
    std::mutex mutex;
    std::function<void()> on_request;
};

Listener& listener() {
    // Never destroyed: a request may arrive while the process exits.
    static auto* kept = new Listener;
    return *kept;
}

}  // namespace

void set_callback(std::function<void()> on_request) {
    std::lock_guard lock(listener().mutex);
    listener().on_request = std::move(on_request);
}

void notify() {
    std::function<void()> call;
    {
        std::lock_guard lock(listener().mutex);
        call = listener().on_request;
    }
    if (call) call();
}

}  // namespace vokari::platform::termination
