// Clipboard copy, the API-key guide, the virtual cable installer, the Sound control panel and
// quitting from the update dialog.

#include "cables/driver_setup.hpp"
#include "vokari/ui/said_text.hpp"
#include "shell/qt_text.hpp"
#include "cables/preflight.hpp"
#include "setup/cable_actions.hpp"
#include "session/window/handlers.hpp"
#include "setup/misc_handlers.hpp"
#include "shell/service_choice.hpp"
#include "shell/ui_worker.hpp"
#include "vokari/platform/browser.hpp"
#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/log.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/settings_controller.hpp"
#include "vokari/ui/wizard_controller.hpp"

// Qt last: its keyword macros would break the engine headers.
#include <QClipboard>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

#include <chrono>

namespace vokari::actions {

namespace {


void install_virtual_cable(const ui::MainWindow& w, const SharedSettings& settings,
                           const std::shared_ptr<AudioSelection>& audio,
                           const std::shared_ptr<settings::SettingsWriter>& writer,
                           const std::function<void(const ui::MainWindow&)>& refresh_devices) {
    if (w.get_cable_installing()) return;
    w.wizard_controller().cable_install_started();
    const bool sound_server =
        w.platform_facts().cable_installer == ui::PlatformFacts::CableInstaller::SoundServerModules;
    ui::show_session_notice(w, qs(audio_setup::driver_install_progress(sound_server)));
    // The installer is awaited for a bounded time, so cable_installing always ends; only its
    // outcome comes back to the window.
    auto finish = [weak = w.as_weak(), audio, refresh_devices](
                      Result<audio_setup::DriverSetupOutcome> outcome) {
        ui::post_to_ui([weak, audio, refresh_devices, outcome = std::move(outcome)] {
            if (auto win = weak.upgrade()) finish_driver_install(*win, outcome, audio.get(), refresh_devices);
        });
    };
    try {
        spawn_guarded(
            "vokari-driver-setup",
            [settings, finish, writer, sound_server] {
                audio_setup::DriverSetupOptions options;
                options.installer_sha256 = audio_setup::built_installer_sha256();
                options.sound_server = sound_server;
                if (writer) {
                    // The outcome is heard on the writer's thread: the installer's thread waits for it.
                    options.save = [writer](const Settings& s, audio_setup::SaveOutcome then) {
                        writer->submit(s, [then = std::move(then)](const settings::SettingsWriter::Outcome& o) { then(o); });
                    };
                }
                finish(audio_setup::launch_driver_setup(settings, options));
            },
            [finish](const std::string& text) {
                finish(Err(Error(ErrorCode::DriverSetupFailed, text)));
            })
            .detach();
    } catch (const std::exception& e) {
        w.wizard_controller().cable_install_ended(ui::CableInstallEnd::NotStarted);
        w.session_controller().show_failure(qs(e.what()));
    }
}

}  // namespace

void copy_text(const ui::MainWindow& w, const QString& text) {
    bool copied = false;
    if (auto* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(text);
        copied = clipboard->text() == text;
    }
    ui::show_toast(w, copied ? ui::SaidText("已复制", "Copied") : ui::SaidText("复制失败", "Copy failed"),
                   std::chrono::milliseconds(2000));
}

void open_api_key_guide(const ui::MainWindow& w, const WebPages& pages, ui::ServiceProvider service) {
    std::string error = "服务网页地址无效";
    if (const auto base = pages.service_base()) {
        if (auto url = app::api_keys_guide_url(*base, provider_of(service), w.get_english_ui())) {
            const CommandStatus opened = pages.open(*url);
            if (opened) return;
            error = opened.error().message;
        }
    }
    w.service_keys().show_key_guide_refused(qs(error));
}

namespace {

// What a settings panel that did not open tells the user, in the platform's own terms.
QString settings_panel_failure(const ui::PlatformFacts& facts, bool english, const std::string& error, bool microphone) {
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
    ui::show_toast(w, ui::SaidText([facts = w.platform_facts(), error = opened.error().message](bool english) {
                       return settings_panel_failure(facts, english, error, true);
                   }),
                   kSettingsFailureToast);
}

void register_misc_handlers(const ui::MainWindow& window, MiscPorts ports) {
    const ui::MainWindowWeak weak = window.as_weak();
    QObject* receiver = ui::handler_receiver(window, "misc_handlers");
    QObject::connect(&window.settings_controller(), &ui::SettingsController::copy_requested, receiver,
                     [weak](const QString& text) {
                         if (auto w = weak.upgrade()) copy_text(*w, text);
                     });
    QObject::connect(&window.service_keys(), &ui::ServiceKeysController::key_guide_requested, receiver,
                     [weak, pages = ports.web_pages](ui::ServiceProvider service) {
                         if (auto w = weak.upgrade()) open_api_key_guide(*w, *pages, service);
                     });
    QObject::connect(&window.wizard_controller(), &ui::WizardController::cable_install_requested, receiver,
                     [weak, settings = ports.settings, audio = ports.audio, writer = ports.settings_writer,
                      refresh = ports.refresh_devices] {
                         if (auto w = weak.upgrade()) install_virtual_cable(*w, settings, audio, writer, refresh);
                     });
    const ui::WizardController* setup = &window.wizard_controller();
    QObject::connect(setup, &ui::WizardController::microphone_privacy_settings_requested, receiver,
                     [weak, workers = ports.audio_workers] {
                         if (auto w = weak.upgrade()) open_microphone_privacy_settings(*w, *workers);
                     });
    // Ends the program the way closing its window does, so shut-down runs its ordinary course.
    QObject::connect(&window.wizard_controller(), &ui::WizardController::quit_requested, receiver, [weak] {
        if (auto w = weak.upgrade(); w && w->window()) w->window()->close();
    });
    QObject::connect(setup, &ui::WizardController::sound_control_panel_requested, receiver, [weak, workers = ports.audio_workers] {
        auto w = weak.upgrade();
        if (!w) return;
        if (auto r = workers->open_sound_settings(); !r) {
            ui::say(*w, ui::SaidLine::AudioStatus, ui::SaidText([facts = w->platform_facts(), error = r.error().message](bool english) {
                        return settings_panel_failure(facts, english, error, false);
                    }));
        }
    });
    // The cable maker's page of its ASIO bridge: a fixed address, opened off the UI thread.
    QObject::connect(setup, &ui::WizardController::asio_bridge_download_requested, receiver, [weak] {
        wiring::start_plain_worker([weak] {
            const bool opened = static_cast<bool>(platform::open_in_browser("https://vb-audio.com/Cable/"));
            (void)ui::post_to_ui([weak, opened] {
                if (auto w = weak.upgrade(); w && !opened) w->wizard_controller().show_asio_bridge_unopened();
            });
        });
    });
}

}  // namespace vokari::actions
