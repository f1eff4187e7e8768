#include "vokari/core/start_mark.hpp"

#include <chrono>

namespace vokari::start_mark {

std::int64_t elapsed_ms() {
    using Clock = std::chrono::steady_clock;
    // A function-local static is initialised once, thread-safely.
    static const Clock::time_point mark = Clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - mark).count();
}

}  // namespace vokari::start_mark
