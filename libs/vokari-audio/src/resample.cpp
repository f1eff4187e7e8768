#include "vokari/audio/resample.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <numeric>

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#endif

#include "vokari/audio/error.hpp"

namespace vokari::audio::resample {
namespace {

constexpr std::size_t kTaps = 64;
constexpr std::size_t kOversample = 128;
// Input frames kept in front of each block: the filter reaches 63 frames back from the newest
// frame it reads.
constexpr std::size_t kHistory = kTaps;
constexpr double kCutoff = 0.9;
// Rate pairs with at most this many distinct phases get one interpolated filter per phase;
// others interpolate between two oversampled phases for every output frame.
constexpr std::uint64_t kMaxExactPhases = 1024;
// Whole-number ratios up to this factor (48 kHz to 16 kHz, 24 kHz to 48 kHz) compute many output
// frames at once; others one frame at a time.
constexpr std::uint64_t kMaxWholeFactor = 8;
// Zeros after the last block: the many-frame loop reads up to 7 frames past the last one it keeps.
constexpr std::size_t kTailPad = 8;

typedef float Lanes __attribute__((vector_size(16)));
typedef float WideLanes __attribute__((vector_size(32)));

inline Lanes load(const float* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The one hot loop: 64 products, four independent vector accumulators.
inline float dot64(const float* x, const float* h) {
    Lanes a0{}, a1{}, a2{}, a3{};
    for (std::size_t i = 0; i < kTaps; i += 16) {
        a0 += load(x + i) * load(h + i);
        a1 += load(x + i + 4) * load(h + i + 4);
        a2 += load(x + i + 8) * load(h + i + 8);
        a3 += load(x + i + 12) * load(h + i + 12);
    }
    const Lanes s = (a0 + a1) + (a2 + a3);
    return (s[0] + s[1]) + (s[2] + s[3]);
}

#if defined(__x86_64__) && !defined(__AVX__)
#define VOKARI_RESAMPLE_WIDE 1
// The same sums as dot64 in eight lanes: the low half of w0 is a0 and its high half a1, w1 holds
// a2 and a3, so the result is bit for bit the same, in half the instructions.
__attribute__((target("avx"))) float dot64_wide(const float* x, const float* h) {
    WideLanes w0{}, w1{};
    for (std::size_t i = 0; i < kTaps; i += 16) {
        WideLanes x0, h0, x1, h1;
        std::memcpy(&x0, x + i, sizeof x0);
        std::memcpy(&h0, h + i, sizeof h0);
        std::memcpy(&x1, x + i + 8, sizeof x1);
        std::memcpy(&h1, h + i + 8, sizeof h1);
        w0 += x0 * h0;
        w1 += x1 * h1;
    }
    const Lanes a0{w0[0], w0[1], w0[2], w0[3]}, a1{w0[4], w0[5], w0[6], w0[7]};
    const Lanes a2{w1[0], w1[1], w1[2], w1[3]}, a3{w1[4], w1[5], w1[6], w1[7]};
    const Lanes s = (a0 + a1) + (a2 + a3);
    return (s[0] + s[1]) + (s[2] + s[3]);
}

// Where the processor fuses multiply and add (nearly every x86 machine since 2013): the same 64
// products in eight lanes, each added with one rounding instead of two, and the filter read
// straight from memory. Half the instructions of the plain wide loop again; the sums differ from
// it only in their last bits.
__attribute__((target("avx2,fma"))) float dot64_fused(const float* x, const float* h) {
    __m256 a0 = _mm256_mul_ps(_mm256_loadu_ps(x), _mm256_loadu_ps(h));
    __m256 a1 = _mm256_mul_ps(_mm256_loadu_ps(x + 8), _mm256_loadu_ps(h + 8));
    a0 = _mm256_fmadd_ps(_mm256_loadu_ps(x + 16), _mm256_loadu_ps(h + 16), a0);
    a1 = _mm256_fmadd_ps(_mm256_loadu_ps(x + 24), _mm256_loadu_ps(h + 24), a1);
    a0 = _mm256_fmadd_ps(_mm256_loadu_ps(x + 32), _mm256_loadu_ps(h + 32), a0);
    a1 = _mm256_fmadd_ps(_mm256_loadu_ps(x + 40), _mm256_loadu_ps(h + 40), a1);
    a0 = _mm256_fmadd_ps(_mm256_loadu_ps(x + 48), _mm256_loadu_ps(h + 48), a0);
    a1 = _mm256_fmadd_ps(_mm256_loadu_ps(x + 56), _mm256_loadu_ps(h + 56), a1);
    const __m256 s8 = _mm256_add_ps(a0, a1);
    __m128 s4 = _mm_add_ps(_mm256_castps256_ps128(s8), _mm256_extractf128_ps(s8, 1));
    s4 = _mm_add_ps(s4, _mm_movehl_ps(s4, s4));
    s4 = _mm_add_ss(s4, _mm_movehdup_ps(s4));
    return _mm_cvtss_f32(s4);
}

// y[n] = the sum over parts q and their taps k of h[q][k] * x[q][n + k], for n < count. Eight
// outputs share each lane of the accumulators, so one filter value is broadcast once for up to 64
// outputs and every product is one fused instruction reading its input from memory: about a
// third of the instructions of one dot product per output. Reads x[q] up to the next multiple of
// 8 past count, plus the part's taps.
template <std::size_t G>
__attribute__((target("avx2,fma"))) inline std::size_t fir_groups(const float* const* x, const float* const* h,
                                                                   const std::size_t* taps, std::size_t parts,
                                                                   std::size_t n, std::size_t count, float* y) {
    for (; n + 8 * G <= count; n += 8 * G) {
        __m256 a[G];
#pragma GCC unroll 16
        for (std::size_t g = 0; g < G; ++g) a[g] = _mm256_setzero_ps();
        for (std::size_t q = 0; q < parts; ++q) {
            const float* xq = x[q] + n;
            const float* hq = h[q];
#pragma GCC unroll 4
            for (std::size_t k = 0; k < taps[q]; ++k) {
                const __m256 c = _mm256_broadcast_ss(hq + k);
#pragma GCC unroll 16
                for (std::size_t g = 0; g < G; ++g) a[g] = _mm256_fmadd_ps(c, _mm256_loadu_ps(xq + k + 8 * g), a[g]);
            }
        }
#pragma GCC unroll 16
        for (std::size_t g = 0; g < G; ++g) _mm256_storeu_ps(y + n + 8 * g, a[g]);
    }
    return n;
}

__attribute__((target("avx2,fma"))) void fir_parts(const float* const* x, const float* const* h, const std::size_t* taps,
                                                    std::size_t parts, std::size_t count, float* y) {
    // Ten vectors a step: a 10 ms block of 48 kHz makes 160 or 240 outputs at 16 or 24 kHz.
    std::size_t n = fir_groups<10>(x, h, taps, parts, 0, count, y);
    n = fir_groups<4>(x, h, taps, parts, n, count, y);
    n = fir_groups<1>(x, h, taps, parts, n, count, y);
    if (n < count) {
        __m256 a = _mm256_setzero_ps();
        for (std::size_t q = 0; q < parts; ++q) {
            const float* xq = x[q] + n;
            for (std::size_t k = 0; k < taps[q]; ++k) a = _mm256_fmadd_ps(_mm256_broadcast_ss(h[q] + k), _mm256_loadu_ps(xq + k), a);
        }
        float last[8];
        _mm256_storeu_ps(last, a);
        std::memcpy(y + n, last, (count - n) * sizeof(float));
    }
}

// Interpolating by l, the outputs in their own order: output o is the sum over taps j of
// h[j][o mod l] * xr[o + l * j], where xr repeats every input frame l times and row j of hr
// repeats the taps j of the l phases, 8p + 8 values long (8p a multiple of l), so the filter of
// any eight outputs is one load. One row serves g vectors of outputs.
template <std::size_t P, std::size_t G>
__attribute__((target("avx2,fma"))) void repeated_fir(const float* xr, const float* hr, std::size_t l, std::size_t first,
                                                       std::size_t count, float* y) {
    constexpr std::size_t row = 8 * P + 8;
    const std::size_t end = first + count;
    const std::size_t base = first % (8 * P);
    std::size_t o = first;
    for (; o + 8 * G <= end; o += 8 * G) {
        __m256 a[G];
#pragma GCC unroll 16
        for (std::size_t g = 0; g < G; ++g) a[g] = _mm256_setzero_ps();
        for (std::size_t j = 0; j < kTaps; ++j) {
            const float* hj = hr + j * row + base;
            const float* xj = xr + o + l * j;
            __m256 h[P];
#pragma GCC unroll 16
            for (std::size_t p = 0; p < P; ++p) h[p] = _mm256_loadu_ps(hj + 8 * p);
#pragma GCC unroll 16
            for (std::size_t g = 0; g < G; ++g) a[g] = _mm256_fmadd_ps(h[g % P], _mm256_loadu_ps(xj + 8 * g), a[g]);
        }
#pragma GCC unroll 16
        for (std::size_t g = 0; g < G; ++g) _mm256_storeu_ps(y + (o - first) + 8 * g, a[g]);
    }
    for (; o < end; o += 8) {
        const float* h = hr + o % (8 * P);
        __m256 a = _mm256_setzero_ps();
        for (std::size_t j = 0; j < kTaps; ++j) a = _mm256_fmadd_ps(_mm256_loadu_ps(h + j * row), _mm256_loadu_ps(xr + o + l * j), a);
        if (o + 8 <= end) {
            _mm256_storeu_ps(y + (o - first), a);
        } else {
            float last[8];
            _mm256_storeu_ps(last, a);
            std::memcpy(y + (o - first), last, (end - o) * sizeof(float));
        }
    }
}

// Each of n values l times over into `to`; gives the values written.
template <std::size_t L>
void repeat_each(const float* from, std::size_t n, float* to) {
    for (std::size_t i = 0; i < n; ++i) {
#pragma GCC unroll 8
        for (std::size_t k = 0; k < L; ++k) to[i * L + k] = from[i];
    }
}

__attribute__((target("avx2"))) std::size_t repeat_frames(const float* from, std::size_t n, std::size_t l, float* to) {
    if (l == 2) {
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            const __m256 v = _mm256_loadu_ps(from + i);
            const __m256 lo = _mm256_unpacklo_ps(v, v), hi = _mm256_unpackhi_ps(v, v);
            _mm256_storeu_ps(to + 2 * i, _mm256_permute2f128_ps(lo, hi, 0x20));
            _mm256_storeu_ps(to + 2 * i + 8, _mm256_permute2f128_ps(lo, hi, 0x31));
        }
        repeat_each<2>(from + i, n - i, to + 2 * i);
    } else if (l == 3) {
        repeat_each<3>(from, n, to);
    } else if (l == 4) {
        repeat_each<4>(from, n, to);
    } else if (l == 6) {
        repeat_each<6>(from, n, to);
    } else {
        repeat_each<8>(from, n, to);
    }
    return n * l;
}

// The mean of each stereo frame, eight frames a step; gives the frames done.
__attribute__((target("avx2"))) std::size_t halve_stereo(const float* in, std::size_t frames, float* out) {
    const __m256 half = _mm256_set1_ps(0.5f);
    std::size_t f = 0;
    for (; f + 8 <= frames; f += 8) {
        // Sums of frames 0 1 4 5 | 2 3 6 7, put in order.
        const __m256 sums = _mm256_hadd_ps(_mm256_loadu_ps(in + 2 * f), _mm256_loadu_ps(in + 2 * f + 8));
        const __m256 ordered = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(sums), 0xd8));
        _mm256_storeu_ps(out + f, _mm256_mul_ps(ordered, half));
    }
    return f;
}

// Every m-th value from `from`, n of them, into `to`.
__attribute__((target("avx2"))) void gather_every(const float* from, std::size_t m, std::size_t n, float* to) {
    const auto step = static_cast<int>(m);
    const __m256i at = _mm256_setr_epi32(0, step, 2 * step, 3 * step, 4 * step, 5 * step, 6 * step, 7 * step);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) _mm256_storeu_ps(to + i, _mm256_i32gather_ps(from + i * m, at, 4));
    for (; i < n; ++i) to[i] = from[i * m];
}
#endif

double sinc(double x) {
    if (x == 0.0) return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

// The oversampled filter: point m (0..8192) lies (m - 4096) / 128 input frames from the centre.
std::vector<double> oversampled_table(double cutoff) {
    constexpr std::size_t n = kTaps * kOversample;
    std::vector<double> t(n + 1);
    constexpr double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;
    for (std::size_t m = 0; m <= n; ++m) {
        const double phase = 2.0 * std::numbers::pi * static_cast<double>(m) / static_cast<double>(n);
        // cos 2x and cos 3x from cos x: a session's first stream builds this table, once per rate pair.
        const double c1 = std::cos(phase);
        const double c2 = 2.0 * c1 * c1 - 1.0;
        const double c3 = c1 * (4.0 * c1 * c1 - 3.0);
        double w = a0 - a1 * c1 + a2 * c2 - a3 * c3;
        w *= w;
        const double d = (static_cast<double>(m) - static_cast<double>(n / 2)) / static_cast<double>(kOversample);
        t[m] = w * cutoff * sinc(cutoff * d);
    }
    // Unity gain at DC, averaged over the phases.
    double sum = 0.0;
    for (std::size_t m = 0; m < n; ++m) sum += t[m];
    sum /= static_cast<double>(kOversample);
    for (double& v : t) v /= sum;
    return t;
}

struct Filters {
    // Phase p (0..128) of the oversampled filter for tap j at [p * 64 + j].
    std::vector<float> phases;
    // One filter per distinct output phase when there are few of them.
    std::vector<float> exact;
};

std::shared_ptr<const Filters> build_filters(std::uint32_t input_rate, std::uint32_t output_rate, std::uint64_t out_step) {
    auto f = std::make_shared<Filters>();
    const double ratio = static_cast<double>(output_rate) / static_cast<double>(input_rate);
    const std::vector<double> table = oversampled_table(ratio >= 1.0 ? kCutoff : kCutoff * ratio);
    auto tap = [&](std::size_t j, std::size_t p) { return table[kOversample * (j + 1) - p]; };

    f->phases.resize((kOversample + 1) * kTaps);
    for (std::size_t p = 0; p <= kOversample; ++p) {
        for (std::size_t j = 0; j < kTaps; ++j) f->phases[p * kTaps + j] = static_cast<float>(tap(j, p));
    }
    if (out_step <= kMaxExactPhases) {
        f->exact.resize(out_step * kTaps);
        for (std::uint64_t k = 0; k < out_step; ++k) {
            const double x = static_cast<double>(k) * static_cast<double>(kOversample) / static_cast<double>(out_step);
            const auto p = static_cast<std::size_t>(x);
            const double a = x - static_cast<double>(p);
            for (std::size_t j = 0; j < kTaps; ++j) {
                f->exact[k * kTaps + j] = static_cast<float>((1.0 - a) * tap(j, p) + a * tap(j, p + 1));
            }
        }
    }
    return f;
}

// A stream that starts again (a new capture stream, a reconfigured session, a new speech stream)
// finds its rate pair's filters built: building them costs a few million instructions. The rate
// pairs a run meets are few, so the tables are kept for the run.
std::shared_ptr<const Filters> filters_for(std::uint32_t input_rate, std::uint32_t output_rate, std::uint64_t out_step) {
    static std::mutex mutex;
    static std::map<std::pair<std::uint32_t, std::uint32_t>, std::shared_ptr<const Filters>> built;
    constexpr std::size_t kKept = 16;
    std::lock_guard lock(mutex);
    const auto key = std::make_pair(input_rate, output_rate);
    if (auto it = built.find(key); it != built.end()) return it->second;
    auto f = build_filters(input_rate, output_rate, out_step);
    if (built.size() >= kKept) built.clear();
    built.emplace(key, f);
    return f;
}

}  // namespace

struct Resampler::State {
    std::uint32_t input_rate = 0;
    std::uint32_t output_rate = 0;
    std::uint32_t channels = 0;
    // The ratio in lowest terms: one output frame advances the read position by in_step / out_step
    // input frames.
    std::uint64_t in_step = 0;
    std::uint64_t out_step = 0;
    std::uint64_t step_whole = 0;
    std::uint64_t step_rem = 0;
    std::size_t block = 0;
    // Read position of the next output frame: whole input frames from the start of the current
    // block, plus pos_num / out_step.
    std::uint64_t pos_int = 0;
    std::uint64_t pos_num = 0;
    // Shared by every resampler of the same rate pair; never changed once built.
    std::shared_ptr<const Filters> filters;
    // Per channel: kHistory frames of history followed by the current block (then kTailPad zeros).
    std::vector<float> buffer;
    // Mono streams of a whole-number ratio, where the processor fuses multiply and add:
    // decimating, the filter split into the taps of each input phase, and `scratch` the input
    // split by phase; interpolating, the filter rows of repeated_fir and `scratch` the input
    // with each frame repeated.
    enum class Whole { none, decimate, interpolate } whole = Whole::none;
    std::vector<float> phase_taps;
    std::vector<float> scratch;

    // Vectors of eight outputs after which the interpolating filter's rows repeat.
    std::size_t period() const { return out_step / std::gcd<std::uint64_t, std::uint64_t>(8, out_step); }

    std::size_t stride() const { return kHistory + block; }
};

Resampler::Resampler(std::unique_ptr<State> state) : state_(std::move(state)) {}
Resampler::Resampler(Resampler&&) noexcept = default;
Resampler& Resampler::operator=(Resampler&&) noexcept = default;
Resampler::~Resampler() = default;

Result<Resampler, Error> Resampler::create(std::uint32_t input_rate, std::uint32_t output_rate,
                                           std::uint32_t channels) {
    if (input_rate == 0 || output_rate == 0 || channels == 0) {
        return Err(ErrorCode::AudioFormat, std::string("invalid resampler rates ") + std::to_string(input_rate) + " Hz -> " +
                   std::to_string(output_rate) + " Hz with " + std::to_string(channels) + " channels");
    }
    auto s = std::make_unique<State>();
    s->input_rate = input_rate;
    s->output_rate = output_rate;
    s->channels = channels;
    const std::uint64_t g = std::gcd<std::uint64_t, std::uint64_t>(input_rate, output_rate);
    s->in_step = input_rate / g;
    s->out_step = output_rate / g;
    s->step_whole = s->in_step / s->out_step;
    s->step_rem = s->in_step % s->out_step;
    s->block = std::max<std::size_t>(1, input_rate / 100);

    s->filters = filters_for(input_rate, output_rate, s->out_step);
    s->buffer.assign(static_cast<std::size_t>(channels) * s->stride() + kTailPad, 0.0f);
#ifdef VOKARI_RESAMPLE_WIDE
    static const bool fused = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    if (fused && channels == 1 && !s->filters->exact.empty()) {
        if (s->out_step == 1 && s->in_step > 1 && s->in_step <= kMaxWholeFactor) {
            const std::size_t m = s->in_step;
            s->whole = State::Whole::decimate;
            for (std::size_t q = 0; q < m; ++q) {
                for (std::size_t j = q; j < kTaps; j += m) s->phase_taps.push_back(s->filters->exact[j]);
            }
            s->scratch.resize(m * (s->block / m + 2 * kTailPad + kTaps));
        } else if (s->in_step == 1 && (s->out_step == 2 || s->out_step == 3 || s->out_step == 4 || s->out_step == 6 ||
                                       s->out_step == 8)) {
            const std::size_t l = s->out_step;
            const std::size_t row = 8 * s->period() + 8;
            s->whole = State::Whole::interpolate;
            s->phase_taps.resize(kTaps * row);
            for (std::size_t j = 0; j < kTaps; ++j) {
                for (std::size_t i = 0; i < row; ++i) s->phase_taps[j * row + i] = s->filters->exact[(i % l) * kTaps + j];
            }
            s->scratch.resize(l * (s->block + kTaps + 8) + 2 * kTailPad);
        }
    }
#endif
    return Resampler(std::move(s));
}

std::uint32_t Resampler::input_rate() const { return state_->input_rate; }
std::uint32_t Resampler::output_rate() const { return state_->output_rate; }
std::uint32_t Resampler::channels() const { return state_->channels; }
std::size_t Resampler::block_frames() const { return state_->block; }

namespace {

// The output frames of one block, each the filter's dot product at its read position.
// (The state's type is deduced: it is the resampler's own.)
template <float (*Dot)(const float*, const float*), class State>
inline void resample_frames(State& s, const float* buf, std::uint64_t frames, float* dst) {
    const std::size_t ch = s.channels;
    const std::size_t stride = s.stride();
    const bool exact = !s.filters->exact.empty();
    const double phase_scale = static_cast<double>(kOversample) / static_cast<double>(s.out_step);
    // The read position lives in registers for the block: the output's stores could otherwise
    // be taken to change it.
    const std::uint64_t out_step = s.out_step, step_whole = s.step_whole, step_rem = s.step_rem;
    std::uint64_t pos_int = s.pos_int, pos_num = s.pos_num;
    auto advance = [&] {
        pos_int += step_whole;
        pos_num += step_rem;
        if (pos_num >= out_step) {
            pos_num -= out_step;
            ++pos_int;
        }
    };
    if (exact && ch == 1) {
        // Every stream the engine resamples: mono, with one filter per phase.
        const float* filters = s.filters->exact.data();
        for (std::uint64_t f = 0; f < frames; ++f) {
            *dst++ = Dot(buf + pos_int + 1, filters + pos_num * kTaps);
            advance();
        }
    } else {
        for (std::uint64_t f = 0; f < frames; ++f) {
            // The newest frame read is the one at pos_int; the filter's centre lies 32 frames back.
            const float* x = buf + pos_int + 1;
            if (exact) {
                const float* h = s.filters->exact.data() + pos_num * kTaps;
                for (std::size_t c = 0; c < ch; ++c) *dst++ = Dot(x + c * stride, h);
            } else {
                const double at = static_cast<double>(pos_num) * phase_scale;
                const auto p = static_cast<std::size_t>(at);
                const float a = static_cast<float>(at - static_cast<double>(p));
                const float* h0 = s.filters->phases.data() + p * kTaps;
                const float* h1 = h0 + kTaps;
                for (std::size_t c = 0; c < ch; ++c) {
                    const float y0 = Dot(x + c * stride, h0);
                    const float y1 = Dot(x + c * stride, h1);
                    *dst++ = y0 + a * (y1 - y0);
                }
            }
            advance();
        }
    }
    s.pos_int = pos_int;
    s.pos_num = pos_num;
}

#ifdef VOKARI_RESAMPLE_WIDE
template <class State>
__attribute__((target("avx"), flatten)) void wide_frames(State& s, const float* buf, std::uint64_t frames, float* dst) {
    resample_frames<dot64_wide>(s, buf, frames, dst);
}

template <class State>
__attribute__((target("avx2,fma"), flatten)) void fused_frames(State& s, const float* buf, std::uint64_t frames, float* dst) {
    resample_frames<dot64_fused>(s, buf, frames, dst);
}

// Decimating by m: output f reads the 64 frames from buf[base + m * f]. The frames are split by
// their phase modulo m, so each phase's taps slide over a contiguous sequence.
template <class State>
void decimate_frames(State& s, const float* buf, std::uint64_t frames, float* dst) {
    const std::size_t m = s.in_step;
    const std::size_t base = s.pos_int + 1;
    const std::size_t size = s.buffer.size();
    const std::size_t rounded = (frames + 7) / 8 * 8;
    const float* parts[kMaxWholeFactor];
    const float* taps[kMaxWholeFactor];
    std::size_t counts[kMaxWholeFactor];
    float* split = s.scratch.data();
    const float* filter = s.phase_taps.data();
    for (std::size_t q = 0; q < m; ++q) {
        counts[q] = (kTaps - q + m - 1) / m;
        const std::size_t len = rounded + counts[q];
        const std::size_t first = base + q;
        const std::size_t inside = first < size ? std::min(len, (size - first + m - 1) / m) : 0;
        gather_every(buf + first, m, inside, split);
        std::fill(split + inside, split + len, 0.0f);
        parts[q] = split;
        taps[q] = filter;
        split += len;
        filter += counts[q];
    }
    fir_parts(parts, taps, counts, m, frames, dst);
    s.pos_int += m * frames;
}

// Interpolating by l: the input with each frame repeated l times, so the outputs come out in
// their order, eight at a time.
template <class State>
void interpolate_frames(State& s, const float* buf, std::uint64_t frames, float* dst) {
    const std::size_t l = s.out_step;
    const std::size_t first = s.pos_num;
    const float* x = buf + s.pos_int + 1;
    const std::size_t size = s.buffer.size();
    const std::size_t avail = s.pos_int + 1 < size ? size - (s.pos_int + 1) : 0;
    const std::size_t needed = std::min((first + frames + 8) / l + kTaps + 1, avail);
    float* xr = s.scratch.data();
    const std::size_t at = repeat_frames(x, needed, l, xr);
    std::fill(xr + at, xr + s.scratch.size(), 0.0f);
    if (s.period() == 1) {
        // Twelve vectors a step: 10 ms at 24 or 16 kHz make 480 outputs at 48 kHz.
        repeated_fir<1, 12>(xr, s.phase_taps.data(), l, first, frames, dst);
    } else {
        repeated_fir<3, 12>(xr, s.phase_taps.data(), l, first, frames, dst);
    }
    const std::uint64_t total = first + frames;
    s.pos_int += total / l;
    s.pos_num = total % l;
}
#endif

}  // namespace

Result<std::vector<float>, Error> Resampler::process(std::span<const float> block) {
    std::vector<float> out;
    auto r = process_into(block, out);
    if (!r) return Err(std::move(r).error());
    return out;
}

Result<std::size_t, Error> Resampler::process_into(std::span<const float> block, std::vector<float>& out) {
    State& s = *state_;
    const std::size_t ch = s.channels;
    if (block.size() != s.block * ch) {
        return Err(ErrorCode::AudioFormat, "expected " + std::to_string(s.block) + " frames x " + std::to_string(ch) + " channels, got " +
                   std::to_string(block.size()) + " samples");
    }
    const std::size_t stride = s.stride();
    float* buf = s.buffer.data();
    if (ch == 1) {
        std::memcpy(buf + kHistory, block.data(), s.block * sizeof(float));
    } else {
        for (std::size_t c = 0; c < ch; ++c) {
            float* dst = buf + c * stride + kHistory;
            for (std::size_t i = 0; i < s.block; ++i) dst[i] = block[i * ch + c];
        }
    }

    // Output frames whose read position falls inside this block, counted in 1/out_step frames.
    const std::uint64_t end = static_cast<std::uint64_t>(s.block) * s.out_step;
    const std::uint64_t pos = s.pos_int * s.out_step + s.pos_num;
    const std::uint64_t frames = pos < end ? (end - pos + s.in_step - 1) / s.in_step : 0;
    const std::size_t first = out.size();
    out.resize(first + frames * ch);
    float* dst = out.data() + first;

#ifdef VOKARI_RESAMPLE_WIDE
    static const bool fused = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    static const bool wide = __builtin_cpu_supports("avx");
    if (s.whole == State::Whole::decimate) {
        decimate_frames(s, buf, frames, dst);
    } else if (s.whole == State::Whole::interpolate) {
        interpolate_frames(s, buf, frames, dst);
    } else if (fused) {
        fused_frames(s, buf, frames, dst);
    } else if (wide) {
        wide_frames(s, buf, frames, dst);
    } else {
        resample_frames<dot64>(s, buf, frames, dst);
    }
#else
    resample_frames<dot64>(s, buf, frames, dst);
#endif
    s.pos_int -= s.block;
    for (std::size_t c = 0; c < ch; ++c) {
        float* b = buf + c * stride;
        std::memmove(b, b + s.block, kHistory * sizeof(float));
    }
    return static_cast<std::size_t>(frames);
}

void resample_stream(std::vector<float>& out, std::optional<Resampler>& slot, std::vector<float>& pending,
                     std::span<const float> block, std::uint32_t input_rate, std::uint32_t output_rate) {
    if (input_rate == 0) input_rate = 1;
    if (output_rate == 0) output_rate = 1;
    if (input_rate == output_rate) {
        slot.reset();
        pending.clear();
        out.insert(out.end(), block.begin(), block.end());
        return;
    }
    if (!slot || slot->input_rate() != input_rate || slot->output_rate() != output_rate || slot->channels() != 1) {
        slot.reset();
        pending.clear();
        auto made = Resampler::create(input_rate, output_rate, 1);
        if (!made) return;
        slot.emplace(std::move(made).value());
    }
    const std::size_t n = slot->block_frames();
    // With nothing pending the whole blocks are read where they lie; only the rest is copied.
    std::span<const float> source = block;
    const bool joined = !pending.empty();
    if (joined) {
        pending.insert(pending.end(), block.begin(), block.end());
        source = pending;
    }
    const std::size_t blocks = source.size() / n;
    // Room for every block's output at once, so a long input grows `out` once.
    const std::uint64_t per_block = (static_cast<std::uint64_t>(n) * output_rate + input_rate - 1) / input_rate + 1;
    out.reserve(out.size() + blocks * per_block);
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t before = out.size();
        if (!slot->process_into(source.subspan(b * n, n), out)) out.resize(before);
    }
    const std::size_t used = blocks * n;
    if (joined) {
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    } else {
        pending.assign(block.begin() + static_cast<std::ptrdiff_t>(used), block.end());
    }
}

std::vector<float> downmix_to_mono(std::span<const float> samples, std::uint32_t channels) {
    std::vector<float> out;
    downmix_to_mono_into(samples, channels, out);
    return out;
}

void downmix_to_mono_into(std::span<const float> samples, std::uint32_t channels, std::vector<float>& out) {
    if (channels <= 1) {
        out.assign(samples.begin(), samples.end());
        return;
    }
    const std::size_t c = channels;
    out.resize((samples.size() + c - 1) / c);
    if (c == 2) {
        // Every device's common case; the same sums as below (halving is exact, so it may be a
        // multiply).
        const std::size_t whole = samples.size() / 2;
        const float* in = samples.data();
        float* dst = out.data();
        std::size_t f = 0;
#ifdef VOKARI_RESAMPLE_WIDE
        static const bool paired = __builtin_cpu_supports("avx2");
        if (paired) f = halve_stereo(in, whole, dst);
#endif
        for (; f < whole; ++f) {
            float sum = 0.0f;
            sum += in[2 * f];
            sum += in[2 * f + 1];
            dst[f] = sum / 2.0f;
        }
        if (whole < out.size()) out[whole] = (0.0f + samples.back()) / 2.0f;
        return;
    }
    const float scale = static_cast<float>(c);
    for (std::size_t f = 0; f < out.size(); ++f) {
        const std::size_t begin = f * c;
        const std::size_t end = std::min(begin + c, samples.size());
        float sum = 0.0f;
        for (std::size_t i = begin; i < end; ++i) sum += samples[i];
        out[f] = sum / scale;
    }
}

void f32_to_i16_into(std::span<const float> samples, std::vector<std::int16_t>& out) {
    const std::size_t first = out.size();
    out.resize(first + samples.size());
    std::int16_t* dst = out.data() + first;
    const float* src = samples.data();
    const std::size_t n = samples.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight samples a step; the same values as the loop below, which takes the rest.
    const __m128 one = _mm_set1_ps(1.0f), minus_one = _mm_set1_ps(-1.0f), full = _mm_set1_ps(32767.0f);
    auto scaled = [&](const float* at) {
        __m128 v = _mm_loadu_ps(at);
        v = _mm_and_ps(v, _mm_cmpord_ps(v, v));  // NaN -> 0
        v = _mm_max_ps(_mm_min_ps(v, one), minus_one);
        return _mm_cvttps_epi32(_mm_mul_ps(v, full));
    };
    for (; i + 8 <= n; i += 8) {
        const __m128i packed = _mm_packs_epi32(scaled(src + i), scaled(src + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), packed);
    }
#endif
    // NaN lands on 0, the rest is clamped to [-1, 1].
    for (; i < n; ++i) {
        float c = src[i] == src[i] ? src[i] : 0.0f;
        c = c > 1.0f ? 1.0f : c;
        c = c < -1.0f ? -1.0f : c;
        dst[i] = static_cast<std::int16_t>(static_cast<std::int32_t>(c * 32767.0f));
    }
}

std::vector<std::int16_t> f32_to_i16(std::span<const float> samples) {
    std::vector<std::int16_t> out;
    f32_to_i16_into(samples, out);
    return out;
}

}  // namespace vokari::audio::resample
