#pragma once
// Installing the VB-CABLE driver on the user's request: runs the installer beside the program with
// administrator rights, after checking it is the one this build shipped, and waits for the new
// cable's endpoints, storing the routes as soon as they appear.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "settings/settings.hpp"
#include "vokari/cables/detection.hpp"

namespace vokari::audio_setup {

enum class DriverSetupOutcome {
    NothingToDo,      // VB-CABLE was already ready
    Installed,        // installed and its endpoints are there
    RestartRequired,  // installed; Windows needs a restart first
};

// The notice for RestartRequired.
inline constexpr const char* kRestartNotice = "驱动已安装；请保存工作并重启 Windows 后打开 Vokari";

struct DriverSetupOptions {
    // The folder of the running program; empty: the running executable's folder.
    std::filesystem::path program_dir;
    // SHA-256 (hex) of the installer this build ships; an installer that differs is not run.
    std::string installer_sha256;
    // How long the installer may run before the window stops waiting for it.
    std::chrono::milliseconds installer_wait{std::chrono::minutes(10)};
    std::chrono::milliseconds endpoint_wait{15000};
    std::chrono::milliseconds poll_interval{300};
    std::function<Result<cables::CableDetection, Error>()> detect = [] { return cables::detect_virtual_cables(); };
    std::function<Result<std::vector<audio::AudioDevice>, Error>()> list_endpoints = [] {
        return cables::list_all_endpoints();
    };
};

// The installer's file name beside the program.
std::filesystem::path driver_installer_name();
// The build's digest of the installer (empty when the build was given none).
std::string built_installer_sha256();

// Errors are texts for the user, in Chinese.
Result<DriverSetupOutcome, std::string> launch_driver_setup(const SharedSettings& settings,
                                                            const DriverSetupOptions& options);

}  // namespace vokari::audio_setup
