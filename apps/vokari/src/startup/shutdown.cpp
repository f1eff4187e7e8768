#include "startup/shutdown.hpp"

#include <QString>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "vokari/core/log.hpp"
#include "vokari/ui/session_controller.hpp"

namespace vokari::startup {

namespace {

using namespace std::chrono_literals;

constexpr auto kShutdownBound = 9s;

// Closes the open archive session, waiting for the history only until `deadline`: an engine
// stuck while holding it must not keep the program from ending.
void finish_archive_on_exit(const archive::SharedHistory& history, std::chrono::steady_clock::time_point deadline) {
    if (!history) return;
    auto guard = archive::lock_history_until(*history, deadline);
    if (!guard) {
        log::err("VOKARI_ARCHIVE finish on exit failed: the session history is busy");
        return;
    }
    // A session that ended while its file could not be written keeps that end.
    auto& history_now = **guard;
    if (auto closed = history_now.end_unsaved() ? history_now.save_unsaved() : history_now.close_open_session(); !closed) {
        log::err("VOKARI_ARCHIVE finish on exit failed: " + closed.error().message);
    }
}

}  // namespace

bool shut_down(const ui::MainWindow& window, BoundWindow& bound, wiring::EngineRuntime& runtime) {
    const auto shutdown_began = std::chrono::steady_clock::now();
    if (bound.devices.microphone) (void)bound.devices.microphone->send_command(std::nullopt);
    if (bound.devices.listen_source) bound.devices.listen_source->stop();
    window.session_controller().show_microphone_level(0);
    const bool engine_finished = runtime.stop_and_wait(kShutdownBound);
    if (!engine_finished) log::err("VOKARI_ARCHIVE shutdown usage confirmation timed out");
    wiring::finish_venue_on_exit(bound.venue.runner);
    wiring::save_unsaved_sign_in(*bound.account_link);
    // A save still waiting reaches the file before the program ends.
    if (bound.settings_writer) bound.settings_writer->stop();
    const auto archive_deadline = std::max(shutdown_began + kShutdownBound, std::chrono::steady_clock::now() + 1s);
    // The close below writes everything the session holds.
    if (bound.caption_writer) bound.caption_writer->stop(archive_deadline);
    finish_archive_on_exit(bound.history, archive_deadline);
    std::fflush(stdout);
    std::fflush(stderr);
    // An engine (or an account request) still running would race the teardown of what it uses.
    return engine_finished && bound.account_link->settled() && !bound.account_link->busy();
}

}  // namespace vokari::startup
