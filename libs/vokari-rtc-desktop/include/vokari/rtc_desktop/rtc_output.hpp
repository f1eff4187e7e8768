#pragma once
// The RTC output of one meeting direction: the received 10 ms blocks wait in a short pending
// queue and are written into the direction's playback buffer, which is attached as the renderer
// of the output device's queue, so the device callback pulls straight from it. Every write is
// bound to the lease permit the block was received under.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "vokari/api/output_control.hpp"
#include "vokari/api/records.hpp"
#include "vokari/audio/lease.hpp"
#include "vokari/audio/monitor.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/core/result.hpp"
#include "vokari/rtc_desktop/playback_buffer.hpp"
#include "vokari_rtc_desktop.h"

namespace vokari::rtc_desktop {

// The playback buffer shared by the output (the writer) and the device callback (the renderer).
class RtcPlayback final : public audio::PlaybackRenderer {
public:
    RtcPlayback(audio::ClientLease lease, rtc_playback::RtcPlaybackBuffer* buffer, std::uint64_t generation)
        : lease_(std::move(lease)), buffer_(buffer), generation_(generation) {}
    ~RtcPlayback() override { rtc_playback::playback_destroy(buffer_); }
    RtcPlayback(const RtcPlayback&) = delete;
    RtcPlayback& operator=(const RtcPlayback&) = delete;

    // The device callback's side: never waits, never allocates.
    std::uint64_t render(float* buffer, std::uint64_t length, std::uint64_t channels) override;
    std::optional<std::uint64_t> buffered_ms() override;

    const audio::ClientLease& lease() const { return lease_; }
    rtc_playback::RtcPlaybackBuffer* buffer() const { return buffer_; }
    std::uint64_t generation() const { return generation_; }
    std::uint64_t rendered_frames() const { return rendered_frames_.load(); }
    std::uint64_t nonzero_rendered_frames() const { return nonzero_rendered_frames_.load(); }
    bool render_ended() const { return render_ended_.load(); }

private:
    audio::ClientLease lease_;
    rtc_playback::RtcPlaybackBuffer* buffer_;
    std::uint64_t generation_;
    std::atomic<std::uint64_t> rendered_frames_{0};
    std::atomic<std::uint64_t> nonzero_rendered_frames_{0};
    std::atomic<bool> render_ended_{false};
};

// The output device's queue with the generation the renderer was attached at; dropping it
// detaches the renderer and forgets that generation's server buffer report.
class PlaybackHandle {
public:
    PlaybackHandle(std::shared_ptr<audio::PlaybackQueue> queue, std::uint64_t generation)
        : queue_(std::move(queue)), generation_(generation) {}
    ~PlaybackHandle();
    PlaybackHandle(const PlaybackHandle&) = delete;
    PlaybackHandle& operator=(const PlaybackHandle&) = delete;
    bool is_current() const { return queue_->generation() == generation_; }
    void set_server_buffer_ms(std::uint32_t ms) { queue_->record_server_buffer(generation_, ms); }

private:
    std::shared_ptr<audio::PlaybackQueue> queue_;
    std::uint64_t generation_;
};

using OutputDirection = api::Direction;

// A caption handed back by the scope check, for the caller to pass on.
struct ScopedCaption {
    std::string text;
    api::CaptionSide side = api::CaptionSide::Source;
    api::CaptionPhase phase = api::CaptionPhase::Delta;
};

struct OutputStatus {
    std::uint64_t decoded_frames = 0;
    std::uint64_t nonzero_frames = 0;
    std::uint64_t rendered_frames = 0;
};

// A speak output's feed of the ear monitor: while the monitor is live, a second playback buffer
// of the output is the renderer of the monitor's queue. Totals of released attachments are kept.
struct MonitorLink {
    std::shared_ptr<audio::SpeakMonitor> monitor;
    audio::ClientLease lease;  // the one the output's blocks are received under
    struct Attachment {
        std::shared_ptr<RtcPlayback> playback;
        std::uint64_t monitor_state = 0;     // the monitor's state word when it was made
        std::uint64_t queue_generation = 0;  // the monitor queue's generation it renders for
    };
    std::optional<Attachment> attachment;
    std::uint64_t handed_frames = 0;
    std::uint64_t handed_nonzero_frames = 0;
};

class RtcOutput {
public:
    static constexpr std::size_t kPendingBlocks = 20;

    RtcOutput(std::string run_id, std::uint64_t run_generation, std::shared_ptr<RtcPlayback> playback,
              OutputDirection direction)
        : run_id_(std::move(run_id)),
          run_generation_(run_generation),
          playback_(std::move(playback)),
          direction_(direction) {}
    ~RtcOutput();
    RtcOutput(const RtcOutput&) = delete;
    RtcOutput& operator=(const RtcOutput&) = delete;

    // A buffer of {1, 100, 100, 200} on both channels, bound to `lease`.
    static Result<std::shared_ptr<RtcPlayback>, Error> create_playback(audio::ClientLease lease);
    // Registers the playback as the 48 kHz output queue's renderer for its current generation.
    static Result<std::unique_ptr<PlaybackHandle>, Error> attach_renderer(
        const std::shared_ptr<RtcPlayback>& playback, const std::shared_ptr<audio::PlaybackQueue>& queue);
    // Writes into a buffer under the block's permit; the samples taken.
    static Result<std::uint32_t, Error> enqueue_playback(const RtcPlayback& playback,
                                                               const audio::LeaseTicket& permit,
                                                               const std::int16_t* samples, std::uint32_t count);

    // Queues one received block (dropping the oldest of 20).
    Result<void, Error> push_block(const VokariRtcBlock& block, const audio::LeaseTicket& permit);
    // Writes pending blocks in order until the buffer is full.
    Result<void, Error> flush_pending();
    OutputStatus playback_status() const;

    // A span belongs to this output when its delivery is of this run, generation and direction,
    // with policy epoch 1, and its transport epoch is 1; else RtcOutputScope.
    Result<void, Error> check_scope(const api::Span& span) const;
    // A begin is checked like a span (without the transport epoch); a caption is handed back;
    // the two ends give nothing.
    Result<std::optional<ScopedCaption>, Error> take_if_same_scope(const api::OutputControl& event) const;

    // Feeds the ear monitor from now on: RtcMonitorDirection for a listen output.
    Result<void, Error> attach_monitor(std::shared_ptr<audio::SpeakMonitor> monitor, audio::ClientLease lease);
    // Frames the monitor's buffers rendered, released attachments and the current one.
    std::uint64_t monitor_handed_frames() const;
    std::uint64_t monitor_nonzero_handed_frames() const;

    std::uint64_t dropped_output_frames() const { return dropped_output_frames_; }
    std::uint64_t dropped_blocks() const { return dropped_blocks_; }
    std::size_t pending_blocks() const { return pending_.size(); }
    const std::string& run_id() const { return run_id_; }
    std::uint64_t run_generation() const { return run_generation_; }

private:
    struct PendingBlock {
        audio::LeaseTicket permit;
        VokariRtcBlock block;
        std::uint32_t written = 0;
    };

    // Writes the block into the monitor's buffer while the monitor is live, attaching one first.
    Result<void, Error> feed_monitor(const VokariRtcBlock& block, const audio::LeaseTicket& permit);
    void detach_monitor_playback();

    std::string run_id_;
    std::uint64_t run_generation_;
    std::optional<MonitorLink> monitor_;
    std::deque<PendingBlock> pending_;
    std::shared_ptr<RtcPlayback> playback_;
    std::uint64_t decoded_frames_ = 0;
    std::uint64_t nonzero_frames_ = 0;
    std::uint64_t dropped_output_frames_ = 0;
    std::uint64_t dropped_blocks_ = 0;
    OutputDirection direction_;
};

}  // namespace vokari::rtc_desktop
