#pragma once
// Debug-style renderings that log lines and error texts quote literally.
#include <optional>
#include <string>
#include <string_view>

namespace vokari {

// "\"text\"" with the escapes of a Debug rendering: \" \\ \n \r \t \0 and \u{XX} for other controls.
std::string debug_quote(std::string_view text);
// Some("text") or None.
std::string debug_option(const std::optional<std::string>& value);
std::string debug_option(const std::optional<std::string_view>& value);

}  // namespace vokari
