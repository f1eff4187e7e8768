#pragma once
// What the window's meeting, device and history handlers share: the UI-thread records of the
// audio choices and pending restarts, and the handles of the workers they command. Each worker
// handle may be empty when start-up could not create it; the handlers then show a text.
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/handler_ports.hpp"
#include "settings/credentials.hpp"
#include "records/device_choices.hpp"
#include "settings/settings.hpp"
#include "settings/settings_writer.hpp"
#include "vokari/archive/shared_history.hpp"
#include "vokari/audio/device_fault.hpp"
#include "vokari/cables/detection.hpp"
#include "vokari/core/channel.hpp"
#include "vokari/engine/commands.hpp"
#include "vokari/providers/provider.hpp"

namespace vokari::ui {
class MainWindow;
}

namespace vokari::actions {

using devices::DeviceChoice;
using devices::ListenSource;
using devices::OutputOption;

// A direction to start again once its route reports ready.
struct DirectionRestart {
    bool pending = false;
    std::uint64_t generation = 0;
};

// The three device choices and the readiness of both routes: the one record that start-up fills,
// the device timers keep current and the handlers change. UI thread only.
struct AudioSelection {
    std::vector<DeviceChoice> microphones;
    std::vector<ListenSource> listen_sources;
    std::vector<OutputOption> outputs;
    int speak_input_index = 0;
    int listen_source_index = 0;
    int voice_output_index = 0;
    bool meeting_bus_available = false;
    bool speak_input_ready = false;
    bool listen_source_ready = false;
    bool virtual_mic_ready = false;
    bool voice_output_ready = false;
    // The listen output's fault for the chosen output (gone, or would not open): a start that
    // needs it fails on it rather than waiting for a device that is not there.
    std::optional<Error> voice_output_fault;
    // The name of the microphone an automatic choice held until its device went away (the
    // choice shows as off then); empty once a device is chosen again.
    std::string lost_microphone;
    // The cables the window's texts last described, and whether the refresh line shows a finished
    // detection: a language switch writes them again.
    std::optional<cables::CableDetection> shown_cables;
    bool refresh_completed_shown = false;
    // The window shows a failed cable install; the line goes once the cable is there.
    bool cable_install_failed = false;
    // The last scan found no sound server: the devices in the lists cannot be reached now, so
    // none of them is ready until a scan works again.
    bool sound_server_lost = false;
    // The names of the devices seen during this run, by id: a device that went away is still
    // named by them, never by its id.
    DeviceNames device_names;

    // The chosen rows; off (or no output id) when the index is outside its list.
    DeviceChoice chosen_microphone() const {
        const auto i = static_cast<std::size_t>(speak_input_index);
        return speak_input_index >= 0 && i < microphones.size() ? microphones[i] : DeviceChoice::off();
    }
    ListenSource chosen_listen_source() const {
        const auto i = static_cast<std::size_t>(listen_source_index);
        return listen_source_index >= 0 && i < listen_sources.size() ? listen_sources[i] : ListenSource::off();
    }
    std::optional<std::string> chosen_output_id() const {
        const auto i = static_cast<std::size_t>(voice_output_index);
        if (voice_output_index < 0 || i >= outputs.size()) return std::nullopt;
        return outputs[i].id;
    }

    bool speak_enabled() const { return virtual_mic_ready && speak_input_ready; }
    bool listen_enabled() const { return listen_source_ready && voice_output_ready; }
    bool routes_ready() const { return speak_enabled() || listen_enabled(); }
};

// The user's own keys as the key screens store them.
struct KeyStore {
    std::mutex mutex;
    Credentials credentials;
    // False when the file could not be read at start-up: nothing is written then, so the keys
    // it still holds are never overwritten.
    bool readable = true;
    // The save refused for that file, for which setting the file aside was offered: the same key
    // for the same service, saved again, accepts the offer.
    std::optional<std::pair<api::ProviderKind, std::string>> set_aside_offered;
    // The keys sessions read; none when there is no session side (tests).
    std::shared_ptr<engine::Shared<providers::ProviderKeys>> session_keys;
    // None: nothing is written, the keys hold for this run.
    std::shared_ptr<CredentialsFile> file = std::make_shared<SystemCredentialsFile>();
};

// What the meeting's handlers share, and what the other groups reach of the meeting.
struct HandlerContext {
    engine::SessionCommands* commands = nullptr;  // outlives the window's handlers
    SharedSettings settings;
    std::shared_ptr<engine::Shared<api::LanguageDirection>> language_direction =
        std::make_shared<engine::Shared<api::LanguageDirection>>();
    std::shared_ptr<engine::Shared<api::ProviderKind>> selected_provider =
        std::make_shared<engine::Shared<api::ProviderKind>>(api::ProviderKind::Doubao);
    // One key presence per provider, in provider order.
    std::shared_ptr<engine::Shared<std::array<bool, 4>>> provider_keys =
        std::make_shared<engine::Shared<std::array<bool, 4>>>();
    std::shared_ptr<engine::Shared<bool>> personal_key_mode = std::make_shared<engine::Shared<bool>>(true);
    archive::SharedHistory history;  // empty: no history this run
    // Shows the session history's lists again once the meeting changed the history (held locked
    // by the caller); none: no history page (tests).
    std::function<void(const ui::MainWindow&, const archive::ArchiveHistory&)> history_lists;

    // The meeting reaches the rest of the program only through these.
    std::shared_ptr<AudioWorkers> audio_workers = std::make_shared<MissingAudioWorkers>();
    std::shared_ptr<const AccountGate> account = std::make_shared<SignedOutAccount>();
    // None (or gone): the languages count as usable.
    std::weak_ptr<MeetingLanguageCheck> meeting_languages;

    // None: the worker could not start.
    std::shared_ptr<ListenSourceRequests> source_control;
    std::shared_ptr<AudioCatalogRequests> audio_catalog;
    // None: the meeting bus is refused as not ready.
    std::shared_ptr<CableRedetection> cable_redetection;
    // None: nothing is saved.
    std::shared_ptr<SettingsFile> settings_file = std::make_shared<SystemSettingsFile>();

    // Writes the settings file off the UI thread, in order; none: each save runs at once.
    std::shared_ptr<settings::SettingsWriter> settings_writer;
    // A cable re-detection for the meeting bus runs on its worker. UI thread only.
    bool cable_detection_running = false;
    // Workspace entries handed over so far; only the newest one's outcome reaches the window, so an
    // older save ending late cannot put its id back into a field the user has typed on. UI thread only.
    std::shared_ptr<std::uint64_t> workspace_entries = std::make_shared<std::uint64_t>(0);

    // UI-thread state. The audio record is shared with start-up and the device timers.
    std::shared_ptr<AudioSelection> audio = std::make_shared<AudioSelection>();
    DirectionRestart speak_restart;
    DirectionRestart listen_restart;
};

}  // namespace vokari::actions
