#include "vokari/audio/monitor.hpp"

#include <algorithm>
#include <cmath>
#include <limits>


namespace vokari::audio {

SpeakMonitor::SpeakMonitor(GenerationCell speak_generation, bool enabled, std::uint8_t volume)
    : queue_(PlaybackQueue::create(kQueueCapacity, 1000, 1000)),
      speak_generation_(std::move(speak_generation)),
      state_(enabled ? 1 : 0),
      volume_(std::min<std::uint32_t>(volume, 100)) {}

SpeakMonitor::~SpeakMonitor() = default;

std::shared_ptr<SpeakMonitor> SpeakMonitor::create(GenerationCell speak_generation, bool enabled, std::uint8_t volume) {
    return std::shared_ptr<SpeakMonitor>(new SpeakMonitor(std::move(speak_generation), enabled, volume));
}

// Under "monitor control". The enabled bit reads 0 while the queue is cleared, so no reader
// takes a half-changed monitor for live.
void SpeakMonitor::bump(bool enabled) {
    const std::uint64_t next = (state_.load(std::memory_order_acquire) & ~std::uint64_t{1}) + 2;
    state_.store(next, std::memory_order_release);
    queue_->clear();
    last_generation_.store(0, std::memory_order_release);
    state_.store(next | (enabled ? 1 : 0), std::memory_order_release);
}

// A change that failed half-way leaves nothing a later change cannot redo, so a poisoned lock
// is simply taken over.
void SpeakMonitor::reset() {
    auto guard = control_.lock();
    bump((state_.load(std::memory_order_acquire) & 1) != 0);
}

void SpeakMonitor::set_volume(std::uint8_t volume) {
    const std::uint32_t v = std::min<std::uint32_t>(volume, 100);
    auto guard = control_.lock();
    const std::uint32_t old = volume_.exchange(v, std::memory_order_acq_rel);
    if (v != old && (v == 0 || old == 0)) bump((state_.load(std::memory_order_acquire) & 1) != 0);
}

void SpeakMonitor::set_enabled(bool enabled) {
    auto guard = control_.lock();
    if (((state_.load(std::memory_order_acquire) & 1) != 0) != enabled) bump(enabled);
}

void SpeakMonitor::set_output_format(std::uint32_t rate, std::uint16_t channels) {
    auto guard = control_.lock();
    const std::uint64_t old = state_.fetch_and(~std::uint64_t{1}, std::memory_order_acq_rel);
    queue_->set_output_format(rate, channels);
    bump((old & 1) != 0);
}

void SpeakMonitor::set_running(bool running) {
    running_.store(running, std::memory_order_release);
    if (!running) reset();
}

bool SpeakMonitor::live_with(std::uint64_t state) const {
    return (state & 1) != 0 && running() && (volume() & 0xFF) != 0;
}

SpeakMonitor::Audibility SpeakMonitor::is_audible() const {
    const std::uint64_t s = state();
    return {live_with(s), s};
}

bool SpeakMonitor::is_active_for(std::uint64_t speak_generation, std::uint64_t state) const {
    const std::uint64_t s = this->state();
    return live_with(s) && s == state && holds(speak_generation_, speak_generation);
}

std::pair<SpeakMonitorFeed, async::Receiver<MonitorFeedMessage>> SpeakMonitor::feed_channel(
    const std::shared_ptr<SpeakMonitor>& monitor) {
    auto [sender, receiver] = async::make_channel<MonitorFeedMessage>(8);
    return {SpeakMonitorFeed(monitor, std::move(sender)), std::move(receiver)};
}

std::optional<std::uint64_t> SpeakMonitorFeed::accepting_state(std::uint64_t speak_generation) const {
    const SpeakMonitor& m = *monitor_;
    const std::uint64_t s = m.state();
    if ((s & 1) == 0 || !m.running() || (m.volume() & 0xFF) == 0) return std::nullopt;
    if (m.state() != s || !m.running() || (m.volume() & 0xFF) == 0) return std::nullopt;
    if (!holds(m.generation_counter(), speak_generation)) return std::nullopt;
    return s;
}

void SpeakMonitorFeed::send_samples(std::uint64_t speak_generation, std::uint32_t rate,
                                    std::span<const std::int16_t> samples) {
    const auto s = accepting_state(speak_generation);
    if (!s) return;
    if (rate < 8000 || rate > 192000 || samples.empty()) return;
    MonitorFeedMessage message{MonitorFeedMessage::Kind::Samples,
                               std::vector<std::int16_t>(samples.begin(), samples.end()), speak_generation, *s, rate};
    if (sender_.try_send(message) != async::TrySend::Sent) monitor_->reset();
}

void SpeakMonitorFeed::send_end(std::uint64_t speak_generation) {
    const auto s = accepting_state(speak_generation);
    if (!s) return;
    MonitorFeedMessage message{MonitorFeedMessage::Kind::End, {}, speak_generation, *s, 0};
    if (sender_.try_send(message) != async::TrySend::Sent) monitor_->reset();
}

MonitorMixer::MonitorMixer(std::shared_ptr<SpeakMonitor> monitor, std::uint32_t rate)
    : mode_(Mode::Idle), monitor_(std::move(monitor)) {
    const float r = static_cast<float>(rate == 0 ? 1 : rate);
    step_ = 1.0f / std::max(r * 0.01f, 1.0f);
}

bool MonitorMixer::matches(std::uint64_t state, std::uint64_t generation) const {
    return monitor_->is_active_for(generation, state);
}

void MonitorMixer::mix_into(float* buffer, std::uint64_t frames, std::uint64_t channels) {
    if (mode_ == Mode::None || !monitor_) return;
    const SpeakMonitor& m = *monitor_;
    const std::uint64_t s = m.state();
    const std::uint64_t t = m.last_generation();
    const bool live = (s & 1) != 0 && m.running() && (m.volume() & 0xFF) != 0;
    if (!live) {
        if (mode_ != Mode::Idle) {
            gain_ = 0.0f;
            mode_ = Mode::Idle;
            seen_state_ = s;
        }
        return;
    }
    if (mode_ != Mode::Mixing || s != seen_state_) {
        gain_ = 0.0f;
        mode_ = Mode::Mixing;
        seen_state_ = s;
    }
    if (!matches(s, t) || frames == 0) return;
    const float volume = static_cast<float>(m.volume() & 0xFF) / 100.0f;
    const float target = volume * volume;
    const std::uint64_t n = channels == 0 ? 1 : channels;
    for (std::uint64_t start = 0; start < frames; start += scratch_.size()) {
        const std::uint64_t count = std::min<std::uint64_t>(scratch_.size(), frames - start);
        m.queue()->render_into(scratch_.data(), count, 1);
        if (!matches(s, t)) return;
        for (std::uint64_t i = 0; i < count; ++i) {
            gain_ += std::min(std::max(target - gain_, -step_), step_);
            const float v = scratch_[i];
            if (!std::isfinite(v) || std::fabs(v) < 1e-7f || gain_ == 0.0f) continue;
            float o = v * gain_;
            if (!std::isfinite(o)) continue;
            float* frame = buffer + (start + i) * n;
            float headroom = std::numeric_limits<float>::infinity();
            bool finite = true;
            for (std::uint64_t c = 0; c < n; ++c) {
                const float y = frame[c];
                if (!std::isfinite(y)) {
                    finite = false;
                    break;
                }
                headroom = std::min(headroom, o > 0.0f ? 1.0f - y : 1.0f + y);
            }
            if (!finite) continue;
            if (headroom < 0.0f) headroom = 0.0f;
            if (headroom == 0.0f) continue;
            const float knee = 0.8f * headroom;
            const float a = std::fabs(o);
            if (a > knee) {
                const float soft = 0.2f * headroom;
                o = std::copysign(knee + soft * std::tanh((a - knee) / soft), o);
            }
            if (o != 0.0f) {
                for (std::uint64_t c = 0; c < n; ++c) frame[c] += o;
            }
        }
    }
}

}  // namespace vokari::audio
