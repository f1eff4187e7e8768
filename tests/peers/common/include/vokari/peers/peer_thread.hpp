#pragma once
// The body of a fake service's thread: a failure inside it is one line on standard error, never
// an exception that ends the process (a test's, or the local services program's).
#include <exception>
#include <iostream>
#include <string_view>
#include <utility>

namespace vokari::peers {

template <class F>
void run_logged(std::string_view who, F&& body) {
    try {
        std::forward<F>(body)();
    } catch (const std::exception& e) {
        std::cerr << who << " thread failed: " << e.what() << std::endl;
    } catch (...) {
        std::cerr << who << " thread failed" << std::endl;
    }
}

// Runs `io` until it is stopped. A handler's exception leaves run(), which may then run again:
// the failed handler is logged and the service goes on with its other connections.
template <class Io>
void run_io_logged(std::string_view who, Io& io) {
    for (bool done = false; !done;) run_logged(who, [&] {
        io.run();
        done = true;
    });
}

}  // namespace vokari::peers
