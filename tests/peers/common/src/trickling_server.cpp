/*
 * Runs a loopback server that leaves a websocket client waiting at a chosen stage: it ignores the
 * TLS handshake, reads the upgrade request without answering, or sends the 101 reply one byte at a
 * time and then stays silent. A single thread runs the accept loop and one coroutine for each
 * connection. The options are set before that thread starts and are not changed afterwards. The
 * two counters are atomic because callers read them from other threads.
 */
#include "vokari/peers/trickling_server.hpp"

#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include "vokari/peers/test_ca.hpp"

namespace vokari::peers {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// The Sec-WebSocket-Accept value for a client's key.
std::string accept_value(const std::string& key) {
    // RFC 6455 defines the value as the base64 form of the SHA-1 digest of the key followed by
    // this fixed text.
    const std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    // The 20 bytes of the digest become 4 * ((20 + 2) / 3) = 28 characters. EVP_EncodeBlock also
    // writes a terminating zero, which falls on the string's own.
    std::string out(4 * ((SHA_DIGEST_LENGTH + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), digest, SHA_DIGEST_LENGTH);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// The name must be given in lower case, since only the keys from the request are lowered. The
// search begins after the first line break, which skips the request line; a missing header gives
// an empty string.
std::string header_value(const std::string& head, std::string_view name) {
    std::size_t at = 0;
    while ((at = head.find("\r\n", at)) != std::string::npos) {
        at += 2;
        const auto colon = head.find(':', at);
        const auto end = head.find("\r\n", at);
        // A colon beyond the line's end belongs to a later line, so this line has none.
        if (colon == std::string::npos || colon > end) continue;
        std::string key = head.substr(at, colon - at);
        for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (key != name) continue;
        std::string value = head.substr(colon + 1, end - colon - 1);
        while (!value.empty() && value.front() == ' ') value.erase(value.begin());
        return value;
    }
    return {};
}

}  // namespace

struct TricklingServer::Impl {
    Options options;
    // Declared before the io_context, whose destructor destroys the suspended coroutines and the
    // TLS streams in them.
    asio::ssl::context ssl{asio::ssl::context::tls_server};
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::thread thread;
    std::atomic<std::size_t> connections{0};
    std::atomic<std::size_t> reply_bytes{0};

    // A template, so that the same steps serve a bare socket and a TLS stream.
    template <class Stream>
    asio::awaitable<void> trickle(Stream& stream) {
        asio::streambuf request;
        co_await asio::async_read_until(stream, request, "\r\n\r\n", asio::use_awaitable);
        const std::string head(asio::buffers_begin(request.data()), asio::buffers_end(request.data()));
        asio::steady_timer timer(co_await asio::this_coro::executor);
        if (options.stage == Stage::Upgrade) {
            // Sleeping keeps the connection open. Returning would destroy the socket, and the
            // client would see a close instead of silence.
            timer.expires_after(std::chrono::hours(24));
            co_await timer.async_wait(asio::use_awaitable);
            co_return;
        }
        const std::string reply = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                  "Sec-WebSocket-Accept: " +
                                  accept_value(header_value(head, "sec-websocket-key")) + "\r\n\r\n";
        // The pause comes before each byte, the first included. The reply has 129 bytes for a
        // normal key, so at 100 ms a byte it takes about 12.9 seconds.
        for (char c : reply) {
            timer.expires_after(options.byte_every);
            co_await timer.async_wait(asio::use_awaitable);
            co_await asio::async_write(stream, asio::buffer(&c, 1), asio::use_awaitable);
            ++reply_bytes;
        }
        // Then nothing: the service never says a word.
        timer.expires_after(std::chrono::hours(24));
        co_await timer.async_wait(asio::use_awaitable);
    }

    asio::awaitable<void> serve(tcp::socket socket) {
        if (options.stage == Stage::Tls) {
            char sink[512];
            // Takes in what the client sends, its TLS hello included, and answers nothing. When
            // the client leaves, the read throws, which ends this coroutine but not the accept
            // loop.
            for (;;) (void)co_await socket.async_read_some(asio::buffer(sink), asio::use_awaitable);
        }
        if (!options.tls) co_return co_await trickle(socket);
        asio::ssl::stream<tcp::socket> stream(std::move(socket), ssl);
        co_await stream.async_handshake(asio::ssl::stream_base::server, asio::use_awaitable);
        co_await trickle(stream);
    }

    asio::awaitable<void> accept_loop() {
        for (;;) {
            tcp::socket socket = co_await acceptor.async_accept(asio::use_awaitable);
            // Counted on accept, so connections that never finish a handshake are included.
            ++connections;
            asio::co_spawn(io, serve(std::move(socket)), asio::detached);
        }
    }
};

TricklingServer::TricklingServer(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    // These two names are in the certificate whatever the caller adds, since the server listens on
    // loopback.
    std::vector<std::string> hosts{"localhost", "127.0.0.1"};
    hosts.insert(hosts.end(), impl_->options.cert_hosts.begin(), impl_->options.cert_hosts.end());
    const CertifiedKey cert = TestCa::shared().issue(hosts);
    impl_->ssl.use_certificate_chain(asio::buffer(cert.cert_pem));
    impl_->ssl.use_private_key(asio::buffer(cert.key_pem), asio::ssl::context::pem);
    // Port 0 lets the system choose a free one, which port() reads back. The socket listens before
    // the constructor returns, so a client can connect at once.
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
    asio::co_spawn(impl_->io, impl_->accept_loop(), asio::detached);
    impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

TricklingServer::~TricklingServer() {
    // Stopping leaves the sleeping coroutines where they are; they are destroyed with the
    // io_context once the thread has been joined.
    impl_->io.stop();
    impl_->thread.join();
}

std::uint16_t TricklingServer::port() const { return impl_->acceptor.local_endpoint().port(); }

std::string TricklingServer::url(std::string_view path_and_query, std::string_view host) const {
    return std::string(impl_->options.tls ? "wss://" : "ws://") + std::string(host) + ":" + std::to_string(port()) +
           std::string(path_and_query);
}

std::size_t TricklingServer::connections() const { return impl_->connections.load(); }

// The sum over all connections, with a byte counted once its write has completed.
std::size_t TricklingServer::reply_bytes_sent() const { return impl_->reply_bytes.load(); }

}  // namespace vokari::peers
