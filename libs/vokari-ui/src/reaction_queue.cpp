/*
 * Runs reactions when watched window values change, gathered into a later turn of the event loop
 * instead of at each signal. A relay marks its watch, mark() queues a single settle(), and
 * settle() reads the marked expressions again and calls a reaction only where the value differs
 * from the kept one. Reactions may change watched properties themselves; further passes pick that
 * up.
 */
#include "vokari/ui/reaction_queue.hpp"

#include "state_relay.hpp"
#include "window_core.hpp"

#include <QDebug>

#include <cmath>
#include <utility>
#include <limits>

namespace vokari::ui {

namespace {

// A reaction that keeps re-marking watches would never settle; past this many passes the rest is
// left for the next turn so the event loop keeps running.
constexpr int max_passes = 64;

}  // namespace

// One watch, with the relay of the properties it reads.
struct ReactionQueue::Watch {
    Watch(ReactionQueue* queue, int index, Expression expression, Reaction reaction)
        : queue(queue), index(index), expression(std::move(expression)), reaction(std::move(reaction)),
          relay([queue, index] { queue->mark(index); }) {}

    ReactionQueue* queue;
    int index;
    Expression expression;
    Reaction reaction;
    QVariant kept;
    bool is_marked = false;
    detail::StateRelay relay;
};

ReactionQueue::ReactionQueue(QObject* target, QObject* parent) : QObject(parent), target_(target) {}

ReactionQueue::~ReactionQueue() = default;

bool ReactionQueue::watch(const char* property, Reaction reaction) {
    QObject* target = detail::state_holder(target_, property);
    const std::string name = property;
    return watch([target, name] { return detail::plain(target->property(name.c_str())); }, {property},
                 std::move(reaction));
}

bool ReactionQueue::watch(Expression expression, std::initializer_list<const char*> reads, Reaction reaction) {
    // The index is the place the watch will take in watches_, which holds because a watch that
    // fails below is dropped without being added.
    auto w = std::make_unique<Watch>(this, int(watches_.size()), std::move(expression), std::move(reaction));
    for (const char* property : reads) {
        if (!w->relay.listen(detail::state_holder(target_, property), property)) {
            qWarning("ReactionQueue: the window has no watchable property %s", property);
            return false;
        }
    }
    // The value at registration is the baseline, so no reaction runs for it.
    w->kept = w->expression();
    watches_.push_back(std::move(w));
    return true;
}

void ReactionQueue::mark(int index) {
    watches_[size_t(index)]->is_marked = true;
    // While settling, the mark alone is enough: the running loop meets it in this pass or a later
    // one, and what is left at the end is queued again.
    if (scheduled_ || settling_) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            scheduled_ = false;
            settle();
        },
        Qt::QueuedConnection);
}

void ReactionQueue::settle() {
    if (settling_) return;
    settling_ = true;
    for (int pass = 0; pass < max_passes && marked() > 0; ++pass) {
        for (auto& w : watches_) {
            if (!w->is_marked) continue;
            // Cleared before the read and the reaction, so a change the reaction causes marks the
            // watch again instead of being lost.
            w->is_marked = false;
            QVariant now = w->expression();
            // A value that went from A to B and back to A before this read triggers nothing.
            if (detail::same_value(now, w->kept)) continue;
            // The kept value moves on before the reaction runs, so a reaction that throws is not
            // repeated for the same change.
            QVariant before = std::exchange(w->kept, now);
            try {
                w->reaction(now, before);
            } catch (const std::exception& e) {
                qWarning("ReactionQueue: a reaction failed: %s", e.what());
            } catch (...) {
                qWarning("ReactionQueue: a reaction failed");
            }
        }
    }
    settling_ = false;
    if (marked() > 0) {
        qWarning("ReactionQueue: reactions did not settle within %d passes", max_passes);
        for (auto& w : watches_) {
            if (w->is_marked) {
                w->is_marked = false;
                // This can queue a new settle() only because settling_ is false again; one queued
                // call serves all the watches left over.
                mark(w->index);
            }
        }
    }
}

int ReactionQueue::size() const {
    return int(watches_.size());
}

int ReactionQueue::marked() const {
    int n = 0;
    for (const auto& w : watches_) n += w->is_marked ? 1 : 0;
    return n;
}

int saturating_increment(int value, double by) {
    // The sum is formed in double, where it cannot overflow as int would: 2147483647 plus 1 is
    // held at the maximum, and 5 plus 0.7 gives 5.
    const double next = double(value) + by;
    if (std::isnan(next)) return 0;
    if (next >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (next <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(next);
}

}  // namespace vokari::ui

