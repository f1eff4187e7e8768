#pragma once
// What a test sound server's sink played, read from its monitor, and the share of a tone in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "vokari/audio/controller.hpp"
#include "vokari/peers/tone_meter.hpp"

namespace vokari::venue::test {

// Everything one sink's monitor played, as 16-bit mono.
class SinkRecording {
public:
    SinkRecording(const audio::AudioController& controller, const std::string& monitor) {
        auto stream = controller.request(audio::DeviceSelection::id(monitor), audio::DeviceDirection::Input,
                                         [this](audio::CaptureBlock b) { append(b); }, nullptr, nullptr);
        EXPECT_TRUE(stream) << monitor << ": " << (stream ? "" : stream.error().message);
        if (stream) stream_.emplace(std::move(stream).value());
    }
    ~SinkRecording() {
        if (stream_) stream_->release();
    }
    // Measured on a copy: the recording's callback must never wait for a measurement.
    peers::ToneReading tone(double hz) const {
        std::vector<std::int16_t> copy;
        double rate = 0;
        {
            std::lock_guard lock(mutex_);
            copy = samples_;
            rate = rate_;
        }
        // Only the stretches that sound count: the silence around the speech would dilute it. Each
        // 20 ms stretch is measured on its own: a starved server plays the tone with gaps, and
        // pieces joined out of phase would cancel in one measurement over them all.
        const auto stretch = static_cast<std::size_t>(rate / 50);
        double tone_energy = 0, sounding_energy = 0;
        for (std::size_t i = 0; stretch && i + stretch <= copy.size(); i += stretch) {
            const auto reading = peers::read_tone(copy.data() + i, stretch, hz, rate);
            const double energy = reading.mean_energy * static_cast<double>(stretch);
            if (std::sqrt(reading.mean_energy) * 32768 <= 300) continue;
            tone_energy += reading.share * energy;
            sounding_energy += energy;
        }
        if (sounding_energy <= 0) return {};
        return {sounding_energy / static_cast<double>(copy.size()), tone_energy / sounding_energy};
    }

private:
    void append(const audio::CaptureBlock& b) {
        std::lock_guard lock(mutex_);
        const std::size_t channels = std::max<std::size_t>(1, b.channels);
        rate_ = b.rate ? b.rate : rate_;
        for (std::size_t i = 0; i < b.samples.size(); i += channels) {
            samples_.push_back(static_cast<std::int16_t>(std::clamp(b.samples[i], -1.0f, 1.0f) * 32767));
        }
    }
    mutable std::mutex mutex_;
    std::vector<std::int16_t> samples_;
    double rate_ = 48000;
    std::optional<audio::AudioStream> stream_;
};

// The two test speakers a two-output venue plays on, each recorded from its monitor.
struct TwoSpeakers {
    std::optional<audio::AudioController> sound{[] {
        auto started = audio::AudioController::start();
        EXPECT_TRUE(started);
        return started ? std::optional<audio::AudioController>(std::move(started).value()) : std::nullopt;
    }()};
    SinkRecording a{*sound, "headset_a.monitor"};
    SinkRecording b{*sound, "headset_b.monitor"};
};

}  // namespace vokari::venue::test
