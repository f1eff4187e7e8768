/*
 * Blinks all carets in one shared phase read from the steady clock: lit for the first 500 ms of
 * each second, dark for the rest. Each caret joins a shared clock when built and leaves it when
 * destroyed. A single-shot timer, armed by the first caret and again after each beat, wakes them
 * at the next half-second boundary.
 */
#include "vokari/ui/caret_beat.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace vokari::ui {
namespace {

constexpr std::chrono::milliseconds kHalf{500};

// The carets of the UI thread and the one timer that wakes them.
class CaretClock {
public:
    void add(CaretBeat* caret) {
        carets_.push_back(caret);
        // Later carets need no arming: the running timer already points at the boundary they all
        // share.
        if (carets_.size() == 1) arm();
    }

    void remove(CaretBeat* caret) {
        carets_.erase(std::remove(carets_.begin(), carets_.end(), caret), carets_.end());
        // The pointer reads null once the application has deleted the timer, so a caret destroyed
        // later skips the stop.
        if (carets_.empty() && timer_) timer_->stop();
    }

private:
    void arm() {
        if (!timer_) {
            // Owned by the application: a timer outliving it could not be stopped.
            timer_ = new QTimer(QCoreApplication::instance());
            timer_->setSingleShot(true);
            timer_->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer_, &QTimer::timeout, [this] { beat(); });
        }
        timer_->start(CaretBeat::to_next_change(std::chrono::steady_clock::now().time_since_epoch()));
    }

    void beat() {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        // A caret may go while the others are told: each is told from a copy.
        const std::vector<CaretBeat*> carets = carets_;
        for (CaretBeat* caret : carets) {
            if (std::find(carets_.begin(), carets_.end(), caret) != carets_.end()) caret->follow(since);
        }
        if (!carets_.empty()) arm();
    }

    std::vector<CaretBeat*> carets_;
    QPointer<QTimer> timer_;
};

CaretClock& caret_clock() {
    static CaretClock clock;
    return clock;
}

}  // namespace

CaretBeat::CaretBeat(QObject* parent) : QObject(parent), lit_(lit_at(std::chrono::steady_clock::now().time_since_epoch())) {
    caret_clock().add(this);
}

CaretBeat::~CaretBeat() { caret_clock().remove(this); }

bool CaretBeat::lit_at(std::chrono::steady_clock::duration since) {
    const auto second = std::chrono::duration_cast<std::chrono::steady_clock::duration>(2 * kHalf);
    return since % second < std::chrono::duration_cast<std::chrono::steady_clock::duration>(kHalf);
}

std::chrono::milliseconds CaretBeat::to_next_change(std::chrono::steady_clock::duration since) {
    const auto half = std::chrono::duration_cast<std::chrono::steady_clock::duration>(kHalf);
    // At 1300 ms, 1300 / 500 + 1 = 3 halves, so the change is at 1500 and the wait 200 ms. Exactly
    // on a boundary the wait is a whole half. Rounding up keeps the timer from being set short of
    // the change.
    const auto next = (since / half + 1) * half;
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(next - since), std::chrono::milliseconds(1));
}

void CaretBeat::follow(std::chrono::steady_clock::duration since) {
    const bool lit = lit_at(since);
    // A wake within the same half changes nothing and emits nothing.
    if (lit == lit_) return;
    lit_ = lit;
    emit lit_changed();
}

}  // namespace vokari::ui
