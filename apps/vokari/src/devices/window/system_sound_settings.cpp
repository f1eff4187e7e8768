/*
 * Connects the set-up wizard's two requests for system audio panels to the audio workers, and
 * tells the user when a panel does not open. A failed privacy request is logged and shown as a
 * toast, a failed sound settings request goes to the audio status line. Both take their words from
 * one function, handed over as a callable that receives the language, so the text can be worded
 * for either interface language.
 */
#include "devices/window/system_sound_settings.hpp"

#include "session/window/handlers.hpp"
#include "shell/qt_text.hpp"
#include "vokari/core/log.hpp"
#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/said_text.hpp"
#include "vokari/ui/wizard_controller.hpp"

#include <chrono>

namespace vokari::actions {

namespace {

// What a settings panel that did not open tells the user, in the platform's own terms.
QString settings_panel_failure(const ui::PlatformFacts& facts, bool english, const std::string& error, bool microphone) {
    // Tested before `microphone`: with pavucontrol both requests end in the same texts, so the
    // flag matters only below.
    if (facts.sound_settings == ui::PlatformFacts::SoundSettings::Pavucontrol) {
        // What the user can do about it: install the program, or read why it did not start.
        if (!facts.sound_settings_installed) {
            return english ? QStringLiteral("The sound settings program pavucontrol is not installed. Install it first "
                                            "(for example: sudo apt install pavucontrol).")
                           : QStringLiteral("未安装声音设置程序 pavucontrol，请先安装（例如 sudo apt install pavucontrol）");
        }
        return (english ? QStringLiteral("Could not open the sound settings (pavucontrol): ")
                        : QStringLiteral("无法打开声音设置（pavucontrol）：")) +
               qs(error);
    }
    if (!microphone) {
        return (english ? QStringLiteral("Could not open Windows Sound settings: ") : QStringLiteral("无法打开 Windows 声音设置：")) +
               qs(error);
    }
    // `error` is left out of this text; the caller has already written it to the log.
    return english ? QStringLiteral("Allow desktop apps to access the microphone in Windows Settings")
                   : QStringLiteral("请在 Windows 设置中允许桌面应用访问麦克风");
}

}  // namespace

// Long enough to read the two sentences of what to install, which a "Copied" toast's 2 s is not.
constexpr std::chrono::milliseconds kSettingsFailureToast{8000};

void open_microphone_privacy_settings(const ui::MainWindow& w, AudioWorkers& workers) {
    const auto opened = workers.open_privacy_settings();
    if (opened) return;
    log::err("VOKARI_PRIVACY open failed: " + opened.error().message);
    // The facts and the message are captured by value, because the callable may run after `opened`
    // is gone.
    ui::show_toast(w, ui::SaidText([facts = w.platform_facts(), error = opened.error().message](bool english) {
                       return settings_panel_failure(facts, english, error, true);
                   }),
                   kSettingsFailureToast);
}

void register_system_sound_settings_handlers(const ui::MainWindow& window, std::shared_ptr<AudioWorkers> workers) {
    const ui::MainWindowWeak weak = window.as_weak();
    // Being the context object of both connections, it ends them when it is destroyed.
    QObject* receiver = ui::handler_receiver(window, ui::HandlerGroup::SystemSoundSettings);
    const ui::WizardController* setup = &window.wizard_controller();
    // The weak handle keeps the connection from extending the window's life, while the shared
    // pointer keeps the workers alive as long as the connection exists.
    QObject::connect(setup, &ui::WizardController::microphone_privacy_settings_requested, receiver,
                     [weak, workers] {
                         if (auto w = weak.upgrade()) open_microphone_privacy_settings(*w, *workers);
                     });
    QObject::connect(setup, &ui::WizardController::sound_control_panel_requested, receiver, [weak, workers] {
        auto w = weak.upgrade();
        if (!w) return;
        // Success says nothing; `r` stays in scope for the body, which copies its message.
        if (auto r = workers->open_sound_settings(); !r) {
            ui::say(*w, ui::SaidLine::AudioStatus, ui::SaidText([facts = w->platform_facts(), error = r.error().message](bool english) {
                        return settings_panel_failure(facts, english, error, false);
                    }));
        }
    });
}

}  // namespace vokari::actions
