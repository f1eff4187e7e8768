/*
 * Makes a ready Hi-Fi Cable the listen route in the settings, and shows in the window how a driver
 * install ended. The route change is written once as a sequence of detect, check, set, apply and
 * save, with those outer steps passed in as functions. The re-detection fills them with an already
 * finished detection, a route update that also keeps what to publish, and a save that only queues
 * the write. It then waits for the disk and publishes last, so a failed save publishes nothing.
 * The install part runs separately and ends in a device refresh unless the install failed.
 */
#include "setup/cable_actions.hpp"
#include "shell/qt_text.hpp"

#include "cables/audio_setup.hpp"
#include "cables/cable_texts.hpp"
#include "session/window/audio_controls.hpp"
#include "vokari/cables/hifi_format.hpp"
#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/log.hpp"
#include "vokari/runtime_text/runtime_text.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/said_text.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/wizard_controller.hpp"

#include <chrono>
#include <future>

namespace vokari::actions {

// A failed detection or a cable that is not ready returns before the first assignment, leaving
// `settings` untouched. A failure in the later steps returns with the new ids and flags still set
// in memory.
CommandStatus refresh_cable_detection(Settings& settings, const CableSteps& steps) {
    auto detected = steps.detect();
    if (!detected) return Err(std::move(detected).error());
    const cables::CableDetection& detection = detected.value();
    if (!detection.hifi.ready()) return hifi_cable_not_ready();
    settings.windows_audio.listen_render_id = detection.routes.listen_render_id;
    settings.windows_audio.listen_capture_id = detection.routes.listen_capture_id;
    settings.windows_hifi_default_applied = true;
    settings.windows_meeting_speaker_default_applied = true;
    // Applied before the save, so that what the step changes in `settings` is part of what gets
    // written. An empty step is skipped.
    if (steps.apply_routes) {
        if (auto applied = steps.apply_routes(settings, detection); !applied)
            return Err(ErrorCode::CableRoutesNotApplied, applied.error().message);
    }
    if (steps.save) {
        if (auto saved = steps.save(settings); !saved) return saved;
    }
    return {};
}

CommandStatus SystemCableRedetection::redetect(const SharedSettings& settings) {
    auto detected = detect_();
    if (!detected) return Err(std::move(detected).error());
    // Shared because the save's callback is stored in a copyable function, while a promise can
    // only be moved.
    auto written = std::make_shared<std::promise<CommandStatus>>();
    auto outcome = written->get_future();
    bool submitted = false;
    cables::CableRoutes routes;
    CableSteps steps;
    // Hands over the result obtained above, so no detection runs while the settings are locked.
    steps.detect = [&detected] { return detected; };
    steps.apply_routes = [&routes](Settings& s, const cables::CableDetection& d) -> Status {
        audio_setup::update_audio_routes(s, d);
        // Taken while the lock is held, so publishing later need not read the settings again.
        routes = audio_setup::routes_to_publish(s, d);
        return {};
    };
    // Handed over under the lock, in the order of the changes; awaited once it is released.
    steps.save = [&](const Settings& s) -> CommandStatus {
        submitted = true;
        submit_settings_save(writer_, file_.get(), s, [written](const CommandStatus& o) { written->set_value(o); });
        // Success here means only that the write was queued; its real result arrives through
        // `outcome`.
        return {};
    };
    CommandStatus refreshed;
    {
        auto s = audio_setup::lock_settings(settings);
        refreshed = refresh_cable_detection(*s, steps);
    }
    // Without a submitted save nobody fulfils the promise, and `get()` below would block forever.
    if (!refreshed || !submitted) return refreshed;
    if (auto saved = outcome.get(); !saved) return saved;
    auto published = audio_setup::publish_audio_routes(std::move(routes));
    if (!published) return Err(ErrorCode::CableRoutesNotPublished, published.error().message);
    return {};
}

void finish_driver_install(const ui::MainWindow& w,
                           const Result<audio_setup::DriverSetupOutcome>& outcome,
                           AudioSelection* audio, const std::function<void(const ui::MainWindow&)>& refresh_devices) {
    // The error case is tested first because `value()` may be read only on success.
    const ui::CableInstallEnd end = !outcome ? ui::CableInstallEnd::Failed
                                    : outcome.value() == audio_setup::DriverSetupOutcome::RestartRequired
                                        ? ui::CableInstallEnd::RestartRequired
                                        : ui::CableInstallEnd::Installed;
    w.wizard_controller().cable_install_ended(end);
    const bool sound_server =
        w.platform_facts().cable_installer == ui::PlatformFacts::CableInstaller::SoundServerModules;
    // Both an install that is done and one awaiting a restart reset the flag; only an error sets
    // it.
    if (audio) audio->cable_install_failed = !outcome;
    if (!outcome) {
        const std::string reason = audio_setup::driver_setup_failure_text(outcome.error(), sound_server);
        log::err("VOKARI_DRIVERS install unavailable: " +
                 runtime_text::translate_runtime_text(reason, w.navigation().english_ui()));
        const QString failed = qs("虚拟声卡安装失败：" + reason);
        w.session_controller().show_failure(failed);
        // The error line is not on the wizard's page; the toast stands above every screen.
        ui::show_toast(w, ui::SaidText([failed](bool) { return failed; }),
                       std::chrono::milliseconds(kInstallFailureToastMs));
        return;
    }
    // Installed, but the system must restart before the cable's endpoints exist: not a failure,
    // and the cable stays missing until then.
    if (end == ui::CableInstallEnd::RestartRequired) {
        log::out("VOKARI_DRIVERS installed_on_startup=false restart_required=true");
        w.session_controller().clear_failure();
        ui::show_session_notice(w, qs(audio_setup::driver_restart_notice(sound_server)));
        // A refresh shows the driver as waiting for the restart.
        if (refresh_devices) refresh_devices(w);
        return;
    }
    log::out("VOKARI_DRIVERS installed_on_startup=true");
    w.session_controller().clear_failure();
    // Shown before the refresh starts, since its text announces that refresh.
    ui::show_session_notice(w, QStringLiteral("虚拟声卡已安装，正在刷新设备"));
    if (refresh_devices) refresh_devices(w);
}

}  // namespace vokari::actions
