#pragma once
// The session's start click on the window's side: the account's admission and prefetch, and the
// audio preflight that prepares the Hi-Fi Cable before a meeting that listens through it. Handlers
// and result closures run on the UI thread; workers touch no window property and report through a
// posted closure.
#include <cstdint>
#include <memory>

#include "setup/cable_check_window.hpp"
#include "session/window/start_attempt.hpp"
#include "settings/settings.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::wiring::device_window {

void start_clicked(const ui::MainWindowWeak& window, const std::shared_ptr<const DeviceWindowDeps>& deps);

struct AudioPreflightJob {
    WindowsAudioRoutes routes;  // as at the click
    ui::MainWindowWeak window;
    SharedSettings settings;
    std::int32_t sequence = 0;  // the preparation's number
    audio_setup::QueuedSettingsSave save;
    std::shared_ptr<StartAttempt> attempt;  // what the start was based on at the click
    RefreshDevices refresh_devices;
    ProviderSource provider;
};
void finish_audio_preflight(const AudioPreflightJob& job, const DetectionResult& result);

}  // namespace vokari::wiring::device_window
