#include <optional>

#include <boost/asio/this_coro.hpp>

#include "vokari/audio/clock.hpp"
#include "vokari/audio/monitor.hpp"

namespace vokari::audio::monitor {

boost::asio::awaitable<void> monitor_writer(async::Receiver<MonitorFeedMessage> feed, std::shared_ptr<SpeakMonitor> monitor) {
    struct Slot {
        AudioClock clock;
        OutputFormat format;
        std::uint64_t generation;
        std::uint64_t state;
    };
    std::optional<Slot> slot;
    const std::shared_ptr<PlaybackQueue>& queue = monitor->queue();
    // One waker for the whole loop: a wait allocates nothing.
    auto waker = async::Waker::make(co_await boost::asio::this_coro::executor);
    while (auto message = co_await feed.receive(waker)) {
        const std::uint64_t g = message->generation;
        const std::uint64_t s = message->state;
        if (message->kind == MonitorFeedMessage::Kind::Samples) {
            if (!monitor->is_active_for(g, s)) continue;
            const std::optional<OutputFormat> format = queue->output_format();
            if (!format) continue;
            if (!slot || slot->format != *format || slot->generation != g || slot->state != s) {
                slot.emplace(Slot{AudioClock(format->rate), *format, g, s});
            }
            const std::vector<float> block = slot->clock.process(message->samples, message->rate);
            if (!monitor->is_active_for(g, s)) continue;
            monitor->set_last_generation(g);
            const auto counter = monitor->generation_counter();
            co_await queue->push_all(block, counter, g, format->generation);
            continue;
        }
        if (!slot || slot->generation != g || slot->state != s) continue;
        Slot taken = std::move(*slot);
        slot.reset();
        if (!monitor->is_active_for(g, s)) continue;
        const std::optional<OutputFormat> format = queue->output_format();
        if (!format || *format != taken.format) continue;
        auto tail = taken.clock.drain();
        if (!tail) continue;
        const auto counter = monitor->generation_counter();
        co_await queue->push_all(*tail, counter, g, taken.format.generation);
    }
}

}  // namespace vokari::audio::monitor
