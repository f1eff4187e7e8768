#pragma once
// The venue runner in the window: start-up installs it with its status, the registration
// gives the venue's requests their handlers, and the window's venue properties are written from
// the runner's state: after each change it reports, and every 150 ms while a run goes on.
#include <atomic>
#include <filesystem>
#include <optional>
#include <functional>
#include <memory>

#include "venue/venue_runner.hpp"
#include "vokari/ui/main_window.hpp"
#include "vokari/ui/said_text.hpp"

namespace vokari::wiring {

class VenueStatus;

class AccountLink;

struct VenueInstall {
    VenueInstall();
    VenueInstall(VenueInstall&&) noexcept;
    VenueInstall& operator=(VenueInstall&&) noexcept;
    ~VenueInstall();

    std::shared_ptr<venue::VenueRunner> runner;
    std::shared_ptr<VenueStatus> status;
    // Asks the catalogue for a scan whenever the sound server's devices change; goes first.
    std::shared_ptr<void> device_watch;
};

// Creates the venue runner (its catalogue thread starts with it), writes the venue panel once
// and keeps it current.
Result<VenueInstall, Error> install_venue(const ui::MainWindow& window, venue::VenueDeps deps);

// Whether the window reads the run every 150 ms: only while one goes on.
bool venue_status_polling(const VenueInstall& install);

// What the program's start-up hands the venue.
struct VenueProgramParts {
    SharedSettings settings;
    settings::SettingsSave save;
    archive::SharedHistory history;
    std::shared_ptr<engine::Shared<providers::ProviderKeys>> keys;
    std::shared_ptr<engine::Shared<bool>> personal_mode;
    std::shared_ptr<AccountLink> account;
    std::uint32_t buffering_ms = 1000;
    // Tells of each change of the sound server's devices until the answer goes; may be empty.
    std::function<std::shared_ptr<void>(std::function<void()>)> watch_devices;
};

// Start-up's venue: on failure the window shows why and the program goes on without one.
VenueInstall start_venue(const ui::MainWindow& window, VenueProgramParts parts);

// The venue's requests; with no runner they do nothing. The last run's record is exported into
// `downloads_dir`.
void register_venue_handlers(const ui::MainWindow& window, std::shared_ptr<venue::VenueRunner> runner,
                             std::filesystem::path downloads_dir = {});

// Writes the latest run's record as subtitles into `folder` after saving it once more: the written
// file, or the window's line of what failed ("保存会场记录失败：{}" or "导出失败：{}").
struct VenueRecordExport {
    std::optional<std::filesystem::path> written;
    ui::SaidText failure;
};
VenueRecordExport export_venue_record(const venue::VenueRunner& runner, const std::filesystem::path& folder);

// The meeting's mode stops the venue and closes its record, and a failed venue run is over; any
// mode then shows the venue state. A failed meeting translation is over at any change of mode.
void venue_mode_changed(const ui::MainWindow& window, const std::shared_ptr<venue::VenueRunner>& runner,
                        ui::SessionMode mode);

// The venue's stop step: stops the venue and shows its state; with no runner or no window it
// does nothing. The screens' stop and the program's own stops (sign-out, a required update) run it.
std::function<void()> venue_stop_step(const ui::MainWindowWeak& window, std::shared_ptr<venue::VenueRunner> runner);

// Every venue property of the window from the runner's state and settings.
void write_venue_window(const ui::MainWindow& window, const venue::VenueRunner& runner);

// Stops the venue and closes its record at exit; errors are logged.
void finish_venue_on_exit(const std::shared_ptr<venue::VenueRunner>& runner);

}  // namespace vokari::wiring
