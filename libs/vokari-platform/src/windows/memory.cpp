#include "vokari/platform/memory.hpp"

#include "../page_span.hpp"

#include <cstdint>

#include <windows.h>

namespace vokari::platform {

using detail::PageSpan;

namespace {
std::uintptr_t memory_page_size() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}
}  // namespace

void release_pages(void* begin, std::size_t bytes) {
    // The pages keep their commitment; the system may take their contents.
    const PageSpan span = detail::whole_pages(begin, bytes, memory_page_size());
    if (span.length != 0) (void)VirtualAlloc(span.start, span.length, MEM_RESET, PAGE_READWRITE);
}

void populate_pages(void*, std::size_t) {}

void trim_heap() {}

}  // namespace vokari::platform
