/*
 * Reduces a Qwen workspace, given as a bare id or as the address of its host, to one lower-case
 * DNS label. normalize_workspace_id accepts a bare label at once; other text is parsed by
 * read_authority and must be the workspace domain with a single label in front. Whatever does not
 * fit gives nullopt, and the caller decides what to do with the original text.
 */
#include <string>

#include "vokari/core/utf8.hpp"
#include "vokari/providers/provider_hosts.hpp"
#include "vokari/providers/qwen/qwen_protocol.hpp"

namespace vokari::providers::qwen {
namespace {

// The two flags are set for non-empty parts only. port is absent both when no port is given and
// when nothing follows the colon.
struct Authority {
    std::string scheme;
    bool has_user = false;
    bool has_password = false;
    std::string host;
    std::optional<std::string> port;
};

bool is_scheme_char(char c, bool first) {
    bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) return alpha;
    return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Reads the scheme and the authority of an absolute address, with the host lower-cased as a web
// address parser leaves it. Only plain ASCII host names are taken; anything odd gives nothing.
std::optional<Authority> read_authority(std::string_view url) {
    std::size_t colon = url.find(':');
    if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
    Authority a;
    for (std::size_t i = 0; i < colon; ++i) {
        if (!is_scheme_char(url[i], i == 0)) return std::nullopt;
        a.scheme += lower(url[i]);
    }
    std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return std::nullopt;
    rest.remove_prefix(2);
    // A backslash ends the authority as a slash does, which is how web address parsers treat it
    // for https.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
    // The last @ divides user info from host, so in "a@b@host" the host is what follows the second
    // one.
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        std::string_view userinfo = authority.substr(0, at);
        std::size_t sep = userinfo.find(':');
        a.has_user = !userinfo.substr(0, sep).empty();
        a.has_password = sep != std::string_view::npos && sep + 1 < userinfo.size();
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    if (std::size_t c = authority.rfind(':'); c != std::string_view::npos) {
        host = authority.substr(0, c);
        std::string_view port = authority.substr(c + 1);
        if (!port.empty()) {
            // Five digits at most keep value below 100000, so it cannot overflow. Rewriting the
            // number drops leading zeros: "00443" becomes "443".
            if (port.size() > 5) return std::nullopt;
            unsigned value = 0;
            for (char ch : port) {
                if (ch < '0' || ch > '9') return std::nullopt;
                value = value * 10 + static_cast<unsigned>(ch - '0');
            }
            if (value > 65535) return std::nullopt;
            a.port = std::to_string(value);
        }
    }
    if (host.empty()) return std::nullopt;
    // Brackets are not in the set, so IPv6 literals are refused.
    for (char ch : host) {
        bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
                  ch == '.' || ch == '_';
        if (!ok) return std::nullopt;
        a.host += lower(ch);
    }
    return a;
}

}  // namespace

// Upper case is refused here. A bare "Abc" therefore goes on to the address path, where it fails
// for lack of the domain.
bool is_dns_label(std::string_view text) {
    if (text.empty() || text.size() > 63 || text.front() == '-' || text.back() == '-') return false;
    for (char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    }
    return true;
}

std::optional<std::string> normalize_workspace_id(std::string_view text) {
    std::string_view trimmed = utf8::trim_white_space(text);
    if (is_dns_label(trimmed)) return std::string(trimmed);
    std::string url = trimmed.find("://") != std::string_view::npos ? std::string(trimmed)
                                                                      : "https://" + std::string(trimmed);
    auto a = read_authority(url);
    if (!a || (a->scheme != "https" && a->scheme != "wss")) return std::nullopt;
    if (a->has_user || a->has_password) return std::nullopt;
    if (a->port && *a->port != "443") return std::nullopt;
    std::string_view host = a->host;
    std::string_view domain = hosts::kQwenBeijingWorkspaceDomain;
    // The length test demands at least one character before the domain and keeps the subtraction
    // from wrapping below zero.
    if (host.size() <= domain.size() || host.substr(host.size() - domain.size()) != domain) return std::nullopt;
    std::string_view label = host.substr(0, host.size() - domain.size());
    // A dot is not a label character, so a host with two labels before the domain is refused.
    if (!is_dns_label(label)) return std::nullopt;
    return std::string(label);
}

}  // namespace vokari::providers::qwen
