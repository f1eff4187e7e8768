/*
 * Builds what the program needs before its window exists, and prints the input device list.
 * build_services loads the settings and applies the cable routes to them, then moves them into one
 * Services record that the later steps read and fill. The order matters: the two playback queues
 * come before the session assembly that shares them, and the assembly before the listen output,
 * which takes its monitor. Failures to apply routes, read the key file, count devices or start the
 * listen output are recorded or logged, and the start goes on.
 */
#include "startup/services.hpp"

#include "startup/data_folders.hpp"
#include "vokari/audio/controller.hpp"
#include "vokari/core/log.hpp"
#include "vokari/providers/runtime.hpp"

namespace vokari::startup {

namespace {

constexpr std::uint64_t kPlaybackRing = 5'760'000;

// A missing controller and a failed listing both count as 0, so a zero in the start-up line does
// not prove that no device exists.
std::size_t device_count(const std::optional<audio::AudioController>& controller, audio::DeviceDirection direction) {
    if (!controller) return 0;
    auto devices = controller->list_devices(direction);
    return devices ? devices->size() : 0;
}

// An unreadable credentials file gives an empty key set rather than an error. The workspace id is
// not filled here; it comes from the environment or the settings.
providers::ProviderKeys file_keys(const Result<Credentials>& creds) {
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

}  // namespace

// Merged anew on each call, so a later change to `settings.qwen_workspace_id` or `credentials`
// shows in the next result.
providers::ProviderKeys Services::provider_keys() const {
    return merge_keys(env_keys(), file_keys(credentials), settings.qwen_workspace_id);
}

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
    for (const auto& d : *devices) log::out(device_line(d));
}

std::unique_ptr<Services> build_services(bool rtc_sdk_audio) {
    // Settings, keys and devices, from folders put right first.
    tidy_data_folders();
    std::optional<std::string> settings_note;
    Settings settings = settings::load_settings(settings_note);
    Result<cables::CableDetection, Error> detection = cables::detect_virtual_cables();
    std::optional<std::string> cable_error;
    // The lambda hands over a copy of the detection already made, so the sound server is not asked
    // twice and `detection` can still be moved into the services below. A failure here only leaves
    // its message in `cable_error`.
    if (auto applied = wiring::device_startup::apply_cable_routes(settings, [&detection] { return detection; }); !applied)
        cable_error = std::move(applied).error().message;
    auto creds = credentials::load_credentials();
    if (!creds) log::err("VOKARI_CREDENTIALS file unreadable: " + creds.error().message);
    // `settings` and `creds` are moved from here on; later steps must read them through `s`.
    auto s = std::make_unique<Services>(Services{.settings = std::move(settings),
                                                 .cable_error = std::move(cable_error),
                                                 .settings_note = std::move(settings_note),
                                                 .credentials = std::move(creds),
                                                 .rtc_sdk_audio = rtc_sdk_audio});
    s->cable_detection = std::move(detection);
    log::out(ui_texts_summary(s->ui_texts));
    {
        std::optional<audio::AudioController> controller;
        if (auto shared = audio::AudioController::shared()) controller = std::move(shared).value();
        log::out("VOKARI_DEVICES speak_inputs=" +
                 std::to_string(device_count(controller, audio::DeviceDirection::Input)) +
                 " listen_outputs=" + std::to_string(device_count(controller, audio::DeviceDirection::Output)));
    }
    log::out("VOKARI_HELPER " + devices::audio_host_path().string());

    // Playback queues, session command state and the ear monitor.
    const std::uint32_t buffering = rtc_sdk_audio ? 100 : 1000;
    // One value serves both queues and the record: 100 with the SDK's own audio, otherwise 1000.
    s->playback_buffering_ms = buffering;
    s->virtual_mic_queue = audio::PlaybackQueue::create(kPlaybackRing, buffering, buffering);
    s->listen_queue = audio::PlaybackQueue::create(kPlaybackRing, buffering, buffering);
    s->listen_queue->set_volume_percent(s->settings.speaker_volume);
    s->session = std::make_unique<engine::SessionAssembly>(
        engine::SessionOptions{.queues = {s->virtual_mic_queue, s->listen_queue}});
    // The assembly may come without a monitor, in which case the saved volume and switch are not
    // applied.
    if (auto& monitor = s->session->monitor) {
        monitor->set_volume(s->settings.speak_monitor_volume);
        monitor->set_enabled(s->settings.speak_monitor_enabled);
    }

    // The virtual microphone follows the speak cable of the routes in effect.
    s->virtual_mic = wiring::device_startup::start_virtual_mic(s->virtual_mic_queue);

    // The listen output follows the saved choice before the window opens.
    devices::set_output_lines_english(s->settings.ui_language == UiLanguage::English);
    // On failure `listen_output` stays empty and `output_status` keeps its defaults, while the
    // start continues.
    if (auto started = devices::ListenOutputControl::start(s->settings.listen_output, s->listen_queue,
                                                           s->session->monitor)) {
        s->listen_output = std::move(started).value();
        s->output_status = s->listen_output->status();
    } else {
        log::err("VOKARI_HEADPHONES " + started.error().message);
    }
    // Being ready is not enough: an output that runs on another preference than the saved one
    // gives false.
    s->voice_output_ready = s->output_status.ready && s->output_status.preference == s->settings.listen_output;
    return s;
}

}  // namespace vokari::startup
