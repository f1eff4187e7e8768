/*
 * Records a spoken reference from an input device and turns it into a mono 16-bit WAV clip at
 * 24000 Hz. The stream's callback and the recorder share one locked state: the callback appends
 * blocks to it, status reads progress from it, and finish takes it over. finish must close the
 * stream before it reads the take, so that nothing is still being appended. The functions at the
 * end pick the device from a preference string and start the recorder.
 */
#include <algorithm>
#include <cmath>

#include "vokari/audio/reference.hpp"
#include "vokari/audio/resample.hpp"
#include "vokari/core/poison_mutex.hpp"

namespace vokari::audio {

class SharedRecordingState : public PoisonMutex<RecordingState> {};

// The first failure sticks: later blocks are ignored and finish returns that code. Blocks past 60
// seconds are dropped without being checked.
void RecordingState::append(std::span<const float> samples, std::uint16_t block_channels, std::uint32_t block_rate) {
    if (failure) return;
    // Before the first accepted block there is no rate yet, so 24000 is used to keep the limit
    // defined.
    const std::uint64_t r = format_known ? rate : 24000;
    if (recorded_frames >= r * 60) return;
    if (block_channels < 1 || block_channels > 32 || block_rate < 8000 || block_rate > 192000 ||
        samples.size() % block_channels != 0) {
        failure = ErrorCode::ReferenceUnusableAudio;
        return;
    }
    // f32_to_i16 maps NaN to 0 and clamps infinities, so without this check bad input would be
    // stored as ordinary audio.
    for (const float v : samples) {
        if (!std::isfinite(v)) {
            failure = ErrorCode::ReferenceUnusableAudio;
            return;
        }
    }
    if (format_known && (block_channels != channels || block_rate != rate)) {
        failure = ErrorCode::ReferenceUnusableAudio;
        return;
    }
    // Returning here keeps an empty block from fixing the channel count and rate for the rest of
    // the take.
    if (samples.empty()) return;
    format_known = true;
    channels = block_channels;
    rate = block_rate;
    // Room is counted in samples and is a multiple of the channel count, so the cut falls between
    // frames: at 48000 Hz stereo with 2879900 frames recorded, (2880000 - 2879900) * 2 = 200
    // samples still fit.
    const std::uint64_t room = (static_cast<std::uint64_t>(rate) * 60 - recorded_frames) * channels;
    const std::span<const float> kept = samples.first(std::min<std::uint64_t>(samples.size(), room));
    const std::vector<float> mono = resample::downmix_to_mono(kept, channels);
    recorded_frames += mono.size();
    float peak = 0.0f;
    for (const float v : mono) peak = std::max(peak, std::fabs(v));
    // The level is the peak of this block alone, not of the whole take.
    level = std::min(peak, 1.0f);
    const std::vector<float> resampled = clock.process(resample::f32_to_i16(mono), rate);
    resample::f32_to_i16_into(resampled, take);
}

Result<AudioStream, Error> start_recording_capture(const AudioController& controller, DeviceSelection selection,
                                                   std::shared_ptr<SharedRecordingState> state) {
    return controller.request(
        std::move(selection), DeviceDirection::Input,
        [state = std::move(state)](CaptureBlock block) {
            if (!gate::is_open(block)) return;
            auto guard = state->lock();
            if (guard.poisoned()) return;
            guard->append(block.samples, block.channels, block.rate);
        },
        nullptr, nullptr);
}

ReferenceRecorder::ReferenceRecorder(AudioStream stream, std::shared_ptr<SharedRecordingState> state)
    : stream_(std::move(stream)), state_(std::move(state)) {}
ReferenceRecorder::ReferenceRecorder(ReferenceRecorder&&) noexcept = default;
ReferenceRecorder& ReferenceRecorder::operator=(ReferenceRecorder&&) noexcept = default;
ReferenceRecorder::~ReferenceRecorder() = default;

Result<ReferenceRecorder> ReferenceRecorder::start(const AudioController& controller,
                                                                  DeviceSelection selection) {
    auto state = std::make_shared<SharedRecordingState>();
    auto stream = start_recording_capture(controller, std::move(selection), state);
    if (!stream) return Err(Error(ErrorCode::ReferenceMicrophoneUnusable));
    return ReferenceRecorder(std::move(stream).value(), std::move(state));
}

namespace {

// Without stats no loss can be seen, so a null pointer counts as nothing lost.
bool lost_blocks(const std::shared_ptr<CaptureStats>& stats) {
    return stats && (stats->dropped_frames.load(std::memory_order_relaxed) != 0 ||
                     stats->discontinuities.load(std::memory_order_relaxed) != 0);
}

}  // namespace

ReferenceStatus ReferenceRecorder::status() const {
    ReferenceStatus out;
    {
        // A take whose append failed half-way is not trusted any further.
        auto guard = state_->lock();
        if (guard.poisoned()) {
            out.code = ErrorCode::ReferenceStreamFailed;
        } else {
            const RecordingState& s = *guard;
            const std::uint64_t r = s.format_known ? s.rate : 24000;
            // 72000 frames at 48000 Hz give 1500 ms. Frames are counted at the device rate, before
            // resampling.
            out.elapsed_ms = s.recorded_frames * 1000 / r;
            out.limit_reached = s.recorded_frames >= r * 60;
            out.level = s.level;
            out.code = s.failure;
        }
    }
    // Later checks overwrite earlier ones: lost blocks win over an ended stream, which wins over a
    // failure kept by append.
    if (stream_ && stream_->has_ended()) out.code = ErrorCode::ReferenceStreamFailed;
    if (stream_ && lost_blocks(stream_->capture_stats())) out.code = ErrorCode::ReferenceLostBlocks;
    return out;
}

Result<ReferenceClip> ReferenceRecorder::finish() {
    if (!stream_) return Err(Error(ErrorCode::ReferenceStreamFailed));
    // Both pointers are fetched now because they are read again after the stream is gone.
    const std::shared_ptr<StreamStatus> status = stream_->status();
    const std::shared_ptr<CaptureStats> stats = stream_->capture_stats();
    const StreamState before = status->state.load(std::memory_order_acquire);
    // This also makes a second finish fail at its first check. The state is read before and after,
    // so a stream that had already ended is told apart from one that fails while closing.
    stream_.reset();
    if (is_terminal_state(before)) return Err(Error(ErrorCode::ReferenceStreamFailed));
    const StreamState after = status->state.load(std::memory_order_acquire);
    if (after == StreamState::Error || after == StreamState::Drained || after == StreamState::DeviceChanged) {
        return Err(Error(ErrorCode::ReferenceStreamFailed));
    }
    if (lost_blocks(stats)) return Err(Error(ErrorCode::ReferenceLostBlocks));
    std::shared_ptr<SharedRecordingState> shared = std::move(state_);
    // The callback owns the other reference. A count above one means it could still append, so the
    // take is not read.
    if (shared.use_count() > 1 || shared->is_poisoned()) return Err(Error(ErrorCode::ReferenceStreamFailed));
    auto guard = shared->lock();
    RecordingState& s = *guard;
    if (s.failure) return Err(*s.failure);
    if (s.recorded_frames == 0) return Err(Error(ErrorCode::ReferenceNoAudio));
    // The resampler still holds the last samples; they must join the take before its length is
    // checked.
    auto tail = s.clock.drain();
    if (!tail) return Err(Error(ErrorCode::ReferenceIncomplete));
    resample::f32_to_i16_into(*tail, s.take);
    const std::uint64_t r = s.format_known ? s.rate : 24000;
    // 72000 frames at 48000 Hz must yield 36000 samples. Fewer is an error, and extra samples from
    // the drain are cut so the clip lasts as long as the recording.
    const std::uint64_t expected = s.recorded_frames * 24000 / r;
    if (s.take.size() < expected) return Err(Error(ErrorCode::ReferenceIncomplete));
    s.take.resize(expected);
    return reference::encode_reference_wav(24000, s.take);
}

namespace reference_io {

Result<ReferenceRecorder> open_reference_recorder(std::string_view preference,
                                                                 const InputDeviceLister& list_input_devices) {
    auto devices = list_input_devices();
    if (!devices) return Err(Error(ErrorCode::ReferenceMicrophoneUnusable));
    const AudioDevice* chosen = nullptr;
    // A preference starting with "uid:" is matched against device ids; anything else must equal a
    // device name exactly.
    if (preference.size() > 3 && preference.substr(0, 4) == "uid:") {
        const std::string_view id = preference.substr(4);
        for (const AudioDevice& d : *devices) {
            if (d.id == id) {
                chosen = &d;
                break;
            }
        }
    } else {
        std::size_t count = 0;
        for (const AudioDevice& d : *devices) {
            if (d.name != preference) continue;
            if (count++ == 0) chosen = &d;
        }
        // Two devices with the same name cannot be told apart, so neither is chosen.
        if (count > 1) chosen = nullptr;
    }
    if (!chosen) return Err(Error(ErrorCode::ReferenceMicrophoneUnusable));
    // Even a device found by name is opened by its id. chosen points into devices, which must stay
    // alive until here.
    DeviceSelection selection = DeviceSelection::id(chosen->id);
    auto controller = AudioController::shared();
    if (!controller) return Err(Error(ErrorCode::ReferenceMicrophoneUnusable));
    return ReferenceRecorder::start(*controller, std::move(selection));
}

Result<ReferenceRecorder> open_reference_recorder(std::string_view preference) {
    return open_reference_recorder(preference, []() -> Result<std::vector<AudioDevice>, Error> {
        auto controller = AudioController::shared();
        if (!controller) return Err(std::move(controller).error());
        return controller->list_devices(DeviceDirection::Input);
    });
}

}  // namespace reference_io

}  // namespace vokari::audio
