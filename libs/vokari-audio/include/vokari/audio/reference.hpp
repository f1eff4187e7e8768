#pragma once
// Reference recordings for voice cloning: recording up to 60 s from a microphone into 16-bit
// mono at 24 kHz, the reference WAV format (written for takes, read from imported files, which
// are outside input), and playing a clip back through a playback queue. Failures carry a
// Reference* ErrorCode that the voice code turns into user texts.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vokari/audio/clock.hpp"
#include "vokari/audio/controller.hpp"
#include "vokari/core/result.hpp"

namespace vokari::audio {

class PlaybackQueue;


struct ReferenceClip {
    std::vector<std::uint8_t> bytes;
    std::uint64_t data_offset = 0;
    std::uint64_t frames = 0;
    std::uint64_t duration_ms = 0;
    std::uint64_t clipped = 0;
    std::uint32_t rate = 0;
    float peak = 0.0f;
    float rms = 0.0f;
};

namespace reference {

constexpr std::uint64_t kMaxFileBytes = 10'000'000;
constexpr std::uint64_t kMaxEncodedSamples = 4'999'978;

// The 44-byte header and the samples, checked by the decoder like any imported file.
Result<ReferenceClip> encode_reference_wav(std::uint64_t rate, std::span<const std::int16_t> samples);
// 16-bit mono PCM at 8000..192000 Hz, under 10,000,000 bytes; every chunk is checked against
// the file's length before it is read.
Result<ReferenceClip> decode_reference_wav(std::vector<std::uint8_t> bytes);

}  // namespace reference

// The take in progress, shared by the recorder and its capture sink behind one lock.
struct RecordingState {
    AudioClock clock{24000};
    std::vector<std::int16_t> take;
    std::uint64_t recorded_frames = 0;
    bool format_known = false;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    float level = 0.0f;
    std::optional<ErrorCode> failure;

    // One captured block of interleaved floats.
    void append(std::span<const float> samples, std::uint16_t channels, std::uint32_t rate);
};

class SharedRecordingState;

struct ReferenceStatus {
    std::uint64_t elapsed_ms = 0;
    float level = 0.0f;
    std::optional<ErrorCode> code;
    bool limit_reached = false;
};

// Opens an input stream whose sink feeds `state`.
Result<AudioStream, Error> start_recording_capture(const AudioController& controller, DeviceSelection selection,
                                                   std::shared_ptr<SharedRecordingState> state);

class ReferenceRecorder {
public:
    static Result<ReferenceRecorder> start(const AudioController& controller, DeviceSelection selection);
    ReferenceRecorder(ReferenceRecorder&&) noexcept;
    ReferenceRecorder& operator=(ReferenceRecorder&&) noexcept;
    ~ReferenceRecorder();

    ReferenceStatus status() const;
    // Closes the stream and gives the take as a 24 kHz clip.
    Result<ReferenceClip> finish();

private:
    ReferenceRecorder(AudioStream stream, std::shared_ptr<SharedRecordingState> state);
    std::optional<AudioStream> stream_;
    std::shared_ptr<SharedRecordingState> state_;
};

namespace reference_io {

using InputDeviceLister = std::function<Result<std::vector<AudioDevice>, Error>()>;

// "uid:<id>" picks the device with that id; any other text picks the one device of that name.
Result<ReferenceRecorder> open_reference_recorder(std::string_view preference);
Result<ReferenceRecorder> open_reference_recorder(std::string_view preference,
                                                                 const InputDeviceLister& list_input_devices);

}  // namespace reference_io

struct PumpStatus {
    // 0 nothing moved, 1 progress, 2 failed.
    std::uint8_t progress = 0;
    bool done = false;
};

class ReferencePlayer {
public:
    // Nothing when the output rate is outside 8000..192000 Hz.
    static std::optional<ReferencePlayer> create(std::shared_ptr<const ReferenceClip> clip, std::uint32_t output_rate);

    // Converts 20 ms at a time and pushes what the queue takes.
    PumpStatus pump(PlaybackQueue& queue);
    std::uint64_t pushed_total() const { return pushed_total_; }

private:
    ReferencePlayer(std::shared_ptr<const ReferenceClip> clip, std::uint32_t output_rate)
        : clock_(output_rate), clip_(std::move(clip)) {}

    AudioClock clock_;
    std::vector<float> converted_;
    std::shared_ptr<const ReferenceClip> clip_;
    std::uint64_t position_ = 0;
    std::uint64_t pushed_index_ = 0;
    std::uint64_t pushed_total_ = 0;
    bool finished_ = false;
};

}  // namespace vokari::audio
