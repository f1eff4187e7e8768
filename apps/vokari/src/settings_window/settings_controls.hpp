#pragma once
// The window's settings controls that start-up wires: the voice pickers, the ear monitor's switch
// and volume, and the one-time offer of the setup tips. UI thread only.
#include <cstddef>
#include <functional>
#include <memory>

#include "settings_window/meeting_language_control.hpp"
#include "settings/settings.hpp"
#include "settings/settings_save.hpp"
#include "vokari/audio/monitor.hpp"
#include "vokari/providers/provider.hpp"
#include "vokari/ui/main_window.hpp"


namespace vokari::ui {
class StateWatch;
}

namespace vokari::wiring {

// The voice choices below stand in memory at once and go to `save`; a write that fails later puts
// the old choice back into the settings and the pickers and shows why in `voice_settings_error`.

// Applies a choice of the Qwen list (row 6 real-time cloning, 0 to 5 the system voices); true when
// the stored voice changed in memory. `written` runs once the change is on disk (at once or
// later), never for a write that failed.
bool change_voice(const ui::MainWindow& window, const SharedSettings& settings, std::size_t row,
                  const settings::SettingsSave& save, const std::function<void()>& written = {});

// The user's yes to the first-use charge of the postpaid voice `postpaid_voice_id`: the approval is
// saved with the voice's choice, then the confirmation closes. A failure is shown in
// `voice_settings_error` and leaves the settings as they were.
void confirm_postpaid_voice(const ui::MainWindow& window, const SharedSettings& settings,
                            const settings::SettingsSave& save);

// A Doubao option of the voice list (0 real-time cloning, 1 and 2 the system voices).
void choose_doubao_voice_option(const ui::MainWindow& window, const SharedSettings& settings, int index,
                                const settings::SettingsSave& save);

// A saved voice of the voice list (Qwen's or Doubao's, by id): chosen and saved, or, for a postpaid
// Doubao voice whose first-use fee is not approved yet, the confirmation is asked for. The other
// services keep no saved voices: nothing happens for them.
void save_voice_choice(const ui::MainWindow& window, const SharedSettings& settings, const providers::ProviderKeys& keys,
                       const ui::VoiceSettingsRecord& choice, const settings::SettingsSave& save);

// Puts the saved switch and volume into the window and the monitor and registers their handlers.
// Without a monitor the switch and volume are still kept in the settings.
void apply_speak_monitor_settings(const ui::MainWindow& window, SharedSettings settings,
                                  std::shared_ptr<audio::SpeakMonitor> monitor, settings::SettingsSave save);

// Offers the setup tips once per run, at a quiet moment, until the user has finished them.
class ConfigurationCoach {
public:
    // Registers the finished-guide handler; the tips are offered on the next turn of the event
    // loop, and again after each change of what decides whether they may show.
    ConfigurationCoach(const ui::MainWindow& window, SharedSettings settings, settings::SettingsSave save);
    ~ConfigurationCoach();
    ConfigurationCoach(const ConfigurationCoach&) = delete;
    ConfigurationCoach& operator=(const ConfigurationCoach&) = delete;

    // One offer, as a change of the window runs it.
    void tick();

private:
    ui::MainWindowWeak window_;
    SharedSettings settings_;
    bool done_ = false;
    std::unique_ptr<ui::StateWatch> conditions_;
};

}  // namespace vokari::wiring
