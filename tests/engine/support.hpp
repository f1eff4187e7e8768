#pragma once
// Runs engine tasks on a private io_context's strand, bounded so that a fault fails the test
// instead of hanging it.
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include "vokari/engine/async.hpp"

namespace vokari::engine::test {

struct Runtime {
    boost::asio::io_context io;
    Executor strand = boost::asio::make_strand(io);

    template <class T>
    T run(Task<T> task, std::chrono::steady_clock::duration limit = std::chrono::seconds(30)) {
        std::optional<T> result;
        std::exception_ptr failure;
        boost::asio::co_spawn(strand, std::move(task), [&](std::exception_ptr e, T value) {
            if (e) failure = e;
            else result.emplace(std::move(value));
        });
        run_until([&] { return result || failure; }, limit);
        if (failure) std::rethrow_exception(failure);
        if (!result) throw std::runtime_error("task did not complete in time");
        return std::move(*result);
    }
    void run(Task<void> task, std::chrono::steady_clock::duration limit = std::chrono::seconds(30)) {
        run(as_unit(std::move(task)), limit);
    }
    // Runs handlers until `done` holds; false when the limit passed first.
    bool run_until(const std::function<bool()>& done,
                   std::chrono::steady_clock::duration limit = std::chrono::seconds(30)) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            io.restart();
            io.run_one_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // Runs whatever is ready now.
    void poll() {
        io.restart();
        io.poll();
    }
};

}  // namespace vokari::engine::test
