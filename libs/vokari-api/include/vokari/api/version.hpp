#pragma once
// This client's release, the version headers, release ordering and update-notice checks.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vokari::api {

struct Release {
    std::string version;
    std::uint64_t build = 0;
    bool operator==(const Release&) const = default;
};

// A client-update notice, as far as the validity check reads it.
struct Notice {
    std::string id;
    Release latest;
    std::string title;
    std::string message;
    std::string download_url;
    bool required = false;
    bool operator==(const Notice&) const = default;
};

enum class VersionOrder : std::uint8_t { Less, Equal, Greater, NotComparable };

// Ordered (name, value) pairs; names are lower-case ASCII.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::string_view kClientVersionHeader = "x-vokari-client-version";
inline constexpr std::string_view kClientBuildHeader = "x-vokari-client-build";

// This client's release: version "0.1.8" and the build number of this build.
Release client_version();
// "0.1.8 (2026102801)", as the window shows it.
std::string client_version_text();
// Exactly two pairs: the version header, then the build header.
HeaderList client_version_headers();

// How a stands to b: semantic-version precedence, then the build numbers.
VersionOrder compare_versions(const Release& a, const Release& b);

// Whether a client-update notice may be shown.
bool is_valid_release(const Notice& notice);

// Whether `url` is an https address on an official web host, port 443, without credentials.
bool is_official_download_url(std::string_view url);

// The official https origin of a region ("cn-shanghai-1", "sg-1"), without a trailing slash.
std::optional<std::string_view> official_region_origin(std::string_view region);
// The official service origin of a region, where the account service of that region answers.
std::optional<std::string_view> official_service_origin(std::string_view region);
// The two official web hosts, mainland first.
std::pair<std::string_view, std::string_view> official_web_hosts();

}  // namespace vokari::api
