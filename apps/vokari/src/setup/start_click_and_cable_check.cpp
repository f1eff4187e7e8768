// The engine's headers come before Qt's, whose keyword macros they would trip over.
#include "vokari/core/start_mark.hpp"
#include "vokari/engine/commands.hpp"

#include "setup/start_click_and_cable_check.hpp"

#include "cables/cable_texts.hpp"

#include <QObject>
#include <QString>
#include <QQuickWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <typeinfo>

#include "cables/audio_setup.hpp"
#include "cables/preflight.hpp"
#include "shell/service_choice.hpp"
#include "voices/session_voice.hpp"
#include "vokari/core/guarded_thread.hpp"
#include "vokari/runtime_text/runtime_text.hpp"
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/said_text.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/wizard_controller.hpp"

namespace vokari::wiring::device_window {
namespace {

using Kind = cables::CableState::Kind;

// Who wrote a line test's failure into the Hi-Fi detail.
constexpr std::string_view kCableCheckOrigin = "cable check";

QString q(const std::string& text) { return QString::fromStdString(text); }

// An unnamed worker, never joined; the program cannot go on without it.
void spawn_worker(std::function<void()> body) {
    try {
        spawn_guarded("", std::move(body), [](const std::string& text) {
            std::fprintf(stderr, "audio setup worker failed: %s\n", text.c_str());
        }).detach();
    } catch (const std::exception&) {
        std::fputs("failed to spawn thread\n", stderr);
        std::abort();
    }
}

// A closure for the UI thread; dropped when the event loop has ended.
void post(std::function<void()> closure) { (void)ui::post_to_ui(std::move(closure)); }

// The audio status line and the console's line, said in the window's language.
void say_failure(const ui::MainWindow& w, const ui::SaidText& text) {
    ui::say(w, ui::SaidLine::AudioStatus, text);
    ui::say(w, ui::SaidLine::SessionFailure, text);
}

void fail_preflight(const ui::MainWindow& w, const std::string& text) {
    std::fprintf(stderr, "VOKARI_HIFI start_preflight_failed error=%s\n", text.c_str());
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
    std::fprintf(stderr, "VOKARI_HIFI start_preflight_save_failed error=%s\n", text.c_str());
    w.session_controller().end_audio_preparation();
    ui::show_session_notice(w, QStringLiteral("准备就绪"));
    // The session line only: the audio status line brings the sound-settings link, and the
    // sound devices are fine.
    ui::say(w, ui::SaidLine::SessionFailure,
            ui::SaidText("无法开始：设置无法保存（{0}）。请释放磁盘空间或检查数据文件夹后重试。",
                         "Couldn't start: the settings could not be saved ({0}). Free up disk space or check the data "
                         "folder, then retry.",
                         {q(text)}));
}

DetectionResult default_preflight(const WindowsAudioRoutes& routes) { return audio_setup::run_audio_preflight(routes); }

}  // namespace

std::int64_t start_mark_ms() { return start_mark::elapsed_ms(); }

namespace {

ui::SaidText state_label(const cables::CableState& state) {
    return ui::SaidText([state](bool english) { return q(audio_setup::cable_state_label(english, state)); });
}

ui::SaidText state_detail(const cables::CableState& state, bool sound_server) {
    return ui::SaidText(
        [state, sound_server](bool english) { return q(audio_setup::cable_state_detail(english, state, sound_server)); });
}

ui::SaidText hifi_detail(bool verified, const cables::CableState& state, bool sound_server) {
    if (verified) return ui::SaidText("已安装 · 线路信号与隔离检测通过", "Installed · cable signal and isolation check passed");
    return state_detail(state, sound_server);
}

// Who wrote what a detection found into the Hi-Fi detail.
constexpr std::string_view kDetectionFindingOrigin = "detection finding";

// What a detection found of the Hi-Fi Cable, which its detail line is said from.
struct HifiFinding {
    bool verified = false;
    cables::CableState state;
    bool sound_server = false;
    bool operator==(const HifiFinding&) const = default;
};

// What the window's last scan found of the Hi-Fi Cable; it goes with the window.
class ShownHifiFinding : public QObject {
public:
    static std::optional<HifiFinding>& of(const ui::MainWindow& w) {
        return static_cast<ShownHifiFinding*>(w.attached(typeid(ShownHifiFinding), [] { return new ShownHifiFinding; }))
            ->finding;
    }
    std::optional<HifiFinding> finding;
};

// Says the Hi-Fi detail of `found`. For a new scan, true when it found the cable otherwise than
// the scan before, or the line showed another writer's text since, whatever the words of either.
bool say_hifi_finding(const ui::MainWindow& w, const HifiFinding& found, Detection detection) {
    std::optional<HifiFinding>& scanned = ShownHifiFinding::of(w);
    const bool same = scanned == found && ui::said_by(w, ui::SaidLine::HifiCableDetail) == kDetectionFindingOrigin;
    ui::say(w, ui::SaidLine::HifiCableDetail, hifi_detail(found.verified, found.state, found.sound_server),
            kDetectionFindingOrigin);
    if (detection == Detection::ShownAgain) return false;
    scanned = found;
    return !same;
}

}  // namespace

void show_driver_status(const ui::MainWindow& w, const Settings& s, const cables::CableDetection& d,
                        Detection detection) {
    const bool server = w.platform_facts().cable_installer == ui::PlatformFacts::CableInstaller::SoundServerModules;
    const bool verified = audio_setup::cables_verified(s, d);
    const Kind vb = d.vbcable.kind;
    const Kind hifi = d.hifi.kind;
    // Said rather than written: a language switch says them again at once.
    ui::say(w, ui::SaidLine::VirtualDriverStatus, state_label(d.vbcable));
    const bool vb_detail = vb == Kind::NotReady || vb == Kind::RestartRequired || vb == Kind::NeedsAttention;
    ui::say(w, ui::SaidLine::VirtualDriverDetail, vb_detail ? state_detail(d.vbcable, server) : ui::SaidText("", ""));
    // A failed line test's reason stays while the cable it tested is still there and ready.
    const bool check_failure_shown = hifi == Kind::Ready && ui::said_by(w, ui::SaidLine::HifiCableDetail) == kCableCheckOrigin;
    const bool detail_changed = !check_failure_shown && say_hifi_finding(w, HifiFinding{verified, d.hifi, server}, detection);
    // A detection's line tells what that detection found: once a later scan finds the Hi-Fi
    // Cable otherwise (it came back, or went), the line is untrue and goes.
    if (detail_changed && ui::said_by(w, ui::SaidLine::AudioRefresh) == kDetectionLineOrigin)
        ui::say(w, ui::SaidLine::AudioRefresh, ui::SaidText("", ""));
    ui::say(w, ui::SaidLine::HifiCableStatus, state_label(d.hifi));
    w.wizard_controller().show_cables_detected({vb == Kind::NotInstalled, vb == Kind::Ready, hifi == Kind::Ready,
                                                hifi == Kind::NotInstalled,
                                                s.listen_source == ListenChoice::meeting_bus()});
}

void show_cables_unchecked(const ui::MainWindow& w, const std::string& reason) {
    const ui::SaidText not_ready = state_label(cables::CableState::of(Kind::NotReady));
    const ui::SaidText why([reason](bool english) { return q(runtime_text::translate_runtime_text(reason, english)); });
    ui::say(w, ui::SaidLine::VirtualDriverStatus, not_ready);
    ui::say(w, ui::SaidLine::VirtualDriverDetail, why);
    ui::say(w, ui::SaidLine::HifiCableStatus, not_ready);
    ui::say(w, ui::SaidLine::HifiCableDetail, why);
    w.wizard_controller().show_cables_unchecked();
}

void show_detection_complete(const ui::MainWindow& w) {
    // The Hi-Fi detail as this detection found it: a later line test's result, or the order in
    // which a switch says the texts again, must not turn it into another line.
    const std::optional<ui::SaidText> said = ui::said_text(w, ui::SaidLine::HifiCableDetail);
    const QString written = w.wizard_controller().hifi_cable_detail_text();
    ui::say(w, ui::SaidLine::AudioRefresh,
            ui::SaidText([said, written](bool english) {
                return (english ? QStringLiteral("Detection complete · ") : QStringLiteral("检测完成 · ")) +
                       (said ? said->in(english) : written);
            }),
            kDetectionLineOrigin);
}

audio_setup::QueuedSettingsSave posted_save(std::shared_ptr<settings::SettingsWriter> writer) {
    return [writer = std::move(writer)](const Settings& s, audio_setup::SaveOutcome then) {
        writer->submit(s, [then = std::move(then)](const settings::SettingsWriter::Outcome& outcome) {
            if (then) post([then, outcome] { then(outcome); });
        });
    };
}

void dismiss_hifi_recommendation(const ui::MainWindowWeak& window, const SharedSettings& settings,
                                 const audio_setup::QueuedSettingsSave& save) {
    auto guard = audio_setup::lock_settings(settings);
    guard->hifi_recommendation_dismissed = true;
    // Off the UI thread the choice stays in memory until the next save.
    if (!window.upgrade()) return;
    audio_setup::queue_locked_settings_save(std::move(guard), save, [window](const audio_setup::SaveStatus& saved) {
        auto w = window.upgrade();
        if (!w) return;
        if (!saved) w->session_controller().show_failure(q(saved.error().message));
    });
}

void start_clicked(const ui::MainWindowWeak& window, const std::shared_ptr<const DeviceWindowDeps>& deps) {
    auto main = window.upgrade();
    if (!main) return;
    const ui::MainWindow& w = *main;
    if (w.session_controller().start_held() || w.wizard_controller().hifi_guide_open() ||
        w.venue_controller().is_live()) {
        w.session_controller().mark_stopped();
        return;
    }
    const auto click = std::chrono::steady_clock::now();
    w.session_controller().show_route(QString());
    std::fprintf(stderr, "VOKARI_START phase=click mark_ms=%lld\n", static_cast<long long>(start_mark_ms()));

    std::shared_ptr<engine::StartAdmission> admission;
    if (deps->new_admission && w.account_controller().is_signed_in()) {
        // A refused admission is not shown: the start-translation handler decides.
        if (auto made = deps->new_admission(click)) admission = std::move(*made);
    }
    if (deps->commands) deps->commands->set_admission(admission);
    if (admission && deps->start_prefetch) {
        const bool automatic_node =
            w.account_controller().managed_service() && w.service_keys().service_node() == ui::ServiceNode::Automatic;
        const api::ProviderKind provider = actions::provider_of(w.account_controller().service_provider());
        spawn_worker([prefetch = deps->start_prefetch, admission, automatic_node, provider] {
            prefetch(admission, automatic_node, provider);
        });
    }

    Settings copy = *audio_setup::lock_settings(deps->settings);
    const api::ProviderKind provider = actions::provider_of(w.account_controller().service_provider());
    if (w.account_controller().managed_service() && session_voice::saved_voice_set_aside(provider, copy)) {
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
    *deps->attempt = {w.account_controller().service_provider(), w.account_controller().managed_service(),
                      audio_setup::describe_audio_preferences(copy), next, false};
    w.session_controller().begin_audio_preparation();
    w.wizard_controller().audio_setup_started();
    ui::show_session_phase(w, ui::SessionPhase::PreparingAudio);

    AudioPreflightJob job{copy.windows_audio, window, deps->settings, next, deps->save, deps->attempt, deps->refresh_devices};
    auto preflight = deps->preflight ? deps->preflight : default_preflight;
    spawn_worker([job = std::move(job), preflight = std::move(preflight)] {
        DetectionResult result = preflight(job.routes);
        post([job, result = std::move(result)] { finish_audio_preflight(job, result); });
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
                                  w.account_controller().service_provider() == job.attempt->provider &&
                                  w.account_controller().managed_service() == job.attempt->managed;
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

void run_cable_check(const ui::MainWindowWeak& window, const std::shared_ptr<const DeviceWindowDeps>& deps) {
    auto main = window.upgrade();
    if (!main) return;
    const ui::MainWindow& w = *main;
    if (w.session_controller().is_running() || w.venue_controller().is_live() || w.session_controller().start_held())
        return;
    w.session_controller().hold_start();
    auto guard = audio_setup::lock_settings(deps->settings);
    guard->windows_cables_verified.clear();
    // The tones play once the file no longer calls the cables verified.
    const auto then = [window, deps](const audio_setup::SaveStatus& saved) {
        if (!saved) {
            std::fprintf(stderr, "VOKARI_HIFI cable_check_save_failed error=%s\n", saved.error().message.c_str());
            if (auto w = window.upgrade()) {
                w->session_controller().release_start();
                ui::say(*w, ui::SaidLine::SessionFailure,
                        ui::SaidText("线路检测未开始：设置无法保存（{0}）。请释放磁盘空间或检查数据文件夹后重试。",
                                     "The cable check did not start: the settings could not be saved ({0}). Free up "
                                     "disk space or check the data folder, then retry.",
                                     {q(saved.error().message)}));
            }
            return;
        }
        spawn_worker([window, deps] {
            auto checked = audio_setup::check_cables(deps->check);
            post([window, deps, checked = std::move(checked)] {
                finish_cable_check(window, deps->settings, checked, deps->save, deps->refresh_devices);
            });
        });
    };
    audio_setup::queue_locked_settings_save(std::move(guard), deps->save, then);
}

namespace {

// `failed`: what the window says of a check that did not pass, or whose result was not kept.
void show_cable_check(const ui::MainWindowWeak& window, const RefreshDevices& refresh_devices,
                      const Result<void, Error>& result, std::optional<ui::SaidText> failed_text = std::nullopt) {
    auto main = window.upgrade();
    if (!main) return;
    const ui::MainWindow& w = *main;
    w.session_controller().release_start();
    if (result) {
        w.session_controller().clear_failure();
        ui::say(w, ui::SaidLine::HifiCableDetail,
                ui::SaidText("线路信号与隔离检测通过。请将会议软件的麦克风设为 CABLE Output，扬声器设为 Hi-Fi Cable Input。",
                             "Cable signal and isolation check passed. Use CABLE Output as the meeting microphone and "
                             "Hi-Fi Cable Input as its speaker."));
    } else {
        // In full where the test was started, and in the console's line; both follow the language.
        const ui::SaidText failed = failed_text ? *failed_text : ui::SaidText([error = result.error()](bool english) {
            return q(audio_setup::cable_error_text(error, english));
        });
        ui::say(w, ui::SaidLine::HifiCableDetail, failed, kCableCheckOrigin);
        ui::say(w, ui::SaidLine::SessionFailure, failed);
    }
    if (refresh_devices) refresh_devices(w);
}

}  // namespace

void finish_cable_check(const ui::MainWindowWeak& window, const SharedSettings& settings,
                        const Result<audio_setup::CheckedCables, Error>& checked,
                        const audio_setup::QueuedSettingsSave& save, const RefreshDevices& refresh_devices) {
    if (!checked) return show_cable_check(window, refresh_devices, Err(checked.error()));
    auto guard = audio_setup::lock_settings(settings);
    audio_setup::record_cable_check(*guard, *checked);
    auto routes = audio_setup::routes_to_publish(*guard, checked->detection);
    audio_setup::queue_locked_settings_save(
        std::move(guard), save,
        [window, settings, refresh_devices, fingerprint = checked->fingerprint, routes = std::move(routes)](
            const audio_setup::SaveStatus& saved) {
            if (!saved) {
                {
                    // Not verified unless the file says so; a newer check keeps its own record.
                    auto s = audio_setup::lock_settings(settings);
                    if (s->windows_cables_verified == fingerprint) s->windows_cables_verified.clear();
                }
                // The cables passed; the data folder would not keep it.
                std::fprintf(stderr, "VOKARI_HIFI cable_check_save_failed error=%s\n", saved.error().message.c_str());
                return show_cable_check(
                    window, refresh_devices, Err(saved.error()),
                    ui::SaidText("线路检测已通过，但结果无法保存：设置无法保存（{0}）。请释放磁盘空间或检查数据文件夹后重试。",
                                 "The cable check passed, but its result could not be saved: the settings could not "
                                 "be saved ({0}). Free up disk space or check the data folder, then retry.",
                                 {q(saved.error().message)}));
            }
            show_cable_check(window, refresh_devices, audio_setup::publish_audio_routes(routes));
        });
}

void register_device_window_handlers(const ui::MainWindow& window, std::shared_ptr<const DeviceWindowDeps> deps) {
    const ui::MainWindowWeak weak = window.as_weak();
    QObject* receiver = ui::handler_receiver(window, ui::HandlerGroup::DeviceWindow);
    // The meeting's start comes from the window's session controller, which decided it.
    QObject::connect(&window.session_controller(), &ui::SessionController::start_requested, receiver,
                     [weak, deps] { start_clicked(weak, deps); });
    if (auto detection = deps->detect()) {
        auto guard = audio_setup::lock_settings(deps->settings);
        show_driver_status(window, *guard, *detection);
    }
    QObject::connect(&window.wizard_controller(), &ui::WizardController::hifi_recommendation_dismissed, receiver,
                     [weak, deps] { dismiss_hifi_recommendation(weak, deps->settings, deps->save); });
    QObject::connect(&window.wizard_controller(), &ui::WizardController::cable_recheck_requested, receiver,
                     [weak, deps] { run_cable_check(weak, deps); });
}

}  // namespace vokari::wiring::device_window
