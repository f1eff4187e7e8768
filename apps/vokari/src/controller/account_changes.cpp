#include "controller/account_changes.hpp"

#include "vokari/ui/main_window.hpp"

namespace vokari::controller {

std::shared_ptr<void> AccountChanges::follow(std::function<void()> changed) {
    auto follower = std::make_shared<std::function<void()>>(std::move(changed));
    std::lock_guard lock(mutex_);
    std::erase_if(followers_, [](const auto& f) { return f.expired(); });
    followers_.push_back(follower);
    return follower;
}

void AccountChanges::announce() {
    if (pending_.exchange(true)) return;
    if (!ui::post_to_ui([weak = weak_from_this()] {
            if (auto changes = weak.lock()) changes->deliver();
        })) {
        pending_.store(false);
    }
}

void AccountChanges::deliver() {
    // Cleared first: a change made while the followers read is told again.
    pending_.store(false);
    std::vector<std::shared_ptr<std::function<void()>>> alive;
    {
        std::lock_guard lock(mutex_);
        for (const auto& f : followers_) {
            if (auto held = f.lock()) alive.push_back(std::move(held));
        }
    }
    for (const auto& f : alive) (*f)();
}

}  // namespace vokari::controller
