// The engine's headers come before Qt's, whose keyword macros they would trip over.
#include "startup/devices_startup.hpp"

#include "cables/audio_setup.hpp"
#include "session/window/audio_controls.hpp"
#include "devices/audio_devices.hpp"
#include "devices/cable_lookup.hpp"
#include "devices/choices.hpp"
#include "devices/process_list.hpp"
#include "devices/virtual_mic.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/cables/detection.hpp"
#include "vokari/core/log.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/navigation_controller.hpp"
#include "vokari/ui/said_text.hpp"
#include "vokari/ui/session_controller.hpp"

#include <QString>

namespace vokari::wiring::device_startup {

namespace {

// The bytes are decoded as UTF-8, so error texts with non-ASCII characters reach the window
// intact.
QString q(const std::string& s) { return QString::fromStdString(s); }

using Kind = devices::ListenSource::Kind;

// Off, the meeting bus while its cable is ready, then the whole system.
std::vector<devices::ListenSource> fallback_sources(bool listen_cable_ready) {
    // With the cable ready this gives three entries with the system at index 2; without it there
    // are two and the system is at index 1, so code must not rely on fixed positions.
    std::vector<devices::ListenSource> sources{devices::ListenSource::off()};
    if (listen_cable_ready) sources.push_back(devices::ListenSource::meeting_bus());
    sources.push_back(devices::ListenSource::system());
    return sources;
}

}  // namespace

Status apply_cable_routes(Settings& settings, const std::function<Result<cables::CableDetection, Error>()>& detect) {
    auto detection = detect();
    // A failed detection returns before the settings are passed on, so they stay as they were
    // loaded.
    if (!detection) return Err(std::move(detection).error());
    // The settings go in by reference and may be changed here, so a copy taken for
    // DeviceStartupInputs has to be made after this call.
    auto applied = audio_setup::apply_audio_routes(settings, *detection);
    if (!applied) return Err(std::move(applied).error());
    return {};
}

// The ordinary entry, with the real detection; the other overload lets a caller supply its own
// result.
Status apply_cable_routes(Settings& settings) {
    return apply_cable_routes(settings, [] { return cables::detect_virtual_cables(); });
}

void show_settings_path(const ui::MainWindow& w) {
    w.navigation().show_settings_path(QString::fromStdString(settings::settings_path().string()));
    // No configuration of this program fixes the meeting-bus route: the listen source is a choice.
    w.settings_controller().show_meeting_bus_route_fixed(false);
}

std::function<audio::VirtualMicStatus()> virtual_mic_status(std::shared_ptr<audio::VirtualMicFollower> follower) {
    // This becomes an empty std::function, and calling one throws, so a holder tests it first.
    if (!follower) return nullptr;
    // The lambda holds a share of the follower, which therefore lives at least as long as any copy
    // of this reader.
    return [follower] { return follower->status(); };
}

VirtualMicStart start_virtual_mic(std::shared_ptr<audio::PlaybackQueue> queue, audio::SpeakCableOpener opener) {
    VirtualMicStart out;
    // Each pass asks the routes in effect, so a cable configured later is picked up; their change
    // wakes it as the devices' do.
    auto spawned = audio::VirtualMicFollower::spawn(opener ? std::move(opener) : devices::speak_cable_opener(),
                                                    std::move(queue), std::chrono::milliseconds(750),
                                                    devices::follower_news());
    // Failing to start is not fatal: the error is logged and the caller gets an empty follower
    // with opened left false.
    if (!spawned) {
        log::err("VOKARI_VIRTUAL_MIC " + spawned.error().message);
        return out;
    }
    out.follower = std::make_shared<audio::VirtualMicFollower>(std::move(spawned).value());
    // One snapshot serves the flag, the rate and the error, so the logged line and `opened` agree.
    // A status with neither ready nor error logs nothing.
    const auto status = out.follower->status();
    out.opened = status.ready;
    if (status.ready) {
        log::out("VOKARI_OUTPUT opened=VokariVirtualMic rate=" + std::to_string(status.rate));
    } else if (status.error) {
        log::err("VOKARI_OUTPUT " + audio::fault_text(*status.error));
    }
    return out;
}

// Fills the lists, then the indexes into them, then starts the two workers from the chosen
// entries. No step ends the start-up: a failure is logged or leaves its part empty, and the
// remaining steps still run.
DeviceStartup start_devices(DeviceStartupInputs in) {
    DeviceStartup out;
    out.selection = std::make_shared<actions::AudioSelection>();
    actions::AudioSelection& sel = *out.selection;
    // Refers to the function's own copy of the settings, which stays valid throughout because only
    // other members of `in` are moved from.
    const Settings& s = in.settings;

    // The saved microphone (a device by its id or by its name) is resolved against the devices
    // present; a missing one keeps an entry of its own and stays chosen.
    sel.microphones = devices::input_device_choices_or_default();
    // The index is a position in sel.microphones, so the list has to be filled first and not
    // reordered afterwards without resolving again.
    sel.speak_input_index = static_cast<int>(devices::resolve_saved_device_choice(sel.microphones, s.mic_source));

    const bool listen_cable_ready = devices::cable_lookup().listen_cable_ready();
    auto listed = in.list_processes ? in.list_processes()
                                    : devices::audio_sources::list_audio_processes(in.audio_host, in.own_pid);
    if (listed) {
        sel.listen_sources = std::move(listed).value();
    } else {
        log::err("VOKARI_SOURCES " + listed.error().message);
        // Even without the process list the user can still choose a source, and the line below
        // places the saved one in whichever list resulted.
        sel.listen_sources = fallback_sources(listen_cable_ready);
    }
    // This call may add an entry for a saved source that the list lacks, so it works on the stored
    // list itself and the index fits the list as it then stands.
    sel.listen_source_index = static_cast<int>(devices::find_or_add_listen_source(sel.listen_sources, s.listen_source));
    sel.outputs =
        devices::output_device_options(devices::output_devices_or_empty(), devices::default_physical_output());
    sel.voice_output_index = static_cast<int>(devices::find_or_add_output_option(sel.outputs, s.listen_output));
    // The devices' names as they are now, for a device that goes away before the first scan.
    if (auto all = cables::list_all_endpoints()) {
        // When the endpoints can't be listed, the remembered names are simply not filled here and
        // start-up goes on.
        actions::Endpoints named;
        for (const auto& e : *all) named.emplace_back(e.id, e.name);
        actions::remember_device_names(sel.device_names, named);
    }
    sel.meeting_bus_available = listen_cable_ready;
    sel.virtual_mic_ready = in.virtual_mic_opened;
    sel.voice_output_ready = in.voice_output_ready;

    // The follower holds no device until a start asks for one: an idle program keeps the
    // microphone closed.
    if (auto spawned = devices::MicrophoneFollower::spawn(std::move(in.microphone_channel))) {
        out.microphone = std::move(spawned).value();
        // Ready here means that a particular device is chosen, not that it is open. It is set only
        // once the follower has started; otherwise the flag keeps its initial value.
        sel.speak_input_ready = sel.chosen_microphone().kind == devices::DeviceChoice::Kind::Device;
        const auto status = out.microphone->status();
        // Without a selection neither line is logged, which is the normal case while no start has
        // asked for a device.
        if (status.selection && status.ready) {
            log::out("VOKARI_MIC opened=" + *status.selection);
        } else if (status.selection && status.error) {
            log::err("VOKARI_MIC " + status.error->message);
        }
    } else {
        log::err("VOKARI_MIC " + spawned.error().message);
    }

    // Read only after the list and index are settled; the same value drives the first request and
    // the readiness worked out below.
    const devices::ListenSource first = sel.chosen_listen_source();
    auto capture = in.listen_capture ? std::move(in.listen_capture)
                                     : ListenSourceControl::device_capture(in.audio_host, in.own_pid,
                                                                           in.capture_sender, in.listen_link);
    if (auto started = ListenSourceControl::start(first, std::move(capture))) {
        out.listen_source = std::move(started).value();
        const auto state = out.listen_source->snapshot();
        // Readiness follows the kind of source, not the state of the capture. The meeting bus is
        // ready only with its cable, the system or a process is always ready, and any other kind,
        // such as off, is not. A capture that reports an error just below can therefore still
        // count as ready.
        sel.listen_source_ready = first.kind == Kind::MeetingBus ? listen_cable_ready
                                  : first.kind == Kind::System || first.kind == Kind::Process;
        if (state.ready) {
            log::out("VOKARI_TAP source=" + devices::listen_source_label(first));
        } else if (state.error) {
            log::err("VOKARI_TAP " + audio::fault_text(*state.error));
        }
    } else {
        // out.listen_source stays empty here and listen_source_ready is left untouched, so users
        // of the result must check the pointer.
        log::err("VOKARI_TAP " + started.error().message);
    }
    return out;
}

void show_first_device_state(const ui::MainWindow& w, const Settings& settings, const actions::AudioSelection& sel,
                             const std::optional<std::string>& cable_error) {
    // Taken from the saved choice rather than the selection, so it holds even when the meeting bus
    // isn't available.
    w.devices_controller().show_meeting_bus_chosen(settings.listen_source == ListenChoice::meeting_bus());
    actions::Endpoints endpoints;
    // If listing fails, the label is still applied, with no endpoints and only the names
    // remembered in the selection.
    if (auto listed = devices::list_capture_endpoints()) {
        for (const auto& e : *listed) endpoints.emplace_back(e.id, e.name);
    }
    actions::apply_listen_output_label(w, settings.windows_audio, settings.ui_language == UiLanguage::English, endpoints,
                                        sel.device_names);
    actions::refresh_device_pickers(w, sel);
    w.devices_controller().show_devices_started({sel.virtual_mic_ready, sel.routes_ready()});
    // Comes before the cable error below, because the later text replaces this one; swapping the
    // two would hide the more specific cause.
    if (!sel.routes_ready()) w.session_controller().show_failure(QStringLiteral("请选择至少一路可用音频来源，并检查输出设备"));
    if (cable_error) {
        // Where the cables are the sound server's own devices, no Windows configuration is meant.
        const bool sound_server =
            w.platform_facts().cable_installer == ui::PlatformFacts::CableInstaller::SoundServerModules;
        // The error text fills {0} in both the Chinese and the English wording, so the detail is
        // the same in either language.
        const QStringList detail{q(*cable_error)};
        ui::say(w, ui::SaidLine::SessionFailure,
                sound_server ? ui::SaidText("虚拟声卡配置不可用：{0}", "Virtual audio configuration unavailable: {0}", detail)
                             : ui::SaidText("Windows 虚拟声卡配置不可用：{0}",
                                            "Windows virtual audio configuration unavailable: {0}", detail));
    }
}

}  // namespace vokari::wiring::device_startup
