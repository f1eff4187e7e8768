#pragma once
// Helpers of the provider tests: a runtime thread for the sessions' tasks, a log of the events a
// session delivers, and bounded waits instead of sleeps.
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "vokari/providers/provider.hpp"

namespace vokari::providers::test {

using namespace std::chrono_literals;

// Runs an awaitable to completion on a private io_context, bounded so a fault fails the test
// instead of hanging it.
template <class T>
T run_on(boost::asio::io_context& io, boost::asio::awaitable<T> task,
         std::chrono::steady_clock::duration limit = std::chrono::seconds(60)) {
    std::optional<T> result;
    std::exception_ptr failure;
    boost::asio::co_spawn(io, std::move(task), [&](std::exception_ptr e, T value) {
        if (e) failure = e;
        else result.emplace(std::move(value));
    });
    auto until = std::chrono::steady_clock::now() + limit;
    while (!result && !failure && std::chrono::steady_clock::now() < until) {
        io.restart();
        io.run_one_for(std::chrono::milliseconds(50));
    }
    if (failure) std::rethrow_exception(failure);
    if (!result) throw std::runtime_error("awaitable did not complete in time");
    return std::move(*result);
}

inline PcmPacket packet(std::size_t bytes, std::uint32_t rate, std::uint8_t fill = 0) {
    return PcmPacket{make_pcm(std::vector<std::uint8_t>(bytes, fill)), rate, 1};
}

// One engine runtime thread for the session's tasks.
class Runtime {
public:
    Runtime() : guard_(io_.get_executor()), thread_([this] { io_.run(); }) {}
    ~Runtime() {
        guard_.reset();
        io_.stop();
        thread_.join();
    }
    boost::asio::io_context& io() { return io_; }

    template <class T>
    T run(boost::asio::awaitable<T> task, std::chrono::seconds limit = 60s) {
        auto future = boost::asio::co_spawn(io_, std::move(task), boost::asio::use_future);
        if (future.wait_for(limit) != std::future_status::ready) throw std::runtime_error("awaitable did not complete");
        return future.get();
    }

private:
    boost::asio::io_context io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_;
    std::thread thread_;
};

// Everything a session sends the engine, in order. Its state outlives the log, so a late event
// after the test has finished lands harmlessly.
class EventLog {
public:
    explicit EventLog(Runtime& rt) : state_(std::make_shared<State>()) {
        auto [tx, rx] = make_event_channel();
        sender_ = tx;
        boost::asio::co_spawn(rt.io(), collect(state_, std::move(rx)), boost::asio::detached);
    }
    EventSender sender() const { return sender_; }
    // Drops the log's own sender, so that the channel ends once the session's tasks have ended.
    void release_sender() { sender_.reset(); }

    std::vector<ProviderEvent> events() const {
        std::lock_guard lock(state_->mu);
        return state_->events;
    }
    bool wait(const std::function<bool(const std::vector<ProviderEvent>&)>& done,
              std::chrono::milliseconds limit = 20s) const {
        std::unique_lock lock(state_->mu);
        return state_->cv.wait_for(lock, limit, [&] { return done(state_->events); });
    }
    template <class V>
    bool wait_for_kind(std::size_t count = 1, std::chrono::milliseconds limit = 20s) const {
        return wait([&](const auto& es) { return of_kind<V>(es).size() >= count; }, limit);
    }
    // Waits until every sender is gone: the session's tasks have all ended.
    bool wait_ended(std::chrono::milliseconds limit = 20s) const {
        std::unique_lock lock(state_->mu);
        return state_->cv.wait_for(lock, limit, [&] { return state_->ended; });
    }

    template <class V>
    static std::vector<V> of_kind(const std::vector<ProviderEvent>& es) {
        std::vector<V> out;
        for (const auto& e : es)
            if (const V* v = e.get_if<V>()) out.push_back(*v);
        return out;
    }

private:
    struct State {
        std::mutex mu;
        std::condition_variable cv;
        std::vector<ProviderEvent> events;
        bool ended = false;
    };
    static boost::asio::awaitable<void> collect(std::shared_ptr<State> state, EventReceiver rx) {
        for (;;) {
            auto e = co_await rx.receive();
            std::lock_guard lock(state->mu);
            if (!e) {
                state->ended = true;
                state->cv.notify_all();
                co_return;
            }
            state->events.push_back(std::move(*e));
            state->cv.notify_all();
        }
    }

    std::shared_ptr<State> state_;
    EventSender sender_;
};

}  // namespace vokari::providers::test
