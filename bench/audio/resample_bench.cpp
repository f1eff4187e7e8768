/*
 * Measures how much faster than real time the streaming resampler runs at several pairs of rates,
 * and the same for the audio clock on 16-bit speech. The resampler cases differ only in rates and
 * channel count and share one body. Converters and input are built before the timed loop, so their
 * state carries over from block to block and set-up is not counted.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "vokari/audio/clock.hpp"
#include "vokari/audio/resample.hpp"

namespace {

using vokari::audio::resample::Resampler;

// One second of input per iteration; "x_realtime" is seconds of audio per second of work.
void resample_one_second(benchmark::State& state, std::uint32_t in, std::uint32_t out, std::uint32_t channels) {
    auto r = Resampler::create(in, out, channels).value();
    std::vector<float> block(r.block_frames() * channels);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<float>(0.5 * std::sin(0.01 * double(i)));
    std::vector<float> output;
    // Room for one block's output plus two spare frames, so that appending need not allocate
    // inside the timed loop; clear() keeps this capacity. A 480-frame stereo block from 24 to 48
    // kHz would reserve 962 frames, or 1924 samples.
    output.reserve(static_cast<std::size_t>(double(out) / in * double(r.block_frames()) + 2) * channels);
    // Integer division: only whole blocks are fed, at most one second of input.
    const std::size_t blocks = in / r.block_frames();
    for (auto _ : state) {
        for (std::size_t b = 0; b < blocks; ++b) {
            output.clear();
            auto done = r.process_into(block, output);
            benchmark::DoNotOptimize(done);
            benchmark::DoNotOptimize(output.data());
        }
    }
    // An iteration counts as one second of audio, so 2 ms of work per iteration reads as 500.
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Resample24kTo48kStereo(benchmark::State& state) { resample_one_second(state, 24000, 48000, 2); }
void BM_Resample48kTo16kMono(benchmark::State& state) { resample_one_second(state, 48000, 16000, 1); }
// 44100 to 48000 reduces to 147:160, so the output positions repeat every 160 frames; 7919 shares
// no factor with 48000 and needs 48000.
void BM_Resample44k1To48kStereo(benchmark::State& state) { resample_one_second(state, 44100, 48000, 2); }
// A pair of rates with too many phases for one filter per phase: two filters per output frame.
void BM_Resample7919To48kMono(benchmark::State& state) { resample_one_second(state, 7919, 48000, 1); }

// The playback writer's whole step: 16-bit conversion, streaming resample, exact counting.
void BM_AudioClock24kTo48k(benchmark::State& state) {
    vokari::audio::AudioClock clock(48000);
    // 100 ms at 24 kHz, so the ten calls per iteration make up one second.
    std::vector<std::int16_t> block(2400);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::int16_t>(10000 * std::sin(0.05 * double(i)));
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) benchmark::DoNotOptimize(clock.process(block, 24000));
    }
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_Resample24kTo48kStereo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample48kTo16kMono)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample44k1To48kStereo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample7919To48kMono)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioClock24kTo48k)->Unit(benchmark::kMillisecond);
