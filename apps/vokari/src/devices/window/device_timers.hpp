#pragma once
// What the device threads found, moved into the window on the UI thread: the audio catalog and
// the followers' statuses as each lands (each then runs the start's next step), the queued-audio
// lines every 100 ms while a session plays, and the external cable install watch every 2 s while a
// cable is missing and set-up is automatic. At rest no timer runs.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cables/audio_setup.hpp"
#include "devices/window/audio_catalog.hpp"
#include "shell/change_news.hpp"
#include "session/window/start_attempt.hpp"
#include "devices/window/handler_workers.hpp"
#include "shell/handler_context.hpp"
#include "devices/window/listen_source_control.hpp"
#include "devices/choices.hpp"
#include "devices/listen_output.hpp"
#include "devices/microphone_follower.hpp"
#include "settings/settings.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/audio/virtual_mic.hpp"
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/state_watch.hpp"

class QTimer;

namespace vokari::wiring {

class DeviceTimers {
public:
    struct Deps {
        ui::MainWindowWeak window;
        SharedSettings settings;
        // The one audio selection record, shared with the handlers; UI thread only.
        std::shared_ptr<actions::AudioSelection> selection;
        std::shared_ptr<AudioCatalog> catalog;                   // may be empty
        std::shared_ptr<devices::ListenOutputControl> output;    // may be empty
        std::shared_ptr<ListenSourceControl> source;             // may be empty
        std::array<std::shared_ptr<audio::PlaybackQueue>, 2> queues;
        std::function<audio::VirtualMicStatus()> virtual_mic;  // may be empty
        std::shared_ptr<devices::MicrophoneFollower> microphone;  // may be empty
        // How the routes that follow a detection are saved (empty: written at once); their
        // publishing waits for the write's outcome.
        audio_setup::QueuedSettingsSave save;
        // Sets who the virtual microphone follower tells of its changes (empty: none).
        std::function<void(std::function<void()>)> on_virtual_mic_change;
        std::shared_ptr<ChangeNews> settings_changes;  // may be empty
        // Starts the news of the sound server's devices coming and going (empty: none); each
        // piece of news asks for a scan, so the window follows a cable added or removed by hand.
        std::function<std::shared_ptr<void>(std::function<void()>)> watch_devices;
        // The meeting's start that a preparation waited for: the session's own start step
        // (empty: none).
        std::function<void()> start_translation;
        // What the click's audio preparation was based on (empty: the deferred start is given up).
        std::shared_ptr<StartAttempt> attempt;
        // The start's next step, run each time the routes' readiness has been taken in: a start
        // that waits for its devices goes out at once, with no wait between (empty: none).
        std::function<void()> routes_taken_in;
        // The meeting's stop for a device that failed under it: the session's own stop step
        // (empty: none).
        std::function<void()> stop_translation;
        // The service the start runs on (empty: the deferred start is given up).
        ProviderSource provider;
    };
    // Follows the workers and the window's states as long as this lives.
    explicit DeviceTimers(Deps deps);
    ~DeviceTimers();
    DeviceTimers(const DeviceTimers&) = delete;
    DeviceTimers& operator=(const DeviceTimers&) = delete;

    // The catalog's news round: the newest scan's result into the lists, routes and pickers.
    void take_in_catalog();
    // The install watch's tick: asks for a scan while a missing cable is watched for.
    void look_for_installed_cable();
    // The queue lines, on the session's beat and after the followers' news; the beat goes on
    // while a session plays or audio is left queued.
    void write_queue_lines();
    // The followers' news round: each follower's new status into the lines and the readiness.
    void take_in_follower_news();
    // The timers running now, by name ("queue status", "cable install").
    std::vector<std::string> running_timers() const;

private:
    void apply_catalog(const ui::MainWindow& w, std::uint64_t serial, AudioCatalogData catalog);
    Settings take_in_cables(const ui::MainWindow& w, const cables::CableDetection& found_cables);
    void resume_waiting_start(const ui::MainWindow& w, const Settings& settings);
    void say_microphone_lost(const ui::MainWindow& w, const std::string& name, const std::string& key, std::uint64_t serial);
    bool cable_install_watched() const;
    void show_cable_presence(const ui::MainWindow& w);
    void run_while(QTimer& timer, bool wanted);
    void follow_window(const ui::MainWindow& w);

    Deps d_;
    std::uint64_t output_revision_ = 0;
    std::uint64_t source_revision_ = 0;
    // The listen source's selection seen last, and whether it was failing then.
    std::uint64_t source_selection_ = 0;
    bool source_faulted_ = false;
    std::uint64_t virtual_mic_version_ = 0;
    std::uint64_t virtual_mic_connections_ = 0;
    // The virtual microphone was lost and has not been ready since.
    bool virtual_mic_lost_ = false;
    std::uint64_t microphone_revision_ = 0;
    // The last queue lines showed audio still buffered: they are read until it has played.
    bool queues_buffered_ = false;
    std::unique_ptr<QTimer> queue_timer_;
    std::unique_ptr<QTimer> cable_timer_;
    std::shared_ptr<ChangeNews> catalog_news_ = std::make_shared<ChangeNews>();
    std::shared_ptr<ChangeNews> follower_news_ = std::make_shared<ChangeNews>();
    std::vector<std::shared_ptr<void>> followed_;
    std::vector<std::unique_ptr<ui::StateWatch>> watches_;
    std::shared_ptr<void> device_watch_;
};

}  // namespace vokari::wiring
