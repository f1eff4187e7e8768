#pragma once
// Between UTF-8 and the system's UTF-16 strings; invalid input becomes U+FFFD, as Windows converts it.
#include <string>
#include <string_view>

namespace vokari::platform::detail {

std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

}  // namespace vokari::platform::detail
