#pragma once
// A controller's reactions to changes of the states it owns.
//
// Each reaction follows one state's change signal and runs after the write, on the next turn of
// the event loop, reading the states as the turn left them; it runs only when the value differs
// from the one it last ran for, so a value that flips and flips back within one turn runs nothing.
// A reaction's own writes are followed the same way. UI thread only.
#include <QObject>

#include <functional>
#include <vector>

namespace vokari::ui {

class DeferredReactions : public QObject {
public:
    explicit DeferredReactions(QObject* parent = nullptr) : QObject(parent) {}

    // `reaction` follows what `read` gives, from the value it gives now: nothing runs for that one.
    template <class Holder, class T>
    void follow(const Holder* holder, void (Holder::*changed)(), T (Holder::*read)() const,
                std::function<void(T now)> reaction) {
        add([holder, read, kept = (holder->*read)(), reaction = std::move(reaction)]() mutable {
            const T now = (holder->*read)();
            if (now == kept) return;
            kept = now;
            reaction(now);
        });
        const std::size_t index = reactions_.size() - 1;
        connect(holder, changed, this, [this, index] { mark(index); });
    }

    // Runs now, in the order they were made, the reactions that wait for the next turn, and then
    // those that their writes make wait, until none waits. Nothing when called from a reaction.
    void settle();

    // How many reactions wait for the next turn.
    int waiting() const;

private:
    struct Reaction {
        std::function<void()> run_if_changed;
        bool waiting = false;
    };

    void add(std::function<void()> run_if_changed);
    void mark(std::size_t index);
    void run(std::size_t index);

    std::vector<Reaction> reactions_;
    bool settling_ = false;
};

}  // namespace vokari::ui
