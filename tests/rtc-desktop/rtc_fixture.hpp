#pragma once
// What the RTC tests share: the built bridge, the simulated SDK and a media hub on 127.0.0.1,
// the simulated SDK's settings in a private folder, and a way to run one owner command's
// coroutine to its end.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include "../app-startup/eventually.hpp"
#include "../platform/test_env.hpp"
#include "rtc_paths.hpp"
#include "vokari/rtc_desktop/owner.hpp"
#include "vokari/rtc_hub/media_hub.hpp"

namespace vokari::rtc_test {

using test::eventually;

// Runs one awaitable on a private io_context and gives its result.
template <class T>
T run(boost::asio::awaitable<T> op) {
    boost::asio::io_context io;
    std::optional<T> out;
    auto body = [&]() -> boost::asio::awaitable<void> { out.emplace(co_await std::move(op)); };
    boost::asio::co_spawn(io, body, boost::asio::detached);
    io.run();
    return std::move(*out);
}

inline void run(boost::asio::awaitable<void> op) {
    boost::asio::io_context io;
    auto body = [&]() -> boost::asio::awaitable<void> { co_await std::move(op); };
    boost::asio::co_spawn(io, body, boost::asio::detached);
    io.run();
}

// A hub and the simulated SDK's settings pointing at it.
class SimWorld {
public:
    explicit SimWorld(nlohmann::json settings = nlohmann::json::object()) : hub_(rtc_hub::MediaHub::start()) {
        settings["hub"] = hub_->address();
        const auto file = dir_.path() / "sim-settings.json";
        testing::spit(file, settings.dump());
        env_.set("VOKARI_SIM_RTC_SETTINGS", file.string());
    }
    rtc_hub::MediaHub& hub() { return *hub_; }
    const std::filesystem::path& dir() const { return dir_.path(); }

    Result<rtc_desktop::RtcOwner, Error> start_owner() const {
        return rtc_desktop::RtcOwner::start(VOKARI_RTC_BRIDGE, VOKARI_RTC_SIM, kAppId);
    }

private:
    testing::TempDir dir_;
    testing::EnvGuard env_;
    std::unique_ptr<rtc_hub::MediaHub> hub_;
};

}  // namespace vokari::rtc_test
