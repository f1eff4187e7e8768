#include "vokari/api/version.hpp"

#include <algorithm>

#include "semver.hpp"
#include "vokari/core/utf8.hpp"

#ifndef VOKARI_CLIENT_BUILD
#error "VOKARI_CLIENT_BUILD must be defined by the build"
#endif

namespace vokari::api {
namespace {

constexpr std::string_view kClientVersion = "0.1.8";
constexpr std::uint64_t kClientBuild = VOKARI_CLIENT_BUILD;
static_assert(kClientBuild > 0, "the client build number is a positive decimal number");

constexpr std::size_t kMaxVersionBytes = 64;
constexpr std::size_t kMaxNoticeIdBytes = 96;
constexpr std::size_t kMaxTitleChars = 160;
constexpr std::size_t kMaxMessageChars = 6000;

bool is_notice_id_byte(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' ||
           c == '_';
}

bool has_visible_char(const std::u32string& text) {
    return std::any_of(text.begin(), text.end(), [](char32_t cp) { return !utf8::is_white_space(cp); });
}

bool is_valid_title(std::string_view title) {
    auto text = utf8::decode(title);
    if (!text || text->size() > kMaxTitleChars || !has_visible_char(*text)) return false;
    return std::none_of(text->begin(), text->end(), utf8::is_control);
}

bool is_valid_message(std::string_view message) {
    auto text = utf8::decode(message);
    if (!text || text->size() > kMaxMessageChars || !has_visible_char(*text)) return false;
    return std::find(text->begin(), text->end(), U'\0') == text->end();
}

}  // namespace

Release client_version() { return Release{std::string(kClientVersion), kClientBuild}; }

std::string client_version_text() { return std::string(kClientVersion) + " (" + std::to_string(kClientBuild) + ")"; }

HeaderList client_version_headers() {
    HeaderList headers;
    headers.reserve(2);
    headers.emplace_back(kClientVersionHeader, kClientVersion);
    headers.emplace_back(kClientBuildHeader, std::to_string(kClientBuild));
    return headers;
}

VersionOrder compare_versions(const Release& a, const Release& b) {
    if (a.version.size() > kMaxVersionBytes || b.version.size() > kMaxVersionBytes) return VersionOrder::NotComparable;
    auto va = detail::parse_semver(a.version);
    auto vb = detail::parse_semver(b.version);
    if (!va || !vb) return VersionOrder::NotComparable;
    std::strong_ordering order = detail::semver_precedence(*va, *vb);
    // Build metadata is ignored; the numeric build number breaks a tie.
    if (order == 0) order = a.build <=> b.build;
    if (order < 0) return VersionOrder::Less;
    if (order > 0) return VersionOrder::Greater;
    return VersionOrder::Equal;
}

bool is_valid_release(const Notice& notice) {
    if (notice.id.empty() || notice.id.size() > kMaxNoticeIdBytes ||
        !std::all_of(notice.id.begin(), notice.id.end(), is_notice_id_byte)) {
        return false;
    }
    if (compare_versions(notice.latest, notice.latest) == VersionOrder::NotComparable) return false;
    if (!is_valid_title(notice.title)) return false;
    if (!is_valid_message(notice.message)) return false;
    return is_official_download_url(notice.download_url);
}

}  // namespace vokari::api
