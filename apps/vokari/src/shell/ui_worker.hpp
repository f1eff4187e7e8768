#pragma once
// One short-lived thread per blocking UI action: it runs one job on a single-threaded runtime of
// its own, posts the outcome to the UI thread and ends. Nobody joins it.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "vokari/ui/main_window.hpp"

namespace vokari::wiring {

// Runs a plain blocking call on its own thread (the sound panel wait, the cable configuration).
void start_plain_worker(std::function<void()> call);

// Runs `job` to completion on a fresh runtime owned by this thread. A runtime that cannot be
// made, or a job that throws, gives `failed` with the text.
template <class R>
R run_worker_job(boost::asio::awaitable<R> job, const std::function<R(std::string)>& failed) {
    std::optional<boost::asio::io_context> runtime;
    try {
        runtime.emplace(1);
    } catch (const std::system_error& e) {
        return failed(e.code().message());
    }
    std::optional<R> outcome;
    std::string thrown;
    boost::asio::co_spawn(*runtime, std::move(job), [&](std::exception_ptr error, R value) {
        if (!error) {
            outcome.emplace(std::move(value));
            return;
        }
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            thrown = e.what();
        } catch (...) {
            thrown = "unknown exception";
        }
    });
    runtime->run();
    // Leaving cancels whatever the job left running.
    runtime.reset();
    if (!outcome) return failed(thrown.empty() ? std::string("worker ended without a result") : thrown);
    return std::move(*outcome);
}

// Starts the worker and returns at once. `update` runs on the UI thread with the window, only
// while it lives.
template <class R>
void start_worker(ui::MainWindowWeak window, boost::asio::awaitable<R> job, std::function<R(std::string)> failed,
                  std::function<void(const ui::MainWindow&, R)> update) {
    auto body = [window = std::move(window), job = std::make_shared<boost::asio::awaitable<R>>(std::move(job)),
                 failed = std::move(failed), update = std::move(update)]() mutable {
        R outcome = run_worker_job<R>(std::move(*job), failed);
        (void)ui::post_to_ui([window, outcome = std::make_shared<R>(std::move(outcome)), update] {
            if (auto w = window.upgrade()) update(*w, std::move(*outcome));
        });
    };
    start_plain_worker(std::move(body));
}

}  // namespace vokari::wiring
