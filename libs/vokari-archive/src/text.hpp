#pragma once
// UTF-8 text helpers of the archive's texts: white-space trimming, full lower-casing,
// cutting by Unicode scalar values.
#include <cstddef>
#include <array>
#include <string>
#include <string_view>

namespace vokari::archive::text {

// Unicode White_Space at both ends.
std::string_view trim(std::string_view s);
// Full Unicode lower case, with the final-sigma rule.
std::string to_lower(std::string_view s);
// Finds a query (already lower-cased) in the lower case of texts: the answer of
// to_lower(text).find(query), without building the lower case of a text whose only cased
// letters are ASCII (nearly every caption). Made once per query; it points into itself.
class LowerMatcher {
public:
    explicit LowerMatcher(std::string_view needle);
    LowerMatcher(const LowerMatcher&) = delete;
    LowerMatcher& operator=(const LowerMatcher&) = delete;
    bool found_in(std::string_view haystack) const;

private:
    std::string needle_;
    // How far the search may move on from each last byte of a window (Horspool's table, with
    // both cases of each ASCII letter).
    std::array<std::size_t, 256> skip_{};
};
bool lower_contains(std::string_view haystack, std::string_view needle);
// Whether to_lower leaves the scalar value as it is.
bool lower_keeps(char32_t c);
// ASCII letters only.
std::string ascii_lower(std::string_view s);
std::string ascii_upper(std::string_view s);
// The first `n` scalar values.
std::string_view first_scalars(std::string_view s, std::size_t n);
// Invalid UTF-8 sequences replaced by U+FFFD, so that what is written always reads back.
std::string valid_utf8(std::string_view s);
// Every occurrence of `from` replaced by `to`.
std::string replace_all(std::string_view s, std::string_view from, std::string_view to);

}  // namespace vokari::archive::text
