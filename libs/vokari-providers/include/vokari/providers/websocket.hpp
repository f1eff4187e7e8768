#pragma once
// An open websocket (over TLS or plain TCP) behind a small coroutine interface, so that code using
// it never includes Beast. All of its operations run on the connection's own strand.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/system/error_code.hpp>

namespace vokari::providers {

struct CloseFrame {
    std::uint16_t code = 0;
    std::string reason;
    bool operator==(const CloseFrame&) const = default;
};

// One item from the receiving side of a websocket.
struct WsItem {
    enum class Kind : std::uint8_t {
        Text,    // data holds the text
        Binary,  // data holds the bytes
        Close,   // close holds the frame; none when the peer closed without a code
        Error,   // error holds the client's description
        End,     // the stream ended without a close handshake
    };
    Kind kind = Kind::End;
    std::string data;
    std::optional<CloseFrame> close;
    std::string error;
    // Error: what the service sent broke the WebSocket protocol or our size limit; no fault of
    // the network.
    bool malformed = false;
};

// Protocol limits of one websocket; the defaults serve the provider sessions.
struct WebsocketSettings {
    std::size_t max_message_size = 64u << 20;
    std::size_t max_frame_size = 16u << 20;
    std::size_t read_buffer_size = 128u << 10;
    std::size_t write_buffer_size = 128u << 10;
    std::optional<std::size_t> max_write_buffer_size;  // none: unlimited
    bool accept_unmasked_frames = false;
};

// A TLS client configuration: which roots to trust. Peer and host-name checks are always on,
// and only TLS 1.2 and 1.3 are offered.
class TlsConfig {
public:
    // The system store (OpenSSL's default verify paths, honouring SSL_CERT_FILE / SSL_CERT_DIR).
    static TlsConfig system_roots();
#ifdef VOKARI_TEST_SEAMS
    // The system store and the given PEM certificates.
    static TlsConfig system_roots(const std::vector<std::string>& extra_roots_pem);
#endif
    // Exactly the certificates of a PEM bundle. Fails when the bundle holds no certificate.
    static std::optional<TlsConfig> from_pem_roots(std::string_view pem_bundle);

    struct Context;
    const std::shared_ptr<Context>& context() const { return ctx_; }

private:
    explicit TlsConfig(std::shared_ptr<Context> ctx) : ctx_(std::move(ctx)) {}
    std::shared_ptr<Context> ctx_;
};

class WebSocket {
public:
    struct Impl;
    WebSocket() = default;
    explicit WebSocket(std::shared_ptr<Impl> impl);
    WebSocket(WebSocket&&) noexcept = default;
    WebSocket& operator=(WebSocket&&) noexcept = default;
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;
    ~WebSocket();

    explicit operator bool() const { return conn_ != nullptr; }

    // Two handles on the one connection: the writer's and the reader's. The connection is shut
    // once both are gone, which also ends any write or read still in flight.
    std::pair<WebSocket, WebSocket> split() &&;

    // The connection's strand; tasks that use the websocket run there.
    boost::asio::any_io_executor executor() const;

    // Starts sending one message (text unless `binary`) and waits at most `limit` for it: its
    // result, or nothing while it goes on (then wait_write). One write at a time: a write still
    // in flight makes this fail with "operation in progress".
    boost::asio::awaitable<std::optional<boost::system::error_code>> write_for(std::string message, bool binary,
                                                                               std::chrono::steady_clock::duration limit);
    // Waits at most `limit` for the write in flight: its result, or nothing while it goes on.
    boost::asio::awaitable<std::optional<boost::system::error_code>> wait_write(std::chrono::steady_clock::duration limit);
    // Sends one message and waits for it without limit.
    boost::asio::awaitable<boost::system::error_code> write(std::string message, bool binary = false);

    // Waits at most `limit` for the next item. The read stays in flight across calls, so a
    // timeout never cancels it and nothing partly received is lost.
    boost::asio::awaitable<std::optional<WsItem>> read_for(std::chrono::steady_clock::duration limit);
    // The next item, waiting without limit.
    boost::asio::awaitable<WsItem> read();
    // Something that ends the read wait in progress, or the next one, without an item; it
    // answers false once the connection is gone. Safe from any thread; it never waits.
    std::function<bool()> read_interrupter() const;
    // Something that ends a wait for the write in flight (write_for, wait_write) without a result;
    // the write itself goes on. It touches only a wait in progress. Safe from any thread.
    std::function<bool()> write_interrupter() const;

    // Sends a close frame without a code and waits for it to be written.
    boost::asio::awaitable<boost::system::error_code> close_without_frame();

    // Shuts the TCP connection now, without a close handshake.
    void shutdown();

private:
    struct Conn;
    std::shared_ptr<Conn> conn_;
};

// The open websocket and what the relay's upgrade response announced.
struct UpgradedWebsocket {
    WebSocket websocket;
    std::optional<std::string> billing_group_id;
    bool continuous_control = false;
    bool meeting_recovery = false;
};

}  // namespace vokari::providers
