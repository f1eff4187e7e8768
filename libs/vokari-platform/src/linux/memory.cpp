#include "vokari/platform/memory.hpp"

#include "../page_span.hpp"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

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

namespace {
bool font_file(std::string_view path) {
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string ext(path.substr(dot + 1));
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == "ttf" || ext == "ttc" || ext == "otf" || ext == "otc";
}
}  // namespace

void release_font_file_pages() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // "start-end perms offset dev inode path"
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, path;
        if (!(fields >> range >> perms >> offset >> device >> inode) || !(fields >> std::ws && std::getline(fields, path)))
            continue;
        // Only what is read, never written: its pages come back from the file as they were.
        if (perms != "r--p" || path.empty() || path.front() != '/' || !font_file(path)) continue;
        const auto dash = range.find('-');
        if (dash == std::string::npos) continue;
        const auto start = static_cast<std::uintptr_t>(std::strtoull(range.c_str(), nullptr, 16));
        const auto end = static_cast<std::uintptr_t>(std::strtoull(range.c_str() + dash + 1, nullptr, 16));
        if (end > start) (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
    }
}

}  // namespace vokari::platform
