#include "startup/allocator.hpp"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vokari::startup {

void tune_allocator() {
#if defined(__GLIBC__)
    // glibc raises its mmap threshold whenever a large block is freed, up to 32 MB; from then on
    // the large blocks of start-up (QML compilation, decoded images, font tables, the GL
    // driver's buffers) come from the heap and stay resident as holes when freed. Fixed
    // thresholds keep them mapped on their own and handed back when freed; the environment's
    // MALLOC_*_THRESHOLD_ still win.
    constexpr int kThreshold = 128 * 1024;
    if (!std::getenv("MALLOC_MMAP_THRESHOLD_")) mallopt(M_MMAP_THRESHOLD, kThreshold);
    if (!std::getenv("MALLOC_TRIM_THRESHOLD_")) mallopt(M_TRIM_THRESHOLD, kThreshold);
#endif
}

}  // namespace vokari::startup
