/*
 * Decides whether a download link points at one of two hosts fixed at build time, and maps region
 * names to fixed origins. A link is checked in stages: length and control characters first, then
 * the authority is parsed, then host and port are compared exactly. The parser relies on control
 * characters having been refused already, so that check has to stay ahead of it. Path, query and
 * fragment play no part in the decision.
 */
#include <algorithm>
#include <optional>
#include <string>

#include "vokari/api/version.hpp"
#include "vokari/core/utf8.hpp"

#if !defined(VOKARI_OFFICIAL_ORIGIN_CN) || !defined(VOKARI_OFFICIAL_ORIGIN_SG) || !defined(VOKARI_REGIONAL_ORIGIN_CN)
#error "the official origins must be defined by the build"
#endif

namespace vokari::api {
namespace {

// The hosts cut from this origin and the next are compared with a host that is already lower-cased
// and separated from its port. An upper-case letter, a port or a trailing slash in the build value
// would therefore stop links from matching.
constexpr std::string_view kOriginCn = VOKARI_OFFICIAL_ORIGIN_CN;
constexpr std::string_view kOriginSg = VOKARI_OFFICIAL_ORIGIN_SG;
constexpr std::string_view kRegionalOriginCn = VOKARI_REGIONAL_ORIGIN_CN;
constexpr std::string_view kHttpsPrefix = "https://";
// official_web_hosts drops the first eight characters without looking at them, which is only
// correct while this assertion holds.
static_assert(kOriginCn.starts_with(kHttpsPrefix) && kOriginSg.starts_with(kHttpsPrefix) &&
                  kRegionalOriginCn.starts_with(kHttpsPrefix),
              "official origins are https origins");

constexpr std::size_t kMaxUrlBytes = 2048;

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (is_ascii_digit(c)) return c - '0';
    c = ascii_lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Decodes in a single pass: "%41" becomes "A", while "%2541" becomes "%41" and is not decoded
// again. A '%' that is not followed by two hex digits is copied as it stands.
std::string percent_decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = hex_value(s[i + 1]);
            int lo = hex_value(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// The parts of an absolute https URL that decide whether it is official, parsed the way the
// WHATWG URL Standard parses special URLs. nullopt when parsing fails or the scheme is not https.
struct HttpsAuthority {
    bool has_credentials = false;
    std::string host;  // percent-decoded, ASCII lower case
    bool host_is_plain_ascii = true;
    std::uint32_t port = 443;
};

std::optional<HttpsAuthority> parse_https_authority(std::string_view url) {
    // Leading and trailing C0 controls and spaces are stripped; controls never reach here.
    while (!url.empty() && url.front() == ' ') url.remove_prefix(1);
    while (!url.empty() && url.back() == ' ') url.remove_suffix(1);

    std::size_t colon = url.find(':');
    if (url.empty() || !is_ascii_alpha(url[0]) || colon == std::string_view::npos) return std::nullopt;
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
        scheme.push_back(ascii_lower(c));
    }
    if (scheme != "https") return std::nullopt;
    std::string_view rest = url.substr(colon + 1);
    // A special scheme skips any run of slashes and backslashes before the authority.
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
    // Backslash ends the authority just as a slash does, so "host\@other" yields "host" and not
    // "other". With no delimiter at all, end is npos and substr keeps everything.
    std::size_t end = rest.find_first_of("/\\?#");
    std::string_view authority = rest.substr(0, end);

    HttpsAuthority out;
    // The last '@' separates credentials from host: in "a@b@host" the host is "host". Searching
    // from the front would leave "b@host".
    std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        std::string_view credentials = authority.substr(0, at);
        // Only "" and ":" leave both user name and password empty.
        out.has_credentials = !(credentials.empty() || credentials == ":");
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    // Colons inside a literal such as "[::1]:443" belong to the address, so only one outside the
    // brackets may start the port.
    bool inside_brackets = false;
    for (std::size_t i = 0; i < authority.size(); ++i) {
        char c = authority[i];
        if (c == '[') inside_brackets = true;
        if (c == ']') inside_brackets = false;
        if (c == ':' && !inside_brackets) {
            host = authority.substr(0, i);
            port = authority.substr(i + 1);
            break;
        }
    }
    if (host.empty()) return std::nullopt;
    if (!port.empty()) {
        std::uint32_t value = 0;
        for (char c : port) {
            if (!is_ascii_digit(c)) return std::nullopt;
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
            // Testing after each digit keeps value at 655359 or less before it is refused, so a
            // long run of digits cannot wrap around to an accepted port.
            if (value > 65535) return std::nullopt;
        }
        out.port = value;
    }
    if (host.front() == '[') {
        // An IPv6 literal is never an official host.
        out.host_is_plain_ascii = false;
        return out;
    }
    std::string decoded = percent_decode(host);
    for (char& c : decoded) {
        // Non-ASCII hosts would need IDNA mapping; none of them is taken as official.
        if (static_cast<unsigned char>(c) >= 0x80) out.host_is_plain_ascii = false;
        c = ascii_lower(c);
    }
    out.host = std::move(decoded);
    return out;
}

bool has_control_char(std::string_view text) {
    auto scalars = utf8::decode(text);
    if (!scalars) return true;  // not text at all
    return std::any_of(scalars->begin(), scalars->end(), utf8::is_control);
}

}  // namespace

std::pair<std::string_view, std::string_view> official_web_hosts() {
    return {kOriginCn.substr(kHttpsPrefix.size()), kOriginSg.substr(kHttpsPrefix.size())};
}

bool is_official_download_url(std::string_view url) {
    // The length test comes first and bounds the decoding work. URL parsers following the standard
    // drop tabs and newlines inside a URL; refusing them here means the parser below can ignore
    // that step.
    if (url.size() > kMaxUrlBytes || has_control_char(url)) return false;
    auto authority = parse_https_authority(url);
    if (!authority || authority->has_credentials || authority->port != 443 || !authority->host_is_plain_ascii) {
        return false;
    }
    auto [cn, sg] = official_web_hosts();
    return authority->host == cn || authority->host == sg;
}

// Differs from official_service_origin only for "cn-shanghai-1", which has its own regional origin
// here. Names must match exactly, so "SG-1" gives nullopt.
std::optional<std::string_view> official_region_origin(std::string_view region) {
    if (region == "cn-shanghai-1") return kRegionalOriginCn;
    if (region == "sg-1") return kOriginSg;
    return std::nullopt;
}

std::optional<std::string_view> official_service_origin(std::string_view region) {
    if (region == "cn-shanghai-1") return kOriginCn;
    if (region == "sg-1") return kOriginSg;
    return std::nullopt;
}

}  // namespace vokari::api
