#pragma once
// Plays a voice's reference clip once on the listen output, on "vokari-reference-preview",
// ending by itself when the clip has been heard, or on a device failure or a stall.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "devices/audio_devices.hpp"
#include "vokari/audio/reference.hpp"
#include "vokari/core/result.hpp"

namespace vokari::devices {

struct ReferencePreviewState {
    std::uint64_t rendered_frames = 0;
    std::uint64_t pushed_samples = 0;
    std::uint32_t sample_rate = 0;
    std::optional<ErrorCode> end_reason;  // a Preview* code
    bool playing = true;
};

struct PreviewTiming {
    std::chrono::milliseconds stall_limit{3000};
    std::chrono::milliseconds idle_sleep{5};
};

class ReferencePreview {
public:
    ReferencePreview(ReferencePreview&&) noexcept = default;
    ReferencePreview& operator=(ReferencePreview&&) = delete;
    // Stops the preview and waits for its thread.
    ~ReferencePreview();

    ReferencePreviewState snapshot() const;

private:
    friend Result<ReferencePreview> start_reference_preview(std::shared_ptr<const audio::ReferenceClip>,
                                                                         const std::string&, PreviewTiming);
    ReferencePreview() = default;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::shared_ptr<std::mutex> mutex_;
    std::shared_ptr<ReferencePreviewState> state_;
    std::thread thread_;
};

Result<ReferencePreview> start_reference_preview(std::shared_ptr<const audio::ReferenceClip> clip,
                                                               const std::string& preference, PreviewTiming timing = {});

}  // namespace vokari::devices
