/*
 * Turns steady-clock time into the session's clock text and paces its updates. The timer is
 * single-shot: each timeout ticks, then arms the next beat while running_ holds. A state watch
 * keeps running_ in step with the session, ticks once at each change so that the text follows
 * immediately, and arms or stops the timer. The tick itself reads the session state afresh and
 * keeps the start of the count in started_.
 */
#include "shell/ui_timers.hpp"

#include <QString>
#include <QTimer>

#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/state_watch.hpp"

#include <algorithm>
#include <cstdio>

namespace vokari::wiring {

// The window states this file follows, by their typed names.
using State = ui::WatchedState;

// Drops fractions of a second and shows a negative duration as 00:00. For example, 3725 s gives
// "62:05".
std::string session_clock_text(std::chrono::steady_clock::duration elapsed) {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    const long long seconds = s < 0 ? 0 : s;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

namespace {
constexpr std::chrono::milliseconds kClockPeriod{250};
// The clock's seconds turn on the beats it shares with the queue lines' 100 ms.
constexpr std::chrono::milliseconds kClockStartBeat{500};
}  // namespace

std::chrono::milliseconds time_to_beat(std::chrono::steady_clock::time_point now, std::chrono::milliseconds period) {
    const auto since = now.time_since_epoch();
    const auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
    // The + 1 picks a beat strictly after now. With a period of 250 ms, a time of 1130 ms waits
    // 120 ms for 1250, and a time of exactly 1000 ms waits the full 250.
    const auto next = (since / step + 1) * step;
    // Rounded up, because a wait cut to whole milliseconds could end just before the beat and tick
    // twice around it.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - since);
    return std::max(wait, std::chrono::milliseconds(1));
}

void arm_on_beat(QTimer& timer, std::chrono::milliseconds period) {
    timer.start(time_to_beat(std::chrono::steady_clock::now(), period));
}

SessionClockTimer::SessionClockTimer(const ui::MainWindow& window)
    : window_(window.as_weak()), timer_(std::make_unique<QTimer>()) {
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
        tick(std::chrono::steady_clock::now());
        if (running_) arm_on_beat(*timer_, kClockPeriod);
    });
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    // Time is the clock's input only while the session runs: at rest it does not wake up.
    running_ = window.session_controller().is_running() && window.session_controller().has_started();
    running_watch_ = std::make_unique<ui::StateWatch>(
        window, std::initializer_list<State>{State::session_active, State::session_started},
        ui::StateWatch::Delivery::AtOnce, [this] {
            auto w = window_.upgrade();
            const bool running = w && w->session_controller().is_running() && w->session_controller().has_started();
            // Two states are watched but only their conjunction counts: a change that leaves it as
            // it was must not disturb the armed beat.
            if (running == running_) return;
            running_ = running;
            tick(std::chrono::steady_clock::now());
            if (running) {
                arm_on_beat(*timer_, kClockPeriod);
            } else {
                timer_->stop();
            }
        });
    if (running_) arm_on_beat(*timer_, kClockPeriod);
}

SessionClockTimer::~SessionClockTimer() = default;

bool SessionClockTimer::ticking() const { return timer_->isActive(); }

void SessionClockTimer::tick(std::chrono::steady_clock::time_point now) {
    auto w = window_.upgrade();
    if (!w) return;
    const bool running = w->session_controller().is_running() && w->session_controller().has_started();
    std::string text = "00:00";
    if (running) {
        if (!started_) {
            const auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(kClockStartBeat);
            // Rounds the first running tick down to a 500 ms beat. A first tick at 10740 ms counts
            // from 10500, so the text turns to 00:01 at 11500.
            started_ = std::chrono::steady_clock::time_point((now.time_since_epoch() / step) * step);
        }
        text = session_clock_text(now - *started_);
    } else {
        // Without this the next session would go on counting from the previous one's start.
        started_.reset();
    }
    const QString shown = QString::fromStdString(text);
    if (w->session_controller().elapsed_text() != shown) w->session_controller().show_elapsed(shown);
}

void show_archive_status(const ui::MainWindow& window, const QString& text, std::chrono::milliseconds lifetime) {
    window.history_controller().show_status_for(text, lifetime);
}

}  // namespace vokari::wiring
