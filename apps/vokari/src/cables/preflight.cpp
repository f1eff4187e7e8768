/*
 * Times the Hi-Fi Cable set-up of a start, then settles its result in a fixed order: into the
 * settings in memory, into the settings file, and last out to the published routes. A step that
 * fails ends the sequence with its own error. The file also opens two system settings programs and
 * hands each child process to a detached thread for reaping.
 */
#include "cables/preflight.hpp"

#include <chrono>
#include <cstdio>

#include "cables/audio_setup.hpp"
#include "vokari/core/guarded_thread.hpp"
#include "vokari/platform/launch.hpp"
#include "vokari/core/log.hpp"
#include <fmt/format.h>

namespace vokari::audio_setup {

Result<cables::CableDetection, Error> run_audio_preflight(const WindowsAudioRoutes& routes,
                                                          const cables::HifiFormatSteps& steps) {
    const auto start = std::chrono::steady_clock::now();
    auto result = cables::configure_hifi_format(to_cable_routes(routes), steps);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    log::err(fmt::format("VOKARI_START phase=audio_preflight elapsed_ms={}", ms));
    return result;
}

Result<void, Error> take_audio_preflight(Settings& s, const WindowsAudioRoutes& routes_at_click,
                                         bool window_unchanged, const cables::CableDetection& detection) {
    // Checked before anything is written, so a refused preflight leaves the settings untouched.
    // One difference is enough: another listen source, other routes, or a changed window.
    if (s.listen_source != ListenChoice::meeting_bus() || !(s.windows_audio == routes_at_click) || !window_unchanged) {
        return Err(ErrorCode::AudioSelectionChanged, "Audio or account selection changed; start again");
    }
    s.windows_cables_verified.clear();
    update_audio_routes(s, detection);
    return {};
}

Result<void, Error> settle_audio_preflight(Settings& s, const WindowsAudioRoutes& routes_at_click,
                                           bool window_unchanged, const cables::CableDetection& detection,
                                           const SettingsFileSave& save) {
    if (auto taken = take_audio_preflight(s, routes_at_click, window_unchanged, detection); !taken) return taken;
    // The file comes before the publishing: when the save fails, no routes go out that a restart
    // would not find again. The settings in memory keep the new routes even then.
    if (auto saved = save_settings_file(save, s); !saved) return Err(std::move(saved).error());
    return publish_audio_routes(routes_to_publish(s, detection));
}

namespace {

// Reaps a started settings program on a thread of its own, never joined.
Result<void, Error> reap_in_background(Result<platform::StartedChild, Error> child) {
    if (!child) return Err(child.error());
    // A pid of 0 leaves no process to wait for, so this is a success without a thread.
    if (child->pid == 0) return {};
    // The thread takes its own copy, because it is detached and outlives this call and its
    // parameter.
    const platform::StartedChild started = *child;
    try {
        spawn_guarded("vokari-sound-panel", [started] { platform::reap_child(started); },
                      [](const std::string& text) { log::err(fmt::format("sound panel reaper failed: {}", text)); })
            .detach();
    } catch (const std::exception&) {
        log::err("failed to spawn thread");
        std::abort();
    }
    return {};
}

}  // namespace

Result<void, Error> open_sound_control_panel() { return reap_in_background(platform::start_sound_control_panel()); }

Result<void, Error> open_microphone_privacy_settings() {
    return reap_in_background(platform::start_microphone_privacy_settings());
}

}  // namespace vokari::audio_setup
