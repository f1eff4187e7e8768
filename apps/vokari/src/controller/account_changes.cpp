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
    std::vector<std::weak_ptr<std::function<void()>>> followers;
    {
        std::lock_guard lock(mutex_);
        followers = followers_;
    }
    // Each is looked up just before its call: an earlier one may have ended a later one's owner.
    for (const auto& f : followers) {
        if (auto held = f.lock()) (*held)();
    }
}

}  // namespace vokari::controller
