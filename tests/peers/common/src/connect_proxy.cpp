/*
 * Serves its clients as coroutines on one background thread, while tests script it and read its
 * record from their own threads. serve() reads a request head, stores it, and then stays silent,
 * sends the scripted bytes, or looks the target up in the maps and runs one pipe() per direction.
 * What both sides touch sits behind mu. Mode and reply are copied once the head is complete, so a
 * change applies to later requests and leaves open tunnels alone.
 */
#include "vokari/peers/connect_proxy.hpp"
#include "vokari/peers/peer_thread.hpp"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include <boost/asio.hpp>

namespace vokari::peers {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;

struct ConnectProxy::Impl {
    enum class Mode { Tunnel, Reply, Silent };

    // Declared before the acceptor, which uses it, so that it is destroyed after it.
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::thread thread;

    mutable std::mutex mu;
    mutable std::condition_variable cv;
    std::vector<std::string> requests;
    std::map<std::string, std::string> hosts;
    std::vector<std::tuple<std::string, std::string, std::string>> domains;  // suffix, ip, port
    Mode mode = Mode::Tunnel;
    std::string reply;

    asio::awaitable<void> accept_loop() {
        for (;;) {
            // as_tuple returns the error as a value instead of throwing; an error here ends
            // accepting for good.
            auto [ec, socket] = co_await acceptor.async_accept(asio::as_tuple(asio::use_awaitable));
            if (ec) co_return;
            // Runs on its own, so a silent or slow client does not hold up the next accept.
            asio::co_spawn(io, serve(std::make_shared<tcp::socket>(std::move(socket))), asio::detached);
        }
    }

    // Copies one direction until a read or write fails. The shared pointers keep both sockets open
    // until the pipes of both directions are done.
    static asio::awaitable<void> pipe(std::shared_ptr<tcp::socket> from, std::shared_ptr<tcp::socket> to) {
        std::array<char, 16384> buf;
        for (;;) {
            auto [ec, n] = co_await from->async_read_some(asio::buffer(buf), asio::as_tuple(asio::use_awaitable));
            if (ec) break;
            auto [wec, w] = co_await asio::async_write(*to, asio::buffer(buf.data(), n), asio::as_tuple(asio::use_awaitable));
            if (wec) break;
        }
        error_code ignored;
        // Closes the sending side alone: the receiver sees the end of the stream, while the
        // opposite direction can still deliver what remains.
        to->shutdown(tcp::socket::shutdown_send, ignored);
    }

    asio::awaitable<void> serve(std::shared_ptr<tcp::socket> client) {
        std::string head;
        char byte;
        for (;;) {
            // One byte at a time, so nothing after the blank line is consumed. Bytes that a client
            // sends right behind its head stay in the socket for pipe() to forward.
            auto [ec, n] = co_await client->async_read_some(asio::buffer(&byte, 1), asio::as_tuple(asio::use_awaitable));
            // A client that leaves before the blank line is not recorded.
            if (ec || n == 0) co_return;
            head.push_back(byte);
            if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0) break;
        }
        Mode m;
        std::string scripted;
        std::string target_host, target_port;
        {
            std::lock_guard lock(mu);
            // Recorded before any answer, so wait_requests() also works in the silent mode. The
            // lock ends with this block and is not held across a co_await.
            requests.push_back(head);
            cv.notify_all();
            m = mode;
            scripted = reply;
        }
        if (m == Mode::Silent) {
            // The wait keeps this coroutine, and with it the client's socket, alive; returning at
            // once would close the connection, which a client can tell from silence.
            asio::steady_timer forever(io, std::chrono::hours(24));
            (void)co_await forever.async_wait(asio::as_tuple(asio::use_awaitable));
            co_return;
        }
        if (m == Mode::Reply) {
            (void)co_await asio::async_write(*client, asio::buffer(scripted), asio::as_tuple(asio::use_awaitable));
            // Releases the last reference to the client, which closes the connection after the
            // scripted bytes.
            co_return;
        }
        // "CONNECT host:port HTTP/1.1"
        auto line_end = head.find("\r\n");
        std::string line = head.substr(0, line_end);
        auto sp1 = line.find(' ');
        auto sp2 = line.find(' ', sp1 + 1);
        std::string authority = line.substr(sp1 + 1, sp2 - sp1 - 1);
        // The last colon is the one before the port, so [::1]:443 splits into [::1] and 443; the
        // brackets then come off to leave ::1.
        auto colon = authority.rfind(':');
        target_host = authority.substr(0, colon);
        target_port = authority.substr(colon + 1);
        if (!target_host.empty() && target_host.front() == '[') target_host = target_host.substr(1, target_host.size() - 2);
        {
            std::lock_guard lock(mu);
            // An exact host changes the address and keeps the requested port; a domain rule
            // replaces both.
            if (auto it = hosts.find(target_host); it != hosts.end()) target_host = it->second;
            for (const auto& [suffix, ip, port] : domains) {
                // The host must be longer than the suffix: a.example.com matches .example.com,
                // example.com does not. The rule added first wins.
                if (target_host.size() > suffix.size() && target_host.ends_with(suffix)) {
                    target_host = ip;
                    target_port = port;
                    break;
                }
            }
        }
        auto upstream = std::make_shared<tcp::socket>(io);
        error_code aec;
        // Accepts IP literals and does no name lookup, so a host without a mapping ends in the 502
        // below.
        auto addr = asio::ip::make_address(target_host, aec);
        if (aec) {
            std::string bad = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
            (void)co_await asio::async_write(*client, asio::buffer(bad), asio::as_tuple(asio::use_awaitable));
            co_return;
        }
        auto [cec] = co_await upstream->async_connect(tcp::endpoint(addr, static_cast<unsigned short>(std::stoi(target_port))),
                                                      asio::as_tuple(asio::use_awaitable));
        if (cec) {
            std::string bad = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
            (void)co_await asio::async_write(*client, asio::buffer(bad), asio::as_tuple(asio::use_awaitable));
            co_return;
        }
        std::string ok = "HTTP/1.1 200 Connection established\r\n\r\n";
        // Must finish before the pipes start, or bytes from upstream could reach the client ahead
        // of the 200.
        auto [wec, w] = co_await asio::async_write(*client, asio::buffer(ok), asio::as_tuple(asio::use_awaitable));
        if (wec) co_return;
        // One direction gets its own coroutine and the other runs here, so both move at the same
        // time.
        asio::co_spawn(io, pipe(upstream, client), asio::detached);
        co_await pipe(client, upstream);
    }
};

ConnectProxy::ConnectProxy() : impl_(std::make_unique<Impl>()) {
    // Port 0 lets the system pick a free port, which port() reads back.
    tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(ep.protocol());
    impl_->acceptor.bind(ep);
    impl_->acceptor.listen();
    asio::co_spawn(impl_->io, impl_->accept_loop(), asio::detached);
    // Started last, when the socket already listens and the accept loop is queued, so clients may
    // connect as soon as the constructor returns.
    impl_->thread = std::thread([this] { run_io_logged("connect proxy", impl_->io); });
}

ConnectProxy::~ConnectProxy() {
    impl_->io.stop();
    // The thread must have ended before impl_ goes, since it still uses io, and destroying a
    // joinable std::thread terminates the process.
    impl_->thread.join();
}

std::uint16_t ConnectProxy::port() const { return impl_->acceptor.local_endpoint().port(); }
std::string ConnectProxy::address() const { return "http://127.0.0.1:" + std::to_string(port()); }

void ConnectProxy::map_domain(std::string suffix, std::string ip, std::uint16_t port) {
    std::lock_guard lock(impl_->mu);
    impl_->domains.emplace_back(std::move(suffix), std::move(ip), std::to_string(port));
}

void ConnectProxy::map_host(std::string host, std::string ip) {
    std::lock_guard lock(impl_->mu);
    impl_->hosts[std::move(host)] = std::move(ip);
}
void ConnectProxy::reply_with(std::string raw_reply) {
    std::lock_guard lock(impl_->mu);
    impl_->mode = Impl::Mode::Reply;
    impl_->reply = std::move(raw_reply);
}
void ConnectProxy::never_reply() {
    std::lock_guard lock(impl_->mu);
    impl_->mode = Impl::Mode::Silent;
}
void ConnectProxy::tunnel() {
    std::lock_guard lock(impl_->mu);
    impl_->mode = Impl::Mode::Tunnel;
}

std::vector<std::string> ConnectProxy::requests() const {
    std::lock_guard lock(impl_->mu);
    return impl_->requests;
}
bool ConnectProxy::wait_requests(std::size_t n, std::chrono::milliseconds limit) const {
    // Counts from the proxy's start, not from this call: it returns true at once if n heads are
    // already stored, and false when the limit passes first.
    std::unique_lock lock(impl_->mu);
    return impl_->cv.wait_for(lock, limit, [&] { return impl_->requests.size() >= n; });
}

}  // namespace vokari::peers
