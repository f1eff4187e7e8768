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
        double w = a0 - a1 * std::cos(phase) + a2 * std::cos(2.0 * phase) - a3 * std::cos(3.0 * phase);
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
    // Per channel: kHistory frames of history followed by the current block.
    std::vector<float> buffer;

    std::size_t stride() const { return kHistory + block; }
};

Resampler::Resampler(std::unique_ptr<State> state) : state_(std::move(state)) {}
Resampler::Resampler(Resampler&&) noexcept = default;
Resampler& Resampler::operator=(Resampler&&) noexcept = default;
Resampler::~Resampler() = default;

Result<Resampler, Error> Resampler::create(std::uint32_t input_rate, std::uint32_t output_rate,
                                           std::uint32_t channels) {
    if (input_rate == 0 || output_rate == 0 || channels == 0) {
        return Err(error_kind::kFormat, std::string("invalid resampler rates ") + std::to_string(input_rate) + " Hz -> " +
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
    s->buffer.assign(static_cast<std::size_t>(channels) * s->stride(), 0.0f);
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
        return Err(error_kind::kFormat, "expected " + std::to_string(s.block) + " frames x " + std::to_string(ch) + " channels, got " +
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
    if (fused) {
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
        // Every device's common case, in a loop the compiler can vectorise; the same sums as below.
        const std::size_t whole = samples.size() / 2;
        const float* in = samples.data();
        float* dst = out.data();
        for (std::size_t f = 0; f < whole; ++f) {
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
