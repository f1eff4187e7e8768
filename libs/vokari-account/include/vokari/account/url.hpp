#pragma once
// The parts of the WHATWG URL Standard the account client needs: parsing absolute addresses of
// the special schemes, origins, joining a fixed path, and form-encoded query pairs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vokari::account {

struct Url {
    std::string scheme;    // lower case
    std::string username;  // as written (percent-encoded)
    std::string password;
    std::string host;      // lower case; IPv6 in brackets
    std::optional<std::uint16_t> port;  // none when it is the scheme's default
    std::string path;      // "/" at least for special schemes
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    bool special() const;
    std::uint16_t port_or_default() const;
    // "scheme://host[:port]", or "null" for an opaque origin.
    std::string origin() const;
    std::string serialize() const;
    // Path and query, as a request target.
    std::string target() const;
};

// An absolute URL; nothing when it does not parse. Only http, https, ws and wss get an authority
// here; other schemes parse as opaque (their origin is "null").
std::optional<Url> parse_url(std::string_view text);

// The base's scheme, host and port with `path` (absolute) as the new path; query and fragment
// dropped. Nothing when the base cannot take a path.
std::optional<Url> join_path(const Url& base, std::string_view path);

// application/x-www-form-urlencoded pairs ("+" is a blank, escapes decoded, empty parts skipped).
std::vector<std::pair<std::string, std::string>> form_pairs(std::string_view query);

// Whether the origin is one of the two official service origins.
bool is_official_origin(const Url& url);

}  // namespace vokari::account
