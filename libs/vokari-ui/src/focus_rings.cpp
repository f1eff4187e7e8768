#include "vokari/ui/focus_rings.hpp"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>

namespace vokari::ui {

namespace {

// Watches the input from the application's start. An engine makes its singleton only when a binding
// first reads it, and the first binding to read it may be a ring that a click has just focused:
// the new instance then takes over what has happened so far instead of assuming the keys.
FocusRings* first_watch = nullptr;

void watch_from_start() {
    first_watch = new FocusRings(QCoreApplication::instance());
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(watch_from_start)

FocusRings::FocusRings(QObject* parent) : QObject(parent) {
    if (first_watch) {
        keyboard_ = first_watch->keyboard_;
        tab_moving_ = first_watch->tab_moving_;
    }
    // Every input reaches the application before any window or item sees it.
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

bool FocusRings::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        set_keyboard(true);
        set_tab_moving(key == Qt::Key_Tab || key == Qt::Key_Backtab);
        break;
    }
    case QEvent::KeyRelease:
        set_tab_moving(false);
        break;
    case QEvent::FocusIn: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) set_keyboard(true);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        set_keyboard(false);
        set_tab_moving(false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FocusRings::set_keyboard(bool on) {
    if (on == keyboard_) return;
    keyboard_ = on;
    emit keyboard_changed();
}

void FocusRings::set_tab_moving(bool on) {
    if (on == tab_moving_) return;
    tab_moving_ = on;
    emit tab_moving_changed();
}

}  // namespace vokari::ui
