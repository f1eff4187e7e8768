#pragma once
// Unicode white space, as the services' texts and the user's pasted settings may hold it.
#include <cstddef>
#include <string_view>

namespace vokari::providers::detail {

// Length of the white-space character starting at `at` (U+0009..U+000D, U+0020, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000), or 0.
std::size_t unicode_space_at(std::string_view text, std::size_t at);
std::string_view trim_unicode_space(std::string_view text);

}  // namespace vokari::providers::detail
