/*
 * Runs a loopback server for websocket and plain HTTP clients on one thread, with a coroutine per
 * connection that goes from the TLS handshake through the first request to either HTTP replies or
 * the frame loop. Callers hold a WsConnection, whose commands are posted to the server thread and
 * whose results are read from a shared State under its mutex. A Session does the writing for an
 * open websocket and lives on the server thread alone. Hooks run on that thread too, so one that
 * blocks holds up every connection. They are copied out under the lock when a connection needs
 * them, so a change reaches later connections.
 */
#include "vokari/peers/ws_server.hpp"
#include "vokari/peers/peer_thread.hpp"

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <deque>
#include <thread>

#include <boost/asio.hpp>
#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace vokari::peers {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

constexpr std::uint64_t kHttpBodyLimit = 64ull * 1024 * 1024;

// What a connection handle can ask of an open websocket. The interface lets State hold and queue
// such requests before the concrete session type is defined.
struct SessionBase {
    virtual ~SessionBase() = default;
    virtual void write(std::string data, bool binary) = 0;
    virtual void close(std::uint16_t code, std::string reason) = 0;
    virtual void drop() = 0;
    virtual void close_and_drop(std::uint16_t code, std::string reason) = 0;
    virtual void pause(bool paused) = 0;
};

// The connection under the websocket, plain TCP or TLS behind one type: the websocket and HTTP
// operations, most of this file's compile time, are then instantiated once, not per layer.
class PeerStream {
public:
    using executor_type = asio::any_io_executor;
    using Tls = asio::ssl::stream<tcp::socket>;
    using IoHandler = asio::any_completion_handler<void(error_code, std::size_t)>;
    using DoneHandler = asio::any_completion_handler<void(error_code)>;

    // Virtual functions cannot be templates, so handlers and buffers arrive here in fixed types.
    struct Layer {
        virtual ~Layer() = default;
        virtual Tls* tls() = 0;
        virtual tcp::socket& socket() = 0;
        virtual void read_some(asio::mutable_buffer into, IoHandler handler) = 0;
        virtual void write_some(std::vector<asio::const_buffer> from, IoHandler handler) = 0;
        virtual void teardown(beast::role_type role, error_code& ec) = 0;
        virtual void async_teardown(beast::role_type role, DoneHandler handler) = 0;
    };

    static PeerStream plain(tcp::socket socket);
    static PeerStream tls(tcp::socket socket, asio::ssl::context& ssl);

    executor_type get_executor() noexcept { return layer_->socket().get_executor(); }
    // The TLS stream, for its handshake; null on plain TCP.
    Tls* tls_stream() noexcept { return layer_->tls(); }
    tcp::socket& socket() noexcept { return layer_->socket(); }

    template <class MutableBuffers, class Token>
    auto async_read_some(const MutableBuffers& buffers, Token&& token) {
        // Reading into the first buffer alone is a valid partial read.
        asio::mutable_buffer first = *asio::buffer_sequence_begin(buffers);
        // async_initiate lets this one function serve both plain callbacks and co_await; whatever
        // handler results is wrapped into the erased type the layer takes.
        return asio::async_initiate<Token, void(error_code, std::size_t)>(
            [this](auto handler, asio::mutable_buffer into) { layer_->read_some(into, IoHandler(std::move(handler))); },
            token, first);
    }
    template <class ConstBuffers, class Token>
    auto async_write_some(const ConstBuffers& buffers, Token&& token) {
        // Copies the buffer descriptors, not the bytes. As with any Asio write, the caller keeps
        // the bytes alive until completion.
        std::vector<asio::const_buffer> out(asio::buffer_sequence_begin(buffers), asio::buffer_sequence_end(buffers));
        return asio::async_initiate<Token, void(error_code, std::size_t)>(
            [this](auto handler, std::vector<asio::const_buffer> from) {
                layer_->write_some(std::move(from), IoHandler(std::move(handler)));
            },
            token, std::move(out));
    }

    // Beast finds these friends by argument-dependent lookup when it shuts a websocket down; a
    // stream type of one's own has to supply them.
    friend void teardown(beast::role_type role, PeerStream& stream, error_code& ec) { stream.layer_->teardown(role, ec); }
    template <class Handler>
    friend void async_teardown(beast::role_type role, PeerStream& stream, Handler&& handler) {
        stream.layer_->async_teardown(role, DoneHandler(std::forward<Handler>(handler)));
    }
    // Errors are ignored, as the socket is being given up anyway.
    friend void beast_close_socket(PeerStream& stream) {
        error_code ec;
        stream.socket().close(ec);
    }

private:
    explicit PeerStream(std::unique_ptr<Layer> layer) : layer_(std::move(layer)) {}
    std::unique_ptr<Layer> layer_;
};

class PlainLayer final : public PeerStream::Layer {
public:
    explicit PlainLayer(tcp::socket socket) : socket_(std::move(socket)) {}
    PeerStream::Tls* tls() override { return nullptr; }
    tcp::socket& socket() override { return socket_; }
    void read_some(asio::mutable_buffer into, PeerStream::IoHandler handler) override {
        socket_.async_read_some(into, std::move(handler));
    }
    void write_some(std::vector<asio::const_buffer> from, PeerStream::IoHandler handler) override {
        socket_.async_write_some(from, std::move(handler));
    }
    void teardown(beast::role_type role, error_code& ec) override { websocket::teardown(role, socket_, ec); }
    void async_teardown(beast::role_type role, PeerStream::DoneHandler handler) override {
        // Binding the socket's executor makes the completion run on the server's io_context.
        websocket::async_teardown(role, socket_, asio::bind_executor(socket_.get_executor(), std::move(handler)));
    }

private:
    tcp::socket socket_;
};

class TlsLayer final : public PeerStream::Layer {
public:
    // Keeps using the context it was given, which therefore has to outlive the connection.
    TlsLayer(tcp::socket socket, asio::ssl::context& ssl) : stream_(std::move(socket), ssl) {}
    PeerStream::Tls* tls() override { return &stream_; }
    tcp::socket& socket() override { return stream_.next_layer(); }
    void read_some(asio::mutable_buffer into, PeerStream::IoHandler handler) override {
        stream_.async_read_some(into, std::move(handler));
    }
    void write_some(std::vector<asio::const_buffer> from, PeerStream::IoHandler handler) override {
        stream_.async_write_some(from, std::move(handler));
    }
    void teardown(beast::role_type role, error_code& ec) override { beast::teardown(role, stream_, ec); }
    void async_teardown(beast::role_type role, PeerStream::DoneHandler handler) override {
        beast::async_teardown(role, stream_, asio::bind_executor(stream_.get_executor(), std::move(handler)));
    }

private:
    PeerStream::Tls stream_;
};

PeerStream PeerStream::plain(tcp::socket socket) { return PeerStream(std::make_unique<PlainLayer>(std::move(socket))); }
PeerStream PeerStream::tls(tcp::socket socket, asio::ssl::context& ssl) {
    return PeerStream(std::make_unique<TlsLayer>(std::move(socket), ssl));
}

using Ws = websocket::stream<PeerStream>;

// The sizes are compared first because std::equal is given no end for the second range. The casts
// are needed since std::tolower is undefined for negative char values.
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Shared by the caller's handle and the coroutine serving the connection, so it stays readable
// after either is gone. The mutex covers the request, the flags upgraded and ended, the frames and
// the received close.
struct WsConnection::State {
    asio::any_io_executor ex;
    // Turned false when the server is destroyed. A handle that outlives the server then ignores
    // commands instead of posting to an io_context that no longer exists.
    std::shared_ptr<std::atomic<bool>> server_alive;
    mutable std::mutex mu;
    mutable std::condition_variable cv;
    UpgradeRequest request;
    bool upgraded = false;
    std::vector<ReceivedFrame> frames;
    bool ended = false;
    // Filled when the connection ended with a close frame; stays empty when it was cut off.
    std::optional<std::pair<std::uint16_t, std::string>> close_rx;
    // Touched on the server thread only.
    std::weak_ptr<SessionBase> session;
    // Tells a connection that is over from one that is not open yet, as both have no session to
    // lock.
    bool finished = false;
    std::vector<std::function<void(SessionBase&)>> queued;  // asked for before the upgrade ended

    // Runs `f` on the server thread once the websocket is open; asked for earlier, it waits.
    static void run(const std::shared_ptr<State>& st, std::function<void(SessionBase&)> f) {
        if (!st->server_alive->load()) return;
        // Posted even when the caller is already on the server thread, so a command given in a
        // hook runs after the hook has returned, and commands keep their order. Once the
        // connection is over, a command is discarded.
        asio::post(st->ex, [st, f = std::move(f)]() mutable {
            if (auto s = st->session.lock())
                f(*s);
            else if (!st->finished)
                st->queued.push_back(std::move(f));
        });
    }
    void open(SessionBase& s) {
        // Moved out first, so the list being walked cannot change under the loop.
        auto q = std::move(queued);
        for (auto& f : q) f(s);
    }
    void set_ended() {
        std::lock_guard lock(mu);
        ended = true;
        cv.notify_all();
    }
};

// Names are compared without regard to case, and the first match wins.
std::optional<std::string> UpgradeRequest::header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (iequals(n, name)) return v;
    return std::nullopt;
}

// Returns a copy. Its fields are empty until the first request has been read.
UpgradeRequest WsConnection::request() const {
    std::lock_guard lock(state_->mu);
    return state_->request;
}
bool WsConnection::upgraded() const {
    std::lock_guard lock(state_->mu);
    return state_->upgraded;
}
void WsConnection::send_text(std::string text) {
    State::run(state_, [text = std::move(text)](SessionBase& s) mutable { s.write(std::move(text), false); });
}
void WsConnection::send_binary(std::string bytes) {
    State::run(state_, [bytes = std::move(bytes)](SessionBase& s) mutable { s.write(std::move(bytes), true); });
}
void WsConnection::close(std::uint16_t code, std::string reason) {
    State::run(state_, [code, reason = std::move(reason)](SessionBase& s) mutable { s.close(code, std::move(reason)); });
}
void WsConnection::close_and_drop(std::uint16_t code, std::string reason) {
    State::run(state_, [code, reason = std::move(reason)](SessionBase& s) mutable {
        s.close_and_drop(code, std::move(reason));
    });
}
void WsConnection::drop() {
    State::run(state_, [](SessionBase& s) { s.drop(); });
}
// Takes effect between reads: a read already under way still completes, so one more frame can be
// recorded after this call.
void WsConnection::stop_reading() {
    State::run(state_, [](SessionBase& s) { s.pause(true); });
}
void WsConnection::resume_reading() {
    State::run(state_, [](SessionBase& s) { s.pause(false); });
}
std::vector<ReceivedFrame> WsConnection::frames() const {
    std::lock_guard lock(state_->mu);
    return state_->frames;
}
// Keeps the order of arrival and leaves binary frames out.
std::vector<std::string> WsConnection::texts() const {
    std::vector<std::string> out;
    for (auto& f : frames())
        if (f.text) out.push_back(f.data);
    return out;
}
// Counts the frames since the connection opened, not new ones: after 3 frames, waiting for 3
// returns true at once. The end of the connection does not cut the wait short.
bool WsConnection::wait_frames(std::size_t n, std::chrono::milliseconds limit) const {
    std::unique_lock lock(state_->mu);
    return state_->cv.wait_for(lock, limit, [&] { return state_->frames.size() >= n; });
}
bool WsConnection::wait_ended(std::chrono::milliseconds limit) const {
    std::unique_lock lock(state_->mu);
    return state_->cv.wait_for(lock, limit, [&] { return state_->ended; });
}
bool WsConnection::ended() const {
    std::lock_guard lock(state_->mu);
    return state_->ended;
}
// Empty both while the connection is open and when it ended without a close frame.
std::optional<std::pair<std::uint16_t, std::string>> WsConnection::close_received() const {
    std::lock_guard lock(state_->mu);
    return state_->close_rx;
}

struct WsServer::Impl {
    explicit Impl(Options o) : opt(std::move(o)), ssl(asio::ssl::context::tls_server), acceptor(io) {}

    Options opt;
    asio::ssl::context ssl;  // outlives the io_context and the streams it destroys
    asio::io_context io;
    tcp::acceptor acceptor;
    std::thread thread;
    // Shared with the State of each connection, so the flag can still be read after the server is
    // gone.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);

    // Guards the members below, which callers set and the serving coroutines read.
    std::mutex mu;
    std::condition_variable cv;
    // Websocket attempts not yet handed out by wait_connection(), refused ones among them.
    std::deque<std::shared_ptr<WsConnection>> pending;
    std::size_t count = 0;
    // Status, body and content type. While set, it refuses upgrades without asking the upgrade
    // hook.
    std::optional<std::tuple<unsigned, std::string, std::string>> refusal;
    Headers extra_headers;
    std::function<void(WsConnection&)> open_hook;
    std::function<void(WsConnection&, const ReceivedFrame&)> message_hook;
    std::function<HttpReply(const HttpExchange&)> http_hook;
    std::function<std::optional<HttpReply>(const UpgradeRequest&)> upgrade_hook;

    asio::awaitable<void> accept_loop();
    asio::awaitable<void> serve(std::shared_ptr<Ws> ws, std::shared_ptr<WsConnection::State> state);
};

namespace {

// Needs no lock, since its methods run on the server thread. Pending handlers hold a shared
// pointer to it, so it outlasts the serving coroutine until they have finished.
struct Session : SessionBase, std::enable_shared_from_this<Session> {
    explicit Session(std::shared_ptr<Ws> w) : ws(std::move(w)), resume(ws->get_executor()), sent_check(ws->get_executor()) {}
    std::shared_ptr<Ws> ws;
    std::deque<std::pair<std::string, bool>> out;
    bool writing = false;
    bool paused = false;
    // Serves as a signal rather than a clock: the paused read loop waits on it, and cancelling it
    // wakes the loop.
    asio::steady_timer resume;
    asio::steady_timer sent_check;

    void write(std::string data, bool binary) override {
        out.emplace_back(std::move(data), binary);
        if (!writing) pump();
    }
    // Sends one frame at a time, because a second write must not start while one is running. The
    // front entry is removed in the handler, not before, as the write still points into its text.
    void pump() {
        if (out.empty()) {
            writing = false;
            // An abrupt close asked for during writes waits until here, so that the frames queued
            // ahead of it go out first.
            if (abrupt_close) send_abrupt_close();
            return;
        }
        writing = true;
        ws->text(!out.front().second);
        ws->async_write(asio::buffer(out.front().first), [self = this->shared_from_this()](error_code ec, std::size_t) {
            self->out.pop_front();
            // Nothing more can reach the client after a failed write, so the rest is thrown away.
            if (ec) {
                self->writing = false;
                self->out.clear();
                return;
            }
            self->pump();
        });
    }
    void close(std::uint16_t code, std::string reason) override {
        websocket::close_reason cr;
        // Code 0 leaves the reason empty, which sends a close frame without a status code. Unlike
        // close_and_drop(), this does not wait for the queue to empty.
        if (code != 0) cr = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
        ws->async_close(cr, [self = this->shared_from_this()](error_code) {});
    }
    // Shuts the TCP socket with no close frame. The pending read then fails, which ends the
    // serving coroutine.
    void drop() override {
        error_code ec;
        ws->next_layer().socket().close(ec);
    }
    // The close frame is written past the websocket layer (which would wait for the reply) and the
    // socket shut as soon as it is out, as a relay that drops its side at once does.
    void close_and_drop(std::uint16_t code, std::string reason) override {
        std::string frame;
        // 0x88 marks a final frame of the close type, and a server's frames are not masked. Code
        // 1011 with reason "bye" becomes 0x88, length 5, 0x03, 0xF3 and the three letters.
        frame += static_cast<char>(0x88);
        // A control frame carries at most 125 bytes, and the code takes 2 of them.
        const std::size_t n = std::min<std::size_t>(reason.size(), 123);
        frame += static_cast<char>(code == 0 ? 0 : n + 2);
        if (code != 0) {
            frame += static_cast<char>(code >> 8);
            frame += static_cast<char>(code & 0xff);
            frame += reason.substr(0, n);
        }
        abrupt_close = std::move(frame);
        // Raw bytes put on the stream during a write could land in the middle of another frame, so
        // in that case pump() sends them later.
        if (!writing) send_abrupt_close();
    }
    void send_abrupt_close() {
        // Stays set from here on, so a later write is queued but never started behind the close
        // frame. The shared string keeps the bytes alive until the write has completed.
        writing = true;
        auto frame = std::make_shared<std::string>(std::move(*abrupt_close));
        abrupt_close.reset();
        asio::async_write(ws->next_layer(), asio::buffer(*frame),
                          [self = this->shared_from_this(), frame](error_code, std::size_t) {
                              self->drop_once_sent(std::chrono::steady_clock::now() + std::chrono::seconds(5));
                          });
    }
    // A socket closed with input it has not read resets the connection and discards what it has
    // not sent yet: the close frame would never reach a client that reads slowly. So the drop
    // waits until the client's side has taken in everything sent (its writes still fail after).
    void drop_once_sent(std::chrono::steady_clock::time_point until) {
        auto& socket = ws->next_layer().socket();
        int unacknowledged = 0;
        // SIOCOUTQ reports the bytes the other side's TCP has not acknowledged. The check repeats
        // every 2 ms; after the 5 second deadline, or if the query fails, the socket is closed
        // regardless.
        if (socket.is_open() && ::ioctl(socket.native_handle(), SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0 &&
            std::chrono::steady_clock::now() < until) {
            sent_check.expires_after(std::chrono::milliseconds(2));
            sent_check.async_wait([self = this->shared_from_this(), until](error_code) { self->drop_once_sent(until); });
            return;
        }
        error_code ec;
        socket.close(ec);
    }
    std::optional<std::string> abrupt_close;
    void pause(bool p) override {
        paused = p;
        // The flag is cleared before the wake-up, so the loop finds it false and goes on reading.
        // Without a waiting loop the cancel does nothing.
        if (!p) resume.cancel();
    }
};

// The result of the write is ignored because the caller closes the socket either way.
asio::awaitable<void> write_refusal(PeerStream& stream, unsigned status, const std::string& body, const std::string& type) {
    http::response<http::string_body> res{static_cast<http::status>(status), 11};
    res.set(http::field::content_type, type);
    res.set(http::field::connection, "close");
    res.body() = body;
    res.prepare_payload();
    (void)co_await http::async_write(stream, res, asio::as_tuple(asio::use_awaitable));
}

}  // namespace

// Carries one connection from accept to end. The websocket is shared with the Session, so handlers
// still pending when this returns have a valid stream.
asio::awaitable<void> WsServer::Impl::serve(std::shared_ptr<Ws> ws, std::shared_ptr<WsConnection::State> state) {
    auto conn = std::make_shared<WsConnection>(state);
    // Runs on whichever path leaves the coroutine, including its destruction along with the
    // server, so wait_ended() is always released. Commands that waited for an upgrade that never
    // came are dropped here.
    struct EndGuard {
        std::shared_ptr<WsConnection::State> s;
        ~EndGuard() {
            s->finished = true;
            s->queued.clear();
            s->set_ended();
        }
    } guard{state};

    if (auto* tls = ws->next_layer().tls_stream()) {
        auto [ec] = co_await tls->async_handshake(asio::ssl::stream_base::server, asio::as_tuple(asio::use_awaitable));
        // A connection that fails here or in the first read is neither counted nor handed to
        // wait_connection().
        if (ec) co_return;
    }
    // Kept across requests, because one read can already take in the beginning of the next
    // request.
    beast::flat_buffer buffer;
    // The toolkit's default body limit (1 MiB) is below what the voice services take: a reference
    // recording of 20 seconds uploads more than that.
    auto read_request = [&]() -> asio::awaitable<std::pair<error_code, http::request<http::string_body>>> {
        // A parser handles a single message, so each request gets a new one.
        http::request_parser<http::string_body> parser;
        parser.body_limit(kHttpBodyLimit);
        auto [ec, n] = co_await http::async_read(ws->next_layer(), buffer, parser, asio::as_tuple(asio::use_awaitable));
        co_return std::pair{ec, parser.release()};
    };
    auto first = co_await read_request();
    if (first.first) co_return;
    http::request<http::string_body> req = std::move(first.second);
    {
        std::lock_guard lock(state->mu);
        state->request.target = std::string(req.target());
        for (const auto& f : req) state->request.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    }
    if (!websocket::is_upgrade(req)) {
        std::function<HttpReply(const HttpExchange&)> hook;
        {
            std::lock_guard lock(mu);
            hook = http_hook;
        }
        // Plain HTTP: answer every request on the connection until the client closes it.
        for (;;) {
            HttpExchange ex{std::string(req.method_string()), std::string(req.target()), {}, req.body()};
            for (const auto& f : req) ex.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
            // Without a hook every plain request gets an empty 404.
            HttpReply reply = hook ? hook(ex) : HttpReply{404, {}, {}};
            http::response<http::string_body> res{static_cast<http::status>(reply.status), req.version()};
            for (const auto& [k, v] : reply.headers) res.insert(k, v);
            res.body() = std::move(reply.body);
            // Follows the client's wish. The loop ends when the client does not keep the
            // connection alive, or when a write or the next read fails.
            res.keep_alive(req.keep_alive());
            res.prepare_payload();
            auto [wec, wn] = co_await http::async_write(ws->next_layer(), res, asio::as_tuple(asio::use_awaitable));
            if (wec || !req.keep_alive()) break;
            auto [nec, next] = co_await read_request();
            if (nec) break;
            req = std::move(next);
        }
        error_code ec;
        ws->next_layer().socket().close(ec);
        co_return;
    }
    std::optional<std::tuple<unsigned, std::string, std::string>> refusal;
    Headers extra;
    std::function<std::optional<HttpReply>(const UpgradeRequest&)> check;
    {
        // Copied so that the hook runs without the lock; it may then call the server's own setters
        // without a deadlock.
        std::lock_guard lock(mu);
        refusal = this->refusal;
        extra = extra_headers;
        check = upgrade_hook;
    }
    if (!refusal && check) {
        UpgradeRequest request;
        {
            std::lock_guard lock(state->mu);
            request = state->request;
        }
        if (auto reply = check(request)) {
            // From the hook's reply only the status, the body and the content type are used; other
            // headers are not sent. JSON is assumed when no type is given.
            std::string type = "application/json";
            for (const auto& [k, v] : reply->headers) {
                if (iequals(k, "Content-Type")) type = v;
            }
            refusal = std::make_tuple(reply->status, std::move(reply->body), std::move(type));
        }
    }
    {
        // Announced before the answer is sent, so refused attempts count too. A caller woken here
        // may still see upgraded() return false.
        std::lock_guard lock(mu);
        pending.push_back(conn);
        ++count;
        cv.notify_all();
    }
    if (refusal) {
        auto& [status, body, type] = *refusal;
        auto& stream = ws->next_layer();
        co_await write_refusal(stream, status, body, type);
        error_code ec;
        ws->next_layer().socket().close(ec);
        co_return;
    }
    // Adds the extra headers to the 101 reply while the accept below builds it.
    ws->set_option(websocket::stream_base::decorator([extra](websocket::response_type& res) {
        for (const auto& [k, v] : extra) res.insert(k, v);
    }));
    // The request has already been read from the stream, so it is passed in rather than read
    // again.
    auto [aec] = co_await ws->async_accept(req, asio::as_tuple(asio::use_awaitable));
    if (aec) co_return;
    auto session = std::make_shared<Session>(ws);
    {
        std::lock_guard lock(state->mu);
        state->upgraded = true;
        state->session = session;
    }
    std::function<void(WsConnection&)> on_open;
    std::function<void(WsConnection&, const ReceivedFrame&)> on_msg;
    {
        std::lock_guard lock(mu);
        on_open = open_hook;
        on_msg = message_hook;
    }
    // Nothing since the session was set has suspended, so no newer command can run ahead of those
    // queued before the upgrade.
    state->open(*session);
    if (on_open) on_open(*conn);
    for (;;) {
        // A loop, not a single test: the wait also ends after an hour, and reading may have been
        // paused again before the coroutine resumes.
        while (session->paused) {
            session->resume.expires_after(std::chrono::hours(1));
            (void)co_await session->resume.async_wait(asio::as_tuple(asio::use_awaitable));
        }
        beast::flat_buffer frame;
        auto [ec, bytes] = co_await ws->async_read(frame, asio::as_tuple(asio::use_awaitable));
        if (ec) {
            // This error alone means a close frame was received, so only then are a code and
            // reason recorded.
            if (ec == websocket::error::closed) {
                std::lock_guard lock(state->mu);
                state->close_rx = std::pair<std::uint16_t, std::string>(static_cast<std::uint16_t>(ws->reason().code),
                                                                       std::string(ws->reason().reason.c_str()));
            }
            co_return;
        }
        // The time is taken once the whole message has arrived.
        ReceivedFrame rf{ws->got_text(), beast::buffers_to_string(frame.data()), std::chrono::steady_clock::now()};
        {
            std::lock_guard lock(state->mu);
            state->frames.push_back(rf);
            state->cv.notify_all();
        }
        // Called after the frame is stored and the lock released, so the hook can call frames()
        // and finds this frame in it.
        if (on_msg) on_msg(*conn, rf);
    }
}

// Each connection runs in a detached coroutine, so a slow client does not delay the next accept.
// The state is filled before that coroutine starts.
asio::awaitable<void> WsServer::Impl::accept_loop() {
    for (;;) {
        auto [ec, socket] = co_await acceptor.async_accept(asio::as_tuple(asio::use_awaitable));
        if (ec) co_return;
        auto state = std::make_shared<WsConnection::State>();
        state->ex = io.get_executor();
        state->server_alive = alive;
        auto stream = opt.tls ? PeerStream::tls(std::move(socket), ssl) : PeerStream::plain(std::move(socket));
        asio::co_spawn(io, serve(std::make_shared<Ws>(std::move(stream)), state), asio::detached);
    }
}

WsServer::WsServer() : WsServer(Options{}) {}

WsServer::WsServer(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {
    if (impl_->opt.tls) {
        // A certificate given by the caller wins; otherwise the shared test CA issues one for the
        // listed hosts.
        auto key = impl_->opt.certificate ? *impl_->opt.certificate : TestCa::shared().issue(impl_->opt.cert_hosts);
        impl_->ssl.use_certificate_chain(asio::buffer(key.cert_pem));
        impl_->ssl.use_private_key(asio::buffer(key.key_pem), asio::ssl::context::pem);
    }
    tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), impl_->opt.port);
    impl_->acceptor.open(ep.protocol());
    impl_->acceptor.set_option(asio::socket_base::reuse_address(true));
    // Set before listening so that accepted sockets inherit the size. A small buffer makes a
    // client's writes back up sooner while reading is stopped.
    if (impl_->opt.receive_buffer > 0)
        impl_->acceptor.set_option(asio::socket_base::receive_buffer_size(impl_->opt.receive_buffer));
    impl_->acceptor.bind(ep);
    impl_->acceptor.listen();
    // Started before the thread, so that the io_context has work when it begins to run.
    asio::co_spawn(impl_->io, impl_->accept_loop(), asio::detached);
    impl_->thread = std::thread([this] { run_io_logged("websocket server", impl_->io); });
}

// The flag goes first to stop handles from posting more commands. The join has to come before the
// Impl is destroyed, since the thread runs on its members.
WsServer::~WsServer() {
    impl_->alive->store(false);
    impl_->io.stop();
    impl_->thread.join();
}

std::uint16_t WsServer::port() const { return impl_->acceptor.local_endpoint().port(); }

// The host affects the text alone; the server itself listens on 127.0.0.1.
std::string WsServer::url(std::string_view path, std::string_view host) const {
    return std::string(impl_->opt.tls ? "wss://" : "ws://") + std::string(host) + ":" + std::to_string(port()) +
           std::string(path);
}

// Holds for upgrades from now on, until accept_upgrades() is called. Plain HTTP requests are not
// affected.
void WsServer::refuse_upgrades(unsigned status, std::string body, std::string content_type) {
    std::lock_guard lock(impl_->mu);
    impl_->refusal = std::make_tuple(status, std::move(body), std::move(content_type));
}

// Lifts the fixed refusal but leaves an upgrade hook in place, which can still turn a client away.
void WsServer::accept_upgrades(Headers extra_response_headers) {
    std::lock_guard lock(impl_->mu);
    impl_->refusal.reset();
    impl_->extra_headers = std::move(extra_response_headers);
}

void WsServer::on_upgrade(std::function<std::optional<HttpReply>(const UpgradeRequest&)> hook) {
    std::lock_guard lock(impl_->mu);
    impl_->upgrade_hook = std::move(hook);
}

void WsServer::on_http(std::function<HttpReply(const HttpExchange&)> hook) {
    std::lock_guard lock(impl_->mu);
    impl_->http_hook = std::move(hook);
}

// Has to be set before a client connects to be sure of being called for it, as the hook is picked
// up once, right after the upgrade.
void WsServer::on_open(std::function<void(WsConnection&)> hook) {
    std::lock_guard lock(impl_->mu);
    impl_->open_hook = std::move(hook);
}

void WsServer::on_message(std::function<void(WsConnection&, const ReceivedFrame&)> hook) {
    std::lock_guard lock(impl_->mu);
    impl_->message_hook = std::move(hook);
}

// Hands out each connection once, in the order they were announced, and returns null when the
// limit passes.
std::shared_ptr<WsConnection> WsServer::wait_connection(std::chrono::milliseconds limit) {
    std::unique_lock lock(impl_->mu);
    if (!impl_->cv.wait_for(lock, limit, [&] { return !impl_->pending.empty(); })) return nullptr;
    auto c = impl_->pending.front();
    impl_->pending.pop_front();
    return c;
}

// Counts the websocket attempts, refused ones included, and does not go down when they end or are
// handed out.
std::size_t WsServer::connection_count() const {
    std::lock_guard lock(impl_->mu);
    return impl_->count;
}

}  // namespace vokari::peers
