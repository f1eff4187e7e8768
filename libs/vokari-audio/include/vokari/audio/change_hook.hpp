#pragma once
// Who to tell that a shared state changed: its reader sets one listener, its writer tells after
// each stored change, from the writer's thread. The listener must not block (it posts).
#include <functional>
#include <memory>
#include <mutex>

namespace vokari::audio {

class ChangeHook {
public:
    void set(std::function<void()> listener) {
        auto held = std::make_shared<const std::function<void()>>(std::move(listener));
        std::lock_guard lock(mutex_);
        listener_ = std::move(held);
    }
    void tell() const {
        std::shared_ptr<const std::function<void()>> listener;
        {
            std::lock_guard lock(mutex_);
            listener = listener_;
        }
        if (listener && *listener) (*listener)();
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const std::function<void()>> listener_;
};

}  // namespace vokari::audio
