#pragma once
// Keeps the meeting's languages consistent between the settings, the direction a running
// meeting uses and the window's language pickers. UI thread only.
#include <functional>
#include <memory>
#include <string>

#include "shell/change_news.hpp"
#include "shell/handler_ports.hpp"
#include "settings/settings.hpp"
#include "settings/settings_save.hpp"
#include "vokari/engine/services.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::wiring {

using SettingsSaver = std::function<Status(const Settings&)>;
// Builds the window's pickers for a service kind, its fixed-voice flag and a direction.
using LanguagePickerApplier =
    std::function<void(const ui::MainWindow&, api::ProviderKind, bool fixed_voice, const api::LanguageDirection&)>;

class MeetingLanguages final : public actions::MeetingLanguageCheck {
public:
    struct Deps {
        ui::MainWindowWeak window;
        SharedSettings settings;
        std::shared_ptr<engine::Shared<api::LanguageDirection>> active_direction;
        // A change stands in memory at once; a write that fails later puts the old languages
        // back and shows why.
        settings::SettingsSave save;
        // Re-issues both meeting directions; called with the settings lock held.
        std::function<void()> on_direction_changed;
        LanguagePickerApplier apply_pickers;
        // The settings record's changes; without it only the window's own states are followed.
        std::shared_ptr<ChangeNews> settings_changes;
    };
    explicit MeetingLanguages(Deps deps) : d_(std::move(deps)) {}
    // Start-up hands the direction change its final form once the handlers' state exists.
    void set_on_direction_changed(std::function<void()> changed) { d_.on_direction_changed = std::move(changed); }

    // False when the window is gone, the call is off its thread, or a correction's write is known
    // to have failed.
    bool refresh(bool force);
    bool usable_for_start() override { return refresh(true); }
    // The user's language or the other party's; row indexes language_picker_rows.
    void select_language(ui::LanguageSide side, int row);
    // slot 0 speak input, 1 speak output, 2 listen input, 3 listen output.
    void select_qwen_language(ui::LanguageSlot slot, int index);

    const std::shared_ptr<ChangeNews>& settings_changes() const { return d_.settings_changes; }

private:
    // Commits the changed languages and hands them to the save; false when the write is known to
    // have failed (the settings are as before, the reason shown).
    bool commit(const ui::MainWindow& w, SettingsLock::Guard live, Settings changed) const;

    Deps d_;
    std::string picker_key_;
};

// The pair's direction index alone (the pair picker's index property).
void apply_direction_index(const ui::MainWindow& window, api::ProviderKind kind, bool fixed_voice,
                           const api::LanguageDirection& direction);
// The real applier: the service's list with the catalogue's names, or Qwen's four route lists.
void apply_meeting_language_pickers(const ui::MainWindow& window, api::ProviderKind kind, bool fixed_voice,
                                    const api::LanguageDirection& direction);

// Registers the pair picker's handlers, runs the first refresh, and refreshes again on the next
// turn after a change of the settings record (whoever wrote it, a failed save's rollback among
// them) or of the window states the pickers read. The pickers follow while the handle lives.
[[nodiscard]] std::shared_ptr<void> wire_meeting_languages(const ui::MainWindow& window,
                                                           std::shared_ptr<MeetingLanguages> languages);

}  // namespace vokari::wiring
