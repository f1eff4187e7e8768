#pragma once

#include <chrono>
#include <thread>

namespace vokari::test {

// Waits (generously) for a condition another thread makes true.
template <class F>
bool eventually(F f) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (f()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return f();
}

}  // namespace vokari::test
