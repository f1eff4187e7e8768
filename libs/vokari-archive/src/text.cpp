/*
 * Lower-cases, trims, repairs and searches UTF-8 text for the archive. Full lower casing decodes
 * the text and consults the Unicode tables; LowerMatcher avoids that cost by first checking
 * whether only ASCII letters would change, and then compares the bytes directly. Its fallback is
 * to_lower itself, so both paths must agree on what matches.
 */
#include "text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "unicode_tables.hpp"
#include "vokari/core/utf8.hpp"

namespace vokari::archive::text {

namespace {

// Relies on ranges sorted by first value and not overlapping: only the last range starting at or
// before `c` can hold it.
bool in_ranges(const unicode::Range* ranges, std::size_t count, char32_t c) {
    const auto* end = ranges + count;
    const auto* it = std::upper_bound(ranges, end, static_cast<std::uint32_t>(c),
                                      [](std::uint32_t v, const unicode::Range& r) { return v < r.first; });
    return it != ranges && c <= (it - 1)->last;
}

bool is_cased(char32_t c) { return in_ranges(unicode::kCased, unicode::kCasedCount, c); }
bool is_case_ignorable(char32_t c) { return in_ranges(unicode::kCaseIgnorable, unicode::kCaseIgnorableCount, c); }

// A run covers `count` characters spaced `stride` apart, all moved by `delta`. A run from 0x100
// with stride 2 and delta 1 would turn 0x102 into 0x103 and leave 0x101 alone, as its offset is no
// multiple of the stride.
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

// Decoded up front because the sigma rule in to_lower looks both back and ahead.
std::vector<char32_t> decode_all(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    // Archive texts count invalid bytes one by one.
    utf8::for_each_scalar(s, [&](std::size_t, const utf8::Step& d) {
        out.push_back(d.scalar);
        return true;
    });
    return out;
}

}  // namespace

std::string_view trim(std::string_view s) { return utf8::trim_white_space(s); }

std::string to_lower(std::string_view s) {
    const std::vector<char32_t> cps = decode_all(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        if (c == 0x0130) {  // the one scalar value whose lower case is two
            out += 'i';
            utf8::append(0x0307, out);
        } else if (c == 0x03A3) {
            // A capital sigma that ends a word becomes the final form.
            std::size_t j = i;
            while (j > 0 && is_case_ignorable(cps[j - 1])) --j;
            // The sigma is final if a cased letter precedes it and none follows, skipping
            // case-ignorable characters on both sides: "ΟΔΟΣ" ends in ς, while a lone Σ becomes σ.
            const bool after_cased = j > 0 && is_cased(cps[j - 1]);
            std::size_t k = i + 1;
            while (k < cps.size() && is_case_ignorable(cps[k])) ++k;
            const bool before_cased = k < cps.size() && is_cased(cps[k]);
            utf8::append(after_cased && !before_cased ? 0x03C2 : 0x03C3, out);
        } else {
            utf8::append(simple_lower(c), out);
        }
    }
    return out;
}

bool lower_keeps(char32_t c) {
    // to_lower treats these two outside simple_lower, so the table alone cannot answer for them.
    if (c == 0x0130 || c == 0x03A3) return false;
    // CJK, kana, Hangul and Yi have no case: the common scripts of captions skip the table.
    if ((c >= 0x2E80 && c < 0xA640) || (c >= 0xAC00 && c < 0xD7B0)) return true;
    return simple_lower(c) == c;
}

namespace {
char ascii_folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

// The needle must already be lower-cased. The table says how far the window may move for the
// haystack byte under its end: for "abc", 2 on 'a', 1 on 'b', 3 on others. The needle's last byte
// is left out, as its shift would be 0 and the search would stand still.
LowerMatcher::LowerMatcher(std::string_view needle) : needle_(needle) {
    skip_.fill(needle_.size());
    for (std::size_t i = 0; i + 1 < needle_.size(); ++i) {
        const char c = needle_[i];
        skip_[static_cast<unsigned char>(c)] = needle_.size() - 1 - i;
        // The haystack is not folded before the lookup, so a capital needs the same shift as its
        // small letter.
        if (c >= 'a' && c <= 'z') skip_[static_cast<unsigned char>(c - 'a' + 'A')] = needle_.size() - 1 - i;
    }
}

bool LowerMatcher::found_in(std::string_view haystack) const {
    for (std::size_t pos = 0; pos < haystack.size();) {
        // Eight bytes at a time while they are ASCII.
        std::uint64_t word = 0;
        if (pos + 8 <= haystack.size()) {
            std::memcpy(&word, haystack.data() + pos, 8);
            // No byte has its high bit set, so all eight are ASCII.
            if ((word & 0x8080808080808080ull) == 0) {
                pos += 8;
                continue;
            }
        }
        const auto lead = static_cast<unsigned char>(haystack[pos]);
        if (lead < 0x80) {
            ++pos;
            continue;
        }
        // U+3000 to U+9FFF (CJK, kana) has no case: their bytes are checked, not decoded.
        if (lead >= 0xE3 && lead <= 0xE9 && pos + 2 < haystack.size() && continuation(haystack[pos + 1]) &&
            continuation(haystack[pos + 2])) {
            pos += 3;
            continue;
        }
        const utf8::Step step = utf8::step(haystack, pos);
        // One invalid byte, or one character that lower casing changes, rules out the direct
        // comparison for the whole text.
        if (!step.valid() || !lower_keeps(step.scalar)) return to_lower(haystack).find(needle_) != std::string::npos;
        pos += step.size;
    }
    // Only ASCII letters change: the lower case is the text with those folded, so the query is
    // looked for in the text itself, folding them as it compares. UTF-8 never matches inside a
    // character.
    const std::size_t m = needle_.size();
    if (m == 0) return true;
    for (std::size_t at = 0; at + m <= haystack.size();) {
        // Compares from the end. For "abc" in "xxABC" the first window ends on 'A', moves by 2 and
        // then matches.
        std::size_t i = m;
        while (i > 0 && ascii_folded(haystack[at + i - 1]) == needle_[i - 1]) --i;
        if (i == 0) return true;
        at += skip_[static_cast<unsigned char>(haystack[at + m - 1])];
    }
    return false;
}

// Builds the skip table on each call; for many texts, keep one LowerMatcher instead.
bool lower_contains(std::string_view haystack, std::string_view needle) { return LowerMatcher(needle).found_in(haystack); }

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        // Bytes of multi-byte characters lie outside this range, so UTF-8 text stays intact.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string_view first_scalars(std::string_view s, std::size_t n) { return utf8::first_scalars(s, n); }

std::string valid_utf8(std::string_view s) { return utf8::replace_invalid(s, utf8::Replace::PerByte); }

// `from` must not be empty, or the position would never advance. Replaced text is not scanned
// again: "--->" with "-->" turned into "->" still yields "-->", which is why cue_text repeats the
// call.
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
