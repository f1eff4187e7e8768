#pragma once
// A streaming mono resampler that counts its input and output exactly, so that the flush at the
// end of a stream makes the output last exactly as long as the input.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vokari/audio/resample.hpp"
#include "vokari/core/result.hpp"

namespace vokari::audio {

class AudioClock {
public:
    // An output rate of 0 is taken as 1.
    explicit AudioClock(std::uint32_t output_rate);

    // 16-bit mono samples at `rate` (0 taken as 1) in, float samples at the output rate out. A
    // new input rate starts a new stream. Never fails.
    std::vector<float> process(std::span<const std::int16_t> samples, std::uint32_t rate);
    // The same into `out`, which it empties first: a caller that keeps `out` allocates nothing
    // per block.
    void process_into(std::span<const std::int16_t> samples, std::uint32_t rate, std::vector<float>& out);
    // The tail still owed to the stream, leaving the clock as new whatever the outcome.
    Result<std::vector<float>, Error> drain();

    std::uint32_t output_rate() const { return output_rate_; }
    std::optional<std::uint32_t> input_rate() const { return input_rate_; }
    std::uint64_t input_frames() const { return input_frames_; }
    std::uint64_t output_frames() const { return output_frames_; }

private:
    std::vector<float> pending_;
    std::optional<resample::Resampler> resampler_;
    std::optional<std::uint32_t> input_rate_;
    std::uint64_t input_frames_ = 0;
    std::uint64_t output_frames_ = 0;
    std::uint32_t output_rate_;
    std::vector<float> scratch_;
};

}  // namespace vokari::audio
