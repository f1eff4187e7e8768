/*
 * Splits a pattern into literals and placeholder indexes in one pass from the left, with no empty
 * literals among them.
 */
#include "vokari/runtime_text/runtime_text.hpp"

#include <charconv>

namespace vokari::runtime_text {

namespace {

// An unsigned decimal with an optional leading "+" that fits in 64 bits.
bool parse_index(std::string_view digits, std::uint64_t& out) {
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return false;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
    }
    // A number beyond 64 bits sets `ec`, so it counts as malformed.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    return ec == std::errc{} && end == digits.data() + digits.size();
}

}  // namespace

std::vector<TextSegment> parse_text_pattern(std::string_view pattern) {
    std::vector<TextSegment> segments;
    std::uint64_t automatic = 0;
    std::string_view rest = pattern;
    while (true) {
        auto open = rest.find('{');
        if (open == std::string_view::npos) break;
        auto close = rest.find('}', open + 1);
        if (close == std::string_view::npos) break;
        std::string_view inside = rest.substr(open + 1, close - open - 1);
        std::uint64_t index = 0;
        if (inside.empty()) {
            // Explicit indexes do not move this counter: "{1}{}" gives 1, then 0.
            index = automatic++;
        } else if (!parse_index(inside, index)) {
            // Ends the scan before the literal in front is stored, so all of `rest` becomes one
            // literal: "a {x} {0}" stays whole, its valid "{0}" included.
            break;
        }
        if (open > 0) segments.emplace_back(std::string(rest.substr(0, open)));
        segments.emplace_back(index);
        rest.remove_prefix(close + 1);
    }
    if (!rest.empty()) segments.emplace_back(std::string(rest));
    return segments;
}

}  // namespace vokari::runtime_text
