#pragma once
// "vokari-source-control": applies listen-source requests one at a time, only while they are the
// current selection, and publishes what came of them.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "devices/host_capture.hpp"
#include "devices/listen_source.hpp"
#include "vokari/audio/change_hook.hpp"
#include "vokari/audio/device_fault.hpp"
#include "vokari/audio/generation.hpp"
#include "vokari/core/error_code.hpp"
#include "vokari/core/result.hpp"
#include "vokari/engine/capture_sender.hpp"

namespace vokari::wiring {

struct SourceStatus {
    devices::ListenSource source;
    // The failure with its code, which the window decides on and words the device's line by
    // (DeviceFault::of); its fault_text is what the logs print. A capture that ended by itself
    // is ListenCaptureInterrupted.
    std::optional<Error> error;
    std::uint64_t selection = 0;
    std::uint64_t revision = 0;
    bool ready = false;
};

class ListenSourceState {
public:
    // Drops a state of an older selection or one equal to the stored one; else stores it with the
    // next revision and writes a VOKARI_SOURCE_STATE line.
    void publish(const audio::GenerationCell& selection, SourceStatus next);
    SourceStatus snapshot() const;
    audio::ChangeHook changed;

private:
    mutable std::mutex mutex_;
    SourceStatus status_;
};

// What the thread drives: the device code's capture control by default.
struct SourceCapture {
    // Starts the source under a selection; its readiness, or the failure.
    std::function<Result<bool, Error>(std::uint64_t generation, const devices::ListenSource&)> apply;
    // The running capture's own report, if any.
    std::function<std::optional<engine::CaptureStatus>()> status;
    // Whether the running capture ended by itself.
    std::function<bool()> ended;
    // Sets who is told when the status or the end may have changed; without it the thread looks
    // again every `wait`.
    std::function<void(std::function<void()>)> watch;
    // Releasing it stops a running capture; runs on the thread at its end.
    std::shared_ptr<void> owner;
};

class ListenSourceControl {
public:
    // Starts the thread with the saved source as the first request and waits for its first pass.
    // `make_capture` runs on the thread with the selection counter.
    // The device code's capture: the audio host run for this process, feeding the listen capture.
    static std::function<SourceCapture(audio::GenerationCell)> device_capture(
        std::filesystem::path audio_host, std::uint32_t own_pid, std::shared_ptr<engine::CaptureSender> sender,
        std::shared_ptr<devices::ListenSessionLink> link);

    static Result<std::shared_ptr<ListenSourceControl>, Error> start(
        devices::ListenSource first, std::function<SourceCapture(audio::GenerationCell selection)> make_capture,
        std::chrono::milliseconds wait = std::chrono::milliseconds(50));
    ~ListenSourceControl();
    ListenSourceControl(const ListenSourceControl&) = delete;
    ListenSourceControl& operator=(const ListenSourceControl&) = delete;

    // A new selection: raises the generation, publishes it as not ready, and queues it.
    void request(devices::ListenSource source);
    SourceStatus snapshot() const { return state_->snapshot(); }
    // Called after each published change, from the thread that made it.
    void on_change(std::function<void()> listener) { state_->changed.set(std::move(listener)); }
    const audio::GenerationCell& selection() const { return selection_; }
    void stop();

private:
    struct Requests {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::pair<devices::ListenSource, std::uint64_t>> queue;
        bool stop = false;
        bool news = false;  // the capture told of a change
    };
    ListenSourceControl() = default;
    static void run(std::shared_ptr<Requests> requests, std::shared_ptr<ListenSourceState> state,
                    audio::GenerationCell selection, SourceCapture capture, std::chrono::milliseconds wait,
                    const std::function<void()>& first_pass_done);

    std::shared_ptr<Requests> requests_ = std::make_shared<Requests>();
    std::shared_ptr<ListenSourceState> state_ = std::make_shared<ListenSourceState>();
    audio::GenerationCell selection_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::thread thread_;
};

}  // namespace vokari::wiring
