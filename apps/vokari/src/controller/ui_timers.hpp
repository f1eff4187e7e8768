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

namespace vokari::controller {

// "MM:SS" of a running session; minutes do not wrap at the hour.
std::string session_clock_text(std::chrono::steady_clock::duration elapsed);

// The session clock: counts while the session is active and started, "00:00" otherwise. It ticks
// only while it counts.
class SessionClockTimer {
public:
    explicit SessionClockTimer(const ui::MainWindow& window);
    ~SessionClockTimer();
    SessionClockTimer(const SessionClockTimer&) = delete;
    SessionClockTimer& operator=(const SessionClockTimer&) = delete;

    // One tick, as the timer runs it every 250 ms while the session runs.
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

}  // namespace vokari::controller
