#include "vokari/audio/playback.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_future.hpp>

#include "thread_names.hpp"

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vokari::audio {
namespace {

std::vector<float> ramp(std::size_t n, float start = 1.0f) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = start + static_cast<float>(i);
    return v;
}

// Renders `frames` mono frames and gives them.
std::vector<float> render(PlaybackQueue& q, std::size_t frames, std::uint64_t* rendered = nullptr) {
    std::vector<float> out(frames, -9.0f);
    const std::uint64_t n = q.render_into(out.data(), out.size(), 1);
    if (rendered) *rendered = n;
    return out;
}

TEST(PlaybackQueue, CapacityZeroHoldsOneSample) {
    auto q = PlaybackQueue::create(0, 0, 0);
    EXPECT_EQ(q->capacity(), 1u);
    EXPECT_EQ(q->push(std::vector<float>{1, 2, 3}), 2u);
    EXPECT_EQ(q->pending_samples(), 1u);
}

TEST(PlaybackQueue, FormatsAndTargets) {
    auto q = PlaybackQueue::create(100000, 1000, 100);
    EXPECT_FALSE(q->output_format().has_value());
    EXPECT_FALSE(q->buffered_ms().has_value());

    // Samples pushed while detached survive the first attach, which still advances by 2.
    q->push(std::vector<float>(10, 0.5f));
    q->set_output_format(48000, 2);
    EXPECT_EQ(q->generation(), 2u);
    EXPECT_EQ(q->pending_samples(), 10u);
    EXPECT_EQ(q->output_format(), (OutputFormat{2, 48000, 2}));
    EXPECT_EQ(q->start_target(), 48000u);
    EXPECT_EQ(q->rebuffer_target(), 4800u);

    // The same format keeps generation and audio and undoes an override.
    EXPECT_EQ(q->override_buffer_target(0), 100000u);
    EXPECT_EQ(q->start_target(), 0u);
    q->set_output_format(48000, 2);
    EXPECT_EQ(q->generation(), 2u);
    EXPECT_EQ(q->pending_samples(), 10u);
    EXPECT_EQ(q->start_target(), 48000u);

    // A new format resets.
    q->set_output_format(44100, 1);
    EXPECT_EQ(q->generation(), 4u);
    EXPECT_EQ(q->pending_samples(), 0u);
    EXPECT_EQ(q->rebuffer_target(), 4410u);

    // Rate 0 and channels 0 attach 1 Hz mono; 1 ms at 1 Hz rounds up to one frame.
    q->set_output_format(0, 0);
    EXPECT_EQ(q->output_format(), (OutputFormat{6, 1, 1}));

    q->detach_output();
    EXPECT_EQ(q->generation(), 8u);
    EXPECT_FALSE(q->output_format().has_value());

    struct Case {
        std::uint32_t ms, rate;
        std::uint64_t capacity, target;
    };
    for (const Case c : {Case{1000, 48000, 5760000, 48000}, Case{100, 44100, 5760000, 4410}, Case{1, 44100, 5760000, 45},
                         Case{1000, 48000, 1000, 1000}}) {
        auto t = PlaybackQueue::create(c.capacity, c.ms, c.ms);
        t->set_output_format(c.rate, 1);
        EXPECT_EQ(t->start_target(), c.target) << c.ms << " ms at " << c.rate;
    }
}

TEST(PlaybackQueue, PushesTakeWhatFits) {
    auto q = PlaybackQueue::create(300, 0, 0);
    q->set_output_format(48000, 1);
    EXPECT_EQ(q->push(std::span<const float>()), 0u);  // nothing offered, nothing copied
    EXPECT_EQ(q->push(ramp(200)), 0u);
    EXPECT_EQ(q->push(ramp(300)), 200u);
    EXPECT_EQ(q->push(ramp(5)), 5u);
    EXPECT_EQ(q->push_at_generation(ramp(5), q->generation()), std::optional<std::uint64_t>(0));

    const std::uint64_t g = q->generation();
    EXPECT_EQ(q->push_at_generation(ramp(5), g + 1), std::nullopt);  // odd
    q->clear();
    EXPECT_EQ(q->push_at_generation(ramp(5), g), std::nullopt);  // from before the clear
    EXPECT_EQ(q->push_at_generation(ramp(5), q->generation()), std::optional<std::uint64_t>(5));
    EXPECT_EQ(q->pushed_total() - q->consumed_total(), 5u);
}

// Ring indices wrap modulo twice the capacity: many rounds through a small ring keep order.
TEST(PlaybackQueue, RingKeepsOrderAcrossManyWraps) {
    auto q = PlaybackQueue::create(7, 0, 0);
    q->set_output_format(48000, 1);
    float next_in = 0, next_out = 0;
    for (int round = 0; round < 100; ++round) {
        std::vector<float> block(5);
        for (float& v : block) v = next_in++;
        ASSERT_EQ(q->push(block), 0u);
        std::vector<float> out(5);
        ASSERT_EQ(q->render_into(out.data(), 5, 1), 5u);
        for (float v : out) ASSERT_EQ(v, next_out++);
    }
}

// A ring of many pages, mapped in ahead of its writer stretch by stretch: blocks that straddle
// those stretches, the ring's unaligned end and its wraps all come back as written.
TEST(PlaybackQueue, LargeRingKeepsEverySampleAcrossItsFirstPassAndWraps) {
    constexpr std::uint64_t kCapacity = 200'003;
    constexpr std::size_t kBlock = 4'801;
    auto q = PlaybackQueue::create(kCapacity, 0, 0);
    q->set_output_format(48000, 1);
    float next_in = 0, next_out = 0;
    // Kept two blocks ahead of the reader, so the writer runs into fresh memory first.
    for (int round = 0; round < 3 * static_cast<int>(kCapacity / kBlock); ++round) {
        for (int ahead = round == 0 ? 2 : 1; ahead > 0; --ahead) {
            std::vector<float> block(kBlock);
            for (float& v : block) v = next_in++;
            ASSERT_EQ(q->push_at_generation(block, q->generation()), std::optional<std::uint64_t>(kBlock));
        }
        std::vector<float> out(kBlock, -1.0f);
        ASSERT_EQ(q->render_into(out.data(), out.size(), 1), kBlock);
        for (float v : out) ASSERT_EQ(v, next_out++) << "round " << round;
    }
}

// The pages the reader has left are given back while a writer thread and a real-time reader
// run as in a session: whether the writer keeps the ring full or only a little ahead, every
// sample comes out once and in order across the releases and the wraps.
TEST(PlaybackQueue, PagesGivenBackLoseNoSampleBetweenWriterAndReader) {
    constexpr std::uint64_t kCapacity = 300'007;
    constexpr std::uint64_t kTotal = 5 * kCapacity + 12'345;
    for (const std::uint64_t lead : {kCapacity, std::uint64_t{2 * 960}, std::uint64_t{70'000}}) {
        auto q = PlaybackQueue::create(kCapacity, 20, 20);
        q->set_output_format(48000, 1);
        std::atomic<std::uint64_t> taken{0};
        std::thread writer([&] {
            std::vector<float> block(960);
            std::uint64_t next = 0;
            while (next < kTotal) {
                const std::uint64_t n = std::min<std::uint64_t>(block.size(), kTotal - next);
                if (q->pushed_total() - taken.load() + n > lead) {
                    std::this_thread::yield();
                    continue;
                }
                for (std::uint64_t i = 0; i < n; ++i) block[i] = static_cast<float>(next + i);
                const std::uint64_t left = q->push(std::span<const float>(block.data(), n));
                next += n - left;
            }
        });
        std::vector<float> out(480);
        std::uint64_t expected = 0;
        bool in_order = true;
        while (expected < kTotal && in_order) {
            const std::uint64_t n = q->render_into(out.data(), out.size(), 1);
            for (std::uint64_t i = 0; i < n && in_order; ++i) in_order = out[i] == static_cast<float>(expected++);
            taken = expected;
            if (n == 0) std::this_thread::yield();
        }
        writer.join();
        EXPECT_TRUE(in_order) << "lead " << lead << ", sample " << expected - 1;
        EXPECT_EQ(q->pushed_total(), kTotal);
        EXPECT_EQ(q->consumed_total(), kTotal) << "lead " << lead;
    }
}

#if defined(__linux__)
// Read without allocating: under the address sanitizer, freed memory stays resident a while.
std::uint64_t resident_bytes() {
    char text[128] = {};
    const int fd = open("/proc/self/statm", O_RDONLY);
    if (fd < 0) return 0;
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return 0;
    unsigned long long size = 0, resident = 0;
    if (std::sscanf(text, "%llu %llu", &size, &resident) != 2) return 0;
    return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// A ring of the start-up size (two minutes at 48 kHz) that a long session runs through three
// times with a second queued keeps about that second resident, not the whole ring, and a stop
// gives the rest back.
TEST(PlaybackQueue, LongSessionKeepsOnlyWhatIsQueuedResident) {
    constexpr std::uint64_t kCapacity = 5'760'000;
    constexpr std::uint64_t kMiB = 1024 * 1024;
    const std::uint64_t before = resident_bytes();
    auto q = PlaybackQueue::create(kCapacity, 0, 0);
    q->set_output_format(48000, 1);
    std::vector<float> block(4'800, 0.25f);
    std::vector<float> out(4'800);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(q->push(block), 0u);
    std::uint64_t peak = 0;
    for (std::uint64_t played = 0; played < 3 * kCapacity; played += out.size()) {
        ASSERT_EQ(q->push(block), 0u);
        ASSERT_EQ(q->render_into(out.data(), out.size(), 1), out.size());
        peak = std::max(peak, resident_bytes());
    }
    // The ring alone is 22 MiB; a second queued is 0.2 MiB.
    EXPECT_LT(peak - before, 6 * kMiB);
    while (q->render_into(out.data(), out.size(), 1) > 0) {
    }
    q->clear();
    EXPECT_LT(resident_bytes() - std::min(before, resident_bytes()), 2 * kMiB);
    // The ring still works after it gave its pages back.
    ASSERT_EQ(q->push(ramp(10)), 0u);
    std::vector<float> tail(10);
    ASSERT_EQ(q->render_into(tail.data(), tail.size(), 1), 10u);
    EXPECT_EQ(tail, ramp(10));
}
#endif

// Start target 4800 frames, 1000 samples queued, callbacks of 480 frames.
TEST(PlaybackQueue, ShortUtteranceWaitsTheTargetsDurationThenPlays) {
    auto q = PlaybackQueue::create(100000, 100, 100);
    q->set_output_format(48000, 1);
    ASSERT_EQ(q->start_target(), 4800u);
    q->push(ramp(1000));
    std::uint64_t n = 99;
    for (int i = 0; i < 10; ++i) {
        const auto out = render(*q, 480, &n);
        EXPECT_EQ(n, 0u) << i;
        EXPECT_EQ(out, std::vector<float>(480, 0.0f));
    }
    auto out = render(*q, 480, &n);
    EXPECT_EQ(n, 480u);
    EXPECT_EQ(out.front(), 1.0f);
    EXPECT_EQ(out.back(), 480.0f);
    render(*q, 480, &n);
    EXPECT_EQ(n, 480u);
    out = render(*q, 480, &n);
    EXPECT_EQ(n, 40u);
    EXPECT_EQ(out[39], 1000.0f);
    EXPECT_EQ(out[40], 0.0f);
    // Dry: the next start waits for the re-buffer target again.
    q->push(ramp(10));
    render(*q, 480, &n);
    EXPECT_EQ(n, 0u);
}

TEST(PlaybackQueue, TargetZeroPlaysAtOnceAndDryCallbackSwitchesToWaiting) {
    auto q = PlaybackQueue::create(100000, 0, 50);
    q->set_output_format(48000, 1);
    q->push(ramp(100));
    std::uint64_t n = 0;
    const auto out = render(*q, 480, &n);
    EXPECT_EQ(n, 100u);
    EXPECT_EQ(out[99], 100.0f);
    EXPECT_EQ(out[100], 0.0f);
    q->push(ramp(100));
    render(*q, 480, &n);
    EXPECT_EQ(n, 0u);  // now against the 2400-frame re-buffer target
}

TEST(PlaybackQueue, VolumeIsLinearAndClamped) {
    auto q = PlaybackQueue::create(1000, 0, 0);
    q->set_output_format(48000, 1);
    EXPECT_EQ(q->set_volume_percent(250), 100u);
    EXPECT_EQ(q->set_volume_percent(50), 50u);
    q->push(std::vector<float>(4, 0.8f));
    auto out = render(*q, 4);
    EXPECT_FLOAT_EQ(out[0], 0.4f);
    q->set_volume_percent(0);
    q->push(std::vector<float>(4, 0.8f));
    std::uint64_t n = 0;
    out = render(*q, 4, &n);
    EXPECT_EQ(n, 4u);  // still drains at normal speed
    EXPECT_EQ(out, std::vector<float>(4, 0.0f));
}

TEST(PlaybackQueue, FramesFillEveryChannelIncludingAPartialLastFrame) {
    auto q = PlaybackQueue::create(1000, 0, 0);
    q->set_output_format(48000, 2);
    q->push(std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f});
    std::vector<float> out(5, -1.0f);
    EXPECT_EQ(q->render_into(out.data(), 5, 2), 3u);
    EXPECT_EQ(out, (std::vector<float>{0.1f, 0.1f, 0.2f, 0.2f, 0.3f}));
    std::vector<float> mono(2, -1.0f);
    EXPECT_EQ(q->render_into(mono.data(), 2, 0), 1u);  // 0 channels reads as mono
    EXPECT_EQ(mono, (std::vector<float>{0.4f, 0.0f}));
}

class FixedRenderer : public PlaybackRenderer {
public:
    std::uint64_t frames = 2;
    std::uint64_t render(float* buffer, std::uint64_t length, std::uint64_t) override {
        for (std::uint64_t i = 0; i < length; ++i) buffer[i] = 0.5f;
        return frames;
    }
    std::optional<std::uint64_t> buffered_ms() override { return 70; }
};

TEST(PlaybackQueue, RendererTakesOverTheRenderSideAtItsGeneration) {
    auto q = PlaybackQueue::create(1000, 0, 0);
    q->set_output_format(48000, 2);
    auto renderer = std::make_shared<FixedRenderer>();
    const std::uint64_t g = q->generation();
    ASSERT_TRUE(q->attach_renderer(g, renderer).has_value());
    auto again = q->attach_renderer(g, renderer);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().message, "playback renderer already attached");
    EXPECT_EQ(q->buffered_ms(), std::optional<std::uint64_t>(70));

    q->set_volume_percent(50);
    std::vector<float> out(4);
    EXPECT_EQ(q->render_into(out.data(), 4, 2), 2u);
    EXPECT_EQ(out, std::vector<float>(4, 0.25f));
    renderer->frames = 3;  // more frames than the buffer holds: silence
    EXPECT_EQ(q->render_into(out.data(), 4, 2), 0u);
    EXPECT_EQ(out, std::vector<float>(4, 0.0f));

    q->clear();
    auto stale = q->attach_renderer(g, renderer);
    ASSERT_FALSE(stale.has_value());
    EXPECT_EQ(stale.error().message, "stale playback renderer");
    // After the reset the old registration is inactive and the ring plays.
    q->push(std::vector<float>{0.9f});
    EXPECT_EQ(q->render_into(out.data(), 2, 2), 1u);
    EXPECT_FLOAT_EQ(out[0], 0.45f);
    q->detach_renderer(g);
    EXPECT_EQ(renderer.use_count(), 1);
}

TEST(PlaybackQueue, ServerBufferReportsCountForTheirGeneration) {
    auto q = PlaybackQueue::create(48000, 0, 0);
    q->set_output_format(48000, 1);
    q->push(std::vector<float>(4800, 0.1f));
    const std::uint64_t g = q->generation();
    EXPECT_FALSE(q->record_server_buffer(g, 60001));
    EXPECT_FALSE(q->record_server_buffer(g + 1, 10));
    EXPECT_TRUE(q->record_server_buffer(g, 60000));
    auto b = q->buffered_with_server();
    EXPECT_TRUE(b.current);
    EXPECT_EQ(b.total_ms, 60100u);
    q->clear_server_buffer(g);
    EXPECT_EQ(q->buffered_with_server().total_ms, 100u);
    q->record_server_buffer(g, 50);
    q->clear();
    EXPECT_EQ(q->buffered_with_server().total_ms, 0u);  // the report belongs to the old generation
}

TEST(PlaybackQueue, PushOverlappingAResetTakesNothing) {
    auto q = PlaybackQueue::create(1 << 20, 0, 0);
    q->set_output_format(48000, 1);
    std::atomic<bool> stop{false};
    std::thread resets([&] {
        while (!stop) q->clear();
    });
    // Every push either lands whole (between resets) or is refused whole.
    const std::vector<float> block(64, 1.0f);
    for (int i = 0; i < 2000; ++i) {
        const std::uint64_t left = q->push(block);
        ASSERT_TRUE(left == 0 || left == block.size()) << left;
    }
    stop = true;
    resets.join();
    EXPECT_EQ(q->generation() % 2, 0u);
}


TEST(PlaybackQueue, ResetsShareOneRetireThread) {
    auto a = PlaybackQueue::create(1000, 0, 0);
    auto b = PlaybackQueue::create(1000, 0, 0);
    a->set_output_format(48000, 1);
    b->set_output_format(48000, 1);
    std::thread ta([&] {
        for (int i = 0; i < 50; ++i) {
            a->push(std::vector<float>(10, 1.0f));
            a->clear();
        }
    });
    for (int i = 0; i < 50; ++i) {
        b->push(std::vector<float>(10, 1.0f));
        b->clear();
    }
    ta.join();
    EXPECT_EQ(test::threads_named("vokari-audio-re"), 1u);
    EXPECT_EQ(a->pending_samples(), 0u);
}

TEST(PlaybackQueue, PushAllWritesEverythingOrGivesUp) {
    boost::asio::io_context io;
    auto q = PlaybackQueue::create(100, 0, 0);
    q->set_output_format(48000, 1);
    auto cell = make_generation_cell(7);
    const std::vector<float> empty;
    auto run = [&](std::span<const float> samples, std::uint64_t expected, std::uint64_t generation) {
        auto f = boost::asio::co_spawn(io, q->push_all(samples, cell, expected, generation), boost::asio::use_future);
        io.restart();
        io.run();
        return f.get();
    };
    EXPECT_TRUE(run(empty, 99, 12345));  // empty: done without looking at anything
    EXPECT_FALSE(run(std::vector<float>(5, 1.0f), 6, q->generation()));  // watched value moved on
    EXPECT_FALSE(run(std::vector<float>(5, 1.0f), 7, q->generation() + 2));

    // 250 samples through a ring of 100 while a consumer drains it.
    std::atomic<bool> done{false};
    std::atomic<std::uint64_t> played{0};
    std::thread consumer([&] {
        std::vector<float> out(40);
        while (!done) played += q->render_into(out.data(), out.size(), 1);
    });
    const std::vector<float> big(250, 0.5f);
    EXPECT_TRUE(run(big, 7, q->generation()));
    done = true;
    consumer.join();

    // A clear while it waits for room refuses the rest: the first attempt finds the ring full
    // and waits; the clear is queued behind it on the same single thread.
    q->push(std::vector<float>(100, 0.1f));
    const std::vector<float> more(10, 1.0f);
    auto waiting = boost::asio::co_spawn(io, q->push_all(more, cell, 7, q->generation()), boost::asio::use_future);
    boost::asio::post(io, [&] { q->clear(); });
    io.restart();
    io.run();
    EXPECT_FALSE(waiting.get());
}

}  // namespace
}  // namespace vokari::audio
