#pragma once
// UTF-8 text helpers of the archive's texts: white-space trimming, full lower-casing,
// cutting by Unicode scalar values.
#include <cstddef>
#include <string>
#include <string_view>

namespace vokari::archive::text {

// Unicode White_Space at both ends.
std::string_view trim(std::string_view s);
// Full Unicode lower case, with the final-sigma rule.
std::string to_lower(std::string_view s);
// ASCII letters only.
std::string ascii_lower(std::string_view s);
// The first `n` scalar values.
std::string_view first_scalars(std::string_view s, std::size_t n);
// Invalid UTF-8 sequences replaced by U+FFFD, so that what is written always reads back.
std::string valid_utf8(std::string_view s);
// Every occurrence of `from` replaced by `to`.
std::string replace_all(std::string_view s, std::string_view from, std::string_view to);

}  // namespace vokari::archive::text
