#pragma once
// Internal: the TLS and websocket upgrade step, shared by the direct and the tunnel route.
#include <cstdint>
#include <optional>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "vokari/providers/connect_seams.hpp"
#include "vokari/providers/provider_error.hpp"
#include "vokari/providers/relay.hpp"
#include "vokari/providers/websocket.hpp"
#include "vokari/providers/ws_proxy.hpp"

namespace vokari::providers::ws_proxy {

// Stages "tls" + "websocket_upgrade" (wss with a TLS configuration), "tls_websocket_combined"
// (wss with the system store) or "websocket_upgrade" (ws). The connection is closed at
// `close_at` if the stages are not through by then, so that a peer that keeps them going a byte
// at a time cannot hold the attempt past its bound.
boost::asio::awaitable<ProviderResult<UpgradedWebsocket>> tls_websocket_upgrade(
    boost::asio::ip::tcp::socket stream, std::optional<TlsConfig> tls, WsUrl url, HeaderList headers,
    std::optional<WebsocketSettings> settings, bool managed, CreationObserver observer, std::uint64_t connection,
    ConnectSeams seams, std::chrono::steady_clock::time_point close_at);

// The system store, read afresh, with what a test build adds.
inline TlsConfig system_roots_for([[maybe_unused]] const ConnectSeams& seams) {
#ifdef VOKARI_TEST_SEAMS
    return TlsConfig::system_roots(seams.extra_roots_pem);
#else
    return TlsConfig::system_roots();
#endif
}

// True once the running coroutine has been asked to stop: a stage then stays "incomplete".
boost::asio::awaitable<bool> abandoned();

}  // namespace vokari::providers::ws_proxy

namespace vokari::providers::runtime {
// The roots set with set_builtin_roots, if any.
std::optional<TlsConfig> builtin_roots();
}  // namespace vokari::providers::runtime
