// The engine's headers come before Qt's, whose keyword macros they would trip over.
#include "vokari/core/start_mark.hpp"
#include "vokari/engine/commands.hpp"

#include "setup/start_click.hpp"

#include <QString>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "cables/audio_setup.hpp"
#include "cables/preflight.hpp"
#include "settings/voice_options.hpp"
#include "setup/setup_worker.hpp"
#include "shell/qt_text.hpp"
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/said_text.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/wizard_controller.hpp"
#include "vokari/core/log.hpp"
#include <fmt/format.h>

namespace vokari::wiring::device_window {
namespace {

// The audio status line and the console's line, said in the window's language.
void say_failure(const ui::MainWindow& w, const ui::SaidText& text) {
    ui::say(w, ui::SaidLine::AudioStatus, text);
    ui::say(w, ui::SaidLine::SessionFailure, text);
}

void fail_preflight(const ui::MainWindow& w, const std::string& text) {
    log::err(fmt::format("VOKARI_HIFI start_preflight_failed error={}", text));
    w.session_controller().end_audio_preparation();
    ui::show_session_notice(w, QStringLiteral("准备就绪"));
    // Linux runs the same routes on its own sound server: the text names no system there.
    say_failure(
        w, w.navigation().on_linux()
               ? ui::SaidText("音频准备失败，请在音频设备设置中重新检测 Hi-Fi Cable，或检查系统声音设置后重试。",
                              "Audio preparation failed. Re-detect Hi-Fi Cable under Audio devices, or check "
                              "the system sound settings, then retry.")
               : ui::SaidText("音频准备失败，请在音频设备设置中重新检测 Hi-Fi Cable，或检查 Windows 声音设置后重试。",
                              "Audio preparation failed. Re-detect Hi-Fi Cable under Audio devices, or check "
                              "Windows Sound settings, then retry."));
}

// The routes could not be written to the settings file: the audio is fine, the data folder is not.
void fail_preflight_save(const ui::MainWindow& w, const std::string& text) {
    log::err(fmt::format("VOKARI_HIFI start_preflight_save_failed error={}", text));
    w.session_controller().end_audio_preparation();
    ui::show_session_notice(w, QStringLiteral("准备就绪"));
    // The session line only: the audio status line brings the sound-settings link, and the
    // sound devices are fine.
    ui::say(w, ui::SaidLine::SessionFailure,
            ui::SaidText("无法开始：设置无法保存（{0}）。请释放磁盘空间或检查数据文件夹后重试。",
                         "Couldn't start: the settings could not be saved ({0}). Free up disk space or check the data "
                         "folder, then retry.",
                         {qs(text)}));
}

DetectionResult default_preflight(const WindowsAudioRoutes& routes) { return audio_setup::run_audio_preflight(routes); }

}  // namespace

void start_clicked(const ui::MainWindowWeak& window, const std::shared_ptr<const DeviceWindowDeps>& deps) {
    auto main = window.upgrade();
    if (!main) return;
    const ui::MainWindow& w = *main;
    const auto click = std::chrono::steady_clock::now();
    w.session_controller().show_route(QString());
    log::err(fmt::format("VOKARI_START phase=click mark_ms={}", start_mark::elapsed_ms()));

    std::shared_ptr<engine::StartAdmission> admission;
    if (deps->new_admission && w.account_controller().is_signed_in()) {
        // A refused admission is not shown: the start-translation handler decides.
        if (auto made = deps->new_admission(click)) admission = std::move(*made);
    }
    if (deps->commands) deps->commands->set_admission(admission);
    const api::ProviderKind provider = deps->provider->get();
    if (admission && deps->start_prefetch) {
        const bool automatic_node =
            w.service_keys().access_mode() == ui::AccessMode::Managed && w.service_keys().service_node() == ui::ServiceNode::Automatic;
        spawn_setup_worker([prefetch = deps->start_prefetch, admission, automatic_node, provider] {
            prefetch(admission, automatic_node, provider);
        });
    }

    Settings copy = *audio_setup::lock_settings(deps->settings);
    if (w.service_keys().access_mode() == ui::AccessMode::Managed && voice_settings::saved_voice_set_aside(provider, copy)) {
        // The start goes on with a system voice; the user learns why the saved one is not heard.
        ui::show_toast(w,
                       ui::SaidText("Vokari 服务使用系统音色；已保存的音色在使用个人 API 时生效",
                                    "The Vokari service speaks with system voices; saved voices are used with your own API key"),
                       std::chrono::milliseconds(4000));
    }
    if (copy.listen_source != ListenChoice::meeting_bus() || !w.account_controller().is_signed_in() ||
        (deps->short_of_reserve && deps->short_of_reserve(w))) {
        if (deps->start_translation) deps->start_translation();
        return;
    }

    const std::int32_t seq = deps->attempt->preparation;
    const std::int32_t next = seq == INT32_MAX ? seq : seq + 1;
    *deps->attempt = {provider, w.service_keys().access_mode() == ui::AccessMode::Managed,
                      audio_setup::describe_audio_preferences(copy), next, false};
    w.session_controller().begin_audio_preparation();
    w.wizard_controller().audio_setup_started();
    ui::show_session_phase(w, ui::SessionPhase::PreparingAudio);

    AudioPreflightJob job{copy.windows_audio, window,        deps->settings,         next,
                          deps->save,         deps->attempt, deps->refresh_devices, deps->provider};
    auto preflight = deps->preflight ? deps->preflight : default_preflight;
    spawn_setup_worker([job = std::move(job), preflight = std::move(preflight)] {
        DetectionResult result = preflight(job.routes);
        post_to_window([job, result = std::move(result)] { finish_audio_preflight(job, result); });
    });
}

void finish_audio_preflight(const AudioPreflightJob& job, const DetectionResult& result) {
    auto main = job.window.upgrade();
    if (!main) return;
    const ui::MainWindow& w = *main;
    w.wizard_controller().audio_setup_finished();
    if (!w.session_controller().preparing_audio() || job.attempt->preparation != job.sequence) {
        w.session_controller().release_start();
        return;
    }
    if (!result) {
        fail_preflight(w, result.error().message);
        return;
    }
    const bool window_unchanged = w.account_controller().is_signed_in() &&
                                  w.session_controller().mode() == ui::SessionMode::Meeting &&
                                  job.provider->get() == job.attempt->provider &&
                                  (w.service_keys().access_mode() == ui::AccessMode::Managed) == job.attempt->managed;
    std::optional<SettingsLock::Guard> guard(audio_setup::lock_settings(job.settings));
    if (auto taken = audio_setup::take_audio_preflight(**guard, job.routes, window_unchanged, *result); !taken) {
        guard.reset();
        fail_preflight(w, taken.error().message);
        return;
    }
    // The routes go to the registry once the file holds them; the start waits for both.
    auto routes = audio_setup::routes_to_publish(**guard, *result);
    audio_setup::queue_locked_settings_save(
        std::move(*guard), job.save,
        [job, detection = *result, routes = std::move(routes)](const audio_setup::SaveStatus& saved) {
            // What the file holds is published even when the start was given up meanwhile.
            const auto published = saved ? audio_setup::publish_audio_routes(routes) : saved;
            auto main = job.window.upgrade();
            if (!main) return;
            const ui::MainWindow& win = *main;
            // Given up meanwhile: whatever ended it let the pending start go, and a newer
            // preparation or a cable check may hold it now.
            if (!win.session_controller().preparing_audio() || job.attempt->preparation != job.sequence) return;
            if (!saved) return fail_preflight_save(win, saved.error().message);
            if (!published) return fail_preflight(win, published.error().message);
            show_driver_status(win, *audio_setup::lock_settings(job.settings), detection);
            job.attempt->waits_for_devices = true;
            if (job.refresh_devices) job.refresh_devices(win);
        });
}

}  // namespace vokari::wiring::device_window
