#pragma once
// What the owner thread keeps of an SDK-device stream: the link record shared with the stream's
// holder, the playout stream the pull callback renders, and the capture the tick feeds.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vokari/audio/capture.hpp"
#include "vokari/audio/controller.hpp"
#include "vokari/audio/monitor.hpp"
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
    // The holder's stream status: it ends with the link, so the holder's follower opens anew.
    std::shared_ptr<audio::StreamStatus> status;

    RtcLink() = default;
    explicit RtcLink(std::shared_ptr<audio::StreamStatus> holder_status) : status(std::move(holder_status)) {}

    // Moves an opened or running link to running (flag set) or ended (flag clear); an ended
    // link stays as it is. Lock-free.
    void revoke(bool running) {
        std::uint8_t current = state.load();
        const std::uint8_t target = running ? 1 : 3;
        while (current < 2 && !state.compare_exchange_weak(current, target)) {
        }
        if (!running && current < 2 && status) {
            status->state.store(audio::StreamState::Error);
            status->ended.tell();
        }
    }
    bool ended() const { return state.load() >= 2; }
};

// The ear monitor while an SDK playout carries it: handed over on installing, given back when
// the stream goes (the speak output's feed then stops).
class MonitorHandOver {
public:
    MonitorHandOver() = default;
    explicit MonitorHandOver(std::shared_ptr<audio::SpeakMonitor> monitor) : monitor_(std::move(monitor)) {}
    MonitorHandOver(MonitorHandOver&& other) noexcept : monitor_(std::move(other.monitor_)) {}
    MonitorHandOver& operator=(MonitorHandOver&& other) noexcept {
        if (this != &other) {
            give_back();
            monitor_ = std::move(other.monitor_);
        }
        return *this;
    }
    ~MonitorHandOver() { give_back(); }

    void hand_over() const {
        if (monitor_) monitor_->set_running(true);
    }
    void give_back() const {
        if (monitor_) monitor_->set_running(false);
    }
    const std::shared_ptr<audio::SpeakMonitor>& monitor() const { return monitor_; }

private:
    std::shared_ptr<audio::SpeakMonitor> monitor_;
};

// The SDK playout stream that the pull callback renders from, with the ear monitor mixed in
// when it was opened with one.
struct RenderState {
    std::shared_ptr<audio::PlaybackQueue> queue;
    std::shared_ptr<RtcLink> link;
    MonitorHandOver monitor;
    audio::MonitorMixer mixer;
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
