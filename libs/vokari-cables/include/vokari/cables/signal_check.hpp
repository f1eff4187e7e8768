#pragma once
// Proves that the two cables work and are separate: before a tone both capture sides must deliver
// audio and be quiet; a tone played into one cable's render side must arrive on its own capture
// side and not on the other's. Speak cable first. Blocks the calling thread for about five seconds.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "vokari/audio/controller.hpp"
#include "vokari/cables/routes.hpp"
#include "vokari/core/result.hpp"

namespace vokari::cables {

class SignalMeter {
public:
    void add(const float* samples, std::size_t count);
    void reset();
    struct Reading {
        double sum_of_squares = 0;
        std::uint64_t samples = 0;
        double level() const;
    };
    Reading read() const;
    // Waits until something was heard since the last reset, at most `limit`; whether it was.
    bool wait_heard(std::chrono::milliseconds limit) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable heard_;
    Reading totals_;
};

struct CheckTiming {
    std::chrono::milliseconds settle{250};
    std::chrono::milliseconds quiet_window{350};
    std::chrono::milliseconds tone_window{1800};
    // How long a capture side may take to deliver its first audio: an idle sound-server device
    // starts in blocks of up to two seconds, and one just set to a new format is idle.
    std::chrono::milliseconds first_audio{4000};
};

inline constexpr double kQuietLimit = 0.005;
inline constexpr double kSignalFloor = 0.04;
inline constexpr double kCrosstalkLimit = 0.01;

// sin(i × 2π × 440 / rate) × 0.2 for i in [first, end), in single precision.
std::vector<float> test_tone(std::uint32_t rate, std::uint64_t first, std::uint64_t end);

Result<audio::AudioStream, Error> open_signal_meter(const audio::AudioController& controller,
                                                   const audio::AudioDevice& capture,
                                                   std::shared_ptr<SignalMeter> meter);

Result<void, Error> verify_cable_isolation(const CableRoutes& routes, const CheckTiming& timing = {});

}  // namespace vokari::cables
