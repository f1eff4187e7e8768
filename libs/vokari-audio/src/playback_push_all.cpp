// The waiting write of the playback writers: the one asynchronous operation of the queue.
#include <chrono>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/as_tuple.hpp>

#include "vokari/audio/playback.hpp"

namespace vokari::audio {

boost::asio::awaitable<bool> PlaybackQueue::push_all(std::span<const float> samples, GenerationCell watched,
                                                     std::uint64_t expected, std::uint64_t generation) {
    std::size_t written = 0;
    if (written >= samples.size()) co_return true;
    std::optional<boost::asio::steady_timer> timer;
    for (;;) {
        if (!holds(watched, expected)) co_return false;
        const std::optional<std::uint64_t> taken = push_at_generation(samples.subspan(written), generation);
        if (!taken) co_return false;
        written += *taken;
        if (written >= samples.size()) co_return true;
        if (!timer) timer.emplace(co_await boost::asio::this_coro::executor);
        timer->expires_after(std::chrono::milliseconds(5));
        co_await timer->async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
    }
}

}  // namespace vokari::audio
