#include "vokari/account/url.hpp"

#include <algorithm>

#include "vokari/api/version.hpp"

namespace vokari::account {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
int hex(char c) {
    if (is_digit(c)) return c - '0';
    c = lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    return std::nullopt;
}

std::string percent_decode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Bytes that the path, query and fragment encode sets of the standard escape.
void encode_into(std::string& out, std::string_view part, std::string_view extra) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char ch : part) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F || ch == '"' || ch == '<' || ch == '>' || extra.find(ch) != std::string_view::npos) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
}

bool forbidden_host_char(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7F || std::string_view("#%/:<>?@[\\]^|").find(c) != std::string_view::npos;
}

// Dot segments resolved, backslashes taken as slashes (special schemes).
std::string normalize_path(std::string_view raw) {
    std::vector<std::string> segments;
    std::string current;
    auto flush = [&](bool last) {
        std::string lowered;
        for (char c : current) lowered += lower(c);
        if (lowered == ".." || lowered == ".%2e" || lowered == "%2e." || lowered == "%2e%2e") {
            if (!segments.empty()) segments.pop_back();
            if (last) segments.emplace_back();
        } else if (lowered == "." || lowered == "%2e") {
            if (last) segments.emplace_back();
        } else {
            std::string encoded;
            encode_into(encoded, current, "`{}#?");
            segments.push_back(std::move(encoded));
        }
        current.clear();
    };
    std::string_view rest = raw;
    if (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
    for (char c : rest) {
        if (c == '/' || c == '\\') {
            flush(false);
        } else {
            current += c;
        }
    }
    flush(true);
    std::string out;
    for (const auto& s : segments) out += "/" + s;
    return out.empty() ? "/" : out;
}

}  // namespace

bool Url::special() const { return default_port(scheme).has_value(); }

std::uint16_t Url::port_or_default() const { return port ? *port : default_port(scheme).value_or(0); }

std::string Url::origin() const {
    if (!special()) return "null";
    std::string out = scheme + "://" + host;
    if (port) out += ":" + std::to_string(*port);
    return out;
}

std::string Url::target() const {
    std::string out = path.empty() ? "/" : path;
    if (query) out += "?" + *query;
    return out;
}

std::string Url::serialize() const {
    std::string out = scheme + ":";
    if (special()) {
        out += "//";
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) out += ":" + password;
            out += "@";
        }
        out += host;
        if (port) out += ":" + std::to_string(*port);
    }
    out += path;
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

std::optional<Url> parse_url(std::string_view text) {
    // Leading and trailing C0 controls and spaces go; tabs and newlines anywhere go.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
    std::string input;
    for (char c : text)
        if (c != '\t' && c != '\n' && c != '\r') input += c;
    const std::size_t colon = input.find(':');
    if (input.empty() || !is_alpha(input[0]) || colon == std::string::npos) return std::nullopt;
    Url url;
    for (char c : std::string_view(input).substr(0, colon)) {
        if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
        url.scheme += lower(c);
    }
    std::string_view rest = std::string_view(input).substr(colon + 1);
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        std::string frag;
        encode_into(frag, rest.substr(hash + 1), "`");
        url.fragment = std::move(frag);
        rest = rest.substr(0, hash);
    }
    if (!url.special()) {
        // Opaque: kept as written.
        auto q = rest.find('?');
        url.path = std::string(rest.substr(0, q));
        if (q != std::string_view::npos) url.query = std::string(rest.substr(q + 1));
        return url;
    }
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
    const std::size_t end = rest.find_first_of("/\\?");
    std::string_view authority = rest.substr(0, end);
    std::string_view tail = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
        std::string_view cred = authority.substr(0, at);
        auto c = cred.find(':');
        encode_into(url.username, cred.substr(0, c), "`{}#?/:;=@[\\]^|");
        if (c != std::string_view::npos) encode_into(url.password, cred.substr(c + 1), "`{}#?/:;=@[\\]^|");
        authority = authority.substr(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        auto after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
        for (char c : host.substr(1, host.size() - 2))
            if (!(hex(c) >= 0 || c == ':' || c == '.')) return std::nullopt;
        for (char c : host) url.host += lower(c);
    } else {
        if (auto c = authority.find(':'); c != std::string_view::npos) {
            host = authority.substr(0, c);
            port = authority.substr(c + 1);
        }
        const std::string decoded = percent_decode(host);
        if (decoded.empty()) return std::nullopt;
        for (char c : decoded) {
            if (forbidden_host_char(c) || static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
            url.host += lower(c);
        }
    }
    if (!port.empty()) {
        std::uint32_t value = 0;
        for (char c : port) {
            if (!is_digit(c)) return std::nullopt;
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
            if (value > 65535) return std::nullopt;
        }
        if (value != *default_port(url.scheme)) url.port = static_cast<std::uint16_t>(value);
    }
    std::string_view path = tail;
    if (auto q = tail.find('?'); q != std::string_view::npos) {
        path = tail.substr(0, q);
        std::string query;
        encode_into(query, tail.substr(q + 1), "'#");
        url.query = std::move(query);
    }
    url.path = normalize_path(path);
    return url;
}

std::optional<Url> join_path(const Url& base, std::string_view path) {
    if (!base.special() || path.empty() || path.front() != '/') return std::nullopt;
    Url out = base;
    out.path = normalize_path(path);
    out.query.reset();
    out.fragment.reset();
    return out;
}

std::vector<std::pair<std::string, std::string>> form_pairs(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> out;
    auto decode = [](std::string_view s) {
        std::string plus;
        for (char c : s) plus += c == '+' ? ' ' : c;
        return percent_decode(plus);
    };
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view pair_text = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair_text.empty()) continue;
        auto eq = pair_text.find('=');
        out.emplace_back(decode(pair_text.substr(0, eq)),
                         eq == std::string_view::npos ? std::string{} : decode(pair_text.substr(eq + 1)));
    }
    return out;
}

bool is_official_origin(const Url& url) {
    const std::string origin = url.origin();
    for (std::string_view region : {"cn-shanghai-1", "sg-1"}) {
        if (auto official = api::official_service_origin(region); official && *official == origin) return true;
    }
    return false;
}

}  // namespace vokari::account
