/*
 * Opens the listen output, builds a player for the clip and feeds the playback queue from a
 * guarded thread. start_reference_preview gets the device, its latency and the player before it
 * starts the thread, so a failure there is returned directly; later ones appear as end_reason in
 * the state. The thread and the ReferencePreview handle share the stop flag, the mutex and the
 * state, while the stream and player are used by the thread alone.
 */
#include "devices/reference_preview.hpp"

#include <cmath>
#include <system_error>

#include "vokari/audio/playback.hpp"
#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/log.hpp"

namespace vokari::devices {

namespace {

constexpr std::size_t kPreviewQueueSamples = 384000;

struct PreviewRun {
    AudioStream stream;
    audio::ReferencePlayer player;
    std::chrono::nanoseconds tail;
    std::shared_ptr<std::atomic<bool>> stop;
    std::shared_ptr<audio::PlaybackQueue> queue;
    std::shared_ptr<std::mutex> mutex;
    std::shared_ptr<ReferencePreviewState> state;
    PreviewTiming timing;
};

void run_reference_preview(PreviewRun& r) {
    using Clock = std::chrono::steady_clock;
    auto progress_at = Clock::now();
    std::optional<Clock::time_point> idle_since;
    std::uint64_t last_rendered = 0;
    std::optional<ErrorCode> reason;
    for (;;) {
        if (r.stop->load()) break;
        if (r.stream.has_ended()) {
            reason = ErrorCode::PreviewOutputEnded;
            break;
        }
        const audio::PumpStatus pumped = r.player.pump(*r.queue);
        // A progress of 2 is a failure and 1 means that something moved; other values count as no
        // progress.
        if (pumped.progress == 2) {
            reason = ErrorCode::PreviewPlayerFailed;
            break;
        }
        const bool progress = pumped.progress == 1;
        const std::uint64_t rendered = r.stream.status()->played_frames.load();
        // Either sign of life restarts the stall clock: the device may play on while the pump has
        // nothing to push, and the pump may push before the device has played. Only when both rest
        // for longer than stall_limit is it a stall.
        if (rendered != last_rendered || progress) {
            progress_at = Clock::now();
            last_rendered = rendered;
        }
        {
            std::lock_guard lock(*r.mutex);
            r.state->rendered_frames = rendered;
            r.state->pushed_samples = r.player.pushed_total();
        }
        // An empty queue does not mean the clip has been heard, since the device still holds
        // samples; the loop waits out `tail` first. The stall test is not reached during that
        // wait.
        if (pumped.done && r.queue->is_idle()) {
            if (!idle_since) idle_since = Clock::now();
            if (Clock::now() - *idle_since >= r.tail) break;
        } else if (Clock::now() - progress_at > r.timing.stall_limit) {
            reason = ErrorCode::PreviewStalled;
            break;
        }
        // Sleeps only when nothing was pushed, so filling the queue is not slowed down.
        if (!progress) std::this_thread::sleep_for(r.timing.idle_sleep);
    }
    // The stream is let go before its queue is emptied, and both before `playing` turns false.
    r.stream.release();
    r.queue->clear();
    // One lock covers both writes, so a reader that sees this end also sees its reason. The reason
    // stays empty when the clip played out or the owner stopped it.
    std::lock_guard lock(*r.mutex);
    r.state->playing = false;
    r.state->end_reason = reason;
}

}  // namespace

Result<ReferencePreview> start_reference_preview(std::shared_ptr<const audio::ReferenceClip> clip,
                                                               const std::string& preference, PreviewTiming timing) {
    auto device = resolve_physical_output(preference);
    if (!device) return Err(Error(ErrorCode::PreviewOutputUnavailable));
    auto queue = playback_queue_with_default_buffering(kPreviewQueueSamples);
    auto opened = open_physical_output(device->id, queue, nullptr);
    if (!opened) return Err(Error(ErrorCode::PreviewOutputUnavailable));
    const std::uint32_t rate = opened->rate;
    queue->override_buffer_target(0);
    auto latency = audio::AudioController::output_latency(opened->stream);
    if (!latency) return Err(Error(ErrorCode::PreviewLatencyUnavailable));
    // A rate of 0 is taken as 1 to keep the quotient finite for llround. A latency of 2400 frames
    // at 48000 gives 0.05 s, so with the 50 ms margin the tail is 100 ms.
    const double seconds = static_cast<double>(*latency) / static_cast<double>(rate == 0 ? 1 : rate);
    const auto tail = std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(seconds * 1e9))) +
                      std::chrono::milliseconds(50);
    auto player = audio::ReferencePlayer::create(std::move(clip), rate);
    if (!player) return Err(Error(ErrorCode::PreviewPlayerFailed));

    ReferencePreview preview;
    preview.stop_ = std::make_shared<std::atomic<bool>>(false);
    preview.mutex_ = std::make_shared<std::mutex>();
    preview.state_ = std::make_shared<ReferencePreviewState>();
    preview.state_->sample_rate = rate;
    // Both functions given to the thread hold `run`, so the stream and player live on after this
    // function returns.
    auto run = std::make_shared<PreviewRun>(PreviewRun{std::move(opened->stream), std::move(*player), tail, preview.stop_,
                                                       queue, preview.mutex_, preview.state_, timing});
    try {
        preview.thread_ = spawn_guarded(
            "vokari-reference-preview", [run] { run_reference_preview(*run); },
            [run](const std::string& text) {
                // A run cut short by an exception skips its closing lines, so `playing` is cleared
                // here; a reader waiting for the end would otherwise wait forever.
                log::err("vokari-reference-preview exited: " + text);
                std::lock_guard lock(*run->mutex);
                run->state->playing = false;
            });
    } catch (const std::system_error&) {
        return Err(Error(ErrorCode::PreviewThreadFailed));
    }
    return preview;
}

ReferencePreview::~ReferencePreview() {
    // A handle that was moved from has a null flag and no thread, so nothing happens. Otherwise
    // the loop sees the flag at the start of its next pass.
    if (stop_) stop_->store(true);
    if (thread_.joinable()) thread_.join();
}

ReferencePreviewState ReferencePreview::snapshot() const {
    // Must not be called on a handle that was moved from, whose mutex pointer is null.
    std::lock_guard lock(*mutex_);
    return *state_;
}

}  // namespace vokari::devices
