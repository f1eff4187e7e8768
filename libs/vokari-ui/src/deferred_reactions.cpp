#include "vokari/ui/deferred_reactions.hpp"

#include <QtGlobal>

#include <algorithm>
#include <exception>

namespace vokari::ui {

namespace {
// A reaction that keeps re-arming reactions would never settle; past this many passes the rest is
// left to the turns of the loop, which keep running.
constexpr int max_passes = 64;
}  // namespace

void DeferredReactions::add(std::function<void()> run_if_changed) {
    reactions_.push_back({std::move(run_if_changed)});
}

void DeferredReactions::mark(std::size_t index) {
    Reaction& reaction = reactions_[index];
    if (reaction.waiting) return;
    reaction.waiting = true;
    // Queued on this object: reactions that are gone run nothing.
    QMetaObject::invokeMethod(this, [this, index] { run(index); }, Qt::QueuedConnection);
}

void DeferredReactions::run(std::size_t index) {
    Reaction& reaction = reactions_[index];
    // Already run by a settle.
    if (!reaction.waiting) return;
    reaction.waiting = false;
    try {
        reaction.run_if_changed();
    } catch (const std::exception& e) {
        qWarning("A reaction of the window failed: %s", e.what());
    } catch (...) {
        qWarning("A reaction of the window failed");
    }
}

void DeferredReactions::settle() {
    if (settling_) return;
    settling_ = true;
    for (int pass = 0; pass < max_passes && waiting() > 0; ++pass) {
        for (std::size_t i = 0; i < reactions_.size(); ++i) run(i);
    }
    settling_ = false;
    if (waiting() > 0) qWarning("The window's reactions did not settle within %d passes", max_passes);
}

int DeferredReactions::waiting() const {
    return int(std::count_if(reactions_.begin(), reactions_.end(), [](const Reaction& r) { return r.waiting; }));
}

}  // namespace vokari::ui
