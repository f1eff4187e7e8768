#pragma once
// A two-thread engine runtime (or a serial one), the test CA trusted through the seam, and the connect lines.
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>

#include "vokari/core/log.hpp"
#include "vokari/core/serial_runtime.hpp"
#include "vokari/peers/test_ca.hpp"
#include "vokari/providers/runtime.hpp"
#include "vokari/providers/stage_timer.hpp"

namespace vokari::providers::test {

class EnvGuard {
public:
    void set(const char* name, const std::string& value) {
        remember(name);
        ::setenv(name, value.c_str(), 1);
    }
    void unset(const char* name) {
        remember(name);
        ::unsetenv(name);
    }
    ~EnvGuard() {
        for (auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    void remember(const char* name) {
        for (auto& s : saved_)
            if (s.first == name) return;
        const char* v = std::getenv(name);
        saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy",
                              "NO_PROXY", "no_proxy", "REQUEST_METHOD"})
            env.unset(v);
        seams.extra_roots_pem.push_back(peers::TestCa::shared().cert_pem());
        if (serial) async::mark_serial(io);
        for (int i = 0; i < (serial ? 1 : 2); ++i) workers.emplace_back([this] { io.run(); });
    }
    void TearDown() override {
        work.reset();
        io.stop();
        for (auto& t : workers) t.join();
    }

    // Runs a coroutine on the runtime and waits for its result.
    template <class T>
    T run(boost::asio::awaitable<T> op, std::chrono::seconds limit = std::chrono::seconds(30)) {
        auto fut = boost::asio::co_spawn(io, std::move(op), boost::asio::use_future);
        if (fut.wait_for(limit) != std::future_status::ready) throw std::runtime_error("coroutine did not finish");
        return fut.get();
    }

    // The connect lines of one connection, with the elapsed time taken out.
    std::vector<std::string> stages(std::uint64_t connection) {
        const auto lines = connect_lines();
        std::vector<std::string> out;
        std::string prefix = "VOKARI_CONNECT connection=" + std::to_string(connection) + " ";
        for (const auto& l : lines) {
            if (l.rfind(prefix, 0) != 0) continue;
            auto stage = l.substr(prefix.size(), l.find(' ', prefix.size()) - prefix.size());
            auto outcome = l.substr(l.rfind(' ') + 1);
            out.push_back(stage.substr(stage.find('=') + 1) + " " + outcome.substr(outcome.find('=') + 1));
        }
        return out;
    }
    // The connection number of the most recent line.
    std::uint64_t last_connection() {
        const auto lines = connect_lines();
        if (lines.empty()) return 0;
        const std::string& l = lines.back();
        auto start = l.find("connection=") + 11;
        return std::stoull(l.substr(start, l.find(' ', start) - start));
    }
    std::size_t line_count() { return connect_lines().size(); }
    std::vector<std::string> connect_lines() const {
        std::vector<std::string> out;
        for (auto& l : capture.texts(log::Stream::Err))
            if (l.starts_with("VOKARI_CONNECT ")) out.push_back(std::move(l));
        return out;
    }

    EnvGuard env;
    // Set before SetUp: one worker on a context marked serial, as the program's engine runtime
    // runs without the RTC audio path (its connections then have no strand).
    bool serial = false;
    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
    std::vector<std::thread> workers;
    log::Capture capture;
    ConnectSeams seams;  // trusts the test CA
};

}  // namespace vokari::providers::test
