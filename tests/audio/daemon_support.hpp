#pragma once
// What the tests against the test sound server share: bounded waits on conditions, and a
// recorder that captures a sink's monitor through the audio controller.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pulse_admin.hpp"
#include "vokari/audio/controller.hpp"
#include "vokari/core/log.hpp"

namespace vokari::audio::test {

using namespace std::chrono_literals;

// Generous: the machine may be loaded and the sanitizers slow.
constexpr auto kPatience = 30s;

inline bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

#define SKIP_WITHOUT_SOUND_SERVER()                                                     \
    do {                                                                                \
        if (!::vokari::audio::test::have_sound_server()) GTEST_SKIP() << "PULSE_SERVER is not set"; \
    } while (0)

// The first channel of everything captured from one input.
class Recording {
public:
    CaptureSink sink() {
        return [this](CaptureBlock block) {
            std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < block.samples.size(); i += block.channels) samples_.push_back(block.samples[i]);
            blocks_.fetch_add(1);
        };
    }
    std::vector<float> samples() const {
        std::lock_guard lock(mutex_);
        return samples_;
    }
    std::size_t frames() const {
        std::lock_guard lock(mutex_);
        return samples_.size();
    }
    std::size_t blocks() const { return blocks_.load(); }

private:
    mutable std::mutex mutex_;
    std::vector<float> samples_;
    std::atomic<std::size_t> blocks_{0};
};

// A fresh controller of its own for each test against the sound server.
class SoundServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SOUND_SERVER();
        ASSERT_TRUE(admin.connected());
        auto c = AudioController::start();
        ASSERT_TRUE(c.has_value()) << c.error().message;
        controller.emplace(std::move(c).value());
    }
    PulseAdmin admin;
    std::optional<AudioController> controller;
};

inline std::vector<std::string> lines_starting(const log::Capture& capture, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& t : capture.texts(log::Stream::Err)) {
        if (t.rfind(prefix, 0) == 0) out.push_back(t);
    }
    return out;
}

}  // namespace vokari::audio::test
