#include "devices/window/device_timers.hpp"

#include <QObject>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "cables/audio_setup.hpp"
#include "setup/cable_check_window.hpp"
#include "session/window/audio_controls.hpp"
#include "session/window/handlers.hpp"
#include "shell/line_notice_keys.hpp"
#include "shell/ui_timers.hpp"
#include "session/session_errors.hpp"
#include "session/session_texts.hpp"
#include "vokari/cables/cable_names.hpp"
#include "vokari/cables/resolve.hpp"
#include "vokari/core/log.hpp"
#include "vokari/runtime_text/runtime_text.hpp"
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/line_notices.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/said_text.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/settings_controller.hpp"
#include "vokari/ui/venue_controller.hpp"
#include "vokari/ui/wizard_controller.hpp"

namespace vokari::wiring {

// The window states this file follows, by their typed names.
using State = ui::WatchedState;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The queue lines' period; the timer's own interval says only its next wait (see arm_on_beat).
constexpr std::chrono::milliseconds kQueuePeriod{100};

// Who wrote a failed scan's lines, which the next scan that works takes away.
constexpr std::string_view kCatalogFailureOrigin = "catalog failure";

// Whether a published source state describes the chosen option.
bool describes(const devices::ListenSource& a, const devices::ListenSource& b) {
    if (a.kind != b.kind) return false;
    using Kind = devices::ListenSource::Kind;
    if (a.kind == Kind::App) return a.name == b.name;
    if (a.kind == Kind::Process) {
        return a.pid == b.pid && a.exe == b.exe && a.label == b.label &&
               (!a.start_time || !b.start_time || a.start_time == b.start_time);
    }
    return true;
}

// The endpoints the detection listed, by id and name, for the meeting-app hints: no second
// listing on the UI thread.
actions::Endpoints endpoint_names(const cables::CableDetection& detection) {
    actions::Endpoints named;
    for (const auto& e : detection.endpoints) named.emplace_back(e.id, e.name);
    return named;
}

// The virtual microphone's fault as the window says it: with no speak route the reason is worded
// for where the cables live (the sound server's modules off Windows), in the table's Chinese.
// The console's routes row says this while the scan finds the cable not installed; the line says
// the same, not that a device of it was disconnected.
constexpr const char* kCableNotInstalled = "内置音频组件尚未安装";

bool speak_cable_not_installed(const actions::AudioSelection& sel) {
    return sel.shown_cables && sel.shown_cables->vbcable.kind == cables::CableState::Kind::NotInstalled;
}

std::string virtual_mic_fault(const ui::MainWindow& w, const audio::VirtualMicStatus& status,
                              const actions::AudioSelection& sel) {
    if (speak_cable_not_installed(sel)) return kCableNotInstalled;
    if (audio::DeviceFault::of(*status.error).kind != audio::DeviceFault::Kind::Unconfigured)
        return actions::device_fault_line(*status.error, sel.device_names);
    return w.platform_facts().cable_installer == ui::PlatformFacts::CableInstaller::SoundServerModules
               ? "声音服务器中还没有我说方向的虚拟线缆"
               : "未配置 Windows 我说方向的虚拟线缆";
}

// The microphone's line tells a failed open in the sound library's words, a missing device
// included: the picker beside it names the choice. Only its reconnect is worded by its kind.
Error microphone_fault(const Error& failure) {
    if (failure.code == ErrorCode::DeviceReconnecting) return failure;
    return Error(ErrorCode::None, failure.message);
}

// A device that is back makes its own fault line untrue; other lines stay.
void clear_stale_error(const ui::MainWindow& w, ui::FailureCause cause) {
    w.session_controller().clear_failure_of(cause);
}

constexpr std::pair<const char*, const char*> kVirtualMicBack{"虚拟麦克风已恢复", "Virtual microphone is back"};
constexpr std::pair<const char*, const char*> kMeetingAudioBack{"会议音频已恢复", "Meeting audio is back"};
constexpr std::chrono::milliseconds kRecoveryToast{4000};

// A device back during a session: the status line says so, and so does a toast, since no
// screen shows the status line while a session runs; its fault line goes.
void show_recovery(const ui::MainWindow& w, std::pair<const char*, const char*> back, ui::FailureCause cause) {
    ui::show_session_notice(w, QString::fromUtf8(back.first));
    ui::show_toast(w, ui::SaidText(back.first, back.second), kRecoveryToast);
    clear_stale_error(w, cause);
}

// The new lists, each with the saved choice found or added.
struct CatalogLists {
    std::vector<devices::DeviceChoice> microphones;
    std::size_t microphone = 0;
    std::vector<devices::ListenSource> sources;
    std::size_t source = 0;
    bool meeting_bus = false;
    std::vector<devices::OutputOption> outputs;
    std::size_t output = 0;
    bool output_missing = false;  // the saved output is not among the devices found
};

// The new lists and the saved choice in each; the devices' names are kept for when they go.
CatalogLists catalog_lists(AudioCatalogData& catalog, const Settings& settings, actions::DeviceNames& device_names) {
    auto microphones = std::move(catalog.microphones);
    if (microphones.empty()) microphones.push_back(devices::DeviceChoice::off());
    const auto microphone = devices::find_or_add_device_choice(microphones, settings.mic_source, catalog.default_capture);
    for (const auto& m : microphones) {
        if (m.kind == devices::DeviceChoice::Kind::Device && !m.id.empty() && !m.name.empty())
            device_names.insert_or_assign(m.id, m.name);
    }
    // A saved microphone that went away is named as it was while it was there, as the output is.
    if (auto& saved = microphones[microphone]; saved.kind == devices::DeviceChoice::Kind::MissingById) {
        if (const auto seen = device_names.find(saved.id); seen != device_names.end()) saved.label = seen->second;
    }
    auto sources = std::move(catalog.processes);
    if (sources.empty()) sources.push_back(devices::ListenSource::off());
    bool meeting_bus = std::any_of(sources.begin(), sources.end(), [](const devices::ListenSource& s) {
        return s.kind == devices::ListenSource::Kind::MeetingBus;
    });
    // The process list was taken before this detection's routes were in effect.
    const auto& found = catalog.cables.routes;
    if (!found.listen_capture_id.empty() && found.listen_render_id == settings.windows_audio.listen_render_id &&
        found.listen_capture_id == settings.windows_audio.listen_capture_id && !meeting_bus) {
        sources.insert(sources.begin() + 1, devices::ListenSource::meeting_bus());
        meeting_bus = true;
    }
    const auto source = devices::find_or_add_listen_source(sources, settings.listen_source);
    std::optional<std::string> default_output;
    if (catalog.default_output) default_output = *catalog.default_output;
    auto outputs = devices::output_device_options(catalog.outputs, default_output);
    for (const auto& o : catalog.outputs) {
        if (!o.id.empty() && !o.name.empty()) device_names.insert_or_assign(o.id, o.name);
    }
    const std::size_t listed_outputs = outputs.size();
    const auto output = devices::find_or_add_output_option(outputs, settings.listen_output);
    const bool output_missing = output >= listed_outputs;
    // A saved output that went away is named as it was while it was there, not by its id.
    if (outputs.size() > listed_outputs) {
        if (const auto seen = device_names.find(outputs[output].id.substr(4)); seen != device_names.end()) {
            outputs[output].name = seen->second;
        }
    }
    return {std::move(microphones), microphone, std::move(sources), source, meeting_bus,
            std::move(outputs),     output,     output_missing};
}

// The new lists become the selection's, with the readiness their choices leave.
void store_lists(actions::AudioSelection& sel, CatalogLists lists, bool active) {
    sel.microphones = std::move(lists.microphones);
    sel.listen_sources = std::move(lists.sources);
    sel.meeting_bus_available = lists.meeting_bus;
    sel.outputs = std::move(lists.outputs);
    sel.speak_input_index = static_cast<int>(lists.microphone);
    sel.listen_source_index = static_cast<int>(lists.source);
    sel.voice_output_index = static_cast<int>(lists.output);
    // A device gone or back keeps its key, so no choice changed above: its mark still changes
    // with its label here, not at the follower's next word, which an idle device never sends.
    if (sel.chosen_microphone().kind != devices::DeviceChoice::Kind::Device) {
        sel.speak_input_ready = false;
    } else if (!active && !sel.sound_server_lost) {
        sel.speak_input_ready = true;
    }
    if (lists.output_missing) sel.voice_output_ready = false;
}

// A running session waits for the device it was just given.
void say_reconnecting(const ui::MainWindow& w, const actions::AudioSelection& sel, bool microphone_changed,
                      bool source_was_ready) {
    using Kind = devices::ListenSource::Kind;
    const auto kind = sel.chosen_listen_source().kind;
    if (microphone_changed && sel.chosen_microphone().kind == devices::DeviceChoice::Kind::Device &&
        !sel.speak_input_ready) {
        ui::show_session_notice(w, QStringLiteral("正在连接所选麦克风"));
    } else if ((kind == Kind::MeetingBus || kind == Kind::System || kind == Kind::Process) && !source_was_ready) {
        ui::show_session_notice(w, QStringLiteral("正在连接对方音频来源"));
    }
}

}  // namespace

DeviceTimers::DeviceTimers(Deps deps) : d_(std::move(deps)) {
    const auto timer = [this](int ms, void (DeviceTimers::*tick)()) {
        auto t = std::make_unique<QTimer>();
        t->setInterval(ms);
        QObject::connect(t.get(), &QTimer::timeout, [this, tick] { (this->*tick)(); });
        return t;
    };
    queue_timer_ = timer(static_cast<int>(kQueuePeriod.count()), &DeviceTimers::write_queue_lines);
    // On the session's beat (see arm_on_beat): each round arms the next while it is wanted.
    queue_timer_->setSingleShot(true);
    queue_timer_->setTimerType(Qt::PreciseTimer);
    cable_timer_ = timer(2000, &DeviceTimers::look_for_installed_cable);

    followed_.push_back(catalog_news_->follow([this] { take_in_catalog(); }));
    followed_.push_back(follower_news_->follow([this] {
        take_in_follower_news();
        write_queue_lines();
    }));
    // Told from the workers' threads; the news posts the round to the UI thread.
    const auto tell = [](const std::shared_ptr<ChangeNews>& news) {
        return [weak = std::weak_ptr<ChangeNews>(news)] {
            if (auto held = weak.lock()) held->announce();
        };
    };
    if (d_.catalog) d_.catalog->on_result(tell(catalog_news_));
    if (d_.output) d_.output->on_change(tell(follower_news_));
    if (d_.source) d_.source->on_change(tell(follower_news_));
    if (d_.microphone) d_.microphone->on_change(tell(follower_news_));
    if (d_.on_virtual_mic_change) d_.on_virtual_mic_change(tell(follower_news_));
    if (d_.settings_changes) followed_.push_back(d_.settings_changes->follow([this] { run_while(*cable_timer_, cable_install_watched()); }));
    if (d_.watch_devices && d_.catalog) {
        // Told on the watch's thread; a request only wakes the catalog's.
        device_watch_ = d_.watch_devices([catalog = std::weak_ptr<AudioCatalog>(d_.catalog)] {
            if (auto held = catalog.lock()) held->request();
        });
    }
    if (auto w = d_.window.upgrade()) follow_window(*w);
    // What landed before the news had a listener.
    catalog_news_->announce();
    follower_news_->announce();
}

DeviceTimers::~DeviceTimers() = default;

void DeviceTimers::follow_window(const ui::MainWindow& w) {
    using Delivery = ui::StateWatch::Delivery;
    // A session's start and end, and the interface language, change the readiness and the lines.
    watches_.push_back(std::make_unique<ui::StateWatch>(
        w, std::initializer_list<State>{State::session_active, State::english_ui}, Delivery::NextTurn, [this] {
            take_in_follower_news();
            write_queue_lines();
        }));
    watches_.push_back(std::make_unique<ui::StateWatch>(
        w, std::initializer_list<State>{State::virtual_cable_missing, State::cable_installing,
                                        State::settings_visible, State::settings_page},
        Delivery::NextTurn,
        [this] { run_while(*cable_timer_, cable_install_watched()); }));
    run_while(*cable_timer_, cable_install_watched());
}

void DeviceTimers::run_while(QTimer& timer, bool wanted) {
    if (!wanted) {
        timer.stop();
    } else if (!timer.isActive()) {
        timer.start();
    }
}

std::vector<std::string> DeviceTimers::running_timers() const {
    std::vector<std::string> running;
    if (queue_timer_->isActive()) running.emplace_back("queue status");
    if (cable_timer_->isActive()) running.emplace_back("cable install");
    return running;
}

bool DeviceTimers::cable_install_watched() const {
    auto w = d_.window.upgrade();
    if (!w || !d_.catalog) return false;
    // The audio page shows the cables as the sound server has them: one unloaded or added by hand
    // shows there without "Detect again".
    if (w->settings_controller().settings_visible() &&
        w->settings_controller().settings_page() == ui::SettingsPage::AudioDevicesPage)
        return true;
    auto s = d_.settings->lock();
    return (s->windows_audio_auto || s->windows_audio.empty()) && w->devices_controller().virtual_cable_missing() &&
           !w->devices_controller().cable_installing();
}

void DeviceTimers::look_for_installed_cable() {
    const bool watched = cable_install_watched();
    if (watched) d_.catalog->request();
    run_while(*cable_timer_, watched);
}

void DeviceTimers::write_queue_lines() {
    auto w = d_.window.upgrade();
    if (!w) return;
    const bool english = w->navigation().english_ui();
    const std::array<bool, 2> available{d_.selection->virtual_mic_ready, d_.selection->voice_output_ready};
    std::array<QString, 2> lines;
    bool buffered_any = false;
    for (std::size_t i = 0; i < 2; ++i) {
        std::optional<std::uint64_t> buffered;
        if (d_.queues[i]) {
            const auto b = d_.queues[i]->buffered_with_server();
            if (b.current) buffered = b.total_ms;
        }
        buffered_any = buffered_any || buffered.value_or(0) > 0;
        lines[i] = q(app::queue_status_text(i == 1, available[i], buffered, english));
    }
    w->devices_controller().show_queue_lines(lines[0], lines[1]);
    // The queues fill only under a session; what one left is followed until it has played.
    queues_buffered_ = buffered_any;
    if (!(w->session_controller().is_running() || queues_buffered_)) {
        queue_timer_->stop();
    } else if (!queue_timer_->isActive()) {
        arm_on_beat(*queue_timer_, kQueuePeriod);
    }
}

void DeviceTimers::take_in_catalog() {
    auto w = d_.window.upgrade();
    if (!w || !d_.catalog) return;
    auto taken = d_.catalog->take_result();
    if (!taken) return;
    if (!taken->result) {
        const Error& failure = taken->result.error();
        const std::string& error = failure.message;
        // In the interface language, as the window says it.
        log::err(fmt::format("VOKARI_CATALOG failed request={} error={}", taken->serial,
                             runtime_text::translate_runtime_text(error, w->navigation().english_ui())));
        const ui::SaidText reason([error](bool english) { return q(runtime_text::translate_runtime_text(error, english)); });
        if (w->devices_controller().audio_refreshing() && !w->wizard_controller().audio_setup_running())
            ui::say(*w, ui::SaidLine::AudioStatus, reason, kCatalogFailureOrigin);
        w->devices_controller().show_device_scan_ended();
        if (w->devices_controller().answer_device_refresh()) {
            ui::say(*w, ui::SaidLine::AudioRefresh, ui::SaidText([reason](bool english) {
                        return (english ? QStringLiteral("Detection failed: ") : QStringLiteral("检测失败: ")) + reason.in(english);
                    }),
                    kCatalogFailureOrigin);
            d_.selection->refresh_completed_shown = false;
        }
        // No sound server to ask: what the last scan found of the cables is not known now.
        if (failure.code == ErrorCode::SoundServerUnreachable) {
            device_window::show_cables_unchecked(*w, error);
            // The meeting's devices live on that server: the meeting rows name them as not
            // connected, as the cards say not ready (and as a language switch would name them).
            const auto routes = [&] { return audio_setup::lock_settings(d_.settings)->windows_audio; }();
            actions::apply_listen_output_label(*w, routes, w->navigation().english_ui(), {},
                                               d_.selection->device_names);
            // Nor can the microphone, the speakers and the meeting bus be reached: their rows
            // read not ready too, in the lists as they were.
            d_.selection->sound_server_lost = true;
            d_.selection->meeting_bus_available = false;
            actions::refresh_device_pickers(*w, *d_.selection);
            take_in_follower_news();
        }
        w->session_controller().show_failure(q("刷新音频来源失败，保留原选择：" + error), ui::FailureCause::AudioScan);
        w->session_controller().cancel_audio_preparation();
        return;
    }
    apply_catalog(*w, taken->serial, std::move(taken->result).value());
}

// The cables found: the routes that follow them, saved and published, and their lines. The
// settings as they stand then come back.
Settings DeviceTimers::take_in_cables(const ui::MainWindow& w, const cables::CableDetection& found_cables) {
    auto s = audio_setup::lock_settings(d_.settings);
    // The routes follow the cables found, but never under a session or a start; a line test's
    // mark goes with its cables even then.
    const bool routes_follow = !w.session_controller().is_running() && !w.venue_controller().is_live() &&
                               !w.session_controller().start_held();
    const bool changed = routes_follow ? audio_setup::update_audio_routes(*s, found_cables)
                                       : audio_setup::forget_lost_verification(*s, found_cables);
    if (routes_follow || changed) {
        // Changed routes reach the registry once the file holds them.
        const audio_setup::SaveOutcome publish = [window = d_.window, routes_follow,
                                                  routes = audio_setup::routes_to_publish(*s, found_cables)](
                                                     const audio_setup::SaveStatus& saved) {
            if (!routes_follow && saved) return;
            auto published = saved ? audio_setup::publish_audio_routes(routes) : saved;
            auto win = window.upgrade();
            if (win && !published) win->session_controller().show_failure(q(published.error().message));
        };
        // Submitted under the lock: the writer takes the changes in their order.
        if (!changed) {
            publish(audio_setup::SaveStatus{});
        } else if (d_.save) {
            d_.save(*s, publish);
        } else {
            publish(audio_setup::save_settings_file({}, *s));
        }
    }
    actions::remember_device_names(d_.selection->device_names, endpoint_names(found_cables));
    device_window::show_driver_status(w, *s, found_cables);
    d_.selection->shown_cables = found_cables;
    if (w.devices_controller().answer_device_refresh()) {
        device_window::show_detection_complete(w);
        d_.selection->refresh_completed_shown = true;
    }
    return *s;
}

void DeviceTimers::apply_catalog(const ui::MainWindow& w, std::uint64_t serial, AudioCatalogData catalog) {
    w.devices_controller().show_device_scan_ended();
    // A scan that worked makes the failed one's lines untrue.
    clear_stale_error(w, ui::FailureCause::AudioScan);
    for (const ui::SaidLine line : {ui::SaidLine::AudioStatus, ui::SaidLine::AudioRefresh}) {
        if (ui::said_by(w, line) == kCatalogFailureOrigin) ui::say(w, line, ui::SaidText("", ""));
    }
    const Settings settings = take_in_cables(w, catalog.cables);
    auto& sel = *d_.selection;
    const bool active = w.session_controller().is_running();

    CatalogLists lists = catalog_lists(catalog, settings, sel.device_names);
    auto& microphones = lists.microphones;
    auto& outputs = lists.outputs;
    const std::size_t microphone = lists.microphone;
    const std::size_t output = lists.output;

    // A microphone choice that changed goes to the follower: the device during a session, else a
    // release (the start opens it).
    const devices::DeviceChoice old_choice = sel.chosen_microphone();
    const auto old_microphone = devices::mic_choice(old_choice);
    const auto& new_choice = microphones[microphone];
    const bool microphone_changed = devices::mic_choice(new_choice) != old_microphone;
    // The microphone a running session speaks through went away: said below, once the lists are
    // in. An automatic choice falls to off; a chosen one keeps its key as a disconnected entry.
    const bool microphone_gone = old_choice.kind == devices::DeviceChoice::Kind::Device &&
                                 new_choice.kind != devices::DeviceChoice::Kind::Device;
    const bool microphone_lost = active && microphone_gone;
    if (microphone_changed || old_choice.kind != new_choice.kind) {
        sel.lost_microphone = microphone_gone ? old_choice.name : std::string();
    }
    if (microphone_changed && d_.microphone) {
        auto sent = d_.microphone->send_command(active ? actions::microphone_request_key(new_choice) : std::nullopt);
        if (!sent) log::err("VOKARI_MIC " + sent.error().message);
        sel.speak_input_ready = !active && new_choice.kind == devices::DeviceChoice::Kind::Device;
    }
    // An output choice that changed goes to the listen-output follower.
    const std::string old_output = sel.chosen_output_id().value_or(std::string());
    if (outputs[output].id != old_output && d_.output) {
        if (auto set = d_.output->set_preference(outputs[output].id); !set) {
            log::err("VOKARI_OUTPUT " + set.error().message);
        }
        sel.voice_output_ready = false;
    }
    const bool source_was_ready = sel.listen_source_ready;
    store_lists(sel, std::move(lists), active);
    if (sel.chosen_microphone().kind == devices::DeviceChoice::Kind::Device) ui::lift_notice(w, notice_keys::kMissingMicrophone);

    if (sel.sound_server_lost) {
        // The server answers again: the chosen microphone can be opened as after a choice, and
        // the followers say the rest.
        sel.sound_server_lost = false;
        sel.speak_input_ready = !active && sel.chosen_microphone().kind == devices::DeviceChoice::Kind::Device;
        take_in_follower_news();
    }
    actions::show_devices_refreshed(w);
    actions::refresh_device_pickers(w, sel);
    actions::apply_listen_output_label(w, settings.windows_audio, w.navigation().english_ui(),
                                       endpoint_names(catalog.cables), sel.device_names);
    show_cable_presence(w);
    w.devices_controller().show_route_readiness(actions::route_readiness(sel));
    if (microphone_lost) {
        say_microphone_lost(w, old_choice.name, old_microphone.key(), serial);
    } else if (active) {
        say_reconnecting(w, sel, microphone_changed, source_was_ready);
    }
    log::err(fmt::format("VOKARI_CATALOG applied request={}", serial));
    if (d_.routes_taken_in) d_.routes_taken_in();

    resume_waiting_start(w, settings);
}

// A start that waited for the devices goes ahead only if nothing it was based on changed.
void DeviceTimers::resume_waiting_start(const ui::MainWindow& w, const Settings& settings) {
    if (StartAttempt* attempt = d_.attempt.get();
        attempt && attempt->waits_for_devices && w.session_controller().preparing_audio()) {
        const bool provider_unchanged = d_.provider && d_.provider->get() == attempt->provider;
        attempt->waits_for_devices = false;
        w.session_controller().end_audio_preparation();
        if (w.account_controller().is_signed_in() && w.session_controller().mode() == ui::SessionMode::Meeting &&
            provider_unchanged &&
            (w.account_controller().access_mode() == ui::AccessMode::Managed) == attempt->managed) {
            if (audio_setup::describe_audio_preferences(settings) == attempt->route) {
                ui::show_session_phase(w, ui::SessionPhase::Connecting);
                w.session_controller().mark_running();
                if (d_.start_translation) d_.start_translation();
            } else {
                ui::show_session_notice(w, QStringLiteral("声音设置已更改，请重新开始"));
                ui::say(w, ui::SaidLine::SessionStatus, ui::SaidText("声音设置已更改，请重新开始", "Audio settings changed; start again"));
            }
        }
    }
}

// The microphone a running session spoke through went away: the other side goes on when it can.
void DeviceTimers::say_microphone_lost(const ui::MainWindow& w, const std::string& name, const std::string& key,
                                       std::uint64_t serial) {
    const auto& sel = *d_.selection;
    const actions::MissingDevice missing{
        ErrorCode::MicrophoneUnavailable, devices::device_choice_label(devices::DeviceChoice::missing_by_label(name))};
    if (sel.listen_enabled()) {
        // The other side goes on being translated; the microphone's return resumes the speak
        // side. No screen shows the status line under a session: a toast says it too.
        ui::show_session_notice(w, QStringLiteral("部分翻译不可用，另一方向继续运行"));
        ui::show_toast(w, ui::SaidText("部分翻译不可用，另一方向继续运行", "Part of the translation is unavailable; the other direction keeps running"),
                       kRecoveryToast);
        ui::show_notice_alone(w, notice_keys::kMissingMicrophone, q(missing.described().text));
    } else {
        actions::fail_on_missing_device(w, d_.stop_translation,
                                         "microphone:" + key + ":" + std::to_string(serial), missing);
    }
}

void DeviceTimers::take_in_follower_news() {
    auto w = d_.window.upgrade();
    if (!w) return;
    auto& sel = *d_.selection;
    const bool active = w->session_controller().is_running();
    const auto fault_line = [&sel](const Error& fault) { return actions::device_fault_line(fault, sel.device_names); };
    if (d_.output) {
        const auto status = d_.output->status();
        if (status.revision != output_revision_) {
            output_revision_ = status.revision;
            if (status.error) {
                w->session_controller().show_failure(q("译语输出不可用：" + fault_line(*status.error)),
                                                     ui::FailureCause::VoiceOutput);
            } else if (status.ready) {
                clear_stale_error(*w, ui::FailureCause::VoiceOutput);
                ui::lift_notice(*w, notice_keys::kMissingOutput);
            }
        }
    }
    if (d_.virtual_mic) {
        const auto status = d_.virtual_mic();
        if (status.version != virtual_mic_version_) {
            virtual_mic_version_ = status.version;
            // A loss may be seen in a status of its own, before the one that is ready again.
            virtual_mic_lost_ = virtual_mic_lost_ || status.lost_count != virtual_mic_connections_;
            virtual_mic_connections_ = status.lost_count;
            if (virtual_mic_lost_ && status.ready) {
                virtual_mic_lost_ = false;
                show_recovery(*w, kVirtualMicBack, ui::FailureCause::VirtualMicrophone);
                // The cable is back: its names and routes come from a scan of what is there now,
                // not from the one made while it was half gone.
                if (d_.catalog) d_.catalog->request();
            } else if (status.error) {
                w->session_controller().show_failure(q("虚拟麦克风不可用：" + virtual_mic_fault(*w, status, sel)),
                                                     ui::FailureCause::VirtualMicrophone);
                // A cable missing since the start counts no loss, yet its return must end this line.
                virtual_mic_lost_ = true;
            }
        }
    }
    const devices::ListenSource chosen = sel.chosen_listen_source();
    if (d_.source) {
        const auto snapshot = d_.source->snapshot();
        if (snapshot.revision != source_revision_) {
            source_revision_ = snapshot.revision;
            // Recovered: the same selection as seen last, whose fault has ended.
            const bool faulted = snapshot.error.has_value();
            const bool recovered = snapshot.selection == source_selection_ && source_faulted_ && !faulted;
            // A source device that went or came back changes what the scan would find: the lists,
            // the meeting bus and the cable texts follow it, in a session or not.
            if (faulted != source_faulted_ && d_.catalog) d_.catalog->request();
            source_selection_ = snapshot.selection;
            source_faulted_ = faulted;
            if (active && describes(snapshot.source, chosen) && !faulted && recovered && snapshot.ready) {
                show_recovery(*w, kMeetingAudioBack, ui::FailureCause::MeetingAudio);
            }
            if (active && describes(snapshot.source, chosen) && snapshot.error) {
                const Error& error = *snapshot.error;
                if (chosen.kind != devices::ListenSource::Kind::MeetingBus) {
                    if (d_.stop_translation) d_.stop_translation();
                    w->session_controller().mark_stopped();
                }
                w->session_controller().show_failure(error.code == ErrorCode::VirtualCablesRequired
                                              ? QStringLiteral("对方音频来源不可用：请配置两条独立的 Windows 虚拟线缆")
                                              : q("对方音频来源不可用：" + fault_line(error)),
                                                     ui::FailureCause::MeetingAudio);
            }
        }
    }
    if (d_.microphone) {
        const auto status = d_.microphone->status();
        if (status.revision != microphone_revision_) {
            microphone_revision_ = status.revision;
            const bool chosen_one = status.selection == actions::microphone_request_key(sel.chosen_microphone());
            if (active && status.error && chosen_one) {
                w->session_controller().show_failure(q("所选麦克风不可用，正在重试：" + fault_line(microphone_fault(*status.error))),
                                                     ui::FailureCause::Microphone);
            } else if (status.ready && chosen_one) {
                clear_stale_error(*w, ui::FailureCause::Microphone);
            }
        }
    }

    // The routes' readiness: this round is the record's one reader of the followers.
    HandlerWorkers followers;
    followers.source = d_.source;
    followers.output = d_.output;
    followers.virtual_mic = d_.virtual_mic;
    followers.microphone = d_.microphone;
    followers.microphone_open = sel.speak_input_ready;
    followers.session_active = [active] { return active; };
    poll_handler_followers(sel, followers, sel.chosen_output_id().value_or("default"));

    w->devices_controller().show_route_readiness(actions::route_readiness(sel));
    show_cable_presence(*w);
    if (d_.routes_taken_in) d_.routes_taken_in();
}

void DeviceTimers::show_cable_presence(const ui::MainWindow& w) {
    auto& sel = *d_.selection;
    w.devices_controller().show_virtual_cable_found(sel.virtual_mic_ready);
    // The scan that finds the cable gone may come after the microphone's fault was told.
    if (!sel.virtual_mic_ready && speak_cable_not_installed(sel)) {
        w.session_controller().correct_failure_of(ui::FailureCause::VirtualMicrophone,
                                                  QStringLiteral("虚拟麦克风不可用：") + QString::fromUtf8(kCableNotInstalled));
    }
    // A failed install's line says nothing true once the cable is there.
    if (sel.virtual_mic_ready && sel.cable_install_failed) {
        sel.cable_install_failed = false;
        w.session_controller().clear_failure();
    }
}

}  // namespace vokari::wiring
