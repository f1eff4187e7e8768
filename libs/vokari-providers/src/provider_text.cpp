/*
 * Recognises white space straight from UTF-8 bytes, without decoding code points, and strips it
 * from both ends of a view. The trimmed result points into the caller's text, which must outlive
 * it.
 */
#include "provider_text.hpp"

#include <cstdint>

namespace vokari::providers::detail {

std::size_t unicode_space_at(std::string_view s, std::size_t at) {
    auto b = [&](std::size_t k) -> std::uint8_t {
        // A byte past the end reads as 0, which no pattern below accepts, so a character cut short
        // gives 0.
        return at + k < s.size() ? static_cast<std::uint8_t>(s[at + k]) : 0;
    };
    std::uint8_t c = b(0);
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20) return 1;
    if (c == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;
    if (c == 0xE2 && b(1) == 0x80 && ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF))
        return 3;
    if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;
    if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;
    return 0;
}

std::string_view trim_unicode_space(std::string_view text) {
    while (std::size_t n = unicode_space_at(text, 0)) text.remove_prefix(n);
    while (!text.empty()) {
        std::size_t cut = 0;
        for (std::size_t n = 1; n <= 3 && n <= text.size(); ++n) {
            // The match must fill exactly the last n bytes: for a final C2 A0, n = 1 fails on A0
            // alone and n = 2 cuts both.
            if (unicode_space_at(text, text.size() - n) == n) {
                cut = n;
                break;
            }
        }
        if (cut == 0) break;
        text.remove_suffix(cut);
    }
    return text;
}

}  // namespace vokari::providers::detail
