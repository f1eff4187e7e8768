#include "shell/change_news.hpp"

#include "vokari/ui/main_window.hpp"

namespace vokari::wiring {

std::shared_ptr<void> ChangeNews::follow(std::function<void()> changed) {
    auto follower = std::make_shared<std::function<void()>>(std::move(changed));
    std::lock_guard lock(mutex_);
    std::erase_if(followers_, [](const auto& f) { return f.expired(); });
    followers_.push_back(follower);
    return follower;
}

void ChangeNews::announce() {
    if (pending_.exchange(true)) return;
    if (!ui::post_to_ui([weak = weak_from_this()] {
            if (auto changes = weak.lock()) changes->deliver();
        })) {
        pending_.store(false);
    }
}

void ChangeNews::deliver() {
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

std::shared_ptr<ChangeNews> tell_settings_changes(SettingsLock& settings) {
    auto news = std::make_shared<ChangeNews>();
    // Weak: the lock outlives the window's followers, and news that has gone tells nobody.
    settings.set_change_listener([weak = std::weak_ptr<ChangeNews>(news)] {
        if (auto held = weak.lock()) held->announce();
    });
    return news;
}

}  // namespace vokari::wiring
