#pragma once
// The window's side of the two virtual cables: their status lines, the cable check and the Hi-Fi
// Cable recommendation, and the device window's handlers with what they are given (the start click
// they hear is start_click's). Handlers and result closures run on the UI thread; workers touch no
// window property and report through a posted closure.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cables/cable_check.hpp"
#include "session/window/start_attempt.hpp"
#include "vokari/api/languages.hpp"
#include "settings/settings.hpp"
#include "settings/settings_writer.hpp"
#include "vokari/cables/detection.hpp"
#include "vokari/cables/hifi_format.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::engine {
class SessionCommands;
struct StartAdmission;
}  // namespace vokari::engine

namespace vokari::wiring::device_window {

using DetectionResult = Result<cables::CableDetection, Error>;
// The program's device refresh: the lists scanned again once the audio routes changed (an empty
// one asks for none).
using RefreshDevices = std::function<void(const ui::MainWindow&)>;

struct DeviceWindowDeps {
    SharedSettings settings;
    engine::SessionCommands* commands = nullptr;  // where a click stores its start admission
    // The signed-in account's meeting start admission for a click at that instant; empty without
    // the account service.
    std::function<Result<std::shared_ptr<engine::StartAdmission>>(std::chrono::steady_clock::time_point)>
        new_admission;
    // Fills the admission's prefetch; runs on a worker of its own, never joined.
    std::function<void(std::shared_ptr<engine::StartAdmission> admission, bool automatic_node, api::ProviderKind provider)>
        start_prefetch;
    // The workers' steps; tests put scripted ones here.
    std::function<Result<cables::CableDetection, Error>()> detect = [] { return cables::detect_virtual_cables(); };
    std::function<DetectionResult(const WindowsAudioRoutes&)> preflight;  // default: the Hi-Fi Cable format setup
    // The Hi-Fi Cable's automatic set-up of the audio page: its format prepared, the cables detected.
    std::function<DetectionResult()> configure_hifi = [] { return cables::configure_hifi_cable(); };
    audio_setup::CableCheckSteps check;
    // How the settings file is written (empty: at once); start-up passes the background writer's,
    // whose outcome comes back on the UI thread.
    audio_setup::QueuedSettingsSave save;
    // The meeting's start once the audio needs no preparation: the session's own start step
    // (empty: none).
    std::function<void()> start_translation;
    // Whether the signed-in account's funds fall short of a reserve window at the chosen model's
    // price now: such a start goes on without preparing the cable (empty: never short).
    std::function<bool(const ui::MainWindow&)> short_of_reserve;
    // What the click's audio preparation was based on; shared with the device catalogue's
    // deferred start.
    std::shared_ptr<StartAttempt> attempt = std::make_shared<StartAttempt>();
    RefreshDevices refresh_devices;
    ProviderSource provider = std::make_shared<engine::Shared<api::ProviderKind>>(api::ProviderKind::Doubao);
};

// The writer's saves as the device window hands them over: its outcome is posted to the UI
// thread (and dropped once the event loop has ended).
audio_setup::QueuedSettingsSave posted_save(std::shared_ptr<settings::SettingsWriter> writer);

// Whether a detection's result is a new scan's, or the last one's shown again (after a change of
// the interface language): only a new scan can find the Hi-Fi Cable otherwise.
enum class Detection { NewScan, ShownAgain };

// Writes the two cables' state into the window. The caller holds the settings' lock.
void show_driver_status(const ui::MainWindow& window, const Settings& settings,
                        const cables::CableDetection& detection, Detection = Detection::NewScan);

// The refresh line of a finished detection: "检测完成 · " and the Hi-Fi Cable's detail as shown
// now; said with kDetectionLineOrigin.
void show_detection_complete(const ui::MainWindow& window);
// The cables could not be checked (no sound server to ask): neither is shown ready, and each says
// why (`reason`, in the table's Chinese) until a detection finds them again.
void show_cables_unchecked(const ui::MainWindow& window, const std::string& reason);
inline constexpr std::string_view kDetectionLineOrigin = "detection line";

void dismiss_hifi_recommendation(const ui::MainWindowWeak& window, const SharedSettings& settings,
                                 const audio_setup::QueuedSettingsSave& save = {});

// The Hi-Fi Cable's automatic set-up (run_hifi_setup): refused while a session, a venue run, a
// start or a device refresh is under way; else it holds the start while its worker prepares the
// cable, then stores and publishes the routes it found and shows the cables as detected.
void run_hifi_setup(const ui::MainWindowWeak& window, const std::shared_ptr<const DeviceWindowDeps>& deps);
void finish_hifi_setup(const ui::MainWindowWeak& window, const std::shared_ptr<const DeviceWindowDeps>& deps,
                       const DetectionResult& configured);

void run_cable_check(const ui::MainWindowWeak& window, const std::shared_ptr<const DeviceWindowDeps>& deps);
// The worker's result: a passed check is stored, saved and published before the window hears.
void finish_cable_check(const ui::MainWindowWeak& window, const SharedSettings& settings,
                        const Result<audio_setup::CheckedCables, Error>& checked,
                        const audio_setup::QueuedSettingsSave& save = {}, const RefreshDevices& refresh_devices = {});

// Hears the session controller's start (start_clicked) and the wizard controller's withdrawal of
// the Hi-Fi recommendation, its cable check run again and its Hi-Fi setup, and shows the first
// driver status (a failed detection leaves the status at its start values).
void register_device_window_handlers(const ui::MainWindow& window, std::shared_ptr<const DeviceWindowDeps> deps);

}  // namespace vokari::wiring::device_window
