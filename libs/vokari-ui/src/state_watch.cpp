/*
 * Watches a set of window states and runs one callback when any of them changes. StateWatch owns a
 * StateRelay, and every watched state is connected to that relay, which calls back at once or
 * gathers the changes of a turn into one call. Destroying the watch destroys the relay, which ends
 * its connections and drops a call still queued.
 */
#include "vokari/ui/state_watch.hpp"

#include "state_relay.hpp"
#include "vokari/ui/main_window.hpp"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QtGlobal>

#include <string>

namespace vokari::ui {

namespace detail {

// Looks the property up by name at run time and connects its notify signal to changed(). A null
// holder, an unknown property or one without a notify signal gives false and connects nothing.
bool StateRelay::listen(QObject* holder, const char* property) {
    if (!holder) return false;
    const QMetaObject* meta = holder->metaObject();
    const int index = meta->indexOfProperty(property);
    if (index < 0 || !meta->property(index).hasNotifySignal()) return false;
    // The slot is found by its text signature, so renaming changed() without changing this string
    // makes the connection fail at run time.
    static const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("changed()"));
    return static_cast<bool>(QObject::connect(holder, meta->property(index).notifySignal(), this, slot));
}

void StateRelay::changed() {
    if (!next_turn_) return on_change_();
    if (scheduled_) return;
    scheduled_ = true;
    // Queued on the relay: a relay that is gone runs nothing.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the callback, so that a state changed by the callback itself
            // schedules another turn instead of being lost.
            scheduled_ = false;
            on_change_();
        },
        Qt::QueuedConnection);
}

}  // namespace detail

StateWatch::StateWatch(const MainWindow& window, std::initializer_list<WatchedState> states, Delivery delivery,
                       std::function<void()> changed)
    : relay_(std::make_unique<detail::StateRelay>(std::move(changed), delivery == Delivery::NextTurn)) {
    detail::StateRelay* relay = relay_.get();
    for (WatchedState state : states) {
        // A state that cannot be followed only clears complete_; the others are still watched.
        if (!window.follow_state(state, relay, [relay] { relay->changed(); })) complete_ = false;
    }
}

StateWatch::StateWatch(const MainWindow& window, std::initializer_list<std::string_view> states, Delivery delivery,
                       std::function<void()> changed)
    : relay_(std::make_unique<detail::StateRelay>(std::move(changed), delivery == Delivery::NextTurn)) {
    for (std::string_view name : states) {
        // A string_view need not end in a null character, while the property lookup and qWarning
        // need a C string.
        const std::string property(name);
        if (!relay_->listen(window.state_holder(name), property.c_str())) {
            qWarning("StateWatch: the window has no state %s with a change signal", property.c_str());
            complete_ = false;
        }
    }
}

// Defined here because unique_ptr needs the full StateRelay type to delete it.
StateWatch::~StateWatch() = default;

// Takes the same path as a real change, so with NextTurn it merges with a call already pending.
void StateWatch::deliver() {
    relay_->changed();
}

}  // namespace vokari::ui
