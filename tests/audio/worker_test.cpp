#include "vokari/audio/worker.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "vokari/core/log.hpp"

namespace vokari::audio {
namespace {

std::vector<std::int16_t> speech(std::size_t n) { return std::vector<std::int16_t>(n, 3000); }

struct Road {
    boost::asio::io_context io;
    GenerationCell counter = make_generation_cell(1);
    std::shared_ptr<PlaybackQueue> queue = PlaybackQueue::create(480000, 0, 0);
    std::optional<async::Sender<PlaybackCommand>> writer;

    Road() {
        queue->set_output_format(48000, 2);
        auto [tx, rx] = async::make_channel<PlaybackCommand>(worker::kChannelCapacity);
        writer.emplace(std::move(tx));
        boost::asio::co_spawn(io, worker::playback_writer(std::move(rx), queue, counter), boost::asio::detached);
    }
    void send(PlaybackCommand c) {
        boost::asio::co_spawn(io, writer->send(std::move(c)), boost::asio::detached);
    }
    // Runs what is ready without waiting for more commands.
    void settle() {
        while (io.poll() > 0) {
        }
    }
    // Lets every task run until the writer's channel is closed and drained.
    void finish() {
        writer.reset();
        io.run();
    }
};

// Plays the queue out in small reads while the tasks run, until `total` samples have come.
std::vector<float> play_out(boost::asio::io_context& io, PlaybackQueue& queue, std::size_t total) {
    std::vector<float> played;
    std::vector<float> out(100);
    for (int step = 0; step < 100000 && played.size() < total; ++step) {
        io.run_for(std::chrono::milliseconds(1));
        const std::uint64_t n = queue.render_into(out.data(), out.size(), 1);
        played.insert(played.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return played;
}

TEST(AsyncChannel, EndsOnlyAfterTheLastQueuedMessage) {
    boost::asio::io_context io;
    auto [tx, rx] = async::make_channel<TranslatedAudio>(4);
    for (std::uint32_t i = 1; i <= 4; ++i) {
        TranslatedAudio a{i, {}};
        ASSERT_EQ(tx.try_send(a), async::TrySend::Sent);
    }
    TranslatedAudio extra{9, {1, 2}};
    EXPECT_EQ(tx.try_send(extra), async::TrySend::Full);
    EXPECT_EQ(extra.samples.size(), 2u);  // a refused message is handed back
    {
        auto last = std::move(tx);
    }
    auto got = boost::asio::co_spawn(
        io,
        [rx = std::move(rx)]() mutable -> boost::asio::awaitable<std::vector<std::uint32_t>> {
            std::vector<std::uint32_t> rates;
            while (auto m = co_await rx.receive()) rates.push_back(m->rate);
            co_return rates;
        },
        boost::asio::use_future);
    io.run();
    EXPECT_EQ(got.get(), (std::vector<std::uint32_t>{1, 2, 3, 4}));

    auto [tx2, rx2] = async::make_channel<TranslatedAudio>(1);
    {
        auto gone = std::move(rx2);
    }
    TranslatedAudio a{1, {}};
    EXPECT_EQ(tx2.try_send(a), async::TrySend::Closed);
}

// Blocks at 24 kHz become exactly the stream's duration at the output rate once End flushes.
TEST(PlaybackWriter, ResamplesPushesAndFlushesTheExactDuration) {
    Road road;
    road.send(PlaybackCommand::make_samples(speech(1001), 1, 24000));
    road.send(PlaybackCommand::make_samples(speech(3333), 1, 24000));
    road.send(PlaybackCommand::make_end(1));
    road.finish();
    EXPECT_EQ(road.queue->pending_samples(), (1001u + 3333u) * 2);
}

TEST(PlaybackWriter, DropsStaleAudioAndEndsOfOtherGenerations) {
    Road road;
    road.send(PlaybackCommand::make_samples(speech(2400), 0, 24000));  // old generation
    road.send(PlaybackCommand::make_samples(speech(2401), 1, 24000));
    road.send(PlaybackCommand::make_end(0));  // not the clock's generation: ignored
    road.settle();
    const std::uint64_t before_end = road.queue->pending_samples();
    EXPECT_LT(before_end, 4802u);
    EXPECT_GT(before_end, 4000u);
    // The queue was cleared: the flush finds a new format generation and pushes nothing.
    road.queue->clear();
    road.send(PlaybackCommand::make_end(1));
    road.finish();
    EXPECT_EQ(road.queue->pending_samples(), 0u);
}

TEST(PlaybackWriter, DropsBlocksWhileNoOutputIsAttachedAndStartsAFreshClockAfter) {
    Road road;
    road.queue->detach_output();
    road.send(PlaybackCommand::make_samples(speech(240), 1, 24000));
    road.settle();
    EXPECT_EQ(road.queue->pending_samples(), 0u);
    road.queue->set_output_format(16000, 1);
    road.send(PlaybackCommand::make_samples(speech(2400), 1, 24000));
    road.send(PlaybackCommand::make_end(1));
    road.finish();
    EXPECT_EQ(road.queue->pending_samples(), 1600u);
}

TEST(AudioWorker, RelaysTheCurrentGenerationAndEndsTheStream) {
    Road road;
    auto monitor = SpeakMonitor::create(road.counter, true, 100);
    monitor->set_output_format(48000, 1);
    monitor->set_running(true);
    auto [feed, feed_rx] = SpeakMonitor::feed_channel(monitor);
    boost::asio::co_spawn(road.io, monitor::monitor_writer(std::move(feed_rx), monitor), boost::asio::detached);

    auto input = worker::spawn_audio_worker(road.io.get_executor(), *road.writer, road.counter, 1, std::move(feed));
    auto send = [&](std::vector<std::int16_t> samples) {
        TranslatedAudio a{24000, std::move(samples)};
        ASSERT_EQ(input.try_send(a), async::TrySend::Sent);
    };
    send(speech(1000));
    send(speech(1234));
    {
        auto last = std::move(input);
    }
    road.finish();
    EXPECT_EQ(road.queue->pending_samples(), 2234u * 2);  // 48 kHz; the ring is mono whatever the output
    EXPECT_EQ(monitor->queue()->pending_samples(), 2234u * 2);
}

TEST(AudioWorker, AStaleWorkerSendsNoEnd) {
    Road road;
    auto input = worker::spawn_audio_worker(road.io.get_executor(), *road.writer, road.counter, 1, std::nullopt);
    TranslatedAudio a{24000, speech(1001)};
    ASSERT_EQ(input.try_send(a), async::TrySend::Sent);
    road.settle();
    const std::uint64_t without_tail = road.queue->pending_samples();
    road.counter->store(2);
    {
        auto last = std::move(input);
    }
    road.settle();
    EXPECT_EQ(road.queue->pending_samples(), without_tail);
    road.finish();  // the writer's own final flush is stale as well
    EXPECT_EQ(road.queue->pending_samples(), without_tail);
}

// Speech that the sleeping worker and writer play inside the send comes back with its storage,
// which the engine fills with its next frame; a block that has to queue takes its storage along.
TEST(AudioWorker, ABlockPlayedInsideTheSendGivesItsStorageBack) {
    Road road;
    auto input = worker::spawn_audio_worker(road.io.get_executor(), *road.writer, road.counter, 1, std::nullopt);
    TranslatedAudio queued{24000, speech(480)};
    ASSERT_EQ(input.try_send(queued), async::TrySend::Sent);  // the worker has not started yet
    EXPECT_TRUE(queued.samples.empty());
    road.settle();
    const std::uint64_t before = road.queue->pending_samples();

    TranslatedAudio played{24000, speech(480)};
    const std::int16_t* storage = played.samples.data();
    ASSERT_EQ(input.try_send(played), async::TrySend::Sent);
    EXPECT_GT(road.queue->pending_samples(), before);  // in the queue with no turn of the runtime
    ASSERT_EQ(played.samples.size(), 480u);
    EXPECT_EQ(played.samples.data(), storage);
    {
        auto last = std::move(input);
    }
    road.finish();
    EXPECT_EQ(road.queue->pending_samples(), 960u * 2);  // both blocks, whole, at 48 kHz
}

// Back-pressure: a writer that is not taking commands holds the worker at a full channel, and
// nothing is lost or reordered once it runs. A worker asleep when the blocks come relays the
// first inside the send and keeps the one the full channel refuses; the rest queue behind it.
class WorkerAtAFullWriterChannel : public ::testing::TestWithParam<bool> {};

TEST_P(WorkerAtAFullWriterChannel, WaitsAndLosesNothing) {
    const bool asleep_first = GetParam();
    boost::asio::io_context io;
    auto counter = make_generation_cell(1);
    auto queue = PlaybackQueue::create(480000, 0, 0);
    queue->set_output_format(24000, 1);
    auto [writer_tx, writer_rx] = async::make_channel<PlaybackCommand>(1);
    auto input = worker::spawn_audio_worker(io.get_executor(), writer_tx, counter, 1, std::nullopt);
    writer_tx.reset();
    if (asleep_first) io.poll();
    for (std::int16_t n = 1; n <= 5; ++n) {
        TranslatedAudio a{24000, std::vector<std::int16_t>(100, static_cast<std::int16_t>(1000 * n))};
        ASSERT_EQ(input.try_send(a), async::TrySend::Sent);
        if (n == 1) EXPECT_EQ(writer_rx.size(), asleep_first ? 1u : 0u);
    }
    {
        auto last = std::move(input);
    }
    while (io.poll() > 0) {
    }
    EXPECT_EQ(queue->pending_samples(), 0u);  // no writer yet: the worker waits with its blocks
    boost::asio::co_spawn(io, worker::playback_writer(std::move(writer_rx), queue, counter), boost::asio::detached);
    io.run();
    ASSERT_EQ(queue->pending_samples(), 500u);
    std::vector<float> out(500);
    ASSERT_EQ(queue->render_into(out.data(), out.size(), 1), 500u);
    for (std::size_t i = 0; i < out.size(); ++i) {
        ASSERT_NEAR(out[i], 1000.0f * static_cast<float>(i / 100 + 1) / 32768.0f, 1e-4f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(All, WorkerAtAFullWriterChannel, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "asleep_first" : "busy_first"; });

// A writer on a queue with room for 1000 samples at 24 kHz mono.
struct NarrowRoad {
    boost::asio::io_context io;
    std::shared_ptr<PlaybackQueue> queue = PlaybackQueue::create(1000, 0, 0);
    async::Sender<PlaybackCommand> tx;

    NarrowRoad() {
        queue->set_output_format(24000, 1);
        auto [sender, rx] = async::make_channel<PlaybackCommand>(worker::kChannelCapacity);
        tx = std::move(sender);
        boost::asio::co_spawn(io, worker::playback_writer(std::move(rx), queue, make_generation_cell(1)),
                              boost::asio::detached);
    }
};

// A block larger than the room left goes in as far as it fits; the rest follows as the output
// plays, in order.
TEST(PlaybackWriter, ABlockLargerThanTheRoomLeftFollowsAsTheOutputPlays) {
    NarrowRoad road;
    auto& [io, queue, tx] = road;
    std::vector<std::int16_t> samples(2500);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i);
    ASSERT_EQ(tx.try_send(PlaybackCommand::make_samples(std::move(samples), 1, 24000)), async::TrySend::Sent);
    tx.reset();
    const std::vector<float> played = play_out(io, *queue, 2500);
    ASSERT_EQ(played.size(), 2500u);
    for (std::size_t i = 0; i < played.size(); ++i) ASSERT_NEAR(played[i], static_cast<float>(i) / 32768.0f, 1e-6f) << i;
}

std::vector<std::int16_t> counting(std::size_t from, std::size_t n) {
    std::vector<std::int16_t> samples(n);
    for (std::size_t i = 0; i < n; ++i) samples[i] = static_cast<std::int16_t>(from + i);
    return samples;
}

// A writer asleep takes a block inside the send; one larger than the room left wakes it for the
// rest, and the blocks sent meanwhile wait behind that rest: the output plays in order.
TEST(PlaybackWriter, BlocksTakenInsideTheSendKeepTheirOrderAtAFullQueue) {
    NarrowRoad road;
    auto& [io, queue, tx] = road;
    io.poll();  // to its first sleep
    ASSERT_EQ(tx.try_send(PlaybackCommand::make_samples(counting(0, 800), 1, 24000)), async::TrySend::Sent);
    EXPECT_EQ(queue->pending_samples(), 800u);  // pushed inside the send
    ASSERT_EQ(tx.try_send(PlaybackCommand::make_samples(counting(800, 800), 1, 24000)), async::TrySend::Sent);
    EXPECT_EQ(queue->pending_samples(), 1000u);
    ASSERT_EQ(tx.try_send(PlaybackCommand::make_samples(counting(1600, 900), 1, 24000)), async::TrySend::Sent);
    tx.reset();
    const std::vector<float> played = play_out(io, *queue, 2500);
    ASSERT_EQ(played.size(), 2500u);
    for (std::size_t i = 0; i < played.size(); ++i) ASSERT_NEAR(played[i], static_cast<float>(i) / 32768.0f, 1e-6f) << i;
}

TEST(PlaybackWriter, FinalFlushHappensWhenTheChannelCloses) {
    Road road;
    road.send(PlaybackCommand::make_samples(speech(1001), 1, 24000));
    road.finish();
    EXPECT_EQ(road.queue->pending_samples(), 1001u * 2);
}

}  // namespace
}  // namespace vokari::audio
