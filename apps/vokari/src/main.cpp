// The program's entry: start-up in its fixed order, the window's event loop, then shutdown.
// First: it quiets GCC's false alarms about Asio's coroutine frames before Asio is seen.
#include "vokari/engine/engine_loop.hpp"
#include "vokari/engine/session_builder.hpp"

#include <QString>
#include <QTimer>
#include <QtQml/qqml.h>
#include <QQuickWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "account/bootstrap.hpp"
#include "controller/account_area.hpp"
#include "controller/account_link.hpp"
#include "controller/account_timers.hpp"
#include "controller/app_helpers.hpp"
#include "controller/device_timers.hpp"
#include "controller/devices/device_window.hpp"
#include "controller/engine_runtime.hpp"
#include "controller/handler_workers.hpp"
#include "controller/journey_agent.hpp"
#include "controller/listen_link.hpp"
#include "controller/listen_source_control.hpp"
#include "controller/meeting_language_control.hpp"
#include "controller/registrations.hpp"
#include "controller/handlers/account_handlers.hpp"
#include "controller/handlers/handlers.hpp"
#include "controller/handlers/startup_context.hpp"
#include "controller/handlers/ui_font.hpp"
#include "controller/session_control.hpp"
#include "controller/service_wiring.hpp"
#include "controller/settings_controls.hpp"
#include "controller/startup/devices_startup.hpp"
#include "controller/ui_timers.hpp"
#include "controller/venue_wiring.hpp"
#include "controller/voice_wiring.hpp"
#include "controller/window_engine_ui.hpp"
#include "controller/window_texts.hpp"
#include "credentials.hpp"
#include "devices/listen_source.hpp"
#include "devices/choices.hpp"
#include "devices/listen_output.hpp"
#include "session_voice.hpp"
#include "settings.hpp"
#include "startup/rtc_installation.hpp"
#include "startup/startup_lines.hpp"
#include "vokari/api/version.hpp"
#include "vokari/archive/shared_history.hpp"
#include "vokari/audio/controller.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/audio/virtual_mic.hpp"
#include "vokari/core/app_paths.hpp"
#include "vokari/core/log.hpp"
#include "vokari/platform/fs.hpp"
#include "vokari/providers/runtime.hpp"
#include "vokari/runtime_text/runtime_text.hpp"
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/runtime_text_bridge.hpp"
#include "vokari/ui/session_phase.hpp"
#include "vokari/ui/theme.hpp"

namespace {

using namespace vokari;
using namespace std::chrono_literals;

constexpr std::uint64_t kPlaybackRing = 5'760'000;
constexpr auto kShutdownBound = 9s;

// Set by a termination request from the session (log-out, system shutdown); the UI thread
// treats it as the user closing the window.
volatile std::sig_atomic_t g_close_requested = 0;
extern "C" void request_close(int) { g_close_requested = 1; }

void list_audio_devices() {
    auto controller = audio::AudioController::shared();
    if (!controller) {
        log::err("VOKARI_DEVICES " + controller.error().message);
        return;
    }
    auto devices = controller->list_devices(audio::DeviceDirection::Input);
    if (!devices) {
        log::err("VOKARI_DEVICES " + devices.error().message);
        return;
    }
    for (const auto& d : *devices) log::out(startup::device_line(d));
}

std::size_t device_count(const std::optional<audio::AudioController>& controller, audio::DeviceDirection direction) {
    if (!controller) return 0;
    auto devices = controller->list_devices(direction);
    return devices ? devices->size() : 0;
}

// Only development builds let the environment name another audio host.
std::filesystem::path audio_host_path() { return devices::audio_host_path(); }

providers::ProviderKeys file_keys(const Result<Credentials, app_paths::IoError>& creds) {
    providers::ProviderKeys keys;
    if (!creds) return keys;
    keys.doubao_api_key = creds->doubao;
    keys.gemini_api_key = creds->gemini;
    keys.openai_api_key = creds->openai;
    keys.dashscope_api_key = creds->qwen;
    return keys;
}

providers::ProviderKeys env_keys() {
    const auto env = providers::runtime::provider_keys_from_env();
    providers::ProviderKeys keys;
    keys.doubao_api_key = env.doubao;
    keys.gemini_api_key = env.gemini;
    keys.openai_api_key = env.openai;
    keys.dashscope_api_key = env.qwen;
    keys.qwen_workspace_id = env.qwen_workspace_id;
    return keys;
}

// Closes the open archive session, waiting for the history only until `deadline`: an engine
// stuck while holding it must not keep the program from ending.
void finish_archive_on_exit(const archive::SharedHistory& history, std::chrono::steady_clock::time_point deadline) {
    if (!history) return;
    std::optional<archive::HistoryGuard> guard;
    for (;;) {
        if (auto taken = history->try_lock()) {
            guard.emplace(std::move(*taken));
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(20ms);
    }
    if (!guard) {
        log::err("VOKARI_ARCHIVE finish on exit failed: the session history is busy");
        return;
    }
    if (guard->poisoned()) {
        log::err("VOKARI_ARCHIVE recovering shared history after a worker panic");
        guard->clear_poison();
    }
    if (auto closed = (*guard)->close_open_session(); !closed) {
        log::err("VOKARI_ARCHIVE finish on exit failed: " + closed.error().message);
    }
}

[[noreturn]] void fatal(const std::string& what) {
    log::err(what);
    std::abort();
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);

    providers::runtime::ensure_tls_provider();
    auto rtc = startup::load_rtc_installation();
    if (!rtc) {
        log::err("VOKARI_RTC_STARTUP " + rtc.error());
        return 1;
    }
    if (controller::wants_device_list(argc, argv)) {
        list_audio_devices();
        return 0;
    }

    // Settings, keys and devices.
    Settings settings = settings::load_settings();
    const auto cable_error = controller::device_startup::apply_cable_routes(settings);
    auto creds = credentials::load_credentials();
    const bool credentials_readable = creds.has_value();
    if (!creds) log::err("VOKARI_CREDENTIALS file unreadable: " + creds.error().to_string());
    const startup::UiTexts ui_texts;
    log::out(startup::ui_texts_summary(ui_texts));
    std::optional<audio::AudioController> controller;
    if (auto shared = audio::AudioController::shared()) controller = std::move(shared).value();
    log::out("VOKARI_DEVICES speak_inputs=" + std::to_string(device_count(controller, audio::DeviceDirection::Input)) +
             " listen_outputs=" + std::to_string(device_count(controller, audio::DeviceDirection::Output)));
    log::out("VOKARI_HELPER " + audio_host_path().string());

    // Playback queues, session command state and the ear monitor.
    const std::uint32_t buffering = *rtc ? 100 : 1000;
    auto virtual_mic_queue = audio::PlaybackQueue::create(kPlaybackRing, buffering, buffering);
    auto listen_queue = audio::PlaybackQueue::create(kPlaybackRing, buffering, buffering);
    listen_queue->set_volume_percent(settings.speaker_volume);
    engine::SessionAssembly session(engine::SessionOptions{.queues = {virtual_mic_queue, listen_queue}});
    if (session.monitor) {
        session.monitor->set_volume(settings.speak_monitor_volume);
        session.monitor->set_enabled(settings.speak_monitor_enabled);
    }

    // The virtual microphone follows the speak cable of the routes in effect.
    const auto virtual_mic = controller::device_startup::start_virtual_mic(virtual_mic_queue);
    const bool virtual_mic_opened = virtual_mic.opened;

    // The listen output follows the saved choice before the window opens.
    std::shared_ptr<devices::ListenOutputControl> listen_output;
    devices::OutputStatus output_status;
    if (auto started = devices::ListenOutputControl::start(settings.listen_output, listen_queue, session.monitor)) {
        listen_output = std::move(started).value();
        output_status = listen_output->status();
    } else {
        log::err("VOKARI_HEADPHONES " + started.error().message);
    }
    const bool voice_output_ready = output_status.ready && output_status.preference == settings.listen_output;

    // The window.
    auto created = ui::MainWindow::create();
    if (!created) fatal("window: " + created.error().message);
    const ui::MainWindow window = std::move(created).value();
    const auto release = api::client_version();
    window.set_app_version(QString::fromStdString(release.version + " (" + std::to_string(release.build) + ")"));
    // Texts the application builds are Chinese; the bridge shows them in the interface language.
    if (auto* engine = qmlEngine(window.window())) {
        auto* bridge = ui::RuntimeTextBridge::instance(engine);
        bridge->set_translate_text([](const QString& text, bool to_english) {
            return QString::fromStdString(runtime_text::translate_runtime_text(text.toStdString(), to_english));
        });
        bridge->set_enabled(true);
    }
    controller::SessionClockTimer session_clock(window.as_weak());
    const bool english = settings.ui_language == "en";
    controller::apply_platform(window);
    controller::apply_ui_texts(window, ui_texts);
    window.set_virtual_cable_missing(!virtual_mic_opened);
    window.global_theme().set_dark_mode(settings.dark_mode);
    window.set_english_ui(english);
    window.set_first_run_wizard_open(!settings.onboarding_complete);
    controller::device_startup::show_settings_path(window);

    // Session history.
    archive::SharedHistory history;
    if (auto loaded = archive::ArchiveHistory::load(app_paths::data_dir() / "sessions")) {
        history = archive::make_shared_history(std::move(loaded).value());
    } else {
        log::err("VOKARI_ARCHIVE unavailable: " + loaded.error().message);
        window.set_archive_status_text(QString::fromStdString("会话记录不可用：" + loaded.error().message));
    }

    // The one shared settings record; every control below saves through it.
    auto shared_settings = make_shared_settings(settings);
    const controller::SettingsSaver save = [](const Settings& s) { return settings::save_settings(s); };

    // Saved choices.
    window.set_language_pair_index(settings.direction == "en-zh" ? 1 : 0);
    window.set_workspace_id_text(QString::fromStdString(settings.qwen_workspace_id));
    window.set_speaker_volume(static_cast<int>(settings.speaker_volume));

    // The device choices, the microphone follower and the listen source's first request.
    auto control = std::make_shared<controller::SessionControl>();
    const auto device_start = controller::device_startup::start_devices(
        {.settings = settings,
         .audio_host = audio_host_path(),
         .own_pid = static_cast<std::uint32_t>(platform::process_id()),
         .microphone_channel = session.microphone,
         .capture_sender = session.capture_sender,
         .listen_link = std::make_shared<controller::WindowListenLink>(window.as_weak(), control),
         .virtual_mic_opened = virtual_mic_opened,
         .voice_output_ready = voice_output_ready,
         .list_processes = nullptr,
         .listen_capture = nullptr});
    const auto device_selection = device_start.selection;
    const auto listen_source = device_start.listen_source;
    controller::device_startup::show_first_device_state(window, settings, *device_selection, output_status.label,
                                                 cable_error);

    // Provider keys: the environment first, then the credentials file.
    const auto keys = startup::merge_keys(env_keys(), file_keys(creds), settings.qwen_workspace_id);
    if (window.get_workspace_id_text().isEmpty()) {
        window.set_workspace_id_text(QString::fromStdString(keys.qwen_workspace_id.value_or("")));
    }
    log::out(startup::credentials_line(keys));
    const bool key_present = settings.provider == "qwen" ? keys.dashscope_api_key.has_value() : keys.doubao_api_key.has_value();
    window.set_provider_flags({keys.doubao_api_key.has_value(), keys.gemini_api_key.has_value(),
                               keys.openai_api_key.has_value(), keys.dashscope_api_key.has_value()});
    window.set_personal_key_ready(key_present);
    window.set_key_status_text(key_present ? QStringLiteral("已配置密钥") : QStringLiteral("未配置密钥"));
    // The stored key state is read: from here a signed-out user is asked to sign in.
    window.set_startup_state_loaded(true);
    // The account client comes up on its own thread: its region probe must not hold the window.
    auto account_link = std::make_shared<controller::AccountLink>();
    // The one writer of the account area; bound to the service choice once the handlers exist.
    auto account_area = std::make_shared<controller::AccountArea>(account_link);
    window.set_restoring_sign_in(true);
    // Sign-out raises it, so start-up's sync and every account action drop what they started before.
    const auto account_generation = std::make_shared<std::atomic<std::uint64_t>>(0);
    controller::start_account_bootstrap(
        window.as_weak(), account_link,
        controller::AccountStartup{[] { return account::create_account_client(); },
                                   [account_area](const ui::MainWindow& w, const account::Profile& p) { account_area->write(w, p); },
                                   account_generation},
        controller::AccountArea::client_attached);
    if (!credentials_readable) {
        window.set_session_error_text(QStringLiteral("本机凭据文件无法读取；请先备份或修复，避免覆盖原有密钥"));
    }

    // The engine's inputs and the window's start and stop.
    auto& inputs = session.inputs();
    inputs.ui = std::make_shared<controller::WindowEngineUi>(window.as_weak());
    inputs.keys = std::make_shared<engine::Shared<providers::ProviderKeys>>(keys);
    inputs.account = account_link;
    inputs.personal_mode = std::make_shared<engine::Shared<bool>>(settings.access_mode == "personal_key");
    inputs.history = history;
    inputs.settings = std::make_shared<session_voice::AppEngineSettings>(shared_settings);
    inputs.rtc_sdk_audio = *rtc;
    inputs.language_direction->set(
        api::LanguageDirection::parse(settings.direction).value_or(api::LanguageDirection::zh_en()));
    control->commands = &session.commands;
    control->settings = shared_settings;
    control->language_direction = inputs.language_direction;
    control->listen_route = device_selection->listen_source_ready && voice_output_ready;

    // Settings controls: the meeting's languages, the voice pickers, the ear monitor, the coach.
    auto meeting_languages = std::make_shared<controller::MeetingLanguages>(controller::MeetingLanguages::Deps{
        window.as_weak(), shared_settings, inputs.language_direction, save,
        [commands = &session.commands] {
            // A running meeting picks up the new languages only through a fresh start.
            commands->stop(engine::kSpeak);
            commands->stop(engine::kListen);
        },
        controller::apply_meeting_language_pickers});
    // Device scans run on their own thread; the timers bring their results to the window.
    std::shared_ptr<controller::AudioCatalog> audio_catalog;
    if (auto spawned = controller::AudioCatalog::spawn(controller::CatalogSources::devices(
            audio_host_path(), static_cast<std::uint32_t>(platform::process_id())))) {
        audio_catalog = std::move(spawned).value();
    } else {
        log::err("VOKARI_CATALOG " + spawned.error().message);
    }
    controller::AppHandles app_handles{shared_settings, save, &session.commands, inputs.language_direction, inputs.keys,
                                       history, device_selection, listen_output, listen_source, audio_catalog, control,
                                       meeting_languages};
    {
        controller::device_window::DeviceWindowDeps device_deps;
        device_deps.settings = shared_settings;
        device_deps.commands = &session.commands;
        device_deps.new_admission = [account_link](std::chrono::steady_clock::time_point) {
            return account_link->new_start_admission("meeting", "personal");
        };
        device_deps.start_prefetch = controller::account_prefetch(account_link, *rtc);
        app_handles.device_window = std::make_shared<controller::device_window::DeviceWindowDeps>(std::move(device_deps));
    }
    controller::refresh_voice_picker(window, *shared_settings->lock());
    // The user's own voices: the labels of the selected ones, the voice pages' controllers and their timer.
    const auto voice_wiring = controller::wire_voices(window, {shared_settings, inputs.keys});
    app_handles.monitor = session.monitor;

    const controller::AccountTimers account_timers(controller::AccountTimers::Deps{
        window.as_weak(), account_link, shared_settings, inputs.personal_mode,
        account_area->writer(), std::make_shared<account::AccountSyncState>(), [] { return std::chrono::steady_clock::now(); },
        account_area->recharge_link(), nullptr});
    const controller::DeviceTimers device_timers(controller::DeviceTimers::Deps{
        window.as_weak(), shared_settings, device_selection, audio_catalog, listen_output, listen_source,
        {virtual_mic_queue, listen_queue},
        controller::device_startup::virtual_mic_status(virtual_mic.follower), device_start.microphone});
    // The handlers' shared records, then every handler of the window in one registration.
    controller::ServiceWiring service_wiring;
    {
        auto handler_context = handlers::context_from(*control, {history, {keys.doubao_api_key.has_value(), keys.gemini_api_key.has_value(), keys.openai_api_key.has_value(), keys.dashscope_api_key.has_value()}, virtual_mic_opened, device_selection->microphone_active});
        handler_context->personal_key_mode = inputs.personal_mode;
        handler_context->keys = std::make_shared<handlers::KeyStore>();
        handler_context->keys->credentials = creds ? *creds : Credentials{};
        handler_context->keys->readable = credentials_readable;
        handler_context->keys->session_keys = inputs.keys;
        handler_context->account_snapshot = [account_link] { return account_link->snapshot(); };
        controller::attach_handler_workers(
            *handler_context,
            controller::HandlerWorkers{
                listen_source, audio_catalog, listen_output, listen_queue, device_selection,
                controller::device_startup::virtual_mic_status(virtual_mic.follower), device_selection->microphone_active,
                device_start.microphone, [weak = window.as_weak()] {
                    auto w = weak.upgrade();
                    return w && w->get_session_active();
                }});
        handler_context->refresh_meeting_languages = [languages = std::weak_ptr(meeting_languages)] {
            auto l = languages.lock();
            return l ? l->refresh(true) : true;
        };
        app_handles.context = handler_context;
        service_wiring = controller::wire_service_choice(
            window, controller::ServiceWiringDeps{handler_context, account_link, meeting_languages, *rtc});
        auto account_flows = std::make_shared<handlers::AccountFlows>();
        account_flows->link = account_link;
        account_flows->generation = account_generation;
        account_flows->personal_key_mode = inputs.personal_mode;
        account_flows->follow = account_timers.follow();
        account_area->wire(window, *handler_context, *account_flows);
        app_handles.account = account_flows;
        app_handles.account_area = account_area;
    }
    // Venue interpretation: its controller with its threads and status timer.
    const auto venue_install = controller::start_venue(window, {shared_settings, save, history, inputs.keys, inputs.personal_mode,
                                                        account_link, buffering});
    app_handles.venue = venue_install.controller;
    const auto registered_handlers = controller::register_handlers(window, app_handles);
    handlers::apply_ui_font(window);

    auto runtime = controller::EngineRuntime::start(session, startup::meeting_transport_flag() ? 2 : 1);
    if (!runtime) fatal(runtime.error().message);

    // A termination request closes the window as the user would.
    std::signal(SIGTERM, request_close);
    std::signal(SIGINT, request_close);
    QTimer close_watch;
    QObject::connect(&close_watch, &QTimer::timeout, [weak = window.as_weak()] {
        if (!g_close_requested) return;
        if (auto w = weak.upgrade()) w->window()->close();
    });
    close_watch.start(100);

    ui::show_session_phase(window, ui::SessionPhase::Idle);
    if (controller::wants_hifi_setup(argc, argv)) window.invoke_open_hifi_guide(0);
    log::out("VOKARI_WINDOW title=Vokari");
    log::out("VOKARI_ENGINE loop=running");
    std::fflush(stdout);
    std::cout.flush();
    window.invoke_load_sign_in_options();
    controller::start_journey_agent(window);

    if (auto ran = window.run(); !ran) fatal("window: " + ran.error().message);
    close_watch.stop();

    // Shutdown: inputs first, then the engine within its bound, then the archive.
    const auto shutdown_began = std::chrono::steady_clock::now();
    if (device_start.microphone) (void)device_start.microphone->send_command(std::nullopt);
    if (listen_source) listen_source->stop();
    window.set_mic_level(0);
    window.set_mic_status_text(QStringLiteral("等待麦克风输入"));
    const bool engine_finished = (*runtime)->stop_and_wait(kShutdownBound);
    if (!engine_finished) log::err("VOKARI_ARCHIVE shutdown usage confirmation timed out");
    controller::finish_venue_on_exit(venue_install.controller);
    finish_archive_on_exit(history, std::max(shutdown_began + kShutdownBound, std::chrono::steady_clock::now() + 1s));
    std::fflush(stdout);
    std::fflush(stderr);
    // An engine (or an account request) still running would race the teardown of what it uses;
    // it ends with the process.
    if (!engine_finished || !account_link->settled() || account_link->busy()) std::_Exit(0);
    return 0;
}
