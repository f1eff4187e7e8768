/*
 * Feeds a reference clip to a playback queue one step per call. Each pump either pushes samples
 * that are already converted or reads and converts the next piece, never both, so the caller
 * repeats it until the second result field turns true. Once the clip is read to its end, the
 * converter is drained for its tail.
 */
#include <cmath>

#include "vokari/audio/playback.hpp"
#include "vokari/audio/reference.hpp"

namespace vokari::audio {

std::optional<ReferencePlayer> ReferencePlayer::create(std::shared_ptr<const ReferenceClip> clip,
                                                       std::uint32_t output_rate) {
    if (!clip || output_rate < 8000 || output_rate > 192000) return std::nullopt;
    return ReferencePlayer(std::move(clip), output_rate);
}

PumpStatus ReferencePlayer::pump(PlaybackQueue& queue) {
    if (pushed_index_ < converted_.size()) {
        const std::span<const float> rest(converted_.data() + pushed_index_, converted_.size() - pushed_index_);
        // push returns how many samples it did not take, so a full queue leaves the remainder for
        // the next call.
        const std::uint64_t taken = rest.size() - queue.push(rest);
        pushed_index_ += taken;
        pushed_total_ += taken;
        const std::uint8_t moved = taken > 0 ? 1 : 0;
        if (pushed_index_ < converted_.size()) return {moved, false};
        converted_.clear();
        pushed_index_ = 0;
        return {moved, finished_};
    }
    const std::uint64_t data_bytes = clip_->frames * 2;
    if (position_ >= data_bytes) {
        if (finished_) return {0, true};
        auto tail = clock_.drain();
        if (!tail) return {2, true};
        converted_ = std::move(tail).value();
        pushed_index_ = 0;
        finished_ = true;
    } else {
        // A piece is 20 ms in bytes: 24000 / 25 = 960 bytes, or 480 samples. An odd result such as
        // 11025 / 25 = 441 drops to 440 to stay on a sample boundary.
        std::uint64_t piece = clip_->rate / 25;
        if (piece % 2 != 0) --piece;
        piece = std::min(piece, data_bytes - position_);
        std::vector<std::int16_t> samples(piece / 2);
        const std::uint8_t* at = clip_->bytes.data() + clip_->data_offset + position_;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<std::int16_t>(at[2 * i] | at[2 * i + 1] << 8);
        }
        position_ += piece;
        converted_ = clock_.process(samples, clip_->rate);
        pushed_index_ = 0;
    }
    for (const float v : converted_) {
        if (!std::isfinite(v)) return {2, true};
    }
    return {1, converted_.empty() && finished_};
}

}  // namespace vokari::audio
