#pragma once
#include <string>

#include "vokari/core/log.hpp"

namespace vokari::audio::detail {

// One diagnostic line on standard error.
inline void log_line(const std::string& line) { log::err(line); }

// "VOKARI_AUDIO_DIAGNOSTICS" set to anything, the empty value included.
bool diagnostics_requested();

}  // namespace vokari::audio::detail
