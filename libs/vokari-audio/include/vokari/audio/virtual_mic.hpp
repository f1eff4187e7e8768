#pragma once
// The virtual microphone follower: the thread "vokari-virtual-mic-follow" keeps an output stream
// open on the speak cable's render endpoint, playing the virtual-microphone queue; it detaches
// the queue while no endpoint is there, reopens it when the devices or the stream tell of a
// change (within one interval where no news comes) and publishes its state.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "vokari/audio/change_hook.hpp"
#include "vokari/audio/controller.hpp"
#include "vokari/audio/device_news.hpp"
#include "vokari/audio/device_fault.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/core/result.hpp"

namespace vokari::audio {

struct VirtualMicStatus {
    // The failure with its code, which the window words its line by (DeviceFault::of); its
    // fault_text is what the logs print.
    std::optional<Error> error;
    std::uint64_t lost_count = 0;
    std::uint64_t version = 0;
    std::uint32_t rate = 0;
    bool ready = false;
};

class VirtualMicStatusHolder {
public:
    VirtualMicStatus snapshot() const {
        std::lock_guard lock(mutex_);
        return status_;
    }
    // Merges a new record: counts a loss, and prints and stores the record when it differs from
    // the held one (a loss always does).
    void publish(VirtualMicStatus record, bool lost);
    ChangeHook changed;

private:
    mutable std::mutex mutex_;
    VirtualMicStatus status_;
};

// A stop flag whose waits end as soon as it is set, or at news; news told before a wait is kept
// for it.
class StopSignal {
public:
    void request() {
        {
            std::lock_guard lock(mutex_);
            set_ = true;
        }
        wake_.notify_all();
    }
    void tell() {
        {
            std::lock_guard lock(mutex_);
            news_ = true;
        }
        wake_.notify_all();
    }
    bool requested() const {
        std::lock_guard lock(mutex_);
        return set_;
    }
    // Waits up to `d` (without end when empty); true when stop was requested.
    bool wait_for(std::optional<std::chrono::milliseconds> d) {
        std::unique_lock lock(mutex_);
        const auto woken = [&] { return set_ || news_; };
        if (d) wake_.wait_for(lock, *d, woken);
        else wake_.wait(lock, woken);
        news_ = false;
        return set_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool set_ = false;
    bool news_ = false;
};

// The follower's one-time start-up signal; releasing it unsent tells the starter that the
// thread ended before it was ready.
class StartupSignal {
public:
    struct State {
        std::mutex mutex;
        std::condition_variable ready;
        bool done = false;
        bool signalled = false;
    };
    explicit StartupSignal(std::shared_ptr<State> s) : state_(std::move(s)) {}
    StartupSignal(StartupSignal&&) noexcept = default;
    StartupSignal& operator=(StartupSignal&&) = delete;
    ~StartupSignal() { finish(false); }
    void send() { finish(true); }

private:
    void finish(bool signalled) {
        if (!state_) return;
        {
            std::lock_guard lock(state_->mutex);
            state_->done = true;
            state_->signalled = signalled;
        }
        state_->ready.notify_all();
        state_.reset();
    }
    std::shared_ptr<State> state_;
};

struct OpenedOutput {
    AudioStream stream;
    std::uint32_t rate = 0;
    // Whether what the stream plays into is still whole: a cable whose other end (the one the
    // meeting records) went plays into nothing while the stream runs on. Empty: nothing to check.
    std::function<bool()> whole;
};

// Opens the speak cable's render endpoint playing the queue. The device code provides the real
// lookup; `output_device_opener` opens one fixed device.
using SpeakCableOpener = std::function<Result<OpenedOutput, Error>(const std::shared_ptr<PlaybackQueue>&)>;

SpeakCableOpener output_device_opener(AudioController controller, DeviceSelection selection);

struct VirtualMicContext {
    std::optional<StartupSignal> startup;
    // How often it looks again when no news comes.
    std::chrono::milliseconds interval{750};
    // What wakes it when a device or the cable routes change; with it, it sleeps between news.
    DeviceNews news;
    std::shared_ptr<PlaybackQueue> queue;
    std::shared_ptr<VirtualMicStatusHolder> status;
    std::shared_ptr<StopSignal> stop;
    SpeakCableOpener open_speak_cable_output;
};

namespace playback {

// The body of "vokari-virtual-mic-follow"; returns once the stop flag is seen.
void follow_virtual_mic(VirtualMicContext context, std::shared_ptr<PlaybackQueue> queue);

}  // namespace playback

// Starts the follower thread and waits for its first pass; stops and joins it when released.
class VirtualMicFollower {
public:
    static Result<VirtualMicFollower, Error> spawn(SpeakCableOpener opener, std::shared_ptr<PlaybackQueue> queue,
                                                   std::chrono::milliseconds interval = std::chrono::milliseconds(750),
                                                   DeviceNews news = sound_server_news());
    VirtualMicFollower(VirtualMicFollower&&) noexcept = default;
    VirtualMicFollower& operator=(VirtualMicFollower&&) = delete;
    ~VirtualMicFollower() { stop(); }

    VirtualMicStatus status() const { return status_->snapshot(); }
    // Called from the follower's thread after each published change.
    void on_change(std::function<void()> listener) { status_->changed.set(std::move(listener)); }
    void stop();

private:
    VirtualMicFollower(std::shared_ptr<VirtualMicStatusHolder> status, std::shared_ptr<StopSignal> stop, std::thread t)
        : status_(std::move(status)), stop_(std::move(stop)), thread_(std::move(t)) {}
    std::shared_ptr<VirtualMicStatusHolder> status_;
    std::shared_ptr<StopSignal> stop_;
    std::thread thread_;
};

}  // namespace vokari::audio
