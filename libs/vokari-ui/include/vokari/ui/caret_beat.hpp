#pragma once
// The typing carets' blink: lit for the first half of every second of the steady clock, dark for
// the second, every caret in step. Those half-seconds are beats that the window timers of a
// running session tick on too (the queue lines every 100 ms, the clock every 250 ms), so a caret's
// change is drawn in a frame that is drawn anyway, not in one of its own a few milliseconds off.
// One precise timer serves every caret and runs only while a caret exists.
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace vokari::ui {

class CaretBeat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool lit READ lit NOTIFY lit_changed)

public:
    explicit CaretBeat(QObject* parent = nullptr);
    ~CaretBeat() override;
    CaretBeat(const CaretBeat&) = delete;
    CaretBeat& operator=(const CaretBeat&) = delete;

    bool lit() const { return lit_; }

    // Whether a caret is lit at `since` (the steady clock's time since its epoch), and how long
    // from `since` to the next change, at least 1 ms.
    static bool lit_at(std::chrono::steady_clock::duration since);
    static std::chrono::milliseconds to_next_change(std::chrono::steady_clock::duration since);

    // Takes the lit state of `since`; the shared timer calls it on each beat.
    void follow(std::chrono::steady_clock::duration since);

signals:
    void lit_changed();

private:
    bool lit_ = true;
};

}  // namespace vokari::ui
