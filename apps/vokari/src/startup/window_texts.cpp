#include "startup/window_texts.hpp"

#include <QString>

#include "vokari/platform/launch.hpp"
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/navigation_controller.hpp"

namespace vokari::wiring {

ui::PlatformFacts platform_facts(platform::Desktop desktop, bool sound_settings_installed) {
    using F = ui::PlatformFacts;
    if (desktop == platform::Desktop::Windows) return F{};
    // The cables are the sound server's null sinks and remap sources, the keys are sealed with the
    // user's own key file, and pavucontrol stands for the Windows settings pages.
    return F{F::KeyProtection::UserKeyFile, F::CableInstaller::SoundServerModules, F::SoundSettings::Pavucontrol,
             sound_settings_installed};
}

void apply_platform(const ui::MainWindow& window, platform::Desktop desktop) {
    window.navigation().show_platform(
        {desktop == platform::Desktop::Windows || desktop == platform::Desktop::Linux, desktop == platform::Desktop::Linux});
    window.set_platform_facts(platform_facts(desktop, platform::sound_settings_installed()));
}

void apply_ui_texts(const ui::MainWindow& window, const startup::UiTexts& texts) {
    window.account_controller().show_selectable_services(
        {texts.selectable[0], texts.selectable[1], texts.selectable[2], texts.selectable[3]});
}

}  // namespace vokari::wiring
