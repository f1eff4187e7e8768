#pragma once
// The listen source's capture: the meeting-bus follower, or an audio host child whose standard
// output (16-bit mono PCM) and standard error (JSON event lines) two detached readers follow.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "devices/listen_source.hpp"
#include "devices/meeting_bus_follower.hpp"
#include "vokari/audio/change_hook.hpp"
#include "vokari/audio/generation.hpp"
#include "vokari/core/result.hpp"
#include "vokari/engine/capture_sender.hpp"
#include "vokari/platform/child_process.hpp"

namespace vokari::devices {

// How a running capture was lost, as the audio host's lines and its output tell it; the window
// words it.
enum class CaptureLoss : int {
    NoPermission = 0,  // the host may not capture the chosen application
    Failed = 1,        // the host reported an error
    Ended = 2,         // the host's audio ended while it was still the selection
};

// What the capture needs of the session and the window.
class ListenSessionLink {
public:
    virtual ~ListenSessionLink() = default;
    // Renews the listen direction, only while `capture_generation` is still the selection.
    virtual void renew_listen_if_current(const audio::GenerationCell& selection, std::uint64_t capture_generation) = 0;
    // Runs `effect` on the UI thread; dropped when the event loop is not running.
    virtual void post_to_ui(std::function<void()> effect) = 0;
    // UI thread only.
    virtual void show_capture_loss(CaptureLoss loss) = 0;
    // The capture ended: the source is no longer ready.
    virtual void listen_source_lost() = 0;
};

namespace audio_sources {

struct Carry {
    bool has_byte = false;
    std::uint8_t byte = 0;
};
// Little-endian 16-bit samples scaled by 1/32768; an odd byte waits in the carry.
std::vector<float> pcm16_to_f32_with_carry(std::span<const std::uint8_t> bytes, Carry& carry);

// The run of ASCII digits right after "\"sampleRate\":", if it fits 32 bits.
std::optional<std::uint32_t> sample_rate_in_line(std::string_view line);

struct ReaderContext {
    audio::GenerationCell selection;
    std::uint64_t capture_generation = 0;
    std::shared_ptr<std::atomic<bool>> capture_ended;
    std::shared_ptr<ListenSessionLink> link;
    std::shared_ptr<std::atomic<std::uint32_t>> sample_rate;
    // Told once the capture has ended.
    std::shared_ptr<audio::ChangeHook> changed;
};

void read_host_events(ReaderContext context, platform::PipeReader pipe);
void pump_host_audio(ReaderContext context, std::shared_ptr<engine::CaptureSender> sender, platform::PipeReader pipe);

}  // namespace audio_sources

// Owned by the source-control worker and used on its thread only.
class ListenSourceControl {
public:
    ListenSourceControl(std::filesystem::path audio_host, std::uint32_t own_pid, audio::GenerationCell selection,
                        std::shared_ptr<engine::CaptureSender> sender, std::shared_ptr<ListenSessionLink> link);
    ListenSourceControl(const ListenSourceControl&) = delete;
    ListenSourceControl& operator=(const ListenSourceControl&) = delete;
    // Makes every reader and posted effect stale, then stops the capture.
    ~ListenSourceControl();

    // Whether the source is ready; false when nothing was started (stale, Off, App).
    Result<bool, Error> start_source(std::uint64_t generation, const ListenSource& source);
    void stop_current();

    const std::shared_ptr<std::atomic<bool>>& capture_ended() const { return capture_ended_; }
    // Called when the status or the capture's end may have changed, from the thread that saw it.
    void on_change(std::function<void()> listener) { changed_->set(std::move(listener)); }
    const MeetingBusFollower* follower() const { return follower_ ? &*follower_ : nullptr; }
    std::optional<engine::CaptureStatus> status() const;
    // The running child's process id (tests).
    std::optional<std::uint32_t> child_pid() const;

private:
    std::filesystem::path audio_host_;
    std::uint32_t own_pid_;
    audio::GenerationCell selection_;
    std::shared_ptr<engine::CaptureSender> sender_;
    std::shared_ptr<ListenSessionLink> link_;
    std::shared_ptr<std::atomic<bool>> capture_ended_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<audio::ChangeHook> changed_ = std::make_shared<audio::ChangeHook>();
    std::optional<platform::ChildProcess> child_;
    std::optional<MeetingBusFollower> follower_;
};

}  // namespace vokari::devices
