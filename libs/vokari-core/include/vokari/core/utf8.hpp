#pragma once
// Header-only so that the platform layer, which sits below the toolkit's library, can use it.
#include <cstddef>
#include <string_view>

namespace vokari {

// The longest prefix of `text` of at most `max_bytes` bytes that does not split a UTF-8
// character.
inline std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    std::size_t cut = max_bytes;
    // Back up over continuation bytes to the start of the character that crosses the limit.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

}  // namespace vokari
