#pragma once
#include <cstddef>

namespace vokari::platform {

// Anonymous memory that a buffer reuses in place. Both calls act only on the whole pages inside
// [begin, begin + bytes) and never fail: where the system refuses, the pages stay as they were.

// Gives the pages back to the system; their contents are lost (Linux reads them as zeros), and
// the next write maps a page in again.
void release_pages(void* begin, std::size_t bytes);

// Maps the pages in ahead of writes, in one call instead of a fault per page; contents kept.
void populate_pages(void* begin, std::size_t bytes);

// Gives the free memory of every heap back to the system, after a large passing use (glibc keeps
// it per thread otherwise). Nothing where the heap returns it by itself.
void trim_heap();

}  // namespace vokari::platform
