/*
 * Reconciles the stored audio settings with a cable detection, saves and publishes the resulting
 * routes, and words cable states for the user. apply_audio_routes is the whole path:
 * update_audio_routes edits the settings, a save follows only if something changed, and
 * routes_to_publish then picks what goes out. The same readiness test of the listen pair decides
 * both the listen source and whether that pair is published. Functions that take a Settings
 * reference do no locking themselves; lock_settings obtains the lock, and
 * queue_locked_settings_save takes it over from its caller.
 */
#include "cables/audio_setup.hpp"

#include <fmt/format.h>

#include "settings/settings_save.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include "vokari/core/log.hpp"

namespace vokari::audio_setup {
namespace {

using Kind = cables::CableState::Kind;

// The stored pair must be the very pair just detected. The test for an empty capture id matters
// because two missing ids would otherwise compare equal and pass as a ready cable.
bool listen_pair_is_ready_hifi(const WindowsAudioRoutes& stored, const cables::CableDetection& d) {
    return d.hifi.ready() && !d.routes.listen_capture_id.empty() &&
           stored.listen_render_id == d.routes.listen_render_id &&
           stored.listen_capture_id == d.routes.listen_capture_id;
}

}  // namespace

// Callers receive a held, unpoisoned guard or the process ends, so none of them needs a failure
// path.
SettingsLock::Guard lock_settings(const SharedSettings& settings) {
    auto guard = settings->lock();
    if (guard.poisoned()) {
        log::err("settings lock poisoned");
        std::abort();
    }
    return guard;
}

cables::CableRoutes to_cable_routes(const WindowsAudioRoutes& r) {
    // The braces fill the fields by position, so this order must follow the declaration order in
    // CableRoutes; to_settings_routes depends on the same order in the other direction.
    return {r.speak_render_id, r.speak_capture_id, r.listen_render_id, r.listen_capture_id};
}

WindowsAudioRoutes to_settings_routes(const cables::CableRoutes& r) {
    return {r.speak_render_id, r.speak_capture_id, r.listen_render_id, r.listen_capture_id};
}

SaveStatus save_settings_file(const SettingsFileSave& save, const Settings& settings) {
    // A save function that is set replaces the file write completely, and its result is returned
    // unchanged; only the built-in write has its error reworded.
    if (save) return save(settings);
    auto saved = settings::save_settings(settings);
    if (!saved) return settings::settings_not_written(saved.error().message);
    return {};
}

// The guard is taken by value: the caller hands over its lock together with the edited record, so
// nobody can change the settings between the edit and the submit. An empty save falls back to the
// normal settings file.
void queue_locked_settings_save(SettingsLock::Guard guard, const QueuedSettingsSave& save, SaveOutcome then) {
    const settings::SettingsSave saver =
        save ? settings::SettingsSave(save) : settings::SettingsSave([](const Settings& s) { return settings::save_settings(s); });
    saver.submit_locked(std::move(guard), std::move(then));
}

// Edits the settings in steps that build on each other: speak pair, empty listen pair, one-time
// meeting-bus default, then the listen source against the final listen pair. The copies taken
// first let the end report whether anything needs saving.
bool update_audio_routes(Settings& s, const cables::CableDetection& d) {
    const WindowsAudioRoutes before = s.windows_audio;
    const ListenChoice source_before = s.listen_source;
    const bool hifi_applied_before = s.windows_hifi_default_applied;
    const bool speaker_applied_before = s.windows_meeting_speaker_default_applied;
    const bool away_before = s.meeting_bus_away;
    WindowsAudioRoutes& r = s.windows_audio;

    // Both flags are worked out before the speak step, which may set windows_audio_auto. In manual
    // mode reuse holds only if no listen capture id is stored, so a listen device already chosen
    // is not replaced by the default below.
    bool reuse = true;
    bool skip_speak = false;
    if (!s.windows_audio_auto) {
        reuse = r.listen_capture_id.empty();
        // A pair the user chose is never replaced.
        skip_speak = !r.speak_render_id.empty() || !r.speak_capture_id.empty();
    }
    // Render and capture ids are taken together from one detection, so the pair never mixes two
    // cables. With no speak cable detected the stored ids stay.
    if (!skip_speak && !d.routes.speak_render_id.empty()) {
        r.speak_render_id = d.routes.speak_render_id;
        r.speak_capture_id = d.routes.speak_capture_id;
        s.windows_audio_auto = true;
    }

    // Fills the listen pair only when both ids are empty; a half-filled pair is left as it is.
    if (r.listen_render_id.empty() && r.listen_capture_id.empty() && !d.routes.listen_render_id.empty()) {
        r.listen_render_id = d.routes.listen_render_id;
        r.listen_capture_id = d.routes.listen_capture_id;
    }

    // The default is offered until both flags are set, and only while a ready Hi-Fi cable is
    // present, so a machine without the cable still gets it later.
    if (!(s.windows_hifi_default_applied && s.windows_meeting_speaker_default_applied) && d.hifi.ready() &&
        !d.routes.listen_capture_id.empty()) {
        // Only the system and meeting-bus sources may be switched, so any other listen source
        // survives. In manual mode with capture "A" stored and "B" detected, reuse is false and
        // the ids differ: pair and source both stay.
        if ((s.listen_source == ListenChoice::system() || s.listen_source == ListenChoice::meeting_bus()) &&
            (reuse || before.listen_capture_id == d.routes.listen_capture_id)) {
            r.listen_render_id = d.routes.listen_render_id;
            r.listen_capture_id = d.routes.listen_capture_id;
            s.listen_source = ListenChoice::meeting_bus();
        }
        // Set even when the switch was declined, so the default is settled once and later
        // detections do not override the user.
        s.windows_hifi_default_applied = true;
        s.windows_meeting_speaker_default_applied = true;
    }

    // The meeting bus needs its cable. Without it, listening falls back to the system source, and
    // meeting_bus_away remembers that the program made this change. The branches exclude each
    // other, so the way back is taken on a later detection.
    if (s.listen_source == ListenChoice::meeting_bus() && !listen_pair_is_ready_hifi(r, d)) {
        s.listen_source = ListenChoice::system();
        s.meeting_bus_away = true;
    } else if (s.meeting_bus_away && s.listen_source == ListenChoice::system() && listen_pair_is_ready_hifi(r, d)) {
        // The cable the meeting bus was taken from is back: so is the choice.
        s.listen_source = ListenChoice::meeting_bus();
        s.meeting_bus_away = false;
    } else if (s.listen_source != ListenChoice::system()) {
        // Reached with the meeting bus on a ready pair or with some other source; either way
        // nothing is waiting to be restored, and a returning cable must not displace the choice.
        s.meeting_bus_away = false;
    }
    // Kept as its own result because the comparison below does not look at the stored fingerprint.
    const bool verification_lost = forget_lost_verification(s, d);

    // windows_audio_auto is not compared: it turns from false to true only when empty speak ids
    // are filled, and then the routes differ already.
    return verification_lost ||
           !(r == before && s.listen_source == source_before && s.windows_hifi_default_applied == hifi_applied_before &&
             s.windows_meeting_speaker_default_applied == speaker_applied_before && s.meeting_bus_away == away_before);
}

bool forget_lost_verification(Settings& s, const cables::CableDetection& d) {
    // With nothing verified there is nothing to lose. A stored fingerprint that differs from the
    // present one counts as lost, even if the present one is empty.
    if (s.windows_cables_verified.empty() || cables::cable_fingerprint(d) == s.windows_cables_verified) return false;
    // A cable that went away may come back changed: its line test no longer speaks for it.
    s.windows_cables_verified.clear();
    return true;
}

Result<void, Error> store_audio_routes(Settings& s, const cables::CableDetection& d, const SettingsFileSave& save) {
    // An unchanged record is not written, so repeated detections cause no needless file writes.
    if (!update_audio_routes(s, d)) return {};
    if (auto saved = save_settings_file(save, s); !saved) return Err(std::move(saved).error());
    return {};
}

// Works on a copy: an unready listen pair is blanked only in what is published, while the settings
// keep its ids for when the cable returns.
cables::CableRoutes routes_to_publish(const Settings& s, const cables::CableDetection& d) {
    cables::CableRoutes published = to_cable_routes(s.windows_audio);
    if (!listen_pair_is_ready_hifi(s.windows_audio, d)) {
        published.listen_render_id.clear();
        published.listen_capture_id.clear();
    }
    return published;
}

Result<void, Error> publish_audio_routes(cables::CableRoutes routes) {
    auto r = cables::publish_routes(std::move(routes));
    // Callers see one error code for each publishing failure; the original message is kept.
    if (!r) return Err(ErrorCode::AudioRoutesNotPublished, r.error().message);
    return {};
}

// Saving comes first, so a failed save returns before any route is published. With nothing to
// save, the routes are still published.
Result<void, Error> apply_audio_routes(Settings& s, const cables::CableDetection& d, const SettingsFileSave& save) {
    auto stored = store_audio_routes(s, d, save);
    if (!stored) return stored;
    return publish_audio_routes(routes_to_publish(s, d));
}

bool cables_verified(const Settings& s, const cables::CableDetection& d) {
    const std::string fingerprint = cables::cable_fingerprint(d);
    // The fingerprint must be non-empty, or a missing cable would match a record that was never
    // verified. The stored routes must also equal all four detected ids, since a test of one pair
    // says nothing about another.
    return !fingerprint.empty() && fingerprint == s.windows_cables_verified &&
           to_cable_routes(s.windows_audio) == d.routes;
}

// Puts the listed fields into one line, so comparing two such texts shows a change in them. Other
// settings, such as windows_audio_auto, leave the text as it was; a preference that should count
// must be added here.
std::string describe_audio_preferences(const Settings& s) {
    nlohmann::ordered_json routes = nlohmann::ordered_json::object();
    routes["speak_render_id"] = s.windows_audio.speak_render_id;
    routes["speak_capture_id"] = s.windows_audio.speak_capture_id;
    routes["listen_render_id"] = s.windows_audio.listen_render_id;
    routes["listen_capture_id"] = s.windows_audio.listen_capture_id;
    nlohmann::ordered_json all = nlohmann::ordered_json::array(
        {routes, s.listen_source.key(), s.mic_source.key(), s.listen_output, std::string(provider_text(s.provider)),
         std::string(access_mode_text(s.access_mode)),
         std::string(node_preference_text(s.translation_node))});
    // Invalid UTF-8 is replaced rather than thrown on: the text is only compared.
    return all.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string cable_state_label(bool english, const cables::CableState& state) {
    switch (state.kind) {
        case Kind::NotInstalled: return english ? "Not installed" : "未安装";
        case Kind::NotReady: return english ? "Not ready" : "待就绪";
        case Kind::RestartRequired: return english ? "Restart required" : "待重启";
        case Kind::NeedsAttention: return english ? "Needs attention" : "异常";
        case Kind::Ready: return english ? "Ready" : "已就绪";
    }
    return {};
}

std::string cable_state_detail(bool english, const cables::CableState& state, bool sound_server) {
    // These two kinds are answered first because the shared texts below speak of drivers and
    // restarting Windows, which do not apply to a sound server. The remaining kinds use the switch
    // on both platforms.
    if (sound_server && state.kind == Kind::NotReady) {
        return english ? "Added to the sound server, endpoints not ready. Detect again; system capture remains available."
                       : "虚拟设备已加入声音服务，端点尚未就绪。请重新检测；仍可使用系统采集。";
    }
    if (sound_server && state.kind == Kind::RestartRequired) {
        return english ? "Installed. Restart the sound server (or sign out and in again) before this device can be used."
                       : "已安装，需要重启声音服务（或注销后重新登录）才能使用此设备。";
    }
    switch (state.kind) {
        case Kind::NotInstalled: return english ? "Not installed" : "未安装";
        case Kind::NotReady:
            return english ? "Registered, endpoints not ready. Detect again or restart Windows; system capture remains "
                             "available."
                           : "驱动已注册，端点尚未就绪。请重新检测或重启 Windows；仍可使用系统采集。";
        case Kind::RestartRequired:
            return english ? "Installed. Windows requires a restart before this driver can be used."
                           : "已安装，Windows 提示需要重启后才能使用此驱动。请保存工作并重启电脑。";
        case Kind::NeedsAttention:
            // Only the prefix is chosen here; the reason comes from cable_fault_text, which needs
            // sound_server to pick its wording.
            return (english ? "Needs attention: " : "需要检查：") + cable_fault_text(english, state, sound_server);
        case Kind::Ready: return english ? "Installed · endpoints ready" : "已安装 · 端点就绪";
    }
    return {};
}

std::string cable_fault_text(bool english, const cables::CableState& state, bool sound_server) {
    using Fault = cables::CableState::Fault;
    // The cables are the sound server's modules there: no driver, no Device Manager, no restart
    // of the computer.
    if (!sound_server) return state.message;
    switch (state.fault) {
        case Fault::DuplicateDevices:
            return english ? "More than one such device is loaded in the sound server; unload the extra modules "
                             "(pactl list modules)"
                           : "声音服务中加载了多个同样的虚拟设备；请卸载多余的模块（pactl list modules）";
        case Fault::NotStarted:
            return english ? "The device is not running in the sound server; restart the sound server (or sign out "
                             "and in again)"
                           : "此虚拟设备在声音服务中没有运行；请重启声音服务（或注销后重新登录）";
        case Fault::AmbiguousEndpoints:
            return english ? "Several matching endpoints in the sound server; remove the extra ones (pactl list sinks)"
                           : "声音服务中有多个匹配的端点；请移除多余的端点（pactl list sinks）";
        // Both measured rates are shown: 44100 at the render end and 48000 at the capture end read
        // "44100 / 48000 Hz".
        case Fault::SampleRatesDiffer:
            return english ? fmt::format("Hi-Fi Cable sample rates differ ({} / {} Hz); set both ends to stereo 48 "
                                         "kHz in the sound server",
                                         state.render_rate, state.capture_rate)
                           : fmt::format("Hi-Fi Cable 两端采样率不同（{} / {} Hz）；请在声音服务中把两端都设为立体声 48 kHz",
                                         state.render_rate, state.capture_rate);
        // Leaves the switch and falls back to the detection's own message.
        case Fault::Other: break;
    }
    return state.message;
}

}  // namespace vokari::audio_setup
