#pragma once
// Change reactions of the main window: each watches one value of the window and runs a reaction
// when that value has changed.
//
// A watch is evaluated once when it is installed and the value kept; no reaction runs then. A
// change of a property the watch reads only marks it; the marked watches are settled after the
// write, on the next turn of the event loop (or by settle()): each is evaluated again, in
// installation order, and its reaction runs only when the new value differs from the kept one,
// which then becomes the kept one. A value that flips and flips back within one turn therefore
// runs nothing. Reactions may write properties that other watches read; settling repeats until no
// watch is marked.
#include <QObject>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace vokari::ui {

class ReactionQueue : public QObject {
    Q_OBJECT

public:
    // (new value, value kept before)
    using Reaction = std::function<void(const QVariant& now, const QVariant& before)>;
    using Expression = std::function<QVariant()>;

    // Watches the properties of `target` (the window's root object), each where it is held: on the
    // root or on its group's state object.
    explicit ReactionQueue(QObject* target, QObject* parent = nullptr);
    ~ReactionQueue() override;

    // Watches one property of the target by name. False when the target has no such property.
    bool watch(const char* property, Reaction reaction);
    // Watches an expression over the named properties of the target.
    bool watch(Expression expression, std::initializer_list<const char*> reads, Reaction reaction);

    // Runs the marked watches now. Nothing happens when called from inside a reaction: the
    // running settle picks up what the reaction changed.
    void settle();

    // Number of installed watches, and of those marked and not yet settled.
    int size() const;
    int marked() const;

private:
    struct Watch;
    void mark(int index);

    QObject* target_;
    std::vector<std::unique_ptr<Watch>> watches_;
    bool scheduled_ = false;
    bool settling_ = false;
};

// Increments a counter of the window as the window counts: in floating point, stored as a 32-bit
// int, saturating at the int range.
int saturating_increment(int value, double by = 1.0);

}  // namespace vokari::ui
