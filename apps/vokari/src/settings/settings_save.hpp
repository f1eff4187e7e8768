#pragma once
// A settings save as the controllers take it. The program hands each snapshot to its background
// writer and hears the outcome later, on the UI thread; a plain saver (a test's, or one without a
// writer) writes at once and the outcome comes before the call returns. Either way a change is
// committed in memory first: what a start reads is the in-memory state, and the write's outcome
// only decides the error text and whether the old value is put back.
#include <atomic>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "settings/settings.hpp"
#include "settings/settings_writer.hpp"
#include "vokari/core/app_paths.hpp"

namespace vokari::settings {

class SettingsSave {
public:
    // A failure carries its kind and, as its message, the text the window shows.
    using Outcome = SettingsWriter::Outcome;
    using Then = std::function<void(const Outcome&)>;
    using Queued = std::function<void(const Settings&, Then)>;

    SettingsSave() = default;
    SettingsSave(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): no saver, as for std::function
    // A queued save (snapshot, then), or a plain one returning Result<void>.
    template <class F>
        requires(!std::same_as<std::remove_cvref_t<F>, SettingsSave> &&
                 (std::is_invocable_v<F&, const Settings&, Then> || std::is_invocable_v<F&, const Settings&>))
    SettingsSave(F save) {  // NOLINT(google-explicit-constructor): every saver converts
        // A lambda without captures is never empty; only a function object or pointer can be.
        if constexpr (std::is_constructible_v<bool, const F&> && !std::is_empty_v<F>) {
            if (!static_cast<bool>(save)) return;
        }
        if constexpr (std::is_invocable_v<F&, const Settings&, Then>) {
            queued_ = std::move(save);
        } else {
            written_at_once_ = [save = std::move(save)](const Settings& s) -> Outcome {
                auto saved = save(s);
                if (saved) return {};
                return Err(failure_of(saved.error()));
            };
        }
    }

    explicit operator bool() const { return queued_ || written_at_once_; }

    // Hands the locked settings over, then releases the lock: submitted under it, the saves keep
    // the order of the changes. `then` never runs under the lock. Without a saver nothing is
    // written and `then` hears success at once.
    void submit_locked(SettingsLock::Guard guard, Then then) const;

private:
    // A file that could not be written reads as the settings that were not, in the system's words.
    static Error failure_of(const Error& error) {
        switch (error.code) {
            case ErrorCode::IoOsError:
            case ErrorCode::IoInvalidData:
            case ErrorCode::IoOther: return settings_not_written(error.message).error;
            default: return error;
        }
    }

    Queued queued_;
    std::function<Outcome(const Settings&)> written_at_once_;
};

// What the save of a committed change is known to have done when the call returns.
enum class SaveProgress { Written, Failed, Pending };
struct SaveKnown {
    SaveProgress progress = SaveProgress::Pending;
    SettingsSave::Outcome outcome;  // its failure, when Failed
    bool failed() const { return progress == SaveProgress::Failed; }
};

// Puts back the listed fields that `after` changed from `before`, each only while `live` still
// holds what `after` wrote: a later change stays.
template <class... Fields>
void put_back_unchanged(Settings& live, const Settings& before, const Settings& after, Fields Settings::*... fields) {
    (
        [&] {
            if (!(before.*fields == after.*fields) && live.*fields == after.*fields) live.*fields = before.*fields;
        }(),
        ...);
}

// Commits `changed` to the locked settings and hands it to `save`. When the write fails, the
// listed fields go back (see put_back_unchanged), without the lock. Returns what is known of the
// write at return; an outcome that arrives after the return goes to `later`.
template <class... Fields>
SaveKnown commit_and_save(const SharedSettings& settings, SettingsLock::Guard live, Settings changed,
                             const SettingsSave& save, SettingsSave::Then later, Fields Settings::*... fields) {
    struct Known {
        std::atomic<SaveProgress> progress{SaveProgress::Pending};
        std::atomic<bool> returned{false};
        SettingsSave::Outcome outcome;  // set before `progress`
    };
    auto known = std::make_shared<Known>();
    Settings before = std::exchange(*live, changed);
    save.submit_locked(std::move(live), [settings, known, before = std::move(before), changed = std::move(changed),
                                         later = std::move(later), fields...](const SettingsSave::Outcome& outcome) {
        if (!outcome) {
            auto now = settings->lock();
            put_back_unchanged(*now, before, changed, fields...);
        }
        known->outcome = outcome;
        known->progress = outcome ? SaveProgress::Written : SaveProgress::Failed;
        if (known->returned && later) later(outcome);
    });
    known->returned = true;
    const SaveProgress progress = known->progress;
    if (progress == SaveProgress::Pending) return {};
    return {progress, known->outcome};
}

}  // namespace vokari::settings
