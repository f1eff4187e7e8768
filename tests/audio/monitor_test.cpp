/*
 * Checks the path of speech to the monitor: a feed sends blocks into a channel, monitor_writer
 * resamples them into the monitor's queue, and MonitorMixer adds that queue to an output buffer.
 * The parts are tied together by the speak generation and by the monitor's state word, which
 * changes when waiting audio becomes void. The tests run without a device: the writer runs inside
 * io.run(), and the mixer is called directly on plain buffers.
 */
#include "vokari/audio/monitor.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

namespace vokari::audio {
namespace {

// A running monitor at full volume and speak generation 5. `speak` must stay declared before
// `monitor`, whose initializer uses it.
struct Live {
    GenerationCell speak = make_generation_cell(5);
    std::shared_ptr<SpeakMonitor> monitor = SpeakMonitor::create(speak, true, 100);

    Live() {
        monitor->set_output_format(48000, 2);
        monitor->set_running(true);
        // Comes after the format, because setting a format on a playback queue undoes an override.
        // With target 0 the first mix finds audio at once.
        monitor->queue()->override_buffer_target(0);
    }
    // Queues monitor audio for the current speak generation.
    void queue(std::size_t n, float value) {
        // The mixer skips audio whose generation is not the current one, so this must match first.
        monitor->set_last_generation(speak->load());
        monitor->queue()->push(std::vector<float>(n, value));
    }
};

TEST(SpeakMonitor, ChangesBumpTheStateWordOnlyWhenTheyMustAndStoreAtMost100) {
    auto speak = make_generation_cell();
    auto m = SpeakMonitor::create(speak, true, 250);
    EXPECT_EQ(m->volume(), 100u);
    // The word starts at 1 while enabled. Bumps add 2 and switching off adds 1, so it is odd here
    // exactly while the monitor is enabled.
    EXPECT_EQ(m->state(), 1u);
    m->set_output_format(48000, 1);
    EXPECT_EQ(m->state(), 3u);  // even an unchanged format bumps
    m->set_output_format(48000, 1);
    EXPECT_EQ(m->state(), 5u);

    m->queue()->push(std::vector<float>(10, 0.1f));
    m->set_volume(15);
    m->set_volume(40);  // audible to audible: no bump, the queue keeps its audio
    EXPECT_EQ(m->state(), 5u);
    EXPECT_EQ(m->queue()->pending_samples(), 10u);
    // Crossing between silent and audible bumps in either direction; falling silent also empties
    // the queue.
    m->set_volume(0);
    EXPECT_EQ(m->state(), 7u);
    EXPECT_EQ(m->queue()->pending_samples(), 0u);
    m->set_volume(15);
    EXPECT_EQ(m->state(), 9u);

    m->set_enabled(true);
    EXPECT_EQ(m->state(), 9u);
    m->set_enabled(false);
    EXPECT_EQ(m->state(), 10u);
    m->reset();
    EXPECT_EQ(m->state(), 12u);

    m->set_last_generation(4);
    m->set_running(true);
    EXPECT_EQ(m->state(), 12u);
    EXPECT_EQ(m->last_generation(), 4u);
    m->set_running(false);  // false also resets
    EXPECT_EQ(m->state(), 14u);
    EXPECT_EQ(m->last_generation(), 0u);
}

TEST(SpeakMonitorFeed, FeedsOnlyALiveMonitorInRange) {
    boost::asio::io_context io;
    Live live;
    auto [feed, receiver] = SpeakMonitor::feed_channel(live.monitor);
    const std::vector<std::int16_t> block(10, 100);
    const std::uint64_t state = live.monitor->state();
    struct Case {
        std::uint32_t rate;
        std::size_t samples;
        std::uint64_t generation;
        bool fed;
    };
    int expected = 0;
    for (const Case c : {Case{7999, 10, 5, false}, Case{192001, 10, 5, false}, Case{8000, 10, 5, true},
                         Case{192000, 10, 5, true}, Case{24000, 0, 5, false}, Case{24000, 10, 4, false}}) {
        feed.send_samples(c.generation, c.rate, std::span(block.data(), c.samples));
        // Two of the six cases are fed: both ends of the range, 8000 and 192000, count as inside
        // it.
        expected += c.fed;
    }
    // Eight are waiting now? Fill up to eight, then the next one resets the monitor.
    for (int i = expected; i < 8; ++i) feed.send_samples(5, 24000, block);
    // send_samples reports nothing, so the channel's room of eight does the counting. Two cases
    // and six fillers fit. Had a refused case been fed, the state would have changed already; had
    // a good one been lost, the ninth block below would still fit and change nothing.
    EXPECT_EQ(live.monitor->state(), state);
    feed.send_samples(5, 24000, block);
    EXPECT_NE(live.monitor->state(), state);

    // The eight waiting blocks belong to the old state word: the writer drops all of them.
    boost::asio::co_spawn(io, monitor::monitor_writer(std::move(receiver), live.monitor), boost::asio::detached);
    {
        // The feed is a structured binding that lives to the end of the test; moving it into this
        // scope destroys it now, so the writer has no sender left to wait for.
        SpeakMonitorFeed last = std::move(feed);
    }
    io.run();
    EXPECT_EQ(live.monitor->queue()->pending_samples(), 0u);
}

TEST(MonitorWriter, ResamplesLiveBlocksIntoTheQueueAndFlushesAtTheEnd) {
    boost::asio::io_context io;
    Live live;
    auto [feed, receiver] = SpeakMonitor::feed_channel(live.monitor);
    boost::asio::co_spawn(io, monitor::monitor_writer(std::move(receiver), live.monitor), boost::asio::detached);
    const std::vector<std::int16_t> block(2400, 1000);  // 100 ms at 24 kHz
    feed.send_samples(5, 24000, block);
    feed.send_samples(5, 24000, block);
    // Lets the writer flush what the resampler still holds, so the count below can be exact.
    feed.send_end(5);
    {
        SpeakMonitorFeed last = std::move(feed);
    }
    io.run();
    // Each block of 2400 samples doubles to 4800. The queue is mono: two output channels do not
    // double the count again.
    EXPECT_EQ(live.monitor->queue()->pending_samples(), 9600u);  // 200 ms at 48 kHz, exactly
    EXPECT_EQ(live.monitor->last_generation(), 5u);
}

TEST(MonitorMixer, FadesInToTheSquaredVolume) {
    Live live;
    live.monitor->set_volume(50);
    live.queue(4800, 0.5f);
    MonitorMixer mixer(live.monitor, 48000);
    // A fade from 0 to 1 takes 480 frames, 10 ms at this rate. Volume 50 aims at 0.5 squared,
    // 0.25, and so needs 120.
    EXPECT_FLOAT_EQ(mixer.step(), 1.0f / 480.0f);
    std::vector<float> out(2 * 480, 0.0f);
    mixer.mix_into(out.data(), 480, 2);
    EXPECT_EQ(mixer.mode(), MonitorMixer::Mode::Mixing);
    EXPECT_NEAR(mixer.gain(), 0.25f, 1e-5f);  // reached after 120 frames
    // The gain steps before it is applied: frame 119 has had 120 steps, and frame 10 has had 11.
    EXPECT_NEAR(out[2 * 119], 0.5f * 0.25f, 1e-5f);
    EXPECT_NEAR(out[2 * 10], 0.5f * 11.0f / 480.0f, 1e-5f);
    EXPECT_EQ(out[2 * 10], out[2 * 10 + 1]);
}

TEST(MonitorMixer, StaysWithinTheHeadroomAndSoftensTheTop) {
    Live live;
    live.queue(4096, 0.45f);
    MonitorMixer mixer(live.monitor, 48000);
    std::vector<float> warm(2 * 600, 0.0f);
    mixer.mix_into(warm.data(), 600, 2);  // gain reaches 1
    ASSERT_FLOAT_EQ(mixer.gain(), 1.0f);

    std::vector<float> half(2, 0.5f);
    mixer.mix_into(half.data(), 1, 2);
    // The buffer's 0.5 leaves 0.5 of room. Of the sample's 0.45 the first 0.4 passes unchanged and
    // the last 0.05 is bent to 0.1 * tanh(0.5), about 0.046, giving 0.946 instead of 0.95.
    EXPECT_NEAR(half[0], 0.5f + 0.4f + 0.1f * std::tanh(0.5f), 1e-5f);

    std::vector<float> full = {1.0f, 0.2f};
    mixer.mix_into(full.data(), 1, 2);
    EXPECT_EQ(full, (std::vector<float>{1.0f, 0.2f}));  // no room in one channel: nothing added
}

TEST(MonitorMixer, LongBuffersRenderInChunksOf1024) {
    Live live;
    live.queue(4096, 0.25f);
    MonitorMixer mixer(live.monitor, 48000);
    std::vector<float> out(2048, 0.0f);
    mixer.mix_into(out.data(), 2048, 1);
    // Two chunks take exactly one queued sample per frame, and the last frame shows that the
    // second chunk was mixed too.
    EXPECT_EQ(live.monitor->queue()->pending_samples(), 4096u - 2048u);
    EXPECT_NEAR(out[2047], 0.25f, 1e-6f);
}

TEST(MonitorMixer, FallsSilentWhenSwitchedOffResetOrOutOfDate) {
    Live live;
    live.queue(4800, 0.5f);
    MonitorMixer mixer(live.monitor, 48000);
    std::vector<float> out(600, 0.0f);
    mixer.mix_into(out.data(), 600, 1);
    ASSERT_FLOAT_EQ(mixer.gain(), 1.0f);

    live.monitor->set_enabled(false);
    std::fill(out.begin(), out.end(), 0.0f);
    mixer.mix_into(out.data(), 600, 1);
    // Switching off takes effect at once, without a fade-out, and leaves the buffer untouched.
    EXPECT_EQ(mixer.mode(), MonitorMixer::Mode::Idle);
    EXPECT_EQ(mixer.gain(), 0.0f);
    EXPECT_EQ(out, std::vector<float>(600, 0.0f));

    // Back on: a fresh fade from zero.
    live.monitor->set_enabled(true);
    live.queue(4800, 0.5f);
    mixer.mix_into(out.data(), 1, 1);
    EXPECT_NEAR(out[0], 0.5f / 480.0f, 1e-6f);

    // Audio of an earlier speak generation is not mixed.
    live.speak->store(6);
    std::fill(out.begin(), out.end(), 0.0f);
    mixer.mix_into(out.data(), 100, 1);
    EXPECT_EQ(out, std::vector<float>(600, 0.0f));

    // A tiny sample adds nothing but still moves the gain.
    live.monitor->reset();
    // Queued under generation 6, so it is live again. The product is far below what the mixer
    // adds, yet not zero as a float, hence the exact comparison.
    live.queue(10, 1e-8f);
    std::fill(out.begin(), out.end(), 0.0f);
    mixer.mix_into(out.data(), 1, 1);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_NEAR(mixer.gain(), 1.0f / 480.0f, 1e-7f);
}

}  // namespace
}  // namespace vokari::audio
