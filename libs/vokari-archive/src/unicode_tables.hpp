#pragma once
#include <cstddef>
#include <cstdint>

namespace vokari::archive::unicode {

// `count` code points from `start`, `stride` apart, each lower-cased by adding `delta`.
struct LowerRun {
    std::uint32_t start;
    std::uint32_t count;
    std::uint32_t stride;
    std::int32_t delta;
};
struct Range {
    std::uint32_t first;
    std::uint32_t last;
};

extern const LowerRun kLowerRuns[];
extern const std::size_t kLowerRunCount;
extern const Range kCased[];
extern const std::size_t kCasedCount;
extern const Range kCaseIgnorable[];
extern const std::size_t kCaseIgnorableCount;

}  // namespace vokari::archive::unicode
