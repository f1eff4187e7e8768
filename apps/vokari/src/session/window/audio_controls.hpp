#pragma once
// The small operations the meeting handlers share: stopping one direction, requesting a listen
// source, releasing both inputs, the labels of the device pickers and mirroring the audio
// choices into the window.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vokari/audio/device_fault.hpp"

#include "settings/audio_routes.hpp"
#include "shell/handler_context.hpp"
#include "shell/session_end.hpp"
#include "vokari/core/result.hpp"
#include "vokari/ui/devices_controller.hpp"
#include "vokari/ui/main_window.hpp"

namespace vokari::actions {


// Advances the direction's generation and sends its stop; an undelivered stop is dropped.
std::uint64_t stop_meeting_direction(engine::SessionCommands& commands, engine::Direction direction);

// "uid:" + id for a connected device, else nothing.
std::optional<std::string> microphone_request_key(const DeviceChoice& choice);

bool is_startable(const ListenSource& source);

// The picker label of a listen source in the interface language.
std::string listen_source_option_label(const ListenSource& source, bool english, bool hifi_ready);
// What the source sends to the service beyond the meeting, which the window tells the user.
ui::CaptureNotice listen_capture_notice(const ListenSource& source);

// Whether the chosen listen source counts as ready: what its worker reports for its newest
// request, or at rest, when a stopped session released the capture, a source that can start (the
// meeting bus only while its cable is there).
bool listen_choice_ready(const ListenSource& choice, bool session_active, bool meeting_bus_available,
                         bool worker_ready);

// Whether the chosen microphone counts as ready, given what its follower holds.
bool microphone_choice_ready(const DeviceChoice& choice, bool session_active,
                             const std::optional<std::string>& follower_key, bool follower_ready);


// The display name of an endpoint, "未配置" for no id, or the disconnected label with the name
// the device had when it was last seen (no name: the label alone; never the id).
std::string endpoint_label(std::string_view id, const Endpoints& endpoints, bool english,
                           const DeviceNames& known = {});
// The device's name alone, listed or last seen; empty when it was never seen or none is set.
std::string endpoint_name(std::string_view id, const Endpoints& endpoints, const DeviceNames& known);

// Keeps the names of the endpoints listed now, for when they go away.
void remember_device_names(DeviceNames& known, const Endpoints& endpoints);

// A device follower's fault in the user's words (stored in Chinese; the screens translate it), by
// its code's kind (DeviceFault::of): a missing device named as it was seen ("设备未连接 · CABLE
// Input (...)"); a reconnect and a listen capture that ended in the window's words; a failure
// whose code says its message is the user's text already as it came; any other message, a sound
// library's or the device code's, inside a line of the window's.
std::string device_fault_line(const Error& fault, const DeviceNames& known);

// Shows a notice in the status line unless a session runs or it shows a stopped or failed result.
void set_idle_status_text(const ui::MainWindow& window, const QString& text);
// The notice a saved Qwen voice leaves on the status line.
QString voice_changed_notice();
// A device scan's idle status. The stop a voice change sends releases the devices, and the scan
// that follows would hide the voice notice before the user reads it: that notice stays.
void show_devices_refreshed(const ui::MainWindow& window);

// The option lists, indexes and readiness of the record, written into the window.
void refresh_device_pickers(const ui::MainWindow& window, const AudioSelection& audio);

// The meeting-app hints: which devices to choose in the meeting application.
void apply_listen_output_label(const ui::MainWindow& window, const WindowsAudioRoutes& routes, bool english,
                               const Endpoints& endpoints, const DeviceNames& known = {});

// Writes the readiness of both routes; `routes_ready` by the one rule.
void write_route_readiness(const ui::MainWindow& window, const AudioSelection& audio);
// The record's readiness of each route, and of both by the one rule.
ui::RouteReadinessShown route_readiness(const AudioSelection& audio);

// The start's next step, run each time the routes' readiness is taken in (the followers' news, a
// device scan): sends the start of each direction whose restart is pending and whose route is ready
// again. A restart whose generation was overtaken is dropped, one the engine's queue refused as
// full waits for the next news under the generation it took, and a gone engine ends the session
// with its line.
void consume_restarts(const ui::MainWindowWeak& window, HandlerContext& ctx);

// Hands the settings to the context's writer; `done` gets the outcome on the writer's thread.
// Without a writer they are written at once and `done` runs before the call returns.
void submit_settings_save(const HandlerContext& ctx, const Settings& settings, settings::SettingsWriter::Done done);
void submit_settings_save(const std::shared_ptr<settings::SettingsWriter>& writer, SettingsFile* file,
                          const Settings& settings, settings::SettingsWriter::Done done);

// Saves the settings (locked by the caller) through the context's writer, else at once. `report`
// then gets the outcome on the UI thread, while the window lives.
using SaveReport = std::function<void(const ui::MainWindow&, const CommandStatus&)>;
void save_settings_then(HandlerContext& ctx, const Settings& settings, const ui::MainWindowWeak& window,
                        SaveReport report);

// A report that prints a failure of the save of `what` and says it on the window's error line;
// the new value stays in effect for the run.
SaveReport report_save_failure(std::string what);
// Says a failed settings save (`text`, the line's Chinese) on the window's error line as the
// lasting condition: it comes back when a newer text clears, until a save lands.
void hold_save_failure(const ui::MainWindow& w, const QString& text);
// Ends it: a save landed.
void lift_save_failure(const ui::MainWindow& w);
// Ends that condition at every write of `writer` that lands, whichever flow submitted it (a cable
// test, a start, a voice page), not only at the controls' own saves.
void end_save_failure_when_saves_land(settings::SettingsWriter& writer, const ui::MainWindowWeak& window);
// The first-run wizard's and the setup guide's words for a finished set-up that could not be
// stored (`saved` failed), or none.
void show_setup_save_failure(const ui::MainWindow& w, const CommandStatus& saved);
// Runs a settings save with that report.
void save_or_report(HandlerContext& ctx, const Settings& settings, const ui::MainWindowWeak& window);


}  // namespace vokari::actions
