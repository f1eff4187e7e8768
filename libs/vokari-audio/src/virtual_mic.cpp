/*
 * Keeps the playback queue attached to a virtual microphone output from a background thread,
 * reopening the output whenever it is lost. VirtualMicFollower::spawn starts the thread and waits
 * for its first opening attempt; follow_virtual_mic then loops over check, open, publish and sleep
 * until stop is requested. The loop and the follower share the status holder and the stop signal,
 * which also wakes the loop for device news and for a stream's end.
 */
#include "vokari/audio/error.hpp"

#include "log_line.hpp"
#include "thread_start.hpp"
#include "vokari/audio/stream_end.hpp"
#include "vokari/audio/virtual_mic.hpp"
#include "vokari/core/quote.hpp"

namespace vokari::audio {

void VirtualMicStatusHolder::publish(VirtualMicStatus record, bool lost) {
    {
        std::lock_guard lock(mutex_);
        // The caller's lost_count and version are overwritten here, so the loop passes zeros for
        // them. From lost_count 1 and version 3, a loss stores 2 and 4.
        record.lost_count = status_.lost_count + (lost ? 1 : 0);
        record.version = status_.version;
        // Retries that fail with the same error end here, without a new version, log line or
        // wake-up; a loss is published even if nothing else differs.
        if (!lost && record.ready == status_.ready && record.rate == status_.rate && record.error == status_.error)
            return;
        record.version += 1;
        detail::log_line(std::string("VOKARI_VIRTUAL_MIC ready=") + (record.ready ? "true" : "false") +
                         " rate=" + std::to_string(record.rate) + " error=" + debug_option(logged_fault(record.error)));
        status_ = std::move(record);
    }
    changed.tell();
}

SpeakCableOpener output_device_opener(AudioController controller, DeviceSelection selection) {
    return [controller = std::move(controller),
            selection = std::move(selection)](const std::shared_ptr<PlaybackQueue>& queue)
               -> Result<OpenedOutput, Error> {
        auto stream = controller.request_output(selection, queue);
        if (!stream) return Err(std::move(stream).error());
        // Read before the stream is moved out on the next line.
        const std::uint32_t rate = stream->rate();
        return OpenedOutput{std::move(stream).value(), rate};
    };
}

namespace playback {

void follow_virtual_mic(VirtualMicContext context, std::shared_ptr<PlaybackQueue> queue) {
    std::optional<AudioStream> held;
    std::function<bool()> whole;
    const std::shared_ptr<void> news = context.news ? context.news([stop = context.stop] { stop->tell(); }) : nullptr;
    // With a subscription there is no polling interval; without one, the loop retries at each
    // interval.
    const auto interval = news ? std::nullopt : std::optional(context.interval);
    for (;;) {
        if (context.stop->requested()) break;
        // An opener that gives no whole check, as output_device_opener does, leaves only has_ended
        // to detect a loss.
        if (held && (held->has_ended() || (whole && !whole()))) {
            held.reset();
            whole = nullptr;
            context.queue->detach_output();
            context.status->publish(
                {reconnecting("virtual microphone endpoint lost; reconnecting"), 0, 0, 0, false}, true);
        }
        // Also reached in the pass that found a loss, so the first reopening is tried at once.
        if (!held) {
            auto opened = context.open_speak_cable_output(queue);
            if (!opened) {
                context.queue->detach_output();
                context.status->publish({opened.error(), 0, 0, 0, false}, false);
            } else {
                const std::uint32_t rate = opened->rate;
                held.emplace(std::move(opened->stream));
                tell_at_end(*held, [stop = context.stop] { stop->tell(); });
                whole = std::move(opened->whole);
                context.status->publish({std::nullopt, 0, 0, rate, true}, false);
            }
        }
        // Sent once, after the first attempt even if it failed: spawn succeeds without a device,
        // and the status carries the error.
        if (context.startup) {
            context.startup->send();
            context.startup.reset();
        }
        context.stop->wait_for(interval);
    }
    // Closes the stream; the queue stays attached.
    held.reset();
}

}  // namespace playback

Result<VirtualMicFollower, Error> VirtualMicFollower::spawn(SpeakCableOpener opener,
                                                            std::shared_ptr<PlaybackQueue> queue,
                                                            std::chrono::milliseconds interval, DeviceNews news) {
    auto latch = std::make_shared<StartupSignal::State>();
    auto status = std::make_shared<VirtualMicStatusHolder>();
    auto stop = std::make_shared<StopSignal>();
    VirtualMicContext context{StartupSignal(latch), interval, std::move(news), queue, status, stop, std::move(opener)};
    auto thread = detail::start_thread("vokari-virtual-mic-follow",
                                       [context = std::move(context), queue = std::move(queue)]() mutable {
                                           playback::follow_virtual_mic(std::move(context), std::move(queue));
                                       });
    if (!thread) return Err(with_context("virtual microphone monitor: ", std::move(thread).error()));
    std::unique_lock lock(latch->mutex);
    latch->ready.wait(lock, [&] { return latch->done; });
    // Done without a signal means the thread ended before its first attempt finished. The lock is
    // released before the join so that the thread cannot block on it.
    if (!latch->signalled) {
        lock.unlock();
        thread->join();
        return Err(ErrorCode::AudioThreadStart, "virtual microphone monitor exited during initialization");
    }
    return VirtualMicFollower(std::move(status), std::move(stop), std::move(thread).value());
}

void VirtualMicFollower::stop() {
    if (stop_) stop_->request();
    if (thread_.joinable()) {
        // A thread cannot join itself, so a stop from the follower's own thread detaches it; the
        // loop still ends through the stop signal it shares.
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }
}

}  // namespace vokari::audio
