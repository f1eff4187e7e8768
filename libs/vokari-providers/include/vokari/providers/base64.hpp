#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding). Decoding is strict: only the canonical form
// of some bytes is accepted, so one text always means one byte string.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vokari::providers::base64 {

std::string encode(std::span<const std::uint8_t> bytes);
// The same text appended to `out`.
void append_encoded(std::string& out, std::span<const std::uint8_t> bytes);

// Nothing for a length that is not a multiple of 4, a character outside the alphabet (white
// space included), padding anywhere but at the end, or unused bits that are not zero.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

}  // namespace vokari::providers::base64
