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
    // Every thread that allocates gets a heap of its own otherwise (up to eight a core), each
    // keeping its free blocks and its high-water mark resident. The program's threads allocate
    // little and seldom at the same time: two heaps serve them all, a few MB smaller.
    constexpr int kArenas = 2;
    if (!std::getenv("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, kArenas);
#endif
}

}  // namespace vokari::startup
