#include "vokari/audio/clock.hpp"

#include <algorithm>
#include <limits>

#include "vokari/audio/error.hpp"

namespace vokari::audio {
namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t s = a + b;
    return s < a ? std::numeric_limits<std::uint64_t>::max() : s;
}

}  // namespace

AudioClock::AudioClock(std::uint32_t output_rate) : output_rate_(output_rate == 0 ? 1 : output_rate) {}

std::vector<float> AudioClock::process(std::span<const std::int16_t> samples, std::uint32_t rate) {
    std::vector<float> out;
    process_into(samples, rate, out);
    return out;
}

void AudioClock::process_into(std::span<const std::int16_t> samples, std::uint32_t rate, std::vector<float>& out) {
    out.clear();
    if (rate == 0) rate = 1;
    if (!input_rate_ || *input_rate_ != rate) {
        resampler_.reset();
        pending_.clear();
        input_frames_ = 0;
        output_frames_ = 0;
        input_rate_ = rate;
    }
    input_frames_ = saturating_add(input_frames_, samples.size());
    scratch_.resize(samples.size());
    constexpr float kScale = 1.0f / 32768.0f;
    for (std::size_t i = 0; i < samples.size(); ++i) scratch_[i] = static_cast<float>(samples[i]) * kScale;
    resample::resample_stream(out, resampler_, pending_, scratch_, rate, output_rate_);
    output_frames_ = saturating_add(output_frames_, out.size());
}

Result<std::vector<float>, Error> AudioClock::drain() {
    const std::optional<std::uint32_t> input_rate = input_rate_;
    const std::uint64_t input_frames = input_frames_;
    const std::uint64_t output_frames = output_frames_;
    std::optional<resample::Resampler> resampler = std::move(resampler_);
    std::vector<float> pending = std::move(pending_);
    resampler_.reset();
    pending_ = {};
    input_rate_.reset();
    input_frames_ = 0;
    output_frames_ = 0;

    std::vector<float> tail;
    if (!input_rate || !resampler) return tail;
    const unsigned __int128 product = static_cast<unsigned __int128>(input_frames) * output_rate_;
    const unsigned __int128 quotient = product / *input_rate;
    if (quotient > std::numeric_limits<std::uint64_t>::max()) return Err(ErrorCode::AudioFormat, "finite output duration overflow");
    const auto expected = static_cast<std::uint64_t>(quotient);
    if (output_frames >= expected) return tail;
    const std::uint64_t owed = expected - output_frames;
    const std::size_t block = resampler->block_frames();
    if (pending.size() >= block) return Err(ErrorCode::AudioFormat, "pending resampler input exceeds a partial block");
    pending.resize(block, 0.0f);
    std::vector<float> produced;
    while (tail.size() < owed) {
        produced.clear();
        auto r = resampler->process_into(pending, produced);
        if (!r) return Err(std::move(r).error());
        if (produced.empty()) return Err(ErrorCode::AudioFormat, "resampler made no progress while draining");
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(produced.size(), owed - tail.size()));
        tail.insert(tail.end(), produced.begin(), produced.begin() + static_cast<std::ptrdiff_t>(take));
        std::fill(pending.begin(), pending.end(), 0.0f);
    }
    return tail;
}

}  // namespace vokari::audio
