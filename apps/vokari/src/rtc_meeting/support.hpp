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
#include "vokari/providers/provider_error.hpp"

namespace vokari::account::rtc {

using Instant = std::chrono::steady_clock::time_point;

// Whether a failed websocket open was the service refusing the upgrade for good (a 4xx answer
// other than 408 and 429), which another attempt would only repeat.
inline bool definite_refusal(const providers::ProviderError& connect_error) {
    const unsigned status = connect_error.refused_status;
    return status >= 400 && status < 500 && status != 408 && status != 429;
}

// Wall-clock milliseconds since the Unix epoch, as the log lines carry them.
inline long long unix_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

inline Task<void> pause_until(Instant when) {
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, when);
    co_await timer.async_wait(boost::asio::use_awaitable);
}

}  // namespace vokari::account::rtc
