#include "startup/window_binding.hpp"

#include <QString>
#include <QTimer>
#include <QQuickWindow>
#include <QtQml/qqml.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "vokari/account/bootstrap.hpp"
#include "history/history_handlers.hpp"
#include "account/account_status.hpp"
#include "setup/cable_check_window.hpp"
#include "devices/window/handler_workers.hpp"
#include "session/window/handlers.hpp"
#include "devices/window/device_handlers.hpp"
#include "account/account_handlers.hpp"
#include "session/window/audio_controls.hpp"
#include "startup/startup_context.hpp"
#include "startup/ui_font.hpp"
#include "shell/line_notice_keys.hpp"
#include "devices/window/listen_link.hpp"
#include "settings_window/preference_handlers.hpp"
#include "settings_window/settings_controls.hpp"
#include "voices/window/voice_picker.hpp"
#include "shell/ui_worker.hpp"
#include "startup/window_engine_ui.hpp"
#include "startup/window_texts.hpp"
#include "voices/session_voice.hpp"
#include "rtc_meeting/rtc_installation.hpp"
#include "vokari/api/version.hpp"
#include "vokari/core/log.hpp"
#include "vokari/platform/fs.hpp"
#include "vokari/platform/memory.hpp"
#include "vokari/platform/sound_server_watch.hpp"
#include "vokari/runtime_text/runtime_text.hpp"
#include "vokari/ui/account_controller.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/history_controller.hpp"
#include "vokari/ui/line_notices.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/runtime_text_bridge.hpp"
#include "vokari/ui/service_keys_controller.hpp"
#include "vokari/ui/session_controller.hpp"
#include "vokari/ui/theme.hpp"

namespace vokari::startup {

namespace {

// Texts the application builds are Chinese; the bridge shows them in the interface language.
void enable_runtime_text(const ui::MainWindow& window) {
    auto* engine = qmlEngine(window.window());
    if (!engine) return;
    auto* bridge = ui::RuntimeTextBridge::instance(engine);
    bridge->set_translate_text([](const QString& text, bool to_english) {
        return QString::fromStdString(runtime_text::translate_runtime_text(text.toStdString(), to_english));
    });
    bridge->set_enabled(true);
}

void show_history_unavailable(const ui::MainWindow& window, const std::string& reason) {
    log::err("VOKARI_ARCHIVE unavailable: " + reason);
    window.history_controller().show_status(QString::fromStdString("会话记录不可用：" + reason),
                                             ui::HistoryController::StatusKind::RecordsUnavailable);
}

// Starts `read` on a worker once the window has drawn its first frame: on a machine with few
// cores, parsing a long history beside the window's start (QML, fonts, the first layout) delays
// that frame by as long as the reading takes. A window that draws nothing within a few seconds
// (never shown) has its history read all the same.
void read_after_first_frame(const ui::MainWindow& window, std::function<void()> read) {
    auto pending = std::make_shared<std::function<void()>>(std::move(read));
    auto start = [pending] {
        if (!*pending) return;
        wiring::start_plain_worker(std::exchange(*pending, {}));
    };
    QQuickWindow* drawn = window.window();
    QObject::connect(drawn, &QQuickWindow::frameSwapped, drawn, start,
                     static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    QTimer::singleShot(std::chrono::seconds(3), drawn, start);
}

// The history's folder is opened here; its records are read on a worker, so a long history never
// holds back the first frame. The lists fill once they are read.
// A folder that cannot be made yet (a read-only or full data folder) leaves a history that keeps
// its records in memory: `unopened` says why, and the keeper reads the folder once it can be made.
archive::SharedHistory open_history(const ui::MainWindow& window, std::string& unopened) {
    const auto folder = app_paths::data_dir() / "sessions";
    auto opened = archive::ArchiveHistory::open_empty(folder);
    if (!opened) {
        unopened = opened.error().message;
        show_history_unavailable(window, unopened);
        archive::ArchiveHistory waiting;
        waiting.folder = folder;
        waiting.last_saved = waiting.clock.mono_now();
        return archive::make_shared_history(std::move(waiting));
    }
    auto history = archive::make_shared_history(std::move(opened).value());
    window.history_controller().set_loading(true);
    read_after_first_frame(window, [history, folder, weak = window.as_weak()] {
        // Closed sessions' captions stay in their files until a record is opened or exported.
        auto loaded = archive::ArchiveHistory::load(folder, {}, archive::CaptionLoad::InFile);
        if (!loaded) {
            const std::string reason = loaded.error().message;
            (void)ui::post_to_ui([weak, reason] {
                auto w = weak.upgrade();
                if (!w) return;
                w->history_controller().set_loading(false);
                show_history_unavailable(*w, reason);
            });
            return;
        }
        const std::size_t oversized = loaded.value().oversized_skipped;
        {
            auto guard = archive::lock_history(*history);
            guard->adopt_loaded(std::move(loaded.value().sessions));
        }
        // The reading's garbage goes back to the system, not only to the worker's heap.
        platform::trim_heap();
        (void)ui::post_to_ui([weak, history, oversized] {
            auto w = weak.upgrade();
            if (!w) return;
            auto guard = archive::lock_history(*history);
            // A search typed meanwhile is answered by the worker: till then the page says it is
            // still reading rather than that nothing matched.
            actions::refresh_archive_list(*w, *guard,
                                          [](const ui::MainWindow& shown) { shown.history_controller().set_loading(false); });
            constexpr auto limit_mb = archive::kMaxSessionFileBytes >> 20;
            if (oversized == 1) {
                w->history_controller().show_status(QString::fromStdString(
                    fmt::format("有一条会话记录超过 {} MB，未载入（文件保留在会话文件夹中）", limit_mb)));
            } else if (oversized != 0) {
                w->history_controller().show_status(QString::fromStdString(
                    fmt::format("{} 条会话记录超过 {} MB，未载入（文件保留在会话文件夹中）", oversized, limit_mb)));
            }
        });
    });
    return history;
}

// One presence per provider, in provider order.
std::array<bool, 4> key_presence(const providers::ProviderKeys& keys) {
    return {keys.doubao_api_key.has_value(), keys.gemini_api_key.has_value(), keys.openai_api_key.has_value(),
            keys.dashscope_api_key.has_value()};
}


// The window's fixed texts and first looks.
void show_fixed_looks(const ui::MainWindow& window, const Services& services, BoundWindow& bound) {
    const auto release = api::client_version();
    window.navigation().show_release(QString::fromStdString(release.version + " (" + std::to_string(release.build) + ")"));
    enable_runtime_text(window);
    bound.session_clock = std::make_unique<wiring::SessionClockTimer>(window);
    wiring::apply_platform(window);
    wiring::apply_ui_texts(window, services.ui_texts);
    wiring::device_startup::show_settings_path(window);
}

// Session history.
void keep_history(const ui::MainWindow& window, BoundWindow& bound) {
    std::string history_unopened;
    bound.history = open_history(window, history_unopened);
    // A running session's captions reach its file within 2 s, so that a crash keeps them.
    bound.caption_writer = archive::CaptionWriter::start(bound.history);
    bound.archive_keeper = std::make_unique<wiring::ArchiveKeeper>(wiring::ArchiveKeeper::Deps{
        window.as_weak(), bound.history, app_paths::data_dir() / "sessions", history_unopened});
}

// Who follows the settings record's changes, and the save every control hands its snapshot to.
struct SettingsLinks {
    std::shared_ptr<wiring::ChangeNews> changes;
    audio_setup::QueuedSettingsSave save;
};

SettingsLinks share_settings(const ui::MainWindow& window, const Settings& settings, BoundWindow& bound) {
    // The one shared settings record; every control below saves through it.
    bound.settings = make_shared_settings(settings);
    const SharedSettings& shared_settings = bound.settings;
    // Whoever shows what the record holds follows its changes, whichever writer made them.
    SettingsLinks links{wiring::tell_settings_changes(*shared_settings), {}};
    // The one writer of the settings file: every save below takes its turn there, so no older
    // snapshot is written after a newer one.
    bound.settings_writer = std::make_shared<settings::SettingsWriter>([](const Settings& s) -> settings::SettingsWriter::Outcome {
        auto saved = settings::save_settings(s);
        if (!saved) return settings::settings_not_written(saved.error().message);
        return {};
    });
    // A save the disk refused is written again once it can be, with the record as it stands then.
    bound.settings_writer->retry_failed(std::chrono::seconds(2), [weak = std::weak_ptr(shared_settings)]() -> std::optional<Settings> {
        auto live = weak.lock();
        if (!live) return std::nullopt;
        auto guard = live->try_lock();
        if (!guard) return std::nullopt;
        return **guard;
    });
    // A failed save said on the line lasts until any save lands, through whichever flow.
    actions::end_save_failure_when_saves_land(*bound.settings_writer, window.as_weak());
    // Each control hands its snapshot over and hears the outcome later, on the UI thread.
    links.save = wiring::device_window::posted_save(bound.settings_writer);
    return links;
}

void start_device_choices(const ui::MainWindow& window, Services& services, BoundWindow& bound,
                          const std::filesystem::path& audio_host, std::uint32_t own_pid) {
    const Settings& settings = services.settings;
    engine::SessionAssembly& session = *services.session;
    const bool virtual_mic_opened = services.virtual_mic.opened;
    // Saved choices.
    const api::LanguageDirection direction = settings.direction;
    window.devices_controller().show_saved_choices(
        direction == api::LanguageDirection::en_zh() ? ui::LanguagePair::EnglishToChinese : ui::LanguagePair::ChineseToEnglish,
        static_cast<int>(settings.speaker_volume));

    // The device choices, the microphone follower and the listen source's first request.
    bound.control = std::make_shared<wiring::SessionControl>();
    bound.devices = wiring::device_startup::start_devices(
        {.settings = settings,
         .audio_host = audio_host,
         .own_pid = own_pid,
         .microphone_channel = session.microphone,
         .capture_sender = session.capture_sender,
         .listen_link = std::make_shared<wiring::WindowListenLink>(window.as_weak(), bound.control),
         .virtual_mic_opened = virtual_mic_opened,
         .voice_output_ready = services.voice_output_ready,
         .list_processes = nullptr,
         .listen_capture = nullptr});
    wiring::device_startup::show_first_device_state(window, settings, *bound.devices.selection, services.cable_error);
}

void show_keys(const ui::MainWindow& window, const Settings& settings, const providers::ProviderKeys& keys,
               const std::array<bool, 4>& keys_present) {
    // Provider keys: the environment first, then the credentials file. The settings' workspace id
    // comes before the keys' own.
    const std::string workspace_id =
        settings.qwen_workspace_id.empty() ? keys.qwen_workspace_id.value_or("") : settings.qwen_workspace_id;
    log::out(credentials_line(keys));
    const bool key_present = settings.provider == api::ProviderKind::Qwen ? keys.dashscope_api_key.has_value() : keys.doubao_api_key.has_value();
    window.service_keys().show_stored_keys(
        {QString::fromStdString(workspace_id), {keys_present[0], keys_present[1], keys_present[2], keys_present[3]},
         key_present});
}

// The account's link and area; the generation that a sign-out raises.
std::shared_ptr<std::atomic<std::uint64_t>> start_account(const ui::MainWindow& window, const Services& services,
                                                          BoundWindow& bound) {
    // The account client comes up on its own thread: its region probe must not hold the window.
    bound.account_link = std::make_shared<wiring::AccountLink>(rtc_meeting_access(services.rtc_sdk_audio));
    // The one writer of the account area; bound to the service choice once the handlers exist.
    bound.account_area = std::make_shared<wiring::AccountArea>(bound.account_link);
    // Nothing stored, nothing to restore: the sign-in card shows at once.
    if (account::stored_sign_in_found()) window.account_controller().sign_in_restore_started();
    // Sign-out raises it, so start-up's sync and every account action drop what they started before.
    const auto account_generation = std::make_shared<std::atomic<std::uint64_t>>(0);
    wiring::start_account_bootstrap(
        window.as_weak(), bound.account_link,
        wiring::AccountStartup{[] { return account::create_account_client(); },
                                   [area = bound.account_area](const ui::MainWindow& w, const account::Profile& p) { area->write(w, p); },
                                   account_generation},
        wiring::AccountArea::client_attached);
    return account_generation;
}

void show_start_notices(const ui::MainWindow& window, const Services& services) {
    if (services.settings_note) {
        const QString note = QString::fromStdString(*services.settings_note);
        // Said before the sign-in and the setup too: the user redoes there what was reset.
        window.navigation().show_settings_file_reset(note);
        ui::hold_notice(window, wiring::notice_keys::kSettingsFile, note, ui::NoticeNews::News);
    }
    if (!services.credentials_readable()) {
        actions::hold_credentials_unreadable(window, actions::SystemCredentialsFile().damaged_aside_name());
    }
}

// The engine's inputs from the window's records, and the session control that commands it.
void feed_engine_inputs(const Services& services, const BoundWindow& bound,
                        const std::shared_ptr<wiring::WindowEngineUi>& engine_ui, const providers::ProviderKeys& keys) {
    const Settings& settings = services.settings;
    engine::SessionAssembly& session = *services.session;
    auto& inputs = session.inputs();
    inputs.ui = engine_ui;
    inputs.keys = std::make_shared<engine::Shared<providers::ProviderKeys>>(keys);
    inputs.account = bound.account_link;
    inputs.personal_mode = std::make_shared<engine::Shared<bool>>(settings.access_mode == AccessMode::PersonalKey);
    inputs.history = bound.history;
    inputs.settings = std::make_shared<session_voice::AppEngineSettings>(bound.settings);
    inputs.rtc_sdk_audio = services.rtc_sdk_audio;
    inputs.language_direction->set(settings.direction);
    auto& control = *bound.control;
    control.commands = &session.commands;
    control.settings = bound.settings;
    control.language_direction = inputs.language_direction;
    control.listen_route = bound.devices.selection->listen_source_ready && services.voice_output_ready;
}

std::shared_ptr<wiring::device_window::DeviceWindowDeps> device_window_deps(
    const Services& services, engine::SessionAssembly& session, const SharedSettings& shared_settings,
    const std::shared_ptr<wiring::AccountLink>& account_link, const audio_setup::QueuedSettingsSave& posted_save, const std::function<void()>& start_meeting,
    const std::shared_ptr<actions::HandlerContext>& context, const std::shared_ptr<wiring::StartAttempt>& start_attempt) {
    wiring::device_window::DeviceWindowDeps device_deps;
    device_deps.settings = shared_settings;
    device_deps.commands = &session.commands;
    device_deps.new_admission = [account_link](std::chrono::steady_clock::time_point) {
        return account_link->new_start_admission(api::SessionMode::Meeting, api::AccessMode::PersonalKey);
    };
    device_deps.start_prefetch = wiring::account_prefetch(account_link);
    device_deps.save = posted_save;
    device_deps.start_translation = start_meeting;
    device_deps.refresh_devices = [ctx = context](const ui::MainWindow& w) {
        actions::refresh_audio_devices(w, *ctx);
    };
    device_deps.short_of_reserve = [account_link](const ui::MainWindow& w) {
        const auto snapshot = account_link->snapshot();
        return snapshot && wiring::short_of_reserve(w, snapshot->profile);
    };
    device_deps.attempt = start_attempt;
    device_deps.provider = context->selected_provider;
    if (services.audio_preflight) device_deps.preflight = services.audio_preflight;
    // Registration shows the cables' state: the detection start-up made a moment ago, not a
    // second round of questions to the sound server before the first frame.
    if (services.cable_detection) device_deps.detect = [first = *services.cable_detection] { return first; };
    return std::make_shared<wiring::device_window::DeviceWindowDeps>(std::move(device_deps));
}

void wire_voice_pages(const ui::MainWindow& window, BoundWindow& bound,
                      const std::shared_ptr<engine::Shared<providers::ProviderKeys>>& keys,
                      const audio_setup::QueuedSettingsSave& posted_save) {
    const SharedSettings& shared_settings = bound.settings;
    // The user's own voices: the labels of the selected ones, the voice pages' controllers and their timer.
    bound.voice_wiring = wiring::wire_voices(
        window, {shared_settings, keys, [shared_settings]() -> std::optional<MicChoice> {
                     // The reference recording uses the meeting's microphone choice; an empty stored
                     // word chooses none, as off does.
                     auto source = shared_settings->lock()->mic_source;
                     const bool none = source.kind == MicChoice::Kind::Unknown && source.name.empty();
                     if (none || source.kind == MicChoice::Kind::Off) return std::nullopt;
                     return source;
                 },
                 posted_save, {}});
}

}  // namespace

void show_first_states(const ui::MainWindow& window, const Services& services) {
    const Settings& settings = services.settings;
    window.global_theme().set_dark_mode(settings.dark_mode);
    window.navigation().show_first_states({settings.ui_language == UiLanguage::English, !settings.onboarding_complete});
}

std::unique_ptr<BoundWindow> bind_window(const ui::MainWindow& window, Services& services) {
    auto bound = std::make_unique<BoundWindow>();
    const Settings& settings = services.settings;
    engine::SessionAssembly& session = *services.session;
    const bool rtc_sdk_audio = services.rtc_sdk_audio;
    const auto audio_host = devices::audio_host_path();
    const auto own_pid = static_cast<std::uint32_t>(platform::process_id());

    show_fixed_looks(window, services, *bound);

    keep_history(window, *bound);

    const SettingsLinks links = share_settings(window, settings, *bound);
    const SharedSettings& shared_settings = bound->settings;
    const auto& settings_changes = links.changes;
    const audio_setup::QueuedSettingsSave& posted_save = links.save;

    start_device_choices(window, services, *bound, audio_host, own_pid);
    const auto& control = bound->control;
    const auto& audio = bound->devices.selection;

    const auto keys = services.provider_keys();
    const auto keys_present = key_presence(keys);
    show_keys(window, settings, keys, keys_present);
    const auto account_generation = start_account(window, services, *bound);
    const auto& account_link = bound->account_link;
    const auto& account_area = bound->account_area;
    show_start_notices(window, services);

    // The engine's inputs and the window's start and stop.
    auto& inputs = session.inputs();
    const auto engine_ui = std::make_shared<wiring::WindowEngineUi>(window.as_weak());
    feed_engine_inputs(services, *bound, engine_ui, keys);

    // Settings controls: the meeting's languages, the voice pickers, the ear monitor, the coach.
    bound->meeting_languages = std::make_shared<wiring::MeetingLanguages>(wiring::MeetingLanguages::Deps{
        window.as_weak(), shared_settings, inputs.language_direction, posted_save,
        [commands = &session.commands] {
            // A running meeting picks up the new languages only through a fresh start.
            (void)commands->stop_both();
        },
        wiring::apply_meeting_language_pickers, settings_changes});
    const auto& meeting_languages = bound->meeting_languages;
    // Device scans run on their own thread; the timers bring their results to the window.
    if (auto spawned = wiring::AudioCatalog::spawn(wiring::CatalogSources::devices(audio_host, own_pid))) {
        bound->audio_catalog = std::move(spawned).value();
    } else {
        log::err("VOKARI_CATALOG " + spawned.error().message);
    }
    wiring::AppHandles app_handles{.settings = shared_settings,
                                       .save = posted_save,
                                       .commands = &session.commands,
                                       .language_direction = inputs.language_direction,
                                       .keys = inputs.keys,
                                       .history = bound->history,
                                       .listen_output = services.listen_output,
                                       .listen_source = bound->devices.listen_source,
                                       .audio_catalog = bound->audio_catalog,
                                       .session = control,
                                       .meeting_languages = meeting_languages};
    wiring::refresh_voice_picker(window, *shared_settings->lock());
    app_handles.monitor = session.monitor;

    // The device workers, as the device timers and the handlers both command them.
    const wiring::HandlerWorkers workers{
        bound->devices.listen_source, bound->audio_catalog, services.listen_output, services.listen_queue,
        wiring::device_startup::virtual_mic_status(services.virtual_mic.follower), audio->speak_input_ready,
        bound->devices.microphone, [weak = window.as_weak()] {
            auto w = weak.upgrade();
            return w && w->session_controller().is_running();
        }};
    // The account handlers' records, and their profile refresh that the account timer and a
    // recharge run themselves.
    auto account_flows = std::make_shared<actions::AccountFlows>();
    const auto refresh_profile = [account_flows](const ui::MainWindow& w) { actions::refresh_account_profile(w, account_flows); };
    bound->account_timers = std::make_unique<wiring::AccountTimers>(wiring::AccountTimers::Deps{
        window.as_weak(), account_link, shared_settings, inputs.personal_mode,
        account_area->writer(), std::make_shared<account::AccountSyncState>(), [] { return std::chrono::steady_clock::now(); },
        account_area->recharge_link(), nullptr, settings_changes, refresh_profile});
    // The handlers' shared records, then every handler of the window in one registration. The
    // meeting's start step is called directly by the steps that lead up to it, its stop by the
    // steps that end it.
    std::function<void()> start_meeting;
    std::function<void()> stop_meeting;
    std::function<void()> send_ready_starts;
    const auto start_attempt = std::make_shared<wiring::StartAttempt>();
    {
        auto handler_context = actions::context_from(*control, {bound->history, keys_present, audio, bound->settings_writer});
        handler_context->personal_key_mode = inputs.personal_mode;
        auto key_store = std::make_shared<actions::KeyStore>();
        key_store->credentials = services.credentials ? *services.credentials : Credentials{};
        key_store->readable = services.credentials_readable();
        key_store->session_keys = inputs.keys;
        app_handles.key_store = key_store;
        app_handles.downloads_dir = app_paths::downloads_dir();
        wiring::attach_handler_workers(*handler_context, workers);
        handler_context->meeting_languages = meeting_languages;
        app_handles.context = handler_context;
        start_meeting = [weak = window.as_weak(), ctx = handler_context] {
            if (auto w = weak.upgrade()) actions::start_translation(*w, *ctx);
        };
        send_ready_starts = [weak = window.as_weak(), ctx = handler_context] { actions::consume_restarts(weak, *ctx); };
        stop_meeting = [weak = window.as_weak(), ctx = handler_context] { actions::stop_translation(weak, *ctx); };
        engine_ui->set_meeting_stop(stop_meeting);
        engine_ui->set_direction_stop([weak = window.as_weak(), ctx = handler_context](bool speak) {
            actions::stop_direction(weak, *ctx, speak);
        });
        bound->service_wiring = wiring::wire_service_choice(
            window, wiring::ServiceWiringDeps{handler_context, account_link, meeting_languages, rtc_sdk_audio});
        app_handles.web_pages = bound->service_wiring.web_pages;
        account_flows->link = account_link;
        account_flows->generation = account_generation;
        account_flows->personal_key_mode = inputs.personal_mode;
        account_flows->follow = bound->account_timers->follow();
        account_area->wire(window, *handler_context, *account_flows);
        account_area->refresh_profile_with(refresh_profile);
        app_handles.account = account_flows;
        app_handles.account_area = account_area;
    }
    app_handles.device_window = device_window_deps(services, session, shared_settings, account_link, posted_save,
                                                   start_meeting, app_handles.context, start_attempt);
    wire_voice_pages(window, *bound, inputs.keys, posted_save);
    app_handles.voices = bound->voice_wiring.get();
    std::function<void(std::function<void()>)> on_virtual_mic_change;
    if (const auto& follower = services.virtual_mic.follower) {
        on_virtual_mic_change = [follower](std::function<void()> told) { follower->on_change(std::move(told)); };
    }
    const auto watch_sound_server = [](std::function<void()> told) -> std::shared_ptr<void> {
        return platform::SoundServerWatch::start(std::move(told));
    };
    bound->device_timers = std::make_unique<wiring::DeviceTimers>(wiring::DeviceTimers::Deps{
        window.as_weak(), shared_settings, audio, workers.catalog, workers.output, workers.source,
        {services.virtual_mic_queue, services.listen_queue}, workers.virtual_mic, workers.microphone, posted_save,
        std::move(on_virtual_mic_change), settings_changes, watch_sound_server, start_meeting, start_attempt,
        send_ready_starts, stop_meeting, app_handles.context->selected_provider});
    // Venue interpretation: its runner with its threads and status timer.
    bound->venue = wiring::start_venue(window, {shared_settings, posted_save, bound->history, inputs.keys, inputs.personal_mode,
                                                    account_link, services.playback_buffering_ms, watch_sound_server});
    app_handles.venue = bound->venue.runner;
    // What ends without the user's press (a sign-out, a required update) runs the stop steps.
    const auto stop_venue = wiring::venue_stop_step(window.as_weak(), bound->venue.runner);
    app_handles.account->stop_venue = stop_venue;
    account_area->stop_sessions_with({stop_meeting, stop_venue});
    bound->registered_handlers = wiring::register_handlers(window, app_handles);
    actions::apply_ui_font(window);
    return bound;
}

}  // namespace vokari::startup
