#pragma once
// The process-wide start mark of the start log ("VOKARI_START phase=... mark_ms="): one monotonic
// instant, fixed the first time any start line reads it, so the click and the ready lines of a
// start measure from the same point.
#include <cstdint>

namespace vokari::start_mark {

// Milliseconds since the mark; the first call fixes the mark and returns 0.
std::int64_t elapsed_ms();

}  // namespace vokari::start_mark
