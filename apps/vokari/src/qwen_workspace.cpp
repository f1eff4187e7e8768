/*
 * Cuts stored text down to a lowercase workspace label by string checks alone. The trimmed text is
 * tried as a label first and otherwise taken apart as a URL: scheme, authority, user part, port,
 * domain. The first check that fails ends the attempt with no value.
 */
#include "qwen_workspace.hpp"

#include <algorithm>
#include <cctype>

namespace vokari::qwen_workspace {

namespace {

// DashScope's Beijing-region workspace endpoints are "<workspace>" followed by this.
constexpr std::string_view kWorkspaceDomain = ".cn-beijing.maas.aliyuncs.com";
static_assert(kWorkspaceDomain.size() == 29);

bool is_label(std::string_view s) {
    if (s.empty() || s.size() > 63 || s.front() == '-' || s.back() == '-') return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<std::string> normalize_workspace_id(std::string_view text) {
    std::string_view id = trim(text);
    if (is_label(id)) return std::string(id);

    // Text without a scheme is read as an https address, so a bare host takes the same path. A
    // bare id with capitals, such as "WS1", also comes here and fails at the domain check.
    std::string url = id.find("://") == std::string_view::npos ? "https://" + std::string(id) : std::string(id);
    auto sep = url.find("://");
    std::string scheme = lower(std::string_view(url).substr(0, sep));
    if (scheme != "https" && scheme != "wss") return std::nullopt;

    std::string_view rest = std::string_view(url).substr(sep + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
        // Only an empty user part, an "@" at the very start, is dropped and let through.
        if (at != 0) return std::nullopt;  // a user name or a password
        authority.remove_prefix(1);
    }
    // A bracketed IPv6 host holds colons that the port search below would misread.
    if (!authority.empty() && authority.front() == '[') return std::nullopt;
    std::string_view host = authority;
    if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        std::string_view port = authority.substr(colon + 1);
        if (!port.empty()) {
            // Five digits at most keep std::stoul within range; "00443" still counts as 443, and
            // an empty port is accepted.
            if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return std::nullopt;
            if (std::stoul(std::string(port)) != 443) return std::nullopt;
        }
    }
    std::string h = lower(host);
    if (h.size() <= kWorkspaceDomain.size() || !h.ends_with(kWorkspaceDomain)) return std::nullopt;
    std::string label = h.substr(0, h.size() - kWorkspaceDomain.size());
    // A label admits no dot, so "a.b" in front of the domain is refused.
    if (!is_label(label)) return std::nullopt;
    return label;
}

}  // namespace vokari::qwen_workspace
