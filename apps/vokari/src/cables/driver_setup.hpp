#pragma once
// Installing the VB-CABLE driver on the user's request: runs the installer beside the program with
// administrator rights, after checking it is the one this build shipped, and waits for the new
// cable's endpoints, storing the routes as soon as they appear.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "cables/audio_setup.hpp"
#include "settings/settings.hpp"
#include "vokari/cables/detection.hpp"

namespace vokari::audio_setup {

enum class DriverSetupOutcome {
    NothingToDo,      // VB-CABLE was already ready
    Installed,        // installed and its endpoints are there
    RestartRequired,  // installed; the system (or the sound server) needs a restart first
};

// An installation that did not end with the cable's endpoints there fails with one of the cable
// driver's codes (the installer's numbers as the error's number, a cable's fault in words as its
// message), or with the error of a detection, an endpoint list or a settings save as it came.
// The user's text of a failure, in Chinese (the run-time table gives the English). `sound_server`:
// the cables are the sound server's modules (Linux), with no administrator prompt and no restart
// of the computer.
std::string driver_setup_failure_text(const Error& failure, bool sound_server);
// The notice for RestartRequired.
std::string driver_restart_notice(bool sound_server);
// The notice while the installation runs.
std::string driver_install_progress(bool sound_server);

struct DriverSetupOptions {
    // The folder of the running program; empty: the running executable's folder.
    std::filesystem::path program_dir;
    // SHA-256 (hex) of the installer this build ships; an installer that differs is not run.
    std::string installer_sha256;
    // How long the installer may run before the window stops waiting for it.
    std::chrono::milliseconds installer_wait{std::chrono::minutes(10)};
    // The cables are the sound server's modules: a cable that is there without all its endpoints
    // is completed by the installer, where Windows needs a restart.
    bool sound_server = false;
    std::chrono::milliseconds endpoint_wait{15000};
    std::chrono::milliseconds poll_interval{300};
    std::function<Result<cables::CableDetection, Error>()> detect = [] { return cables::detect_virtual_cables(); };
    std::function<Result<std::vector<audio::AudioDevice>, Error>()> list_endpoints = [] {
        return cables::list_all_endpoints();
    };
    // The program's settings writer, so the routes take their turn with every other save; empty:
    // written at once.
    QueuedSettingsSave save;
};

// The installer's file name beside the program.
std::filesystem::path driver_installer_name();
// The build's digest of the installer (empty when the build was given none).
std::string built_installer_sha256();

Result<DriverSetupOutcome> launch_driver_setup(const SharedSettings& settings,
                                                            const DriverSetupOptions& options);

}  // namespace vokari::audio_setup
