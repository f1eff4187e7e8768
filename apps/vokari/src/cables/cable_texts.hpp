#pragma once
// What the window says of a failed cable check or Hi-Fi Cable set-up: the check's own texts in
// the interface language and in the words of the desktop the program runs on; any other text as
// it came.
#include <string>

#include "vokari/platform/desktop.hpp"

namespace vokari::audio_setup {

std::string cable_error_text(const std::string& error, bool english,
                             platform::Desktop desktop = platform::current_desktop());

}  // namespace vokari::audio_setup
