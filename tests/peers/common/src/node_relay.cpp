/*
 * Relays websocket connections from a plain-text local server to provider endpoints on loopback,
 * which it reaches over TLS. An upgrade request is checked first, then the open hook builds a Link
 * that connects to the routed upstream and gets a thread of its own. Client frames travel from the
 * server's message hook through Link::send into a queue; provider frames travel from Link::read
 * back through the connection's own send calls. The maps of routes, counts and links are shared
 * between the server's thread and callers, under one mutex. A provider has to be routed before a
 * client asks for it, or the upgrade is answered with 404.
 */
#include "vokari/peers/node_relay.hpp"

#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "vokari/peers/test_ca.hpp"
#include "vokari/peers/peer_thread.hpp"

namespace vokari::peers {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct Upstream {
    std::uint16_t port = 0;
    std::string target;
};

std::optional<Upstream> parse_upstream(const std::string& url) {
    const std::string scheme = "wss://127.0.0.1:";
    if (url.rfind(scheme, 0) != 0) return std::nullopt;
    const auto slash = url.find('/', scheme.size());
    const std::string port = url.substr(scheme.size(), slash == std::string::npos ? std::string::npos : slash - scheme.size());
    Upstream u;
    u.port = static_cast<std::uint16_t>(std::stoi(port));
    u.target = slash == std::string::npos ? "/" : url.substr(slash);
    return u;
}

// The provider named by a relay path, "/v1/proxy/<provider>/realtime" (query ignored).
std::optional<std::string> relay_provider(std::string target) {
    target = target.substr(0, target.find('?'));
    const std::string head = "/v1/proxy/", tail = "/realtime";
    // The length test comes first, so that the subtraction for the tail cannot wrap and the name
    // between has at least one character. With a head of 10 and a tail of 9,
    // "/v1/proxy/acme/realtime" (23) yields the 4 characters from position 10, "acme".
    if (target.size() <= head.size() + tail.size() || target.rfind(head, 0) != 0 ||
        target.compare(target.size() - tail.size(), tail.size(), tail) != 0)
        return std::nullopt;
    return target.substr(head.size(), target.size() - head.size() - tail.size());
}

// Returns the first match as it stands, without percent-decoding. A missing name and an empty
// value both give an empty string.
std::string query_value(const std::string& target, const std::string& name) {
    const auto q = target.find('?');
    if (q == std::string::npos) return {};
    std::size_t at = q + 1;
    while (at < target.size()) {
        auto end = target.find('&', at);
        if (end == std::string::npos) end = target.size();
        const std::string pair = target.substr(at, end - at);
        // The "=" is part of the comparison so that "mode" does not match a pair such as
        // "model=x".
        if (pair.rfind(name + "=", 0) == 0) return pair.substr(name.size() + 1);
        at = end + 1;
    }
    return {};
}

HttpReply json_reply(unsigned status, std::string body) {
    return HttpReply{status, {{"Content-Type", "application/json"}}, std::move(body)};
}

// One relayed connection: the client's side is the server's connection, the provider's side a
// websocket client over TLS driven by a thread of its own, so that every read and write of that
// stream runs on one thread.
class Link {
public:
    // The connect and both handshakes block the caller, here the server's thread, and each step is
    // skipped once one has failed. After a failure the client is closed with 1011 and no thread is
    // started; frames sent to such a link are posted but not run.
    Link(std::shared_ptr<WsConnection> client, const Upstream& upstream) : client_(std::move(client)) {
        // The provider's certificate has to chain to the shared test CA, the one root this context
        // is given.
        ssl_.add_certificate_authority(asio::buffer(TestCa::shared().cert_pem()));
        ssl_.set_verify_mode(asio::ssl::verify_peer);
        ws_ = std::make_unique<Ws>(io_, ssl_);
        beast::error_code ec;
        tcp::endpoint at(asio::ip::make_address("127.0.0.1"), upstream.port);
        beast::get_lowest_layer(*ws_).connect(at, ec);
        if (!ec) ws_->next_layer().handshake(asio::ssl::stream_base::client, ec);
        if (!ec) ws_->handshake("127.0.0.1:" + std::to_string(upstream.port), upstream.target, ec);
        if (ec) {
            client_->close(1011, "upstream unavailable");
            return;
        }
        // The first read and the timer are started before the thread, so the io_context has work
        // from the outset and the stream is not yet used from two threads.
        read();
        watch_client();
        thread_ = std::thread([this] { run_io_logged("node relay link", io_); });
    }
    // The thread uses this object, so it is stopped and joined before any member goes. It is not
    // joinable when the connection failed in the constructor.
    ~Link() {
        io_.stop();
        if (thread_.joinable()) thread_.join();
    }

    // Callable from another thread: the queue and its flag are touched only inside the posted
    // handler, which is why they have no lock.
    void send(bool text, std::string data) {
        asio::post(io_, [this, text, data = std::move(data)]() mutable {
            out_.emplace_back(text, std::move(data));
            if (!writing_) write_next();
        });
    }

private:
    using Ws = websocket::stream<asio::ssl::stream<tcp::socket>>;

    // Keeps one write in flight, as a websocket stream allows no second one beside it. The front
    // entry stays in the queue until its write is done, because the buffer points into it. After a
    // failed write the flag stays set, so later frames are queued and not written.
    void write_next() {
        if (out_.empty()) {
            writing_ = false;
            return;
        }
        writing_ = true;
        ws_->text(out_.front().first);
        ws_->async_write(asio::buffer(out_.front().second), [this](beast::error_code ec, std::size_t) {
            if (ec) return;
            out_.pop_front();
            write_next();
        });
    }
    void read() {
        ws_->async_read(in_, [this](beast::error_code ec, std::size_t) {
            if (ec) {
                // A close frame from the provider is passed on with its code and reason; any other
                // error cuts the client off without a close frame.
                if (ec == websocket::error::closed)
                    client_->close(ws_->reason().code, std::string(ws_->reason().reason.c_str()));
                else
                    client_->drop();
                return;
            }
            std::string data = beast::buffers_to_string(in_.data());
            // The buffer is reused, and without this the next message would be appended to the
            // last one.
            in_.consume(in_.size());
            ws_->got_text() ? client_->send_text(std::move(data)) : client_->send_binary(std::move(data));
            read();
        });
    }
    // The server tells no one when a client goes: look, and end the provider's side then.
    void watch_client() {
        watch_.expires_after(std::chrono::milliseconds(50));
        watch_.async_wait([this](beast::error_code ec) {
            if (ec) return;
            if (client_->ended()) {
                // Started while a read is still pending; that read then completes with an error
                // and ends the read chain. The timer is not set again.
                ws_->async_close(websocket::close_code::normal, [](beast::error_code) {});
                return;
            }
            watch_client();
        });
    }

    std::shared_ptr<WsConnection> client_;
    // Declared before the stream and the timer that are built on it, so that it is destroyed after
    // them.
    asio::io_context io_;
    asio::ssl::context ssl_{asio::ssl::context::tls_client};
    std::unique_ptr<Ws> ws_;
    beast::flat_buffer in_;
    // Frames waiting for the provider, as (is text, payload).
    std::deque<std::pair<bool, std::string>> out_;
    bool writing_ = false;
    asio::steady_timer watch_{io_};
    std::thread thread_;
};

}  // namespace

struct NodeRelay::Impl {
    WsServer server{[] {
        WsServer::Options options;
        options.tls = false;
        return options;
    }()};
    // Guards the three maps below.
    mutable std::mutex mu;
    std::map<std::string, Upstream> routes;
    std::map<std::string, std::size_t> counts;
    // Entries stay until the relay is destroyed. Each Link shares ownership of its connection, so
    // the address used as key cannot come to mean another connection meanwhile.
    std::map<const WsConnection*, std::unique_ptr<Link>> links;
};

NodeRelay::NodeRelay(std::string node_id) : node_id_(std::move(node_id)), impl_(std::make_unique<Impl>()) {
    Impl* impl = impl_.get();
    const std::string id = node_id_;
    impl->server.on_http([id](const HttpExchange& r) {
        const std::string path = r.target.substr(0, r.target.find('?'));
        if (path == "/health/ready") return HttpReply{200, {{"Content-Type", "text/plain"}}, "ok\n"};
        // For "/v1/rtc/node-probe?provider=a&mode=venue" the body ends in
        // "provider":"a","mode":"venue","rtc":true}; the other probe path leaves out the rtc
        // field.
        if (path == "/v1/node-probe" || path == "/v1/rtc/node-probe") {
            std::string body = R"({"api_version":1,"node_id":")" + id + R"(","provider":")" +
                               query_value(r.target, "provider") + R"(","mode":")" + query_value(r.target, "mode") + "\"";
            if (path == "/v1/rtc/node-probe") body += R"(,"rtc":true)";
            return json_reply(200, body + "}");
        }
        return json_reply(404, R"({"code":"NOT_FOUND"})");
    });
    // Returning nullopt lets the upgrade go ahead. The order decides which error a client sees: an
    // unknown path or provider gives 404 even without a token, and a missing token gives 401
    // before the two direction and mode headers are looked at.
    impl->server.on_upgrade([impl](const UpgradeRequest& r) -> std::optional<HttpReply> {
        const auto provider = relay_provider(r.target);
        {
            std::lock_guard lock(impl->mu);
            if (!provider || !impl->routes.count(*provider)) return json_reply(404, R"({"code":"NOT_FOUND"})");
        }
        const auto bearer = r.header("Authorization").value_or("");
        // "Bearer " has 7 characters, so at least one more must follow; the token's content is not
        // compared with anything.
        if (bearer.rfind("Bearer ", 0) != 0 || bearer.size() <= 7)
            return json_reply(401, R"({"code":"UNAUTHORIZED","message":"token rejected"})");
        const auto direction = r.header("X-Vokari-Direction").value_or("");
        const auto mode = r.header("X-Vokari-Mode").value_or("");
        if ((direction != "speak" && direction != "listen") || (mode != "meeting" && mode != "venue"))
            return json_reply(400, R"({"code":"BAD_REQUEST"})");
        return std::nullopt;
    });
    impl->server.on_open([impl](WsConnection& c) {
        const auto provider = relay_provider(c.request().target).value_or("");
        Upstream upstream;
        {
            std::lock_guard lock(impl->mu);
            // The upgrade hook has already found this provider, and routes are replaced but not
            // erased, so at() finds it.
            upstream = impl->routes.at(provider);
            ++impl->counts[provider];
        }
        // Built without the lock, since connecting blocks and would hold up route() and relayed().
        // The server starts reading frames after this hook returns, so the link is in the map
        // before the first message looks for it.
        auto link = std::make_unique<Link>(c.shared_from_this(), upstream);
        std::lock_guard lock(impl->mu);
        impl->links[&c] = std::move(link);
    });
    impl->server.on_message([impl](WsConnection& c, const ReceivedFrame& frame) {
        std::lock_guard lock(impl->mu);
        if (auto it = impl->links.find(&c); it != impl->links.end()) it->second->send(frame.text, frame.data);
    });
}

NodeRelay::~NodeRelay() {
    // The links first: their threads call into the server's connections.
    std::map<const WsConnection*, std::unique_ptr<Link>> links;
    {
        // The links are swapped out under the lock but destroyed after it is released: joining
        // their threads while holding it would block a server hook that waits for the same mutex.
        std::lock_guard lock(impl_->mu);
        links.swap(impl_->links);
    }
    links.clear();
}

// A second call for the same provider replaces the route. Connections already open keep the
// upstream they copied when they opened.
void NodeRelay::route(const std::string& provider, const std::string& upstream_url) {
    auto upstream = parse_upstream(upstream_url);
    if (!upstream) throw std::invalid_argument("not a loopback wss address: " + upstream_url);
    std::lock_guard lock(impl_->mu);
    impl_->routes[provider] = *upstream;
}

std::string NodeRelay::origin() const { return "http://127.0.0.1:" + std::to_string(impl_->server.port()); }

std::string NodeRelay::service_nodes_body() const {
    return R"({"api_version":1,"ttl_seconds":60,"preferred_node":")" + node_id_ + R"(","reason":"test","nodes":[{"node_id":")" +
           node_id_ + R"(","origin":")" + origin() + R"("}],"geoip_attribution":""})";
}

// Counts connections as they open, before the upstream is tried, so one whose upstream turns out
// to be unavailable is included. A provider without connections gives 0.
std::size_t NodeRelay::relayed(const std::string& provider) const {
    std::lock_guard lock(impl_->mu);
    auto it = impl_->counts.find(provider);
    return it == impl_->counts.end() ? 0 : it->second;
}

}  // namespace vokari::peers
