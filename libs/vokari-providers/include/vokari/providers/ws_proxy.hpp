#pragma once
// Opening one websocket: route choice, the HTTP CONNECT tunnel, TLS and the upgrade.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "vokari/providers/connect_seams.hpp"
#include "vokari/providers/provider_error.hpp"
#include "vokari/providers/proxy_settings.hpp"
#include "vokari/providers/relay.hpp"
#include "vokari/providers/websocket.hpp"

namespace vokari::providers::ws_proxy {

// What a CONNECT request names, and the address the proxy settings are asked about.
struct ProxyTarget {
    std::string lookup;     // "https://host:443/"
    std::string authority;  // "host:443", IPv6 hosts in brackets
    bool https = false;
};

// A websocket address split into its parts.
struct WsUrl {
    std::string scheme;
    std::string host;  // as written, IPv6 in brackets
    std::optional<std::uint16_t> port;
    std::string target;  // path and query, "/" at least
    std::string host_header;  // host and port as written, without user information
};

// Fails with the request builder's texts ("URL error: ...", "HTTP format error: ...").
ProviderResult<WsUrl> parse_ws_url(std::string_view url);

ProviderResult<ProxyTarget> proxy_target(const WsUrl& url);

// Accepts a proxy's reply head to CONNECT (through the blank line) when its status line is
// "HTTP/1.0" or "HTTP/1.1" with a 2xx code; else "HTTP proxy refused CONNECT (status N)".
ProviderResult<void> check_connect_reply(std::string_view head);

// One tunnel attempt through an http proxy: stages "proxy_tcp" and "proxy_connect". The socket
// comes back with nothing read past the reply head.
boost::asio::awaitable<ProviderResult<boost::asio::ip::tcp::socket>> connect_via_http_proxy(
    ProxyAddress proxy, std::string authority, std::uint64_t connection);

// One connection attempt without the overall bound: request checks, route, TCP, TLS, upgrade.
boost::asio::awaitable<ProviderResult<UpgradedWebsocket>> connect_websocket(std::string url, HeaderList headers,
                                                                            std::optional<WebsocketSettings> settings,
                                                                            std::optional<TlsConfig> tls,
                                                                            CreationObserver observer,
                                                                            std::uint64_t connection,
                                                                            ConnectSeams seams = {});

}  // namespace vokari::providers::ws_proxy
