/*
 * Gives memory back to the kernel or faults it in ahead of use. Both page calls pass their range
 * through whole_pages and skip an empty span; the madvise results are ignored, so callers cannot
 * tell whether the kernel complied.
 */
#include "vokari/platform/memory.hpp"

#include "../page_span.hpp"

#include <cstdint>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace vokari::platform {

using detail::PageSpan;

namespace {
std::uintptr_t memory_page_size() {
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return page;
}
}  // namespace

// Contents are given up: private anonymous pages read as zeros when next touched.
void release_pages(void* begin, std::size_t bytes) {
    const PageSpan span = detail::whole_pages(begin, bytes, memory_page_size());
    if (span.length != 0) (void)madvise(span.start, span.length, MADV_DONTNEED);
}

void populate_pages(void* begin, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
    const PageSpan span = detail::whole_pages(begin, bytes, memory_page_size());
    // A kernel without the call leaves the pages to their faults.
    if (span.length != 0) (void)madvise(span.start, span.length, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)bytes;
#endif
}

void trim_heap() {
#if defined(__GLIBC__)
    (void)malloc_trim(0);
#endif
}

}  // namespace vokari::platform
