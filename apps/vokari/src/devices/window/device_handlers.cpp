// Microphone, output device, speaker volume, direction and listen-source choices, the device
// refresh, and the cable actions that reach out of the program.
#include <fmt/format.h>

#include "shell/qt_text.hpp"
#include "cables/cable_texts.hpp"
#include "session/window/audio_controls.hpp"
#include "setup/cable_actions.hpp"
#include "session/window/handlers.hpp"
#include "devices/window/device_handlers.hpp"
#include "shell/line_notice_keys.hpp"
#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/log.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/handler_receiver.hpp"
#include "vokari/ui/line_notices.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/said_text.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/venue_controller.hpp"
#include "vokari/ui/wizard_controller.hpp"

// Qt last: its keyword macros would break the engine headers.
#include <QQuickWindow>

namespace vokari::actions {

// Takes the picker's row as the microphone: the follower is told first, then the shared audio
// state, the settings and the readiness shown are updated. A follower's refusal does not undo the
// choice; it is stored and the failure is shown beside it.
void select_speak_input(const ui::MainWindow& w, HandlerContext& ctx, int index) {
    auto& audio = *ctx.audio;
    // The picker already shows the row it offered; a refused one goes back to the current row.
    if (index < 0 || static_cast<std::size_t>(index) >= audio.microphones.size()) {
        w.devices_controller().keep_speak_input(audio.speak_input_index);
        return;
    }
    const DeviceChoice choice = audio.microphones[static_cast<std::size_t>(index)];
    const auto current = static_cast<std::size_t>(audio.speak_input_index);
    // Compares what would be stored, not the row numbers, so another row with the same stored
    // choice changes nothing. The bound check also covers a negative current index, which the cast
    // turns into a huge number.
    if (current < audio.microphones.size() &&
        devices::mic_choice(audio.microphones[current]) == devices::mic_choice(choice)) {
        w.devices_controller().keep_speak_input(audio.speak_input_index);
        return;
    }
    const bool active = w.session_controller().is_running();
    // Without a microphone worker the result is a failure, but the choice is still kept for later.
    const bool attached = ctx.audio_workers->microphone_attached();
    // While idle the follower only lets go; the start opens the device.
    const CommandStatus followed = attached ? ctx.audio_workers->follow_microphone(active ? microphone_request_key(choice) : std::nullopt)
                                            : CommandStatus(no_microphone_worker());
    audio.speak_input_index = index;
    ui::lift_notice(w, wiring::notice_keys::kMissingMicrophone);
    // Ready at once only while idle, for a real device, with the worker attached and the sound
    // server present. In a running session it is false here, because the device has yet to be
    // opened.
    audio.speak_input_ready = !active && choice.kind == DeviceChoice::Kind::Device && attached && !audio.sound_server_lost;
    {
        auto s = ctx.settings->lock();
        s->mic_source = devices::mic_choice(choice);
        save_or_report(ctx, *s, w.as_weak());
        if (!followed) w.session_controller().show_failure(qs(followed.error().message));
        write_route_readiness(w, audio);
    }
}

// Switches the device that plays the translated voice. Rows are compared by device id, and picking
// the current device again leaves the follower, the settings and the notices alone.
void select_voice_output_device(const ui::MainWindow& w, HandlerContext& ctx, int index) {
    auto& audio = *ctx.audio;
    if (index < 0 || static_cast<std::size_t>(index) >= audio.outputs.size()) {
        w.devices_controller().keep_voice_output(audio.voice_output_index);
        return;
    }
    const OutputOption choice = audio.outputs[static_cast<std::size_t>(index)];
    const auto current = static_cast<std::size_t>(audio.voice_output_index);
    if (current < audio.outputs.size() && audio.outputs[current].id == choice.id) {
        w.devices_controller().keep_voice_output(audio.voice_output_index);
        return;
    }
    const CommandStatus followed = ctx.audio_workers->follow_listen_output(choice.id);
    audio.voice_output_index = index;
    // Cleared before routes_ready() is asked below, so the old device's readiness is not shown for
    // the new one.
    audio.voice_output_ready = false;
    ui::lift_notice(w, wiring::notice_keys::kMissingOutput);
    auto s = ctx.settings->lock();
    s->listen_output = choice.id;
    save_or_report(ctx, *s, w.as_weak());
    w.devices_controller().show_voice_output_switching(audio.routes_ready());
    if (!followed) {
        w.session_controller().show_failure(qs(followed.error().message));
    } else {
        ui::show_session_notice(w, QStringLiteral("正在切换译声播放设备"));
    }
}

// Applies the volume first and stores it after, so a failed save costs only the next start's
// value. The percent is brought into 0 to 100: -5 gives 0, 40 stays 40, 150 gives 100.
void keep_speaker_volume(const ui::MainWindow& w, HandlerContext& ctx, int percent) {
    const std::uint32_t clamped = percent < 1 ? 0u : percent > 100 ? 100u : static_cast<std::uint32_t>(percent);
    ctx.audio_workers->set_listen_volume(clamped);
    auto s = ctx.settings->lock();
    s->speaker_volume = clamped;
    save_settings_then(ctx, *s, w.as_weak(), [](const ui::MainWindow& win, const CommandStatus& saved) {
        if (!saved) hold_save_failure(win, qs("音量保存失败：" + saved.error().message));
    });
}

// Sets the direction to the given pair; it does not toggle, so the caller says which one it wants.
// The running meeting session is ended, and this function does not start it again.
void swap_direction(const ui::MainWindow& w, HandlerContext& ctx, ui::LanguagePair pair) {
    // Drops restarts still waiting from earlier picks, such as the one select_listen_source
    // records, before the session is ended.
    ctx.speak_restart.pending = false;
    ctx.listen_restart.pending = false;
    const bool en_zh = pair == ui::LanguagePair::EnglishToChinese;
    ctx.language_direction->set(en_zh ? api::LanguageDirection::en_zh() : api::LanguageDirection::zh_en());
    // This lock lasts for the one statement. The settings are free while end_meeting_session runs
    // and are locked again below for the save.
    ctx.settings->lock()->direction = en_zh ? api::LanguageDirection::en_zh() : api::LanguageDirection::zh_en();
    end_meeting_session(w, ctx);
    w.devices_controller().show_meeting_language_pair(en_zh ? ui::LanguagePair::EnglishToChinese
                                                            : ui::LanguagePair::ChineseToEnglish);
    w.session_controller().clear_failure();
    auto s = ctx.settings->lock();
    // The change is announced once it is stored, never for a direction that will not come back.
    save_settings_then(ctx, *s, w.as_weak(), [](const ui::MainWindow& win, const CommandStatus& saved) {
        if (saved) {
            ui::show_session_notice(win, QStringLiteral("方向已更改"));
            return;
        }
        // The new direction holds for this run; the user must know it will not come back.
        log::err("VOKARI_SETTINGS save failed: " + saved.error().message);
        hold_save_failure(win, qs("方向设置保存失败：" + saved.error().message));
    });
}

// Makes a row the listen source: the listen direction is stopped, the source worker is asked for
// the new source or for none, and the choice is stored whatever the worker answered. When a
// session runs and the source can start, a restart is recorded for it. Callers must have released
// a held start, or the pick is refused.
void select_listen_source(const ui::MainWindow& w, HandlerContext& ctx, int index) {
    auto& audio = *ctx.audio;
    if (w.session_controller().start_held()) {
        w.devices_controller().keep_listen_source(audio.listen_source_index);
        return;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= audio.listen_sources.size()) {
        w.devices_controller().keep_listen_source(audio.listen_source_index);
        return;
    }
    const ListenSource choice = audio.listen_sources[static_cast<std::size_t>(index)];
    // Without a command channel nothing is stopped, and the restart below is recorded with 0.
    const std::uint64_t g = ctx.commands ? stop_meeting_direction(*ctx.commands, engine::kListen) : 0;
    const bool active = w.session_controller().is_running();
    // All three must hold. With a session running but the voice output not ready, the worker is
    // given off(), though the picked row is still shown and saved.
    const bool restart = active && is_startable(choice) && audio.voice_output_ready;
    // Recorded before the worker is asked; both failure branches below take `pending` back.
    ctx.listen_restart = {restart, g};
    CommandStatus requested;
    if (ctx.source_control) {
        auto r = ctx.source_control->request(restart ? choice : ListenSource::off());
        if (!r) {
            // Left set, it would make the check further down take a refused source for one about
            // to restart, and the session would not be marked stopped.
            ctx.listen_restart.pending = false;
            requested = Err(ErrorCode::ListenSourceNotTaken, r.error().message);
        }
    } else {
        requested = Err(ErrorCode::ListenSourceWorkerMissing, std::string(kNoSourceWorker));
        ctx.listen_restart.pending = false;
    }
    audio.listen_source_index = index;
    // During a session the worker reports the new source once it captures.
    audio.listen_source_ready = ctx.source_control && !active &&
                                listen_choice_ready(choice, false, audio.meeting_bus_available, false);
    // Held to the end of the function, through the save and the window updates. Code added below
    // should use `s` and not lock the settings again.
    auto s = ctx.settings->lock();
    s->listen_source = devices::listen_choice(choice);
    s->listen_source_user_selected = true;
    // The user's pick wins over a meeting bus waiting for its cable.
    s->meeting_bus_away = false;
    s->windows_hifi_default_applied = true;
    s->windows_meeting_speaker_default_applied = true;
    w.devices_controller().show_meeting_bus_chosen(choice.kind == ListenSource::Kind::MeetingBus);
    apply_listen_output_label(w, s->windows_audio, w.navigation().english_ui(), ctx.audio_workers->capture_endpoints(),
                              ctx.audio->device_names);
    save_or_report(ctx, *s, w.as_weak());
    w.devices_controller().show_listen_source_readiness(audio.listen_source_ready, audio.routes_ready());
    // The session counts as stopped only when no route is ready and neither direction waits for a
    // restart. A listen source being exchanged in a running session has `pending` set, so the
    // session goes on.
    if (!audio.routes_ready() && !ctx.speak_restart.pending && !ctx.listen_restart.pending) {
        w.session_controller().mark_stopped();
    }
    if (!requested) {
        w.session_controller().show_failure(qs(requested.error().message));
    } else if (active && is_startable(choice)) {
        ui::show_session_notice(w, QStringLiteral("正在连接对方音频来源"));
    }
}

namespace {

// Who said a failed "Use Hi-Fi Cable" on the audio status line and the window's error line.
constexpr std::string_view kHifiUseFailureOrigin = "hifi use failure";

// The meeting bus once the re-detection has ended (UI thread).
void take_detected_meeting_bus(const ui::MainWindow& w, HandlerContext& ctx, const CommandStatus& detected) {
    if (!detected) {
        // Said, so that a language switch writes it again in the new language.
        const ui::SaidText text([reason = detected.error()](bool english) { return qs(audio_setup::use_hifi_failure_text(reason, english)); });
        // Both lines are marked with the same origin, so a later success clears just these words
        // and leaves what others said there.
        ui::say(w, ui::SaidLine::AudioStatus, text, kHifiUseFailureOrigin);
        ui::say(w, ui::SaidLine::SessionFailure, text, kHifiUseFailureOrigin);
        return;
    }
    // An earlier failure's cause is gone once the cable can be used: neither line says it still.
    for (const auto line : {ui::SaidLine::AudioStatus, ui::SaidLine::SessionFailure})
        if (ui::said_by(w, line) == kHifiUseFailureOrigin) ui::say(w, line, ui::SaidText("", ""));
    auto& audio = *ctx.audio;
    // Set before select_listen_source is called, which reads it to decide whether the meeting bus
    // is ready.
    audio.meeting_bus_available = true;
    // Finds the meeting bus or the place to add it: with three sources and no bus, n ends at 3,
    // which is the new entry's index after the push. A second run finds the entry and adds none.
    std::size_t n = 0;
    while (n < audio.listen_sources.size() && audio.listen_sources[n].kind != ListenSource::Kind::MeetingBus) ++n;
    if (n == audio.listen_sources.size()) audio.listen_sources.push_back(ListenSource::meeting_bus());
    // The pickers must have the new row before row n is picked.
    refresh_device_pickers(w, audio);
    w.devices_controller().pick_listen_source(static_cast<int>(n));
    select_listen_source(w, ctx, static_cast<int>(n));
}

}  // namespace

// Re-detects the cable on its own thread, then picks the meeting bus on the UI thread. It takes
// the context as a shared_ptr because the detection outlives this call. Nothing happens while a
// session or venue runs, while a start is held, or if the wizard does not report the cable as
// ready.
void use_meeting_bus_source(const ui::MainWindow& w, const std::shared_ptr<HandlerContext>& ctx) {
    if (w.session_controller().is_running() || w.venue_controller().is_live() || w.session_controller().start_held() ||
        !w.wizard_controller().hifi_cable_ready())
        return;
    if (ctx->cable_detection_running) return;
    // With no detector there is nothing to wait for: the failure is told at once, before the flag
    // or the held start is touched.
    if (!ctx->cable_redetection) return take_detected_meeting_bus(w, *ctx, hifi_cable_not_ready());
    // The detection walks the device tree and saves: it runs off the UI thread, and the pending
    // start keeps the start and the other audio handlers out until it ends.
    ctx->cable_detection_running = true;
    // Must be paired with release_start() on every way out while the window lives: in `finish` for
    // a detection that ended or threw, in the catch for a thread that did not start.
    w.session_controller().hold_start();
    // Called on the detection thread, so it touches neither window nor context itself and posts
    // that work to the UI thread.
    auto finish = [weak = w.as_weak(), ctx](CommandStatus detected) {
        (void)ui::post_to_ui([weak, ctx, detected = std::move(detected)] {
            // Cleared before the window is looked up, so the flag goes down even if the window is
            // gone.
            ctx->cable_detection_running = false;
            auto win = weak.upgrade();
            if (!win) return;
            // Released before the result is taken: select_listen_source refuses a pick while the
            // start is held, and the meeting bus would not be chosen.
            win->session_controller().release_start();
            take_detected_meeting_bus(*win, *ctx, detected);
        });
    };
    try {
        // Success and an escaped exception both end in `finish`, each through its own copy. The
        // thread is detached, so what it needs is captured by value.
        spawn_guarded(
            "vokari-cable-detect",
            [finish, detection = ctx->cable_redetection, settings = ctx->settings] { finish(detection->redetect(settings)); },
            [finish](const std::string& text) { finish(Err(ErrorCode::CableDetectionFailed, text)); })
            .detach();
    } catch (const std::exception& e) {
        // No thread will call `finish` here, so its steps are done directly; this is already the
        // UI thread.
        ctx->cable_detection_running = false;
        w.session_controller().release_start();
        take_detected_meeting_bus(w, *ctx, Err(ErrorCode::CableDetectionFailed, std::string(e.what())));
    }
}

// Picks the first System source in the list; if there is none, the meeting bus stays selected.
void use_system_audio_source(const ui::MainWindow& w, HandlerContext& ctx) {
    // The shortcut only leaves the meeting bus, and never while a session starts or runs.
    if (w.session_controller().is_running() || w.venue_controller().is_live() || w.session_controller().start_held() ||
        !w.devices_controller().meeting_bus_selected())
        return;
    const auto& sources = ctx.audio->listen_sources;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (sources[i].kind != ListenSource::Kind::System) continue;
        w.devices_controller().pick_listen_source(static_cast<int>(i));
        select_listen_source(w, ctx, static_cast<int>(i));
        return;
    }
}

// Only asks for a new catalog; the lists themselves arrive later. Both a missing catalog worker
// and a refused request end in the failure lines at the bottom.
void refresh_audio_devices(const ui::MainWindow& w, HandlerContext& ctx) {
    // Stands for the missing worker; a refused request replaces it with its own message.
    std::string error = "音频列表工作线程不可用";
    if (ctx.audio_catalog) {
        auto r = ctx.audio_catalog->request();
        if (r) {
            w.devices_controller().show_device_refresh_started();
            set_idle_status_text(w, QStringLiteral("正在刷新音频设备"));
            return;
        }
        error = r.error().message;
    }
    ctx.audio->refresh_completed_shown = false;
    w.devices_controller().show_device_refresh_failed(qs(error));
    w.session_controller().show_failure(qs(error));
}

// Connects the devices controller's signals to the functions above. The handlers hold the window
// weakly and the context strongly, so a signal that comes after the window has gone does nothing.
void register_device_handlers(const ui::MainWindow& window, std::shared_ptr<HandlerContext> ctx) {
    const ui::MainWindowWeak weak = window.as_weak();
    // Wraps a handler so that it runs only with a live window, and passes the signal's arguments
    // on after the window and the context.
    const auto with = [weak, ctx](auto body) {
        return [weak, ctx, body](auto... args) {
            if (auto w = weak.upgrade()) body(*w, *ctx, args...);
        };
    };
    // The pickers' choices come from the window's devices controller, which wrote them first.
    const ui::DevicesController* devices = &window.devices_controller();
    // As the connections' context object, it ends them when it is destroyed, and the handlers run
    // in its thread.
    QObject* receiver = ui::handler_receiver(window, ui::HandlerGroup::Devices);
    using D = ui::DevicesController;
    QObject::connect(devices, &D::speak_input_requested, receiver,
                     with([](const ui::MainWindow& w, HandlerContext& c, int i) { select_speak_input(w, c, i); }));
    QObject::connect(devices, &D::voice_output_requested, receiver,
                     with([](const ui::MainWindow& w, HandlerContext& c, int i) { select_voice_output_device(w, c, i); }));
    QObject::connect(devices, &D::speaker_volume_requested, receiver,
                     with([](const ui::MainWindow& w, HandlerContext& c, int p) { keep_speaker_volume(w, c, p); }));
    QObject::connect(devices, &D::direction_swap_requested, receiver,
                     with([](const ui::MainWindow& w, HandlerContext& c, ui::LanguagePair p) { swap_direction(w, c, p); }));
    QObject::connect(devices, &D::listen_source_requested, receiver,
                     with([](const ui::MainWindow& w, HandlerContext& c, int i) { select_listen_source(w, c, i); }));
    // Not wrapped by `with`, which passes a plain reference: this handler needs the shared_ptr
    // itself to keep the context alive during the detection.
    QObject::connect(devices, &D::meeting_bus_source_requested, receiver, [weak, ctx] {
        if (auto w = weak.upgrade()) use_meeting_bus_source(*w, ctx);
    });
    QObject::connect(devices, &D::system_audio_source_requested, receiver,
                     with([](const ui::MainWindow& w, HandlerContext& c) { use_system_audio_source(w, c); }));
    QObject::connect(devices, &D::device_refresh_requested, receiver,
                     with([](const ui::MainWindow& w, HandlerContext& c) { refresh_audio_devices(w, c); }));
}

}  // namespace vokari::actions
