#pragma once
// Sets both Hi-Fi Cable endpoints to one stereo 48 kHz format, proves it by reading it back, by
// running the audio engine and by detecting again, and restores the saved formats when anything
// after the first change fails. A lasting system setting, not a per-process one.
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "vokari/cables/detection.hpp"
#include "vokari/platform/format_policy.hpp"

namespace vokari::cables {

struct EndpointFormats {
    platform::WaveFormat device_format;
    platform::WaveFormat mix_format;
};

struct HifiFormatSteps {
    std::function<Result<CableDetection, Error>()> detect = [] { return detect_virtual_cables(); };
    // Opens the system's policy only when a format has to be read or written.
    std::function<Result<std::unique_ptr<platform::FormatPolicy>, Error>()> open_policy = [] {
        return platform::open_format_policy();
    };
    std::function<Result<void, Error>(const std::vector<std::string>&)> check_engine =
        [](const std::vector<std::string>& ids) { return platform::check_engine_format(ids); };
    std::chrono::milliseconds settle{250};
};

// The retargeted render format first, then 16-, 24- and 32-bit PCM stereo 48 kHz.
std::vector<platform::WaveFormat> pcm_candidates(const platform::WaveFormat& render_device_format);
platform::WaveFormat retarget_to_48k(platform::WaveFormat format);

// With routes, the detected Hi-Fi pair must be their listen pair.
Result<CableDetection, Error> configure_hifi_format(const std::optional<CableRoutes>& routes,
                                                   const HifiFormatSteps& steps = {});
inline Result<CableDetection, Error> configure_hifi_cable() { return configure_hifi_format(std::nullopt); }

}  // namespace vokari::cables
