#include "vokari/rtc_desktop/rtc_output.hpp"

#include <algorithm>
#include <limits>

#include "vokari/core/log.hpp"

namespace vokari::rtc_desktop {
namespace {

constexpr std::uint32_t kBlockFrames = VOKARI_RTC_BLOCK_FRAMES;

bool permit_valid(const audio::LeaseTicket& permit) { return permit.is_current(audio::MonoClock::now()); }

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

std::uint64_t RtcPlayback::render(float* out, std::uint64_t length, std::uint64_t channels) {
    std::fill(out, out + length, 0.0f);
    if (channels == 0 || length % channels != 0 || render_ended_.load()) return 0;
    auto permit = audio::ticket_at(lease_, audio::MonoClock::now());
    if (!permit) return 0;
    const std::uint64_t frames = length / channels;
    std::int16_t scratch[2 * rtc_playback::kMaxReadFrames];
    std::uint64_t read = 0;
    std::uint64_t nonzero = 0;
    bool failed = false;
    while (read < frames) {
        const auto chunk = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames - read, rtc_playback::kMaxReadFrames));
        std::uint32_t got = 0;
        if (rtc_playback::playback_read(buffer_, scratch, chunk, &got) != rtc_playback::kDone) {
            failed = true;
            break;
        }
        for (std::uint32_t i = 0; i < got; ++i) {
            const float left = scratch[2 * i] * (1.0f / 32768.0f);
            const float right = scratch[2 * i + 1] * (1.0f / 32768.0f);
            float* frame = out + (read + i) * channels;
            frame[0] = left;
            for (std::uint64_t c = 1; c < channels; ++c) frame[c] = right;
            if (scratch[2 * i] != 0 || scratch[2 * i + 1] != 0) ++nonzero;
        }
        read += got;
        if (got < chunk) break;
    }
    if (!failed && permit->is_current(audio::MonoClock::now())) {
        rendered_frames_.fetch_add(read);
        nonzero_rendered_frames_.fetch_add(nonzero);
        return read;
    }
    std::fill(out, out + length, 0.0f);
    if (read > 0 || failed) render_ended_.store(true);
    return 0;
}

std::optional<std::uint64_t> RtcPlayback::buffered_ms() {
    if (render_ended_.load()) return std::nullopt;
    rtc_playback::PlaybackStats stats;
    if (rtc_playback::playback_stats(buffer_, &stats) != rtc_playback::kDone) return std::nullopt;
    if (stats.generation != generation_) return std::nullopt;
    return stats.pending_samples > std::numeric_limits<std::uint64_t>::max() / 1000
               ? std::numeric_limits<std::uint64_t>::max()
               : stats.pending_samples * 1000 / 48000;
}

PlaybackHandle::~PlaybackHandle() {
    queue_->clear_server_buffer(generation_);
    queue_->detach_renderer(generation_);
}

Result<std::shared_ptr<RtcPlayback>, Error> RtcOutput::create_playback(audio::ClientLease lease) {
    const rtc_playback::PlaybackConfig config{1, 100, 100, 200};
    rtc_playback::RtcPlaybackBuffer* buffer = nullptr;
    if (rtc_playback::playback_create(&config, lease, rtc_playback::kBoth, &buffer) != rtc_playback::kDone || !buffer) {
        return Err(Error(ErrorCode::RtcPlaybackCreate));
    }
    rtc_playback::PlaybackStats stats;
    if (rtc_playback::playback_stats(buffer, &stats) != rtc_playback::kDone) {
        rtc_playback::playback_destroy(buffer);
        return Err(Error(ErrorCode::RtcPlaybackStats));
    }
    return std::make_shared<RtcPlayback>(std::move(lease), buffer, stats.generation);
}

Result<std::unique_ptr<PlaybackHandle>, Error> RtcOutput::attach_renderer(
    const std::shared_ptr<RtcPlayback>& playback, const std::shared_ptr<audio::PlaybackQueue>& queue) {
    auto format = queue->output_format();
    if (!format) return Err(Error(ErrorCode::RtcOutputUnavailable));
    if (format->rate != 48000) return Err(Error(ErrorCode::RtcOutputRequires48k));
    const std::uint64_t generation = format->generation;
    auto attached = queue->attach_renderer(generation, playback);
    if (!attached) return Err(Error(ErrorCode::RtcRendererAttach, attached.error().message));
    return std::make_unique<PlaybackHandle>(queue, generation);
}

Result<std::uint32_t, Error> RtcOutput::enqueue_playback(const RtcPlayback& playback,
                                                               const audio::LeaseTicket& permit,
                                                               const std::int16_t* samples, std::uint32_t count) {
    if (!permit_valid(permit)) return Err(Error(ErrorCode::RtcPlaybackRevoked));
    auto now = audio::ticket_at(playback.lease(), audio::MonoClock::now());
    if (!now || !(*now == permit)) return Err(Error(ErrorCode::RtcPlaybackRevoked));
    std::uint32_t taken = 0;
    if (rtc_playback::playback_write(playback.buffer(), samples, count, playback.generation(), &taken) !=
        rtc_playback::kDone) {
        return Err(Error(ErrorCode::RtcPlaybackEnqueue));
    }
    return taken;
}

Result<void, Error> RtcOutput::push_block(const VokariRtcBlock& block, const audio::LeaseTicket& permit) {
    if (block.sample_rate != 48000 || block.channels != 1 || block.frames != kBlockFrames) {
        return Err(Error(ErrorCode::RtcDecodeFormat));
    }
    if (!permit_valid(permit)) return Err(Error(ErrorCode::RtcOutputRevoked));
    if (pending_.size() >= kPendingBlocks) {
        dropped_output_frames_ = saturating_add(dropped_output_frames_, kBlockFrames - pending_.front().written);
        dropped_blocks_ = saturating_add(dropped_blocks_, 1);
        pending_.pop_front();
        if (log::power_of_two(dropped_blocks_)) {
            log::err(std::string("VOKARI_RTC_QUALITY direction=") +
                     (direction_ == OutputDirection::Speak ? "Speak" : "Listen") +
                     " dropped_output_frames=" + std::to_string(dropped_output_frames_));
        }
    }
    if (monitor_) {
        if (auto fed = feed_monitor(block, permit); !fed) return fed;
    }
    decoded_frames_ += kBlockFrames;
    if (std::any_of(block.pcm, block.pcm + kBlockFrames, [](std::int16_t s) { return s != 0; })) {
        nonzero_frames_ += kBlockFrames;
    }
    pending_.push_back(PendingBlock{permit, block, 0});
    return {};
}

Result<void, Error> RtcOutput::flush_pending() {
    while (!pending_.empty()) {
        auto& oldest = pending_.front();
        if (!permit_valid(oldest.permit)) return Err(Error(ErrorCode::RtcOutputRevoked));
        auto taken = enqueue_playback(*playback_, oldest.permit, oldest.block.pcm + oldest.written,
                                      kBlockFrames - oldest.written);
        if (!taken) return Err(taken.error());
        if (*taken == 0) return {};
        oldest.written += *taken;
        if (oldest.written == kBlockFrames) pending_.pop_front();
    }
    return {};
}

RtcOutput::~RtcOutput() { detach_monitor_playback(); }

Result<void, Error> RtcOutput::attach_monitor(std::shared_ptr<audio::SpeakMonitor> monitor, audio::ClientLease lease) {
    if (direction_ != OutputDirection::Speak) return Err(Error(ErrorCode::RtcMonitorDirection));
    detach_monitor_playback();
    monitor_.emplace(MonitorLink{std::move(monitor), std::move(lease), std::nullopt, 0, 0});
    return {};
}

void RtcOutput::detach_monitor_playback() {
    if (!monitor_ || !monitor_->attachment) return;
    auto attachment = std::move(*monitor_->attachment);
    monitor_->attachment.reset();
    monitor_->handed_frames = saturating_add(monitor_->handed_frames, attachment.playback->rendered_frames());
    monitor_->handed_nonzero_frames =
        saturating_add(monitor_->handed_nonzero_frames, attachment.playback->nonzero_rendered_frames());
    monitor_->monitor->queue()->detach_renderer(attachment.queue_generation);
}

Result<void, Error> RtcOutput::feed_monitor(const VokariRtcBlock& block, const audio::LeaseTicket& permit) {
    auto& link = *monitor_;
    audio::SpeakMonitor& monitor = *link.monitor;
    const std::uint64_t state = monitor.state();
    const bool live = (state & 1) != 0 && monitor.running() && monitor.volume() > 0 && monitor.state() == state;
    if (!live) {
        detach_monitor_playback();
        return {};
    }
    const auto& queue = monitor.queue();
    if (link.attachment &&
        (link.attachment->monitor_state != state || queue->generation() != link.attachment->queue_generation)) {
        detach_monitor_playback();
    }
    if (!link.attachment) {
        // Without a device format the monitor is not open yet; the next block tries again.
        const auto format = queue->output_format();
        if (!format) return {};
        if (format->rate != 48000) return Err(Error(ErrorCode::RtcMonitorRequires48k));
        auto playback = create_playback(link.lease);
        if (!playback) return Err(playback.error());
        queue->clear();
        const std::uint64_t generation = queue->generation();
        auto attached = queue->attach_renderer(generation, *playback);
        if (!attached) return Err(Error(ErrorCode::RtcRendererAttach, attached.error().message));
        link.attachment = MonitorLink::Attachment{*playback, state, generation};
    }
    if (monitor.state() != state) return {};
    // The monitor is mixed only for the speak direction's current generation.
    monitor.set_last_generation(monitor.generation_counter()->load());
    auto taken = enqueue_playback(*link.attachment->playback, permit, block.pcm, kBlockFrames);
    if (!taken) return Err(taken.error());
    if (*taken < kBlockFrames) {
        monitor.reset();
        detach_monitor_playback();
    }
    return {};
}

std::uint64_t RtcOutput::monitor_handed_frames() const {
    if (!monitor_) return 0;
    const std::uint64_t current = monitor_->attachment ? monitor_->attachment->playback->rendered_frames() : 0;
    return saturating_add(monitor_->handed_frames, current);
}

std::uint64_t RtcOutput::monitor_nonzero_handed_frames() const {
    if (!monitor_) return 0;
    const std::uint64_t current =
        monitor_->attachment ? monitor_->attachment->playback->nonzero_rendered_frames() : 0;
    return saturating_add(monitor_->handed_nonzero_frames, current);
}

OutputStatus RtcOutput::playback_status() const {
    OutputStatus status{decoded_frames_, nonzero_frames_, 0};
    rtc_playback::PlaybackStats stats;
    if (!playback_->render_ended() && rtc_playback::playback_stats(playback_->buffer(), &stats) == rtc_playback::kDone) {
        status.rendered_frames = playback_->rendered_frames();
    }
    return status;
}

}  // namespace vokari::rtc_desktop
