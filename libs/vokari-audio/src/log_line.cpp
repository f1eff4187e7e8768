#include "log_line.hpp"

#include <cstdlib>

#include "locks.hpp"
#include "vokari/platform/fs.hpp"

namespace vokari::audio::detail {

bool diagnostics_requested() { return platform::env_var("VOKARI_AUDIO_DIAGNOSTICS").has_value(); }

void fatal(const char* message) {
    log::err(message);
    std::abort();
}

}  // namespace vokari::audio::detail
