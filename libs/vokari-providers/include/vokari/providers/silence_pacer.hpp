#pragma once
// Keep-alive silence by the audio clock. A service hears audio at real time: the audio sent is
// counted against the wall clock, and a tick owes one packet of silence only when the audio sent
// is behind by more than the allowance, that is when the input is really quiet or gone. A block
// that is only late (capture delivered in bursts) is not replaced by silence, which would put the
// service's audio clock ahead and cut gaps into its sentences.
#include <algorithm>
#include <chrono>

namespace vokari::providers {

class SilencePacer {
public:
    using Clock = std::chrono::steady_clock;
    // How late input may be before the tick treats it as gone.
    static constexpr std::chrono::milliseconds kAllowance{400};

    explicit SilencePacer(std::chrono::nanoseconds allowance = kAllowance) : allowance_(allowance) {}

    // The clock starts again (a new session): nothing sent, nothing owed.
    void restart() {
        started_ = false;
        silence_sent_ = false;
        sent_ = {};
    }
    // Audio of this length went out. Input that comes back after silence starts on time at the
    // last tick: its own lateness then has the whole allowance again.
    void sent(std::chrono::nanoseconds audio) {
        if (silence_sent_) sent_ = std::max(sent_, last_elapsed_);
        silence_sent_ = false;
        sent_ += audio;
    }

    // Whether the tick at `now` owes a packet of silence of `packet` length; when it does, that
    // packet counts as sent. The first tick comes one packet after the clock's start.
    bool owes_silence(Clock::time_point now, std::chrono::nanoseconds packet) {
        if (!started_) {
            started_ = true;
            start_ = now - packet;
        }
        const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start_);
        last_elapsed_ = elapsed;
        // Audio sent ahead of the clock was late audio catching up: it buys no credit beyond the
        // allowance, or a burst would keep a microphone that then goes away from keep-alive.
        sent_ = std::min(sent_, elapsed + allowance_);
        if (sent_ + allowance_ >= elapsed) return false;
        // One packet a tick; a longer gap (ticks skipped while busy) is not made up.
        sent_ = std::max(sent_ + packet, elapsed - allowance_);
        silence_sent_ = true;
        return true;
    }

private:
    std::chrono::nanoseconds allowance_;
    std::chrono::nanoseconds sent_{};
    std::chrono::nanoseconds last_elapsed_{};
    Clock::time_point start_{};
    bool started_ = false;
    bool silence_sent_ = false;
};

}  // namespace vokari::providers
