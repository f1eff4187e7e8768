#pragma once
// Starting system programs on the user's behalf: the driver installer with administrator rights
// (waiting for its exit code), and the system's Sound control panel.
#include <chrono>
#include <filesystem>
#include <string>

#include "vokari/core/result.hpp"
#include "vokari/platform/fs.hpp"

namespace vokari::platform {

// The running program's executable file.
Result<std::filesystem::path> current_executable();

// Runs `program` without arguments, elevated where the system needs it (never through a shell),
// and waits at most `limit` for it. The exit code as the program reported it; 1 when it cannot be
// read. On Linux the 8-bit status 194 is the truncation of 3010, so it reads as 3010.
// ElevatedLaunchNotStarted carries the system's error code as its number; ElevatedLaunchTimedOut:
// the program still ran when the wait ended, and it is stopped where it can be.
Result<int> run_elevated_and_wait(const std::filesystem::path& program, std::chrono::milliseconds limit);

// A started program that nobody waits for yet.
struct StartedChild {
    long pid = 0;  // 0 when there is nothing to reap
};

// Starts the Sound control panel: on Windows control.exe from the system folder with mmsys.cpl;
// on Linux pavucontrol. SoundSettingsNotInstalled when that program is not there, else
// SoundSettingsNotOpened; the message says what is missing.
Result<StartedChild, Error> start_sound_control_panel();
// Starts the system's microphone privacy settings: on Windows the Settings page
// "ms-settings:privacy-microphone" through explorer.exe; on Linux pavucontrol's input devices.
Result<StartedChild, Error> start_microphone_privacy_settings();
// Whether the program that opens the sound and microphone settings is there: always on Windows;
// on Linux pavucontrol, which the distribution may not have installed.
bool sound_settings_installed();
// Blocks until the child has ended and reaps it (nothing to do on Windows).
void reap_child(const StartedChild& child);

}  // namespace vokari::platform
