/*
 * Keeps the window's session clock and passes timed archive messages on to the history controller.
 * A state watch on the two session flags starts and stops a 250 ms timer, and each tick reads the
 * flags again and works out the text from the time of the first running tick. The clock therefore
 * measures from when it first saw the session run.
 */
#include "controller/ui_timers.hpp"

#include <QString>
#include <QTimer>

#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/state_watch.hpp"

#include <cstdio>

namespace vokari::controller {

std::string session_clock_text(std::chrono::steady_clock::duration elapsed) {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    // A negative span shows as 00:00. Part seconds are cut off and minutes run on: 3725 s gives
    // 62:05.
    const long long seconds = s < 0 ? 0 : s;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

SessionClockTimer::SessionClockTimer(const ui::MainWindow& window)
    : window_(window.as_weak()), timer_(std::make_unique<QTimer>()) {
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { tick(std::chrono::steady_clock::now()); });
    timer_->setInterval(250);
    // Time is the clock's input only while the session runs: at rest it does not wake up.
    running_ = window.get_session_active() && window.get_session_started();
    running_watch_ = std::make_unique<ui::StateWatch>(
        window, std::initializer_list<std::string_view>{"session_active", "session_started"},
        ui::StateWatch::Delivery::AtOnce, [this] {
            auto w = window_.upgrade();
            const bool running = w && w->get_session_active() && w->get_session_started();
            // Either flag can trigger the watch, but only a change of both taken together matters;
            // without this check a repeated notice would restart the timer's interval.
            if (running == running_) return;
            running_ = running;
            // Ticks by hand on both edges: a start records its time at once, and a stop resets the
            // text, which the halted timer would no longer do.
            tick(std::chrono::steady_clock::now());
            if (running) {
                timer_->start();
            } else {
                timer_->stop();
            }
        });
    // Covers a session that was already running when the clock was built.
    if (running_) timer_->start();
}

SessionClockTimer::~SessionClockTimer() = default;

bool SessionClockTimer::ticking() const { return timer_->isActive(); }

void SessionClockTimer::tick(std::chrono::steady_clock::time_point now) {
    auto w = window_.upgrade();
    if (!w) return;
    const bool running = w->get_session_active() && w->get_session_started();
    std::string text = "00:00";
    if (running) {
        if (!started_) started_ = now;
        text = session_clock_text(now - *started_);
    } else {
        started_.reset();
    }
    const QString shown = QString::fromStdString(text);
    // Four ticks fall in each second, so most find the text unchanged and leave the window alone.
    if (w->get_session_elapsed_text() != shown) w->session_controller().show_elapsed(shown);
}

void show_archive_status(const ui::MainWindow& window, const QString& text, std::chrono::milliseconds lifetime) {
    window.history_controller().show_status_for(text, lifetime);
}

}  // namespace vokari::controller
