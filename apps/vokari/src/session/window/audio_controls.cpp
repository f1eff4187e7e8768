/*
 * Turns the audio selection, device names and device faults into the labels, readiness flags and
 * notices the window shows, and carries settings saves and pending direction restarts out to the
 * writer and the engine. A restart waits in the handler context until its side is enabled, and the
 * direction's generation counter decides whether it still counts. Save outcomes come back to the
 * window through a posted UI task when a settings writer exists, and directly when none does. A
 * save that lands lifts the failure notice an earlier one left.
 */
#include "session/window/audio_controls.hpp"
#include "session/window/handlers.hpp"
#include "settings/settings.hpp"
#include "shell/line_notice_keys.hpp"
#include "shell/qt_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "vokari/audio/error.hpp"
#include "vokari/core/log.hpp"
#include "vokari/ui/line_notices.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/wizard_controller.hpp"

namespace vokari::actions {

std::uint64_t stop_meeting_direction(engine::SessionCommands& commands, engine::Direction direction) {
    return commands.stop(direction);
}

CommandStatus SystemSettingsFile::save(const Settings& settings) {
    auto r = vokari::settings::save_settings(settings);
    if (!r) return settings::settings_not_written(r.error().message);
    return {};
}

CommandStatus SystemCredentialsFile::save(const Credentials& credentials) {
    auto r = vokari::credentials::save_credentials(credentials);
    // The failure is given the credentials code here and keeps only its message, so callers can
    // tell it by one code.
    if (!r) return Err(ErrorCode::CredentialsWrite, r.error().message);
    return {};
}

Result<std::string> SystemCredentialsFile::set_aside_damaged() {
    auto kept = settings::keep_aside(vokari::credentials::credentials_path());
    if (!kept) return Err(ErrorCode::CredentialsWrite, kept.error().message);
    // Only the file name is returned, without its folder.
    return kept->filename().string();
}

std::string SystemCredentialsFile::damaged_aside_name() {
    return settings::aside_name(vokari::credentials::credentials_path()).filename().string();
}

std::optional<std::string> microphone_request_key(const DeviceChoice& choice) {
    if (choice.kind != DeviceChoice::Kind::Device) return std::nullopt;
    // This "uid:" form is the one microphone_choice_ready compares with the follower's key, so the
    // two must change together: id "mic1" gives "uid:mic1".
    return "uid:" + choice.id;
}

// Off and an application that is not running cannot be started; listen_choice_ready relies on this
// before a session.
bool is_startable(const ListenSource& source) {
    using K = ListenSource::Kind;
    return source.kind == K::Process || source.kind == K::MeetingBus || source.kind == K::System;
}

std::string listen_source_option_label(const ListenSource& source, bool english, bool hifi_ready) {
    using K = ListenSource::Kind;
    // The readiness flag changes the meeting bus text only. A running process leaves the switch
    // for the shared label, which takes no language.
    switch (source.kind) {
        case K::Off:
            return english ? "Off" : "关闭";
        case K::MeetingBus:
            if (english) {
                return hifi_ready ? "Meeting speakers · Hi-Fi Cable (recommended)"
                                  : "Meeting speakers · Hi-Fi Cable (not ready)";
            }
            return hifi_ready ? "会议扬声器 · Hi-Fi Cable（推荐）" : "会议扬声器 · Hi-Fi Cable（未就绪）";
        case K::System:
            return english ? "System audio (all apps)" : "系统声音（所有应用）";
        case K::App:
            return english ? "App not running · " + source.name : devices::listen_source_label(source);
        case K::Process:
            break;
    }
    return devices::listen_source_label(source);
}

ui::CaptureNotice listen_capture_notice(const ListenSource& source) {
    using K = ListenSource::Kind;
    switch (source.kind) {
        case K::System: return ui::CaptureNotice::SystemCaptureNotice;
        // An application not running yet is captured as its process once it runs.
        case K::Process:
        case K::App: return ui::CaptureNotice::ProcessCaptureNotice;
        case K::Off:
        case K::MeetingBus: break;
    }
    return ui::CaptureNotice::NoCaptureNotice;
}

// A ready worker settles it, whatever the choice. Without one, a running session is never ready,
// and before a session the choice must be startable, with the meeting bus also having to be
// available.
bool listen_choice_ready(const ListenSource& choice, bool session_active, bool meeting_bus_available,
                         bool worker_ready) {
    if (worker_ready) return true;
    if (session_active || !is_startable(choice)) return false;
    return choice.kind != ListenSource::Kind::MeetingBus || meeting_bus_available;
}

bool microphone_choice_ready(const DeviceChoice& choice, bool session_active,
                             const std::optional<std::string>& follower_key, bool follower_ready) {
    if (choice.kind != DeviceChoice::Kind::Device) return false;
    if (!session_active) return true;
    // During a session the follower must be ready on this very device: a follower on "uid:a" does
    // not make choice "b" ready, and an absent key equals no device.
    return follower_ready && follower_key == "uid:" + choice.id;
}

namespace {

// The pointer leads into the given list, so it holds only while that list lives unchanged. Null
// means the id is not listed.
const std::string* listed_name(std::string_view id, const Endpoints& endpoints) {
    for (const auto& [endpoint_id, name] : endpoints) {
        if (endpoint_id == id) return &name;
    }
    return nullptr;
}

}  // namespace

// Tries the present devices first, then the remembered names, so a device that was unplugged is
// still named behind the disconnected text. An id never seen gets that text alone.
std::string endpoint_label(std::string_view id, const Endpoints& endpoints, bool english, const DeviceNames& known) {
    if (id.empty()) return english ? "Not configured" : "未配置";
    if (const std::string* name = listed_name(id, endpoints)) return *name;
    const auto seen = known.find(id);
    if (seen == known.end()) return english ? "Device disconnected" : "设备未连接";
    return (english ? "Device disconnected · " : "设备未连接 · ") + seen->second;
}

// Same lookup order as endpoint_label, but with no placeholder words: an empty result means there
// is no name to show, and a remembered name comes back without saying the device is gone.
std::string endpoint_name(std::string_view id, const Endpoints& endpoints, const DeviceNames& known) {
    if (id.empty()) return {};
    if (const std::string* name = listed_name(id, endpoints)) return *name;
    const auto seen = known.find(id);
    return seen == known.end() ? std::string() : seen->second;
}

void remember_device_names(DeviceNames& known, const Endpoints& endpoints) {
    for (const auto& [id, name] : endpoints) {
        // A blank name must not replace a good one remembered earlier. Entries are not removed
        // here when a device leaves the list, which is what lets endpoint_label name it
        // afterwards.
        if (!id.empty() && !name.empty()) known.insert_or_assign(id, name);
    }
}

namespace {

// The failures of the device path whose message is the user's text already: the cable code's
// line for a sound server it cannot reach, and the window's own for a device worker that is gone.
bool device_fault_is_worded(ErrorCode code) {
    switch (code) {
        case ErrorCode::SoundServerUnreachable:
        case ErrorCode::MicrophoneWorkerMissing:
        case ErrorCode::ListenOutputWorkerMissing:
        case ErrorCode::ListenSourceWorkerMissing: return true;
        default: return false;
    }
}

}  // namespace

// Picks the line by the interrupted-capture code first, then by the kind of fault, and last by
// whether the message is already worded for the user. The names map is needed only for a missing
// device.
std::string device_fault_line(const Error& failure, const DeviceNames& known) {
    using Kind = audio::DeviceFault::Kind;
    const audio::DeviceFault fault = audio::DeviceFault::of(failure);
    const std::string_view text = failure.message;
    // The listen capture that ended by itself is no device's fault: the window's own line for it.
    if (failure.code == ErrorCode::ListenCaptureInterrupted) return "对方音频采集已中断；请重新选择来源或检查权限";
    switch (fault.kind) {
        // Named as the picker names the device, never by its id.
        case Kind::Missing: return endpoint_label(fault.subject, {}, false, known);
        // The line before it names the device.
        case Kind::Reconnecting: return "连接中断，正在重新连接";
        // Its words are the cable code's own: the caller that knows the route words it.
        case Kind::Unconfigured:
        case Kind::Failed: break;
    }
    // Words the program wrote for the user are told by their code and shown as they are; any
    // other failure's words are a sound library's or the device code's, only the detail of the
    // window's line, whatever script they are in (a device's name may be Chinese).
    if (text.empty() || device_fault_is_worded(failure.code)) return std::string(text);
    return "音频设备出错（" + std::string(text) + "）";
}

void set_idle_status_text(const ui::MainWindow& window, const QString& text) {
    // While a session runs or its result is on show the text is dropped, not kept for later.
    if (window.session_controller().is_running() || ui::session_shows_result(window.session_controller().phase()))
        return;
    ui::show_session_notice(window, text);
}

// show_devices_refreshed compares the status line with this exact text, so both uses must take it
// from here.
QString voice_changed_notice() { return QStringLiteral("音色已更改，请重新开始翻译"); }

void show_devices_refreshed(const ui::MainWindow& window) {
    // A device refresh must not wipe the request to start again after a voice change, which the
    // user still has to act on.
    if (window.session_controller().status_text() == voice_changed_notice()) return;
    set_idle_status_text(window, QStringLiteral("音频设备已刷新"));
}

void refresh_device_pickers(const ui::MainWindow& window, const AudioSelection& audio) {
    const bool english = window.navigation().english_ui();
    QStringList microphones;
    for (const auto& m : audio.microphones) {
        microphones << qs(devices::device_choice_label(m, english));
    }
    QStringList sources;
    // Runs parallel to the sources list: each pass below adds one entry to both, so a row number
    // picks a label and its notice together.
    QList<ui::CaptureNotice> notices;
    for (const auto& s : audio.listen_sources) {
        sources << qs(listen_source_option_label(s, english, audio.meeting_bus_available));
        notices << listen_capture_notice(s);
    }
    QStringList outputs;
    for (const auto& o : audio.outputs) outputs << qs(devices::output_option_label(o, english));
    // The row numbers come from the selection and count in its own lists. The loops above keep
    // that order and skip nothing, so they fit the labels too.
    window.devices_controller().show_device_lists({.microphones = microphones,
                                                   .microphone_row = audio.speak_input_index,
                                                   .listen_sources = sources,
                                                   .listen_source_row = audio.listen_source_index,
                                                   .listen_source_notices = notices,
                                                   .outputs = outputs,
                                                   .output_row = audio.voice_output_index,
                                                   .speak_input_ready = audio.speak_input_ready,
                                                   .listen_source_ready = audio.listen_source_ready,
                                                   .voice_output_ready = audio.voice_output_ready});
}

void apply_listen_output_label(const ui::MainWindow& window, const WindowsAudioRoutes& routes, bool english,
                               const Endpoints& endpoints, const DeviceNames& known) {
    const QString speak = qs(endpoint_label(routes.speak_capture_id, endpoints, english, known));
    QString listen = english ? QStringLiteral("Your headphones · capture meeting app in Vokari")
                             : QStringLiteral("你的耳机 · 在 Vokari 中采集会议应用");
    QString listen_name;
    // The listen device is named only when an id is set and the meeting bus is the chosen source;
    // otherwise the general headphones hint stays and the name stays empty.
    if (!routes.listen_render_id.empty() && window.devices_controller().meeting_bus_selected()) {
        listen = qs(endpoint_label(routes.listen_render_id, endpoints, english, known));
        listen_name = qs(endpoint_name(routes.listen_render_id, endpoints, known));
    }
    // The first two texts may be placeholders such as "Not configured"; the last two are bare
    // device names, or empty when none is known.
    window.devices_controller().show_meeting_app_hints(speak, listen,
                                                       qs(endpoint_name(routes.speak_capture_id, endpoints, known)),
                                                       listen_name);
}

void write_route_readiness(const ui::MainWindow& window, const AudioSelection& audio) {
    window.devices_controller().show_route_readiness(route_readiness(audio));
}

ui::RouteReadinessShown route_readiness(const AudioSelection& audio) {
    return {.speak_input = audio.speak_input_ready,
            .listen_source = audio.listen_source_ready,
            .voice_output = audio.voice_output_ready,
            .routes = audio.routes_ready()};
}

// Sends a start for each direction whose restart is pending. A side that is not yet enabled keeps
// its restart for a later call, so this can be called again on every readiness change. Sent,
// superseded, closed and missing-output outcomes all end the wait.
void consume_restarts(const ui::MainWindowWeak& window, HandlerContext& ctx) {
    if (!ctx.commands) return;
    // The restart member is a reference into the context, so clearing pending through this table
    // clears it there. The enabled flags are read once, before either side is handled.
    const struct {
        DirectionRestart& restart;
        engine::Direction direction;
        bool enabled;
    } sides[] = {{ctx.speak_restart, engine::kSpeak, ctx.audio->speak_enabled()},
                 {ctx.listen_restart, engine::kListen, ctx.audio->listen_enabled()}};
    for (const auto& side : sides) {
        if (!side.restart.pending) continue;
        const auto& counter = ctx.commands->counters()[side.direction == engine::kSpeak ? 0 : 1];
        // A counter that moved on means the direction has had a newer command, and this restart is
        // dropped unsent: one waiting under generation 4 ends when the counter reads 5.
        if (counter->load() != side.restart.generation) {
            side.restart.pending = false;
            continue;
        }
        // A start that waits for an output that is gone fails now, as a device failure.
        if (side.direction == engine::kListen && ctx.audio->voice_output_fault) {
            side.restart.pending = false;
            if (auto w = window.upgrade()) {
                // The generation in the key tells one restart's failure from the next: generation
                // 7 gives "output:7".
                fail_on_missing_device(
                    *w, [window, &ctx] { stop_translation(window, ctx); },
                    "output:" + std::to_string(side.restart.generation), missing_output(*ctx.audio),
                    ctx.history);
            }
            continue;
        }
        // Pending is left set here, unlike in the branches above, so the start goes out once the
        // side is ready.
        if (!side.enabled) continue;
        // Service and languages are read at sending time, so a change made while the restart
        // waited is what starts.
        const engine::ProviderKind kind = ctx.selected_provider->get();
        using Sent = engine::SessionCommands::StartSent;
        // The counter may move between the check above and this call; passing the generation along
        // lets the attempt come back as superseded.
        const auto attempt = ctx.commands->try_start(
            engine::StartRequest{ctx.language_direction->get(), side.direction, kind}, side.restart.generation);
        switch (attempt.outcome) {
            case Sent::Full:
                // The command queue has no bound, so this does not happen; were it bounded, the
                // next readiness news tries again, under the generation this attempt took.
                side.restart.generation = attempt.generation;
                continue;
            case Sent::Closed:
                side.restart.pending = false;
                if (auto w = window.upgrade()) {
                    // Stopping comes first, so the refusal is the last thing written to the
                    // session.
                    stop_translation(window, ctx);
                    w->session_controller().refuse_start(QStringLiteral("音频会话控制线程已关闭"));
                }
                continue;
            case Sent::Sent:
            case Sent::Superseded:
                // A superseded start ends like a sent one: the newer command now speaks for this
                // direction.
                side.restart.pending = false;
                continue;
        }
    }
}

// With a writer the callback is handed over to it. Without one the save runs here and the
// callback, if there is one, is called before this returns; with no file either, the outcome
// counts as success.
void submit_settings_save(const std::shared_ptr<settings::SettingsWriter>& writer, SettingsFile* file,
                          const Settings& settings, settings::SettingsWriter::Done done) {
    if (writer) return writer->submit(settings, std::move(done));
    const CommandStatus outcome = file ? file->save(settings) : CommandStatus{};
    if (done) done(outcome);
}

void submit_settings_save(const HandlerContext& ctx, const Settings& settings, settings::SettingsWriter::Done done) {
    submit_settings_save(ctx.settings_writer, ctx.settings_file.get(), settings, std::move(done));
}

namespace {
// Any save that lands ends an earlier failure to save.
void report_saved(const ui::MainWindow& w, const SaveReport& report, const CommandStatus& outcome) {
    // The old notice is lifted before the report runs, so anything the report shows stays.
    if (outcome) lift_save_failure(w);
    report(w, outcome);
}
}  // namespace

SaveReport report_save_failure(std::string what) {
    // The label is moved into the returned callable, which may run long after this call. Success
    // is ignored here because report_saved has already lifted the notice.
    return [what = std::move(what)](const ui::MainWindow& w, const CommandStatus& saved) {
        if (saved) return;
        const std::string& failed = saved.error().message;
        log::err("VOKARI_SETTINGS " + (what.empty() ? std::string() : what + " ") + "save failed: " + failed);
        hold_save_failure(w, qs("保存设置失败：" + failed));
    };
}

// The failure is shown in two places, the notice line and the wizard; lift_save_failure must clear
// both, under the same key.
void hold_save_failure(const ui::MainWindow& w, const QString& text) {
    ui::hold_notice(w, wiring::notice_keys::kSettingsSave, text, ui::NoticeNews::News);
    w.wizard_controller().show_settings_save_failed(text);
}

void lift_save_failure(const ui::MainWindow& w) {
    ui::lift_notice(w, wiring::notice_keys::kSettingsSave);
    w.wizard_controller().show_settings_saved();
}

void end_save_failure_when_saves_land(settings::SettingsWriter& writer, const ui::MainWindowWeak& window) {
    // The callback holds the window weakly, and upgrades it only inside the posted task, so a
    // window closed meanwhile is simply skipped.
    writer.follow_landed([window] {
        // Posted after the reports of the write that landed, so a failure said by an older write
        // never outlasts it.
        (void)ui::post_to_ui([window] {
            if (auto w = window.upgrade()) lift_save_failure(*w);
        });
    });
}

void show_setup_save_failure(const ui::MainWindow& w, const CommandStatus& saved) {
    // An empty text stands for success here; a failure sends the reason inside the full sentence.
    w.wizard_controller().show_setup_saved(
        saved ? QString() : qs("设置无法保存：数据文件夹无法写入（" + saved.error().message + "）。请释放磁盘空间或检查数据文件夹后重试。"));
}

void save_or_report(HandlerContext& ctx, const Settings& settings, const ui::MainWindowWeak& window) {
    // The empty label leaves no gap in the log line, which then reads "VOKARI_SETTINGS save
    // failed: " and the reason.
    save_settings_then(ctx, settings, window, report_save_failure(""));
}

void save_settings_then(HandlerContext& ctx, const Settings& settings, const ui::MainWindowWeak& window,
                        SaveReport report) {
    if (ctx.settings_writer) {
        // The outcome is a reference valid for the writer's call, so the posted task takes its own
        // copy, along with one of the report.
        ctx.settings_writer->submit(settings, [window, report = std::move(report)](const CommandStatus& outcome) {
            (void)ui::post_to_ui([window, report, outcome] {
                if (auto w = window.upgrade()) report_saved(*w, report, outcome);
            });
        });
        return;
    }
    // No writer is set on this path, so the callback runs before the call returns; that is why
    // capturing the locals by reference holds.
    submit_settings_save(ctx, settings, [&](const CommandStatus& outcome) {
        if (auto w = window.upgrade()) report_saved(*w, report, outcome);
    });
}

}  // namespace vokari::actions
