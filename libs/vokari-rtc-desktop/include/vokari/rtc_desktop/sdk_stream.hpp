#pragma once
// What the owner thread keeps of an SDK-device stream: the link record shared with the stream's
// holder, the playout stream the pull callback renders, and the capture the tick feeds.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vokari/audio/capture.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/core/poison_mutex.hpp"

namespace vokari::rtc_desktop {

// Shared by the owner and the stream's holder. State: 0 opened, 1 running, 3 ended; 2 and above
// count as ended.
struct RtcLink {
    std::atomic<std::uint64_t> frames_requested{0};
    std::atomic<std::uint64_t> frames_delivered{0};
    std::atomic<std::uint64_t> callbacks{0};
    std::atomic<std::uint64_t> spare{0};
    std::atomic<std::uint8_t> state{0};

    // Moves an opened or running link to running (flag set) or ended (flag clear); an ended
    // link stays as it is. Lock-free.
    void revoke(bool running) {
        std::uint8_t current = state.load();
        const std::uint8_t target = running ? 1 : 3;
        while (current < 2 && !state.compare_exchange_weak(current, target)) {
        }
    }
    bool ended() const { return state.load() >= 2; }
};

// The SDK playout stream that the pull callback renders from.
struct RenderState {
    std::shared_ptr<audio::PlaybackQueue> queue;
    std::shared_ptr<RtcLink> link;
};

// The pull callback's context: shared between the owner thread and the SDK's playout thread.
using RenderSlot = PoisonMutex<std::optional<RenderState>>;

// The SDK recording device as the program's capture: the tick writes source 0's blocks here.
struct SdkCapture {
    audio::CaptureWriter writer;
    std::shared_ptr<RtcLink> link;
};

// What a venue run parks while it holds the SDK devices.
struct VenueHardware {
    std::optional<RenderState> render;
    std::optional<std::string> recording_device;
    std::optional<std::string> playout_device;
    std::optional<SdkCapture> capture;
};

}  // namespace vokari::rtc_desktop
