/*
 * Decides which proxy, if any, a request to a given host goes through. read_proxy_environment
 * collects the environment variables and fills gaps from the registry settings through
 * merge_proxy_settings. ProxyMatcher parses that result once, in its constructor, into proxy
 * addresses and a bypass list. proxy_for then only reads this state: it picks the address for the
 * target's scheme and drops it if the host matches a bypass entry.
 */
#include "vokari/providers/proxy_settings.hpp"

#include "text.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

#include <boost/asio/ip/address.hpp>
#include <openssl/evp.h>

#include "vokari/platform/fs.hpp"

namespace vokari::providers {

namespace {

using text::strip_brackets;

std::string lower(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// A percent sign without two hex digits after it is copied unchanged: "a%40b" gives "a@b", but
// "5%" and "%zz" stay as they are.
std::string percent_decode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::string base64(std::string_view bytes) {
    // Four characters for every started group of 3 bytes, plus one for the NUL that
    // EVP_EncodeBlock writes. For 5 bytes that is 4 * 2 + 1 = 9; the call returns 8, and the
    // resize cuts the NUL off.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// An IPv4 or IPv6 literal (IPv6 without brackets) as 4 or 16 bytes.
std::optional<std::vector<std::uint8_t>> parse_ip(std::string_view text) {
    boost::system::error_code ec;
    auto a = boost::asio::ip::make_address(std::string(text), ec);
    if (ec) return std::nullopt;
    if (a.is_v4()) {
        auto b = a.to_v4().to_bytes();
        return std::vector<std::uint8_t>(b.begin(), b.end());
    }
    auto b = a.to_v6().to_bytes();
    return std::vector<std::uint8_t>(b.begin(), b.end());
}


// An empty variable counts as unset, so the second name is still tried.
std::optional<std::string> env_value(const char* upper, const char* lower_name) {
    for (const char* name : {upper, lower_name}) {
        if (auto v = platform::env_var(name); v && !v->empty()) return v;
    }
    return std::nullopt;
}

}  // namespace

// Leaves basic_auth out, so the credentials split off by the parser do not show up here. An IPv6
// host still has its brackets, which keeps the port apart from the address.
std::string ProxyAddress::display() const {
    std::string out = scheme + "://" + host;
    if (port) out += ":" + std::to_string(*port);
    return out;
}

// Works from the outside in: scheme, then authority, then user info, then host and port.
// "proxy.local:8080" has no scheme and becomes http with host proxy.local and port 8080. An
// unknown scheme, an empty host or a bad port refuses the whole value.
std::optional<ProxyAddress> parse_proxy_address(std::string_view value) {
    value = trim(value);
    if (value.empty()) return std::nullopt;
    ProxyAddress p;
    std::string_view rest = value;
    if (auto pos = value.find("://"); pos != std::string_view::npos) {
        p.scheme = lower(value.substr(0, pos));
        rest = value.substr(pos + 3);
    } else {
        p.scheme = "http";
    }
    static constexpr std::array kSchemes{"http", "https", "socks4", "socks4a", "socks5", "socks5h"};
    if (std::find(kSchemes.begin(), kSchemes.end(), p.scheme) == kSchemes.end()) return std::nullopt;
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // The last @ ends the user info, so a password may hold a raw @: "u:p@x@host" splits into
    // "u:p@x" and "host".
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
        std::string_view userinfo = authority.substr(0, at);
        authority = authority.substr(at + 1);
        // User info on a socks address is cut off and not kept.
        if (p.scheme == "http" || p.scheme == "https") {
            auto colon = userinfo.find(':');
            // Split at the first colon before decoding, so an encoded %3A in the user name is not
            // taken for the separator. Without a colon, substr takes all of the user info and the
            // password is empty.
            std::string user = percent_decode(userinfo.substr(0, colon));
            std::string pass = colon == std::string_view::npos ? "" : percent_decode(userinfo.substr(colon + 1));
            p.basic_auth = "Basic " + base64(user + ":" + pass);
        }
    }
    std::string_view port_text;
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // The brackets stay in the host, so colons inside an IPv6 address are not read as a port
        // separator.
        p.host = std::string(authority.substr(0, close + 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port_text = after.substr(1);
        }
    } else {
        auto colon = authority.rfind(':');
        p.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) port_text = authority.substr(colon + 1);
    }
    if (p.host.empty() || p.host == "[]") return std::nullopt;
    // A trailing colon with nothing after it, as in "host:", means no port. The limit of 5 digits
    // keeps std::stoul in range before the check against 65535.
    if (!port_text.empty()) {
        if (port_text.size() > 5 || !std::all_of(port_text.begin(), port_text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        unsigned long port = std::stoul(std::string(port_text));
        if (port > 65535) return std::nullopt;
        p.port = static_cast<std::uint16_t>(port);
    }
    return p;
}

std::string registry_bypass_list(std::string_view proxy_override) {
    std::string joined;
    std::size_t start = 0;
    bool first = true;
    while (start <= proxy_override.size()) {
        auto end = proxy_override.find(';', start);
        if (end == std::string_view::npos) end = proxy_override.size();
        if (!first) joined += ',';
        joined += proxy_override.substr(start, end - start);
        first = false;
        start = end + 1;
    }
    std::string out;
    for (std::size_t i = 0; i < joined.size(); ++i) {
        if (joined[i] == '*' && i + 1 < joined.size() && joined[i + 1] == '.') {
            // Together with the loop's own increment this skips both the star and the dot.
            ++i;
            continue;
        }
        out.push_back(joined[i]);
    }
    return out;
}

// Values from the environment win; the registry fills only what is unset. It sets http and https
// even if all is present, and proxy_for tries those two before all. The bypass list is filled
// separately, so it can also apply to a proxy named by the environment.
ProxyEnvironment merge_proxy_settings(ProxyEnvironment env, const std::optional<RegistryProxySettings>& registry) {
    if (!registry || registry->proxy_enable == 0) return env;
    if (registry->proxy_server && !registry->proxy_server->empty()) {
        if (!env.http) env.http = registry->proxy_server;
        if (!env.https) env.https = registry->proxy_server;
    }
    if (!env.no_proxy && registry->proxy_override && !registry->proxy_override->empty())
        env.no_proxy = registry_bypass_list(*registry->proxy_override);
    return env;
}

std::optional<RegistryProxySettings> read_registry_proxy_settings() { return platform::read_internet_proxy_settings(); }

ProxyEnvironment read_proxy_environment(const RegistrySource& registry_source) {
    ProxyEnvironment env;
    env.http = env_value("HTTP_PROXY", "http_proxy");
    env.https = env_value("HTTPS_PROXY", "https_proxy");
    env.all = env_value("ALL_PROXY", "all_proxy");
    env.no_proxy = env_value("NO_PROXY", "no_proxy");
    env.request_method = platform::env_var("REQUEST_METHOD").has_value();
    return merge_proxy_settings(std::move(env), registry_source());
}

// An address that fails to parse leaves its member empty, just as if it were unset, so proxy_for
// falls back to all_.
ProxyMatcher::ProxyMatcher(const ProxyEnvironment& env) : request_method_(env.request_method) {
    if (env.http) http_ = parse_proxy_address(*env.http);
    if (env.https) https_ = parse_proxy_address(*env.https);
    if (env.all) all_ = parse_proxy_address(*env.all);
    if (!env.no_proxy) return;
    std::string_view list = *env.no_proxy;
    std::size_t start = 0;
    // Using <= with start = end + 1 ends the loop after the last entry, even if the list is empty
    // or ends in a comma; the empty entries are skipped.
    while (start <= list.size()) {
        auto end = list.find(',', start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view entry = trim(list.substr(start, end - start));
        start = end + 1;
        if (entry.empty()) continue;
        if (entry == "*") {
            bypass_all_ = true;
            continue;
        }
        Entry e;
        std::string_view addr = entry;
        std::optional<unsigned> prefix;
        if (auto slash = entry.find('/'); slash != std::string_view::npos) {
            addr = entry.substr(0, slash);
            std::string_view p = entry.substr(slash + 1);
            // At most three digits, so std::stoul cannot overflow; a value such as 999 is dropped
            // later by the check against the address size.
            if (!p.empty() && p.size() <= 3 && std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; }))
                prefix = static_cast<unsigned>(std::stoul(std::string(p)));
            else
                continue;
        }
        if (auto ip = parse_ip(strip_brackets(addr))) {
            e.is_net = true;
            // A bare address gets the full length, 32 or 128 bits, and so matches only itself.
            e.prefix = prefix.value_or(static_cast<unsigned>(ip->size() * 8));
            if (e.prefix > ip->size() * 8) continue;
            e.addr = std::move(*ip);
        } else if (prefix) {
            continue;
        } else {
            e.name = lower(entry);
        }
        bypass_.push_back(std::move(e));
    }
}

// An address is compared only with network entries and a name only with name entries; no name is
// resolved here.
bool ProxyMatcher::bypassed(std::string_view host_in) const {
    if (bypass_all_) return true;
    std::string_view host = strip_brackets(host_in);
    if (auto ip = parse_ip(host)) {
        for (const auto& e : bypass_) {
            if (!e.is_net || e.addr.size() != ip->size()) continue;
            unsigned bits = e.prefix;
            bool match = true;
            // Compares the prefix byte by byte. For /20 the masks are 0xFF, 0xFF and 0xF0, and the
            // fourth byte is not looked at. A prefix of 0 skips the loop and matches every address
            // of the same size.
            for (std::size_t i = 0; i < ip->size() && bits > 0; ++i) {
                unsigned take = std::min(bits, 8u);
                auto mask = static_cast<std::uint8_t>(0xFF << (8 - take));
                if (((*ip)[i] & mask) != (e.addr[i] & mask)) {
                    match = false;
                    break;
                }
                bits -= take;
            }
            if (match) return true;
        }
        return false;
    }
    std::string h = lower(host);
    for (const auto& e : bypass_) {
        if (e.is_net) continue;
        std::string_view name = e.name;
        if (h == name) return true;
        // A leading dot matches the domain itself as well as its subdomains: ".example.com" covers
        // "example.com" and "a.example.com".
        if (!name.empty() && name.front() == '.') {
            if (h == name.substr(1)) return true;
            // Without a leading dot, the character before the suffix must be a dot: "example.com"
            // matches "a.example.com" but not "myexample.com". The size test comes first, so the
            // index cannot fall below zero.
            if (h.size() > name.size() && std::string_view(h).substr(h.size() - name.size()) == name) return true;
        } else if (h.size() > name.size() && std::string_view(h).substr(h.size() - name.size()) == name &&
                   h[h.size() - name.size() - 1] == '.') {
            return true;
        }
    }
    return false;
}

std::optional<ProxyAddress> ProxyMatcher::proxy_for(bool https_target, std::string_view host) const {
    // CGI sets REQUEST_METHOD and passes a request's Proxy header on as HTTP_PROXY, so that
    // variable may come from a client. No proxy is used then, whatever its source.
    if (request_method_) return std::nullopt;
    const auto& specific = https_target ? https_ : http_;
    // all_ serves only when the scheme has no address of its own.
    std::optional<ProxyAddress> chosen = specific ? specific : all_;
    if (!chosen) return std::nullopt;
    if (bypassed(host)) return std::nullopt;
    return chosen;
}

}  // namespace vokari::providers
