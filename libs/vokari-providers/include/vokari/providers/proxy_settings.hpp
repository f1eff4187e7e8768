#pragma once
// The system proxy settings: the proxy environment variables and, on Windows, the current
// user's Internet settings. Read afresh for every connection attempt.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vokari/platform/internet_settings.hpp"

namespace vokari::providers {

// The values of the current user's Internet settings that matter here.
using RegistryProxySettings = platform::InternetProxySettings;

// What the matcher is built from.
struct ProxyEnvironment {
    std::optional<std::string> http;
    std::optional<std::string> https;
    std::optional<std::string> all;
    std::optional<std::string> no_proxy;
    bool request_method = false;  // REQUEST_METHOD is set: no proxy at all
};

// A proxy address from the settings. Only the scheme http can carry a CONNECT tunnel.
struct ProxyAddress {
    std::string scheme;  // http, https, socks4, socks4a, socks5, socks5h
    std::string host;    // as written, IPv6 in brackets
    std::optional<std::uint16_t> port;
    std::optional<std::string> basic_auth;  // "Basic " + Base64(user:password)
    // scheme://host[:port], never with the credentials: safe for logs and error texts.
    std::string display() const;
};

// Parses one proxy variable's value; nothing when it is unusable.
std::optional<ProxyAddress> parse_proxy_address(std::string_view value);

// "ProxyOverride" as a NO_PROXY list: entries joined with commas, every "*." removed.
std::string registry_bypass_list(std::string_view proxy_override);

// The Windows Internet settings of the current user; nothing on other systems.
std::optional<RegistryProxySettings> read_registry_proxy_settings();

// Where the Internet settings are read from: read_registry_proxy_settings unless replaced.
using RegistrySource = std::function<std::optional<RegistryProxySettings>()>;

// The environment variables (upper case before lower case), with the registry filling what the
// environment leaves empty.
ProxyEnvironment read_proxy_environment(const RegistrySource& registry = read_registry_proxy_settings);
ProxyEnvironment merge_proxy_settings(ProxyEnvironment env, const std::optional<RegistryProxySettings>& registry);

class ProxyMatcher {
public:
    explicit ProxyMatcher(const ProxyEnvironment& env);
    // The proxy for a target: https targets (wss) use HTTPS_PROXY, http targets (ws) HTTP_PROXY,
    // each falling back to ALL_PROXY; bypassed targets get none.
    std::optional<ProxyAddress> proxy_for(bool https_target, std::string_view host) const;
    bool bypassed(std::string_view host) const;

private:
    struct Entry {
        bool is_net = false;
        std::vector<std::uint8_t> addr;  // 4 or 16 bytes
        unsigned prefix = 0;
        std::string name;  // lower case
    };
    std::optional<ProxyAddress> http_, https_, all_;
    bool request_method_ = false;
    bool bypass_all_ = false;
    std::vector<Entry> bypass_;
};

}  // namespace vokari::providers
