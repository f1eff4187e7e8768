/*
 * Times the rendering of one 10 ms stereo output block, with and without the ear monitor. Both
 * benchmarks share one body, which sets up a playback queue and a monitor and then renders one
 * block per iteration from audio queued beforehand. The queues are refilled while timing is
 * paused, so the cost of pushing samples stays out of the figures.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "vokari/audio/monitor.hpp"
#include "vokari/audio/playback.hpp"

namespace {

using namespace vokari::audio;

constexpr std::uint64_t kFrames = 480;  // 10 ms at 48 kHz

void refill(PlaybackQueue& queue, const std::vector<float>& audio) {
    if (queue.pending_samples() < kFrames) queue.push(audio);
}

// What an output stream's data callback does for one 10 ms stereo block: the queue renders into
// every channel, then (optionally) the ear monitor is mixed on top. "percent_of_block" is the
// share of the block's 10 ms that the work takes.
void render_block(benchmark::State& state, bool with_monitor) {
    const std::vector<float> audio = [] {
        std::vector<float> v(48000 * 10);
        for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(0.3 * std::sin(0.05 * double(i)));
        return v;
    }();
    // The capacity is exactly the ten seconds that refill pushes at a time, and the zero targets
    // let rendering start without first gathering a buffer.
    auto queue = PlaybackQueue::create(audio.size(), 0, 0);
    queue->set_output_format(48000, 2);
    auto speak = make_generation_cell(1);
    auto monitor = SpeakMonitor::create(speak, true, 60);
    monitor->set_output_format(48000, 2);
    monitor->set_running(true);
    monitor->queue()->override_buffer_target(0);
    monitor->set_last_generation(1);
    MonitorMixer mixer = with_monitor ? MonitorMixer(monitor, 48000) : MonitorMixer();
    std::vector<float> buffer(kFrames * 2);
    for (auto _ : state) {
        // Without the monitor nothing drains its queue, so after the first fill only the playback
        // queue leads back here.
        if (queue->pending_samples() < kFrames || monitor->queue()->pending_samples() < kFrames) {
            state.PauseTiming();
            refill(*queue, audio);
            // Tops the monitor's queue up to 192000 samples, four seconds at 48 kHz: with 300
            // pending, 191700 are pushed. More than 192000 pending would put the range's end
            // before its beginning.
            std::vector<float> part(audio.begin(), audio.begin() + 192000 - static_cast<std::ptrdiff_t>(
                                                                            monitor->queue()->pending_samples()));
            monitor->queue()->push(part);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(queue->render_into(buffer.data(), buffer.size(), 2));
        if (with_monitor) mixer.mix_into(buffer.data(), kFrames, 2);
        benchmark::ClobberMemory();
    }
    // The inverted rate is seconds per iteration times 10000, so 50 µs a block gives 0.5 and the
    // full 10 ms gives 100.
    state.counters["percent_of_block"] =
        benchmark::Counter(double(state.iterations()) / 10000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RenderCallback10msStereo(benchmark::State& state) { render_block(state, false); }
void BM_RenderCallback10msStereoWithMonitor(benchmark::State& state) { render_block(state, true); }

}  // namespace

BENCHMARK(BM_RenderCallback10msStereo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderCallback10msStereoWithMonitor)->Unit(benchmark::kMicrosecond);
