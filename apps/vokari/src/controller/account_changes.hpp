#pragma once
// The account state's changes, told on the UI thread to whoever follows them: account threads
// change the state at any time, and a burst of changes comes out as one call per turn of the
// UI thread's loop.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vokari::controller {

class AccountChanges : public std::enable_shared_from_this<AccountChanges> {
public:
    // `changed` runs on the UI thread after each change while the handle lives.
    [[nodiscard]] std::shared_ptr<void> follow(std::function<void()> changed);
    // From any thread; never blocks on the UI thread.
    void announce();

private:
    void deliver();

    std::atomic<bool> pending_{false};
    std::mutex mutex_;
    std::vector<std::weak_ptr<std::function<void()>>> followers_;
};

}  // namespace vokari::controller
