#pragma once
#include <cstddef>
#include <cstdint>

namespace vokari::platform::detail {

struct PageSpan {
    void* start = nullptr;
    std::size_t length = 0;
};

// The whole pages inside [begin, begin + bytes).
inline PageSpan whole_pages(void* begin, std::size_t bytes, std::uintptr_t page) {
    const auto from = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = (from + page - 1) / page * page;
    const std::uintptr_t last = (from + bytes) / page * page;
    if (last <= first) return {};
    return {reinterpret_cast<void*>(first), last - first};
}

}  // namespace vokari::platform::detail
