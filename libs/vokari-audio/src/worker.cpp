#include "vokari/audio/worker.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/this_coro.hpp>

#include "log_line.hpp"

namespace vokari::audio::worker {
namespace {
// Before a task's step and its state go, senders stop running the step.
template <class T>
struct StopServing {
    async::Receiver<T>& receiver;
    ~StopServing() { receiver.serve_in_place(nullptr); }
};
}  // namespace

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
    // What a block's step could not finish without waiting: samples for a full writer queue, or
    // the writer gone.
    std::optional<PlaybackCommand> held;
    bool writer_closed = false;
    // The step of one block, which the engine runs itself while this task sleeps with nothing
    // queued: true when it is done.
    auto step = [&](TranslatedAudio& block) {
        if (!holds(counter, generation)) return true;
        if (feed) feed->send_samples(generation, block.rate, block.samples);
        auto samples = PlaybackCommand::make_samples(std::move(block.samples), generation, block.rate);
        switch (writer.try_send(samples)) {
            case async::TrySend::Sent:
                // A writer that took the samples inside the send is done with them: their storage
                // goes back with the block, for the sender's next one (a queued command took it).
                block.samples = std::move(samples.samples);
                return true;
            case async::TrySend::Closed: writer_closed = true; return false;
            case async::TrySend::Full: held.emplace(std::move(samples)); return false;
        }
        return true;
    };
    input.serve_in_place(step);
    const StopServing<TranslatedAudio> unserve{input};
    for (;;) {
        if (!input.own_turn()) {
            co_await waker->wait();
            continue;
        }
        if (writer_closed) co_return;
        if (held) {
            // Only a full writer queue makes the hand-over wait (and pay for a waiting send).
            PlaybackCommand samples = std::move(*held);
            held.reset();
            const bool sent = co_await writer.send(std::move(samples));
            if (!sent) co_return;
            continue;
        }
        std::optional<TranslatedAudio> block;
        const async::Poll polled = input.poll(block);
        if (polled == async::Poll::Closed) break;
        if (polled == async::Poll::Empty) {
            input.park();
            co_await waker->wait();
            continue;
        }
        (void)step(*block);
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
    // What a command's step leaves for the task, which may wait: the part of `block` the queue
    // had no room for, or a stream's clock to flush.
    struct Rest {
        std::size_t from = 0;
        std::uint64_t generation = 0;
        std::uint64_t queue_generation = 0;
    };
    std::optional<Rest> rest;
    std::optional<ClockSlot> ended;
    // The step of one command, which a sender runs itself while this task sleeps with nothing
    // queued: true when it is done.
    auto step = [&](PlaybackCommand& command) {
        const std::uint64_t g = command.generation;
        if (command.kind == PlaybackCommand::Kind::End) {
            if (!slot || slot->generation != g) return true;
            ended.emplace(std::move(*slot));
            slot.reset();
            return false;
        }
        if (!holds(counter, g)) return true;
        const std::optional<OutputFormat> format = queue->output_format();
        if (!format) return true;
        if (!slot || slot->format != *format || slot->generation != g) {
            slot.emplace(ClockSlot{AudioClock(format->rate), *format, g});
        }
        slot->clock.process_into(command.samples, command.rate, block);
        if (!holds(counter, g)) return true;
        // A queue with room takes the block at once; only the rest waits (a timer and a frame).
        const std::optional<std::uint64_t> taken = queue->push_at_generation(block, format->generation);
        if (!taken || *taken >= block.size()) return true;
        rest = Rest{static_cast<std::size_t>(*taken), g, format->generation};
        return false;
    };
    commands.serve_in_place(step);
    const StopServing<PlaybackCommand> unserve{commands};
    for (;;) {
        if (!commands.own_turn()) {
            co_await waker->wait();
            continue;
        }
        if (rest) {
            const Rest r = *rest;
            rest.reset();
            const std::span<const float> left = std::span<const float>(block).subspan(r.from);
            co_await queue->push_all(left, counter, r.generation, r.queue_generation);
            continue;
        }
        if (ended) {
            ClockSlot taken = std::move(*ended);
            ended.reset();
            co_await drain_into_queue(std::move(taken), queue, counter);
            continue;
        }
        std::optional<PlaybackCommand> command;
        const async::Poll polled = commands.poll(command);
        if (polled == async::Poll::Closed) break;
        if (polled == async::Poll::Empty) {
            commands.park();
            co_await waker->wait();
            continue;
        }
        (void)step(*command);
    }
    if (slot) {
        ClockSlot taken = std::move(*slot);
        slot.reset();
        co_await drain_into_queue(std::move(taken), queue, counter);
    }
}

}  // namespace vokari::audio::worker
