// The virtual cable installer and the cable maker's ASIO bridge page.

#include "cables/driver_setup.hpp"
#include "shell/qt_text.hpp"
#include "cables/preflight.hpp"
#include "setup/cable_actions.hpp"
#include "session/window/handlers.hpp"
#include "setup/driver_install.hpp"
#include "shell/ui_worker.hpp"
#include "vokari/platform/browser.hpp"
#include "vokari/core/guarded_thread.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/wizard_controller.hpp"

namespace vokari::actions {

namespace {

void install_virtual_cable(const ui::MainWindow& w, const SharedSettings& settings,
                           const std::shared_ptr<AudioSelection>& audio,
                           const std::shared_ptr<settings::SettingsWriter>& writer,
                           const std::function<void(const ui::MainWindow&)>& refresh_devices) {
    if (w.devices_controller().cable_installing()) return;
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

void register_driver_install_handlers(const ui::MainWindow& window, DriverInstallPorts ports) {
    const ui::MainWindowWeak weak = window.as_weak();
    QObject* receiver = ui::handler_receiver(window, ui::HandlerGroup::DriverInstall);
    QObject::connect(&window.wizard_controller(), &ui::WizardController::cable_install_requested, receiver,
                     [weak, settings = ports.settings, audio = ports.audio, writer = ports.settings_writer,
                      refresh = ports.refresh_devices] {
                         if (auto w = weak.upgrade()) install_virtual_cable(*w, settings, audio, writer, refresh);
                     });
    const ui::WizardController* setup = &window.wizard_controller();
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
