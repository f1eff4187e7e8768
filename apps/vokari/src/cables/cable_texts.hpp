#pragma once
// What the window says of a failed cable check or Hi-Fi Cable set-up: the check's own faults in
// the interface language and in the words of the desktop the program runs on; any other failure
// by its message, as it came.
#include <string>

#include "vokari/core/result.hpp"
#include "vokari/platform/desktop.hpp"

namespace vokari::audio_setup {

std::string cable_error_text(const Error& error, bool english,
                             platform::Desktop desktop = platform::current_desktop());

// The failure of "Use Hi-Fi Cable": what failed, then why, in the interface language; a settings
// file that could not be written is named as such before the system's own message.
std::string use_hifi_failure_text(const Error& error, bool english,
                                  platform::Desktop desktop = platform::current_desktop());

}  // namespace vokari::audio_setup
