#pragma once
// The changes of a state shared across threads (the account state, the settings record), told on
// the UI thread to whoever follows them: its writers change it at any time, and a burst of
// changes comes out as one call per turn of the UI thread's loop.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "settings/settings.hpp"

namespace vokari::wiring {

class ChangeNews : public std::enable_shared_from_this<ChangeNews> {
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

// News of every change of the settings record, whoever its writer: the record's lock tells it
// the release of each guard that changed the record. The lock has one listener: call once.
std::shared_ptr<ChangeNews> tell_settings_changes(SettingsLock& settings);

}  // namespace vokari::wiring
