#include "setup/cable_check_window.hpp"

#include "cables/cable_texts.hpp"

#include <QObject>
#include <QString>

#include <optional>
#include <typeinfo>

#include "cables/audio_setup.hpp"
#include "setup/setup_worker.hpp"
#include "setup/start_click.hpp"
#include "shell/qt_text.hpp"
#include "vokari/runtime_text/runtime_text.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/said_text.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/venue_controller.hpp"
#include "vokari/ui/wizard_controller.hpp"
#include "vokari/core/log.hpp"
#include <fmt/format.h>

namespace vokari::wiring::device_window {
namespace {

using Kind = cables::CableState::Kind;

// Who wrote a line test's failure into the Hi-Fi detail.
constexpr std::string_view kCableCheckOrigin = "cable check";

ui::SaidText state_label(const cables::CableState& state) {
    return ui::SaidText([state](bool english) { return qs(audio_setup::cable_state_label(english, state)); });
}

ui::SaidText state_detail(const cables::CableState& state, bool sound_server) {
    return ui::SaidText(
        [state, sound_server](bool english) { return qs(audio_setup::cable_state_detail(english, state, sound_server)); });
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
        return self(w)->finding;
    }
    static std::optional<std::string>& failed_check_of(const ui::MainWindow& w) { return self(w)->failed_check_cables; }

private:
    static ShownHifiFinding* self(const ui::MainWindow& w) {
        return static_cast<ShownHifiFinding*>(w.attached(typeid(ShownHifiFinding), [] { return new ShownHifiFinding; }));
    }

public:
    std::optional<HifiFinding> finding;
    // The cables as the first scan after a failed line test found them; empty until that scan.
    std::optional<std::string> failed_check_cables;
};

// A failed line test's verdict stands for the cables it was about: the scan that follows the
// test records them, and a scan that finds them otherwise (a rate set right, a device that came
// or went) takes the verdict away.
bool failed_check_still_applies(const ui::MainWindow& w, const cables::CableDetection& d) {
    if (ui::said_by(w, ui::SaidLine::HifiCableDetail) != kCableCheckOrigin || !d.hifi.ready()) return false;
    std::optional<std::string>& tested = ShownHifiFinding::failed_check_of(w);
    const std::string found = cables::cable_fingerprint(d);
    if (!tested) tested = found;
    return *tested == found;
}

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
    // A failed line test's reason stays while the cables it tested are found as they were, but a
    // detection the user asked for tells what it finds now: the test's cause may be gone while
    // the devices stayed the same.
    const bool check_failure_shown = !w.devices_controller().audio_refresh_requested() && failed_check_still_applies(w, d);
    const bool detail_changed = !check_failure_shown && say_hifi_finding(w, HifiFinding{verified, d.hifi, server}, detection);
    // Once a detection finds both cables ready again, the failed test's cause is gone and so is
    // its reason on the console's line.
    if (!check_failure_shown && d.hifi.ready() && d.vbcable.ready() &&
        ui::said_by(w, ui::SaidLine::SessionFailure) == kCableCheckOrigin)
        ui::say(w, ui::SaidLine::SessionFailure, ui::SaidText("", ""));
    // A detection's line tells what that detection found: once a later scan finds the Hi-Fi
    // Cable otherwise (it came back, or went), the line is untrue and goes.
    if (detail_changed && ui::said_by(w, ui::SaidLine::AudioRefresh) == kDetectionLineOrigin)
        ui::say(w, ui::SaidLine::AudioRefresh, ui::SaidText("", ""));
    ui::say(w, ui::SaidLine::HifiCableStatus, state_label(d.hifi));
    w.wizard_controller().show_cables_detected({vb == Kind::NotInstalled, vb == Kind::Ready, hifi == Kind::Ready,
                                                hifi == Kind::NotInstalled,
                                                s.listen_source == ListenChoice::meeting_bus(), vb == Kind::NotReady});
}

void show_cables_unchecked(const ui::MainWindow& w, const std::string& reason) {
    const ui::SaidText not_ready = state_label(cables::CableState::of(Kind::NotReady));
    const ui::SaidText why([reason](bool english) { return qs(runtime_text::translate_runtime_text(reason, english)); });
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
            if (then) post_to_window([then, outcome] { then(outcome); });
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
        if (!saved) w->session_controller().show_failure(qs(saved.error().message));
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
            log::err(fmt::format("VOKARI_HIFI cable_check_save_failed error={}", saved.error().message));
            if (auto w = window.upgrade()) {
                w->session_controller().release_start();
                ui::say(*w, ui::SaidLine::SessionFailure,
                        ui::SaidText("线路检测未开始：设置无法保存（{0}）。请释放磁盘空间或检查数据文件夹后重试。",
                                     "The cable check did not start: the settings could not be saved ({0}). Free up "
                                     "disk space or check the data folder, then retry.",
                                     {qs(saved.error().message)}));
            }
            return;
        }
        spawn_setup_worker([window, deps] {
            auto checked = audio_setup::check_cables(deps->check);
            post_to_window([window, deps, checked = std::move(checked)] {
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
            return qs(audio_setup::cable_error_text(error, english));
        });
        ui::say(w, ui::SaidLine::HifiCableDetail, failed, kCableCheckOrigin);
        ShownHifiFinding::failed_check_of(w).reset();
        ui::say(w, ui::SaidLine::SessionFailure, failed, kCableCheckOrigin);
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
                log::err(fmt::format("VOKARI_HIFI cable_check_save_failed error={}", saved.error().message));
                return show_cable_check(
                    window, refresh_devices, Err(saved.error()),
                    ui::SaidText("线路检测已通过，但结果无法保存：设置无法保存（{0}）。请释放磁盘空间或检查数据文件夹后重试。",
                                 "The cable check passed, but its result could not be saved: the settings could not "
                                 "be saved ({0}). Free up disk space or check the data folder, then retry.",
                                 {qs(saved.error().message)}));
            }
            show_cable_check(window, refresh_devices, audio_setup::publish_audio_routes(routes));
        });
}

void run_hifi_setup(const ui::MainWindowWeak& window, const std::shared_ptr<const DeviceWindowDeps>& deps) {
    auto main = window.upgrade();
    if (!main) return;
    const ui::MainWindow& w = *main;
    if (w.session_controller().is_running() || w.venue_controller().is_live() || w.session_controller().start_held() ||
        w.devices_controller().audio_refreshing())
        return;
    w.session_controller().hold_start();
    w.wizard_controller().audio_setup_started();
    ui::say(w, ui::SaidLine::AudioStatus, ui::SaidText("", ""));
    spawn_setup_worker([window, deps] {
        auto configured = deps->configure_hifi ? deps->configure_hifi() : cables::configure_hifi_cable();
        post_to_window([window, deps, configured = std::move(configured)] { finish_hifi_setup(window, deps, configured); });
    });
}

void finish_hifi_setup(const ui::MainWindowWeak& window, const std::shared_ptr<const DeviceWindowDeps>& deps,
                       const DetectionResult& configured) {
    // The set-up's end: the start free again, and the failure said where the audio page shows it.
    const auto done = [window, deps](const std::optional<Error>& failed) {
        auto w = window.upgrade();
        if (!w) return;
        w->session_controller().release_start();
        w->wizard_controller().audio_setup_finished();
        if (failed) {
            ui::say(*w, ui::SaidLine::AudioStatus, ui::SaidText([error = *failed](bool english) {
                        return qs(audio_setup::cable_error_text(error, english));
                    }));
        }
        if (deps->refresh_devices) deps->refresh_devices(*w);
    };
    if (!configured) return done(configured.error());
    auto guard = audio_setup::lock_settings(deps->settings);
    (void)audio_setup::update_audio_routes(*guard, *configured);
    if (auto w = window.upgrade()) show_driver_status(*w, *guard, *configured);
    auto routes = audio_setup::routes_to_publish(*guard, *configured);
    audio_setup::queue_locked_settings_save(std::move(guard), deps->save,
                                            [done, routes = std::move(routes)](const audio_setup::SaveStatus& saved) {
                                                if (!saved) return done(saved.error());
                                                auto published = audio_setup::publish_audio_routes(routes);
                                                done(published ? std::nullopt : std::optional(published.error()));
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
    QObject::connect(&window.wizard_controller(), &ui::WizardController::hifi_setup_requested, receiver,
                     [weak, deps] { run_hifi_setup(weak, deps); });
}

}  // namespace vokari::wiring::device_window
