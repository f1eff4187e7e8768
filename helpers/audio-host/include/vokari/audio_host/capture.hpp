#pragma once
// The capture road of the audio host: the platform's capture client hands over stereo float
// packets, the packet loop feeds them to the shared capture queue, and the output thread turns
// each 20 ms block into 16-bit mono on standard output.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "vokari/audio/capture.hpp"
#include "vokari/audio_host/command.hpp"
#include "vokari/core/result.hpp"

namespace vokari::audio_host {

inline constexpr std::uint32_t kCaptureRate = 48000;
inline constexpr std::uint16_t kCaptureChannels = 2;
inline constexpr std::size_t kQueueSlots = 32;
inline constexpr std::chrono::milliseconds kEventWait{250};
inline constexpr int kPacketsPerWake = 64;
inline constexpr std::chrono::seconds kActivationLimit{10};

// Packet flags, as the Windows capture client reports them.
inline constexpr std::uint32_t kFlagDiscontinuity = 1;
inline constexpr std::uint32_t kFlagSilent = 2;

struct CapturePacket {
    const float* data = nullptr;  // interleaved stereo
    std::uint32_t frames = 0;
    std::uint32_t flags = 0;
};

enum class Wake { Signalled, TimedOut, Failed };

// A started capture client: it signals when packets are ready and lends them one at a time.
class PacketSource {
public:
    virtual ~PacketSource() = default;
    virtual Wake wait(std::chrono::milliseconds limit) = 0;
    // Frames in the next packet, 0 when none is ready.
    virtual Result<std::uint32_t, Error> next_packet_size() = 0;
    virtual Result<CapturePacket, Error> get_buffer() = 0;
    virtual Status release_buffer(std::uint32_t frames) = 0;
};

// Where the packets go: the queue writer's two operations.
struct PacketSink {
    std::function<void(const float* samples, std::uint64_t count)> write;
    std::function<void()> mark_discontinuity;
};

// The reasons to stop that the loop checks before every wait.
struct StopChecks {
    std::function<bool()> stop_requested;  // console stop or output failure
    std::function<bool()> parent_exited;
    std::function<bool()> target_exited;  // empty for the whole system
};

// Runs until a stop (success) or a failure. `buffer_frames` is the largest packet allowed.
Status read_capture_packets(PacketSource& source, std::uint32_t buffer_frames, const PacketSink& sink,
                            const StopChecks& stops);

// Interleaved float to 16-bit little-endian mono, or "incomplete audio frame".
Result<std::string, Error> to_mono_s16le(std::span<const float> samples, std::uint16_t channels);

// Writes all bytes to standard output in one call; false when the reader is gone.
using OutputWrite = std::function<bool(std::string_view bytes)>;

// The output thread's handling of one 20 ms block: dropped once the queue stops or output has
// failed; a failed conversion or write sets `stop_output`.
audio::CaptureSink output_sink(std::shared_ptr<std::atomic<bool>> stop_output, OutputWrite write);

}  // namespace vokari::audio_host
