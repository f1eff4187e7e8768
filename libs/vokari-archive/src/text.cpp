#include "text.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "unicode_tables.hpp"

namespace vokari::archive::text {

namespace {

struct Decoded {
    char32_t cp;
    std::size_t len;  // bytes taken; an invalid byte is taken alone
    bool valid;
};

// One scalar value at `pos`, rejecting overlong forms, surrogates and values past U+10FFFF.
Decoded decode(std::string_view s, std::size_t pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) return {b0, 1, true};
    std::size_t len;
    char32_t cp;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return {0xFFFD, 1, false};
    }
    if (pos + len > s.size()) return {0xFFFD, 1, false};
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) return {0xFFFD, 1, false};
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0xFFFD, 1, false};
    return {cp, len, true};
}

void encode(char32_t cp, std::string& out) {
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

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool in_ranges(const unicode::Range* ranges, std::size_t count, char32_t c) {
    const auto* end = ranges + count;
    const auto* it = std::upper_bound(ranges, end, static_cast<std::uint32_t>(c),
                                      [](std::uint32_t v, const unicode::Range& r) { return v < r.first; });
    return it != ranges && c <= (it - 1)->last;
}

bool is_cased(char32_t c) { return in_ranges(unicode::kCased, unicode::kCasedCount, c); }
bool is_case_ignorable(char32_t c) { return in_ranges(unicode::kCaseIgnorable, unicode::kCaseIgnorableCount, c); }

char32_t simple_lower(char32_t c) {
    const auto* runs = unicode::kLowerRuns;
    const auto* end = runs + unicode::kLowerRunCount;
    const auto* it = std::upper_bound(runs, end, static_cast<std::uint32_t>(c),
                                      [](std::uint32_t v, const unicode::LowerRun& r) { return v < r.start; });
    if (it == runs) return c;
    const auto& r = *(it - 1);
    const std::uint32_t off = static_cast<std::uint32_t>(c) - r.start;
    if (off % r.stride != 0 || off / r.stride >= r.count) return c;
    return static_cast<char32_t>(static_cast<std::int64_t>(c) + r.delta);
}

std::vector<char32_t> decode_all(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) {
        const Decoded d = decode(s, pos);
        out.push_back(d.cp);
        pos += d.len;
    }
    return out;
}

}  // namespace

std::string_view trim(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        const Decoded d = decode(s, begin);
        if (!d.valid || !is_white_space(d.cp)) break;
        begin += d.len;
    }
    std::size_t end = s.size();
    while (end > begin) {
        // step back to the start of the last scalar value
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && end - start < 4) --start;
        const Decoded d = decode(s, start);
        if (!d.valid || start + d.len != end || !is_white_space(d.cp)) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

std::string to_lower(std::string_view s) {
    const std::vector<char32_t> cps = decode_all(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        if (c == 0x0130) {  // the one scalar value whose lower case is two
            out += 'i';
            encode(0x0307, out);
        } else if (c == 0x03A3) {
            // A capital sigma that ends a word becomes the final form.
            std::size_t j = i;
            while (j > 0 && is_case_ignorable(cps[j - 1])) --j;
            const bool after_cased = j > 0 && is_cased(cps[j - 1]);
            std::size_t k = i + 1;
            while (k < cps.size() && is_case_ignorable(cps[k])) ++k;
            const bool before_cased = k < cps.size() && is_cased(cps[k]);
            encode(after_cased && !before_cased ? 0x03C2 : 0x03C3, out);
        } else {
            encode(simple_lower(c), out);
        }
    }
    return out;
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string_view first_scalars(std::string_view s, std::size_t n) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < n && pos < s.size(); ++i) pos += decode(s, pos).len;
    return s.substr(0, pos);
}

std::string valid_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) {
        const Decoded d = decode(s, pos);
        if (d.valid) {
            out.append(s.substr(pos, d.len));
        } else {
            encode(0xFFFD, out);
        }
        pos += d.len;
    }
    return out;
}

std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = s.find(from, pos)) != std::string_view::npos; pos = hit + from.size()) {
        out.append(s.substr(pos, hit - pos));
        out.append(to);
    }
    out.append(s.substr(pos));
    return out;
}

}  // namespace vokari::archive::text
