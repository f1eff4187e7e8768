#pragma once
// The one UTF-8 module. Decoding is strict: overlong forms, surrogates and values past U+10FFFF
// are invalid. Header-only so that the platform layer, which sits below the toolkit's library,
// can use it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vokari::utf8 {

inline constexpr char32_t kReplacementChar = 0xFFFD;
inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

enum class Status : std::uint8_t {
    Valid,
    Invalid,    // a byte that cannot follow the ones before it, or cannot start a sequence
    Truncated,  // the text ends inside a sequence that was valid so far
};

struct Step {
    char32_t scalar;   // U+FFFD unless valid
    std::size_t size;  // bytes taken: the sequence, or its maximal valid prefix (at least one byte)
    Status status;
    bool valid() const { return status == Status::Valid; }
};

// The sequence that starts at text[pos] (pos < text.size()).
constexpr Step step(std::string_view text, std::size_t pos) {
    const auto b0 = static_cast<unsigned char>(text[pos]);
    if (b0 < 0x80) return {b0, 1, Status::Valid};
    std::size_t len = 0;
    char32_t cp = 0;
    // The second byte's range is narrower after some leads: that is what refuses overlong
    // forms, surrogates and values past U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return {kReplacementChar, 1, Status::Invalid};
    }
    for (std::size_t k = 1; k < len; ++k) {
        if (pos + k >= text.size()) return {kReplacementChar, k, Status::Truncated};
        const auto b = static_cast<unsigned char>(text[pos + k]);
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return {kReplacementChar, k, Status::Invalid};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, len, Status::Valid};
}

// The first sequence that is not valid, or nothing when the whole text is.
constexpr std::optional<std::pair<std::size_t, Step>> first_error(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const Step s = step(text, pos);
        if (!s.valid()) return std::pair{pos, s};
        pos += s.size;
    }
    return std::nullopt;
}

constexpr bool valid(std::string_view text) { return !first_error(text); }

// The text as scalar values, or nothing when it is not valid.
inline std::optional<std::u32string> decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Step s = step(text, pos);
        if (!s.valid()) return std::nullopt;
        out.push_back(s.scalar);
        pos += s.size;
    }
    return out;
}

inline void append(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// How invalid bytes are replaced: one U+FFFD for each maximal invalid prefix of a sequence
// (what WHATWG decoders do), or one for each byte.
enum class Replace : std::uint8_t { PerSubpart, PerByte };

inline std::string replace_invalid(std::string_view text, Replace how = Replace::PerSubpart) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Step s = step(text, pos);
        if (s.valid()) {
            out.append(text.substr(pos, s.size));
        } else {
            for (std::size_t i = 0; i < (how == Replace::PerByte ? s.size : 1); ++i) out += kReplacement;
        }
        pos += s.size;
    }
    return out;
}

// Scalar values, and the bytes they take, with each invalid byte standing for one U+FFFD.
template <class F>
constexpr void for_each_scalar(std::string_view text, F&& f) {
    for (std::size_t pos = 0; pos < text.size();) {
        Step s = step(text, pos);
        if (!s.valid()) s.size = 1;
        if (!f(pos, s)) return;
        pos += s.size;
    }
}

// The number of scalar values, each invalid byte counted as one.
constexpr std::size_t count(std::string_view text) {
    std::size_t n = 0;
    for_each_scalar(text, [&](std::size_t, const Step&) {
        ++n;
        return true;
    });
    return n;
}

// The first `n` scalar values of `text`, each invalid byte counted as one.
constexpr std::string_view first_scalars(std::string_view text, std::size_t n) {
    std::size_t end = 0;
    std::size_t taken = 0;
    for_each_scalar(text, [&](std::size_t pos, const Step& s) {
        if (taken == n) return false;
        ++taken;
        end = pos + s.size;
        return true;
    });
    return text.substr(0, end);
}

// The longest prefix of `text` of at most `max_bytes` bytes that does not split a character.
constexpr std::string_view cut(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    std::size_t end = max_bytes;
    // Back up over continuation bytes to the start of the character that crosses the limit.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// The Unicode White_Space property.
constexpr bool is_white_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// C0 and C1 controls and DEL.
constexpr bool is_control(char32_t cp) { return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F); }

// The size of the white-space character that starts at `at`, or 0.
constexpr std::size_t white_space_at(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    const Step s = step(text, at);
    return s.valid() && is_white_space(s.scalar) ? s.size : 0;
}

// `text` without the white space (valid scalar values with White_Space) at either end.
constexpr std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const Step s = step(text, begin);
        if (!s.valid() || !is_white_space(s.scalar)) break;
        begin += s.size;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last scalar value.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4) --start;
        const Step s = step(text.substr(0, end), start);
        if (!s.valid() || start + s.size != end || !is_white_space(s.scalar)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace vokari::utf8
