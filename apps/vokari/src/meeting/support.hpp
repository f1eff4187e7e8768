#pragma once
// Small helpers the RTC meeting client's modules share.
#include <chrono>
#include <string>
#include <string_view>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "vokari/account/async_lock.hpp"
#include "vokari/core/result.hpp"

namespace vokari::account::rtc {

using Instant = std::chrono::steady_clock::time_point;

// A failure carrying an error kind.
inline Unexpected<std::string> error_kind(std::string_view text) { return Unexpected<std::string>{std::string(text)}; }

inline Task<void> pause_until(Instant when) {
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, when);
    co_await timer.async_wait(boost::asio::use_awaitable);
}

}  // namespace vokari::account::rtc
