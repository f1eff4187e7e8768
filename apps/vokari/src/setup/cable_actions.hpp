#pragma once
// Re-detecting the cables for the meeting-bus shortcut, and the Hi-Fi Cable's automatic set-up.
#include <functional>
#include <memory>

#include "cables/driver_setup.hpp"
#include "shell/handler_context.hpp"
#include "vokari/cables/detection.hpp"
#include "vokari/cables/hifi_format.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::actions {

inline constexpr std::string_view kHifiCableNotReady = "Hi-Fi Cable is not ready. Detect again and follow the setup guide.";
inline Unexpected<Error> hifi_cable_not_ready() { return Err(ErrorCode::HifiCableNotReady, std::string(kHifiCableNotReady)); }

struct CableSteps {
    std::function<Result<cables::CableDetection, Error>()> detect = [] { return cables::detect_virtual_cables(); };
    std::function<Status(Settings&, const cables::CableDetection&)> apply_routes;
    std::function<CommandStatus(const Settings&)> save;
};

// Makes the ready Hi-Fi Cable the listen route in `settings` (locked by the caller), applies the
// routes and saves.
CommandStatus refresh_cable_detection(Settings& settings, const CableSteps& steps);

// The program's re-detection: the detection runs without the settings' lock, the save is handed
// to the context's writer under it and awaited without it, and the routes are published once the
// file holds them. The program's detection first sets the Hi-Fi Cable to stereo 48 kHz: taking
// it as the meeting bus configures it.
using CableDetect = std::function<Result<cables::CableDetection, Error>()>;
class SystemCableRedetection final : public CableRedetection {
public:
    explicit SystemCableRedetection(const HandlerContext& ctx, CableDetect detect = [] { return cables::configure_hifi_cable(); })
        : writer_(ctx.settings_writer), file_(ctx.settings_file), detect_(std::move(detect)) {}
    CommandStatus redetect(const SharedSettings& settings) override;

private:
    std::shared_ptr<settings::SettingsWriter> writer_;
    std::shared_ptr<SettingsFile> file_;
    CableDetect detect_;
};

// The driver installer's outcome in the window: a done install clears the error and refreshes
// the devices; a restart pending counts as not done, with its notice. A failure shows its reason
// on the error line and, for a while, as the toast; `audio` (may be null) remembers it, so that the
// line goes once the cable is there. `refresh_devices` is the program's device refresh (empty: none).
inline constexpr int kInstallFailureToastMs = 8000;
void finish_driver_install(const ui::MainWindow& window,
                           const Result<audio_setup::DriverSetupOutcome>& outcome,
                           AudioSelection* audio = nullptr,
                           const std::function<void(const ui::MainWindow&)>& refresh_devices = {});

}  // namespace vokari::actions
