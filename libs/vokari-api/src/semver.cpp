/*
 * Checks version strings and orders them without ever converting a number to an integer.
 * parse_semver cuts the text into views and rejects malformed parts, and semver_precedence
 * compares the views of two parsed versions. The comparison relies on the parser having refused
 * leading zeros. The views point into the parsed text, so that text must outlive the SemVer.
 */
#include "semver.hpp"

#include <algorithm>

namespace vokari::api::detail {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_char(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'; }
bool all_digits(std::string_view s) { return std::all_of(s.begin(), s.end(), is_digit); }

// The empty check is needed because all_digits is true for an empty string. "0" passes, "01" does
// not.
bool is_numeric_part(std::string_view s) { return !s.empty() && all_digits(s) && (s.size() == 1 || s[0] != '0'); }

// Splits on '.'; every identifier must be non-empty and of [0-9A-Za-z-].
std::optional<std::vector<std::string_view>> split_identifiers(std::string_view s) {
    std::vector<std::string_view> out;
    while (true) {
        std::size_t dot = s.find('.');
        std::string_view id = s.substr(0, dot);
        if (id.empty() || !std::all_of(id.begin(), id.end(), is_ident_char)) return std::nullopt;
        out.push_back(id);
        if (dot == std::string_view::npos) return out;
        // After a trailing dot, as in "a.", the rest is empty, so the next round rejects it.
        s.remove_prefix(dot + 1);
    }
}

// Numbers of any length: a longer digit string without leading zeros is the larger one.
std::strong_ordering compare_numbers(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
    std::string_view core = text;
    // The plus is looked for first because build metadata may contain dashes: in "1.0.0+a-b" the
    // dash must not start a pre-release.
    std::size_t plus = text.find('+');
    if (plus != std::string_view::npos) {
        // Build metadata takes part in validity only; leading zeros are allowed there.
        if (!split_identifiers(text.substr(plus + 1))) return std::nullopt;
        core = text.substr(0, plus);
    }
    SemVer v;
    std::size_t dash = core.find('-');
    if (dash != std::string_view::npos) {
        auto ids = split_identifiers(core.substr(dash + 1));
        if (!ids) return std::nullopt;
        for (std::string_view id : *ids) {
            if (all_digits(id) && !is_numeric_part(id)) return std::nullopt;
        }
        v.prerelease = std::move(*ids);
        core = core.substr(0, dash);
    }
    std::size_t d1 = core.find('.');
    if (d1 == std::string_view::npos) return std::nullopt;
    std::size_t d2 = core.find('.', d1 + 1);
    if (d2 == std::string_view::npos) return std::nullopt;
    v.major = core.substr(0, d1);
    v.minor = core.substr(d1 + 1, d2 - d1 - 1);
    v.patch = core.substr(d2 + 1);
    if (!is_numeric_part(v.major) || !is_numeric_part(v.minor) || !is_numeric_part(v.patch)) return std::nullopt;
    return v;
}

// Build metadata isn't stored, so "1.0.0+a" and "1.0.0+b" compare equal.
std::strong_ordering semver_precedence(const SemVer& a, const SemVer& b) {
    for (auto order :
         {compare_numbers(a.major, b.major), compare_numbers(a.minor, b.minor), compare_numbers(a.patch, b.patch)}) {
        if (order != 0) return order;
    }
    if (a.prerelease.empty() || b.prerelease.empty()) {
        // A release outranks its pre-releases.
        return b.prerelease.size() == a.prerelease.size() ? std::strong_ordering::equal
               : a.prerelease.empty()                     ? std::strong_ordering::greater
                                                          : std::strong_ordering::less;
    }
    std::size_t n = std::min(a.prerelease.size(), b.prerelease.size());
    for (std::size_t i = 0; i < n; ++i) {
        std::string_view x = a.prerelease[i];
        std::string_view y = b.prerelease[i];
        bool xn = all_digits(x);
        bool yn = all_digits(y);
        // Numeric identifiers rank below textual ones, so "alpha.1" comes before "alpha.beta"; two
        // numbers compare by value, "2" before "10".
        std::strong_ordering order = xn && yn ? compare_numbers(x, y)
                                     : xn     ? std::strong_ordering::less
                                     : yn     ? std::strong_ordering::greater
                                              : x.compare(y) <=> 0;
        if (order != 0) return order;
    }
    // With a common prefix the longer list wins: "alpha" comes before "alpha.1".
    return a.prerelease.size() <=> b.prerelease.size();
}

}  // namespace vokari::api::detail
