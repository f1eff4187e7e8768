#pragma once
// Semantic Versioning 2.0.0 parsing and precedence.
#include <compare>
#include <optional>
#include <string_view>
#include <vector>

namespace vokari::api::detail {

struct SemVer {
    std::string_view major, minor, patch;      // digits, no leading zero
    std::vector<std::string_view> prerelease;  // empty when there is none
};

std::optional<SemVer> parse_semver(std::string_view text);
std::strong_ordering semver_precedence(const SemVer& a, const SemVer& b);

}  // namespace vokari::api::detail
