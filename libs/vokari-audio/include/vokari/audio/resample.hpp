#pragma once
// Sample-rate conversion shared by the playback writers, the ear monitor, the reference recorder
// and the engine's input conversion: a windowed-sinc resampler with fixed input blocks, a
// streaming wrapper around it, the mono downmix and the float-to-16-bit conversion.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vokari/core/result.hpp"

namespace vokari::audio::resample {

// Windowed-sinc converter for one fixed ratio: 64 taps, cut-off at 0.9 of the lower Nyquist
// frequency, a 128x oversampled Blackman-Harris-squared sinc table read with linear
// interpolation. Input is taken in fixed blocks of max(1, input rate / 100) frames; the
// output of a block is every output frame whose time falls inside it, so a stream's output
// count follows its input count exactly (after a fixed delay of 32 input frames).
class Resampler {
public:
    // Every argument must be non-zero.
    static Result<Resampler, Error> create(std::uint32_t input_rate, std::uint32_t output_rate,
                                           std::uint32_t channels);

    Resampler(Resampler&&) noexcept;
    Resampler& operator=(Resampler&&) noexcept;
    ~Resampler();

    // Exactly one block of interleaved samples in, the resampled interleaved samples out.
    Result<std::vector<float>, Error> process(std::span<const float> block);
    // The same, appending to `out`; gives the frames appended.
    Result<std::size_t, Error> process_into(std::span<const float> block, std::vector<float>& out);

    std::uint32_t input_rate() const;
    std::uint32_t output_rate() const;
    std::uint32_t channels() const;
    // Input frames per block.
    std::size_t block_frames() const;

private:
    struct State;
    explicit Resampler(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Streams mono audio through the caller's resampler slot and pending buffer, appending what is
// ready at the output rate to `out`. Rates of 0 count as 1. Equal rates pass the block through
// and drop the resampler; a new pair of rates builds a new resampler and empties pending.
// Whatever is short of a whole block waits in pending.
void resample_stream(std::vector<float>& out, std::optional<Resampler>& slot, std::vector<float>& pending,
                     std::span<const float> block, std::uint32_t input_rate, std::uint32_t output_rate);

// One sample per frame, the average of its channels; a final partial frame is summed over the
// samples it has and still divided by the channel count. 0 or 1 channel copies.
std::vector<float> downmix_to_mono(std::span<const float> samples, std::uint32_t channels);
// The same into `out`, whose storage is reused: the engine downmixes every captured block.
void downmix_to_mono_into(std::span<const float> samples, std::uint32_t channels, std::vector<float>& out);

// Clamped to [-1, 1], scaled by 32767 and truncated toward zero; NaN gives 0.
std::vector<std::int16_t> f32_to_i16(std::span<const float> samples);
void f32_to_i16_into(std::span<const float> samples, std::vector<std::int16_t>& out);

}  // namespace vokari::audio::resample
