#pragma once
// Internal: small text rules shared by the connection code.
#include <algorithm>
#include <cctype>
#include <string_view>

namespace vokari::providers::text {

// ASCII case-insensitive equality, as HTTP compares header names and host names.
inline bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A host without the square brackets around an IPv6 literal.
inline std::string_view strip_brackets(std::string_view host) {
    while (!host.empty() && host.front() == '[') host.remove_prefix(1);
    while (!host.empty() && host.back() == ']') host.remove_suffix(1);
    return host;
}

}  // namespace vokari::providers::text
