/*
 * Routes a changed settings record to its saver: a queued one takes it under the lock, a plain one
 * writes a copy after release.
 */
#include "settings/settings_save.hpp"

namespace vokari::settings {

void SettingsSave::submit_locked(SettingsLock::Guard guard, Then then) const {
    if (queued_) {
        queued_(*guard, std::move(then));
        return;
    }
    const Settings snapshot = *guard;
    { [[maybe_unused]] const auto released = std::move(guard); }
    const Outcome outcome = written_at_once_ ? written_at_once_(snapshot) : Outcome{};
    if (then) then(outcome);
}

}  // namespace vokari::settings
