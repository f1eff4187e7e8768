#pragma once
// Timers on the UI thread that poll shared state into the window.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "vokari/ui/main_window.hpp"

class QString;
class QTimer;

namespace vokari::ui {
class StateWatch;
}

namespace vokari::wiring {

// "MM:SS" of a running session; minutes do not wrap at the hour.
std::string session_clock_text(std::chrono::steady_clock::duration elapsed);

// The window timers of a running session keep one beat: each ticks on the whole multiples of its
// period on the steady clock (the queue lines every 100 ms, the clock every 250 ms), so that the
// changes they make at the same moment are drawn in one frame, not in two a few milliseconds
// apart. The time from `now` to the next such multiple, at least 1 ms.
std::chrono::milliseconds time_to_beat(std::chrono::steady_clock::time_point now, std::chrono::milliseconds period);
// Arms a single-shot precise timer for the next beat of `period`; its handler arms it again. The
// timer's interval becomes that wait, so the period is never read back from it.
void arm_on_beat(QTimer& timer, std::chrono::milliseconds period);

// The session clock: counts while the session is active and started, "00:00" otherwise. It ticks
// only while it counts.
class SessionClockTimer {
public:
    explicit SessionClockTimer(const ui::MainWindow& window);
    ~SessionClockTimer();
    SessionClockTimer(const SessionClockTimer&) = delete;
    SessionClockTimer& operator=(const SessionClockTimer&) = delete;

    // One tick, as the timer runs it every 250 ms while the session runs. The count starts at the
    // beat of 500 ms before the session's start, so the seconds turn on the beats that the queue
    // lines tick on too.
    void tick(std::chrono::steady_clock::time_point now);
    bool ticking() const;

private:
    ui::MainWindowWeak window_;
    std::optional<std::chrono::steady_clock::time_point> started_;
    std::unique_ptr<QTimer> timer_;
    bool running_ = false;
    // Declared last: it stops before the timer goes.
    std::unique_ptr<ui::StateWatch> running_watch_;
};

// Shows an archive export or delete status and clears it 1.8 s later, unless another text
// replaced it meanwhile.
void show_archive_status(const ui::MainWindow& window, const QString& text,
                         std::chrono::milliseconds lifetime = std::chrono::milliseconds(1800));

}  // namespace vokari::wiring
