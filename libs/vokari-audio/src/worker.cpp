#include "vokari/audio/worker.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/this_coro.hpp>

#include "log_line.hpp"

namespace vokari::audio::worker {

async::Sender<TranslatedAudio> spawn_audio_worker(const boost::asio::any_io_executor& executor,
                                           async::Sender<PlaybackCommand> writer, GenerationCell counter,
                                           std::uint64_t generation, std::optional<SpeakMonitorFeed> feed) {
    auto [sender, receiver] = async::make_channel<TranslatedAudio>(kChannelCapacity);
    boost::asio::co_spawn(executor,
                          audio_worker(std::move(receiver), std::move(counter), generation, std::move(feed),
                                       std::move(writer)),
                          boost::asio::detached);
    return sender;
}

boost::asio::awaitable<void> audio_worker(async::Receiver<TranslatedAudio> input, GenerationCell counter,
                                          std::uint64_t generation, std::optional<SpeakMonitorFeed> feed,
                                          async::Sender<PlaybackCommand> writer) {
    // One waker for the whole loop, attached once: a block already queued is taken without a
    // wait, and a wait allocates nothing.
    auto waker = async::Waker::make(co_await boost::asio::this_coro::executor);
    input.set_waker(waker);
    for (;;) {
        std::optional<TranslatedAudio> block;
        const async::Poll polled = input.poll(block);
        if (polled == async::Poll::Closed) break;
        if (polled == async::Poll::Empty) {
            co_await waker->wait();
            continue;
        }
        if (!holds(counter, generation)) continue;
        if (feed) feed->send_samples(generation, block->rate, block->samples);
        auto samples = PlaybackCommand::make_samples(std::move(block->samples), generation, block->rate);
        // Only a full writer queue makes the hand-over wait (and pay for a waiting send).
        const async::TrySend handed = writer.try_send(samples);
        if (handed == async::TrySend::Closed) co_return;
        if (handed == async::TrySend::Full) {
            const bool sent = co_await writer.send(std::move(samples));
            if (!sent) co_return;
        }
    }
    if (!holds(counter, generation)) co_return;
    if (feed) feed->send_end(generation);
    auto end = PlaybackCommand::make_end(generation);
    co_await writer.send(std::move(end));
}

boost::asio::awaitable<void> drain_into_queue(ClockSlot slot, std::shared_ptr<PlaybackQueue> queue,
                                              GenerationCell counter) {
    if (!holds(counter, slot.generation)) co_return;
    const std::optional<OutputFormat> format = queue->output_format();
    if (!format || *format != slot.format) co_return;
    auto tail = slot.clock.drain();
    if (!tail) {
        detail::log_line("VOKARI_PLAYBACK resampler drain failed: " + tail.error().message);
        co_return;
    }
    if (tail->empty()) co_return;
    co_await queue->push_all(*tail, counter, slot.generation, slot.format.generation);
}

boost::asio::awaitable<void> playback_writer(async::Receiver<PlaybackCommand> commands, std::shared_ptr<PlaybackQueue> queue,
                                             GenerationCell counter) {
    std::optional<ClockSlot> slot;
    // Each block's output at the queue's rate, kept across blocks.
    std::vector<float> block;
    // One waker for the whole loop, attached once: a command already queued is taken without a
    // wait, and a wait allocates nothing.
    auto waker = async::Waker::make(co_await boost::asio::this_coro::executor);
    commands.set_waker(waker);
    for (;;) {
        std::optional<PlaybackCommand> command;
        const async::Poll polled = commands.poll(command);
        if (polled == async::Poll::Closed) break;
        if (polled == async::Poll::Empty) {
            co_await waker->wait();
            continue;
        }
        const std::uint64_t g = command->generation;
        if (command->kind == PlaybackCommand::Kind::End) {
            if (!slot || slot->generation != g) continue;
            ClockSlot taken = std::move(*slot);
            slot.reset();
            co_await drain_into_queue(std::move(taken), queue, counter);
            continue;
        }
        if (!holds(counter, g)) continue;
        const std::optional<OutputFormat> format = queue->output_format();
        if (!format) continue;
        if (!slot || slot->format != *format || slot->generation != g) {
            slot.emplace(ClockSlot{AudioClock(format->rate), *format, g});
        }
        slot->clock.process_into(command->samples, command->rate, block);
        if (!holds(counter, g)) continue;
        // A queue with room takes the block at once; only the rest waits (a timer and a frame).
        const std::optional<std::uint64_t> taken = queue->push_at_generation(block, format->generation);
        if (!taken || *taken >= block.size()) continue;
        const std::span<const float> rest = std::span<const float>(block).subspan(*taken);
        co_await queue->push_all(rest, counter, g, format->generation);
    }
    if (slot) {
        ClockSlot taken = std::move(*slot);
        slot.reset();
        co_await drain_into_queue(std::move(taken), queue, counter);
    }
}

}  // namespace vokari::audio::worker
