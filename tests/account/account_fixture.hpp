#pragma once
// What the account tests share: a private data folder and key, a clock the test moves, and a
// client of the fake service.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "vokari/account/session.hpp"
#include "vokari/account/sign_in.hpp"
#include "vokari/peers/account_peer.hpp"

namespace vokari::account::testing {

class TempHome {
public:
    TempHome() {
        dir_ = std::filesystem::temp_directory_path() /
               ("vokari-account-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(dir_);
        ::setenv("APPDATA", (dir_ / "appdata").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir_ / "keys").c_str(), 1);
    }
    ~TempHome() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path data_dir() const { return dir_ / "appdata" / "Vokari"; }

private:
    static std::atomic<int>& counter() {
        static std::atomic<int> c{0};
        return c;
    }
    std::filesystem::path dir_;
};

// A monotonic clock that only the test moves.
struct TestClock {
    std::shared_ptr<std::atomic<std::int64_t>> ms = std::make_shared<std::atomic<std::int64_t>>(1'000'000);
    std::function<Clock::time_point()> fn() const {
        return [ms = ms] { return Clock::time_point(std::chrono::milliseconds(ms->load())); };
    }
    void advance(std::chrono::milliseconds d) { *ms += d.count(); }
};

inline AccountClient make_client(const std::string& base, const TestClock* clock = nullptr) {
    AccountClientOptions options;
    options.base_url = base;
    options.http.extra_roots_pem = {peers::AccountPeer::ca_pem()};
    options.http.exchange_deadline = std::chrono::seconds(20);
    if (clock) options.now = clock->fn();
    auto client = AccountClient::create(std::move(options));
    if (!client) throw std::runtime_error(account::failure_text(client.error()));
    return std::move(*client);
}

// Runs one coroutine to its end on a runtime of its own.
template <class T>
T run(Task<T> task) {
    boost::asio::io_context io;
    auto future = boost::asio::co_spawn(io, std::move(task), boost::asio::use_future);
    io.run();
    return future.get();
}

// An SMS sign-in with the fake's code, to its first profile read.
inline Result<Profile> sms_sign_in(const AccountClient& client) {
    auto [send_sender, send_cancel] = make_cancel_cell();
    auto sent = run(sms_send_code(client, "+8613800001234", send_cancel));
    if (!sent) return Fail(sent.error());
    auto [verify_sender, verify_cancel] = make_cancel_cell();
    return run(sms_verify(client, sent->challenge_id, "123456", verify_cancel));
}

}  // namespace vokari::account::testing
