// The Beast side of the runtime: the websocket wrapper, TLS and the upgrade step.
#include <mutex>
#include <unordered_set>
#include <variant>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/async_result.hpp>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_allocator.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/recycling_allocator.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "byte_stream.hpp"
#include "text.hpp"
#include "tls_context.hpp"
#include "upgrade.hpp"
#include "vokari/core/async_channel.hpp"
#include "vokari/core/serial_runtime.hpp"
#include "vokari/providers/stage_timer.hpp"

namespace vokari::providers {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

using runtime::ByteStream;
using Ws = websocket::stream<ByteStream>;
using Clock = std::chrono::steady_clock;

namespace {

// Limits this long are no limits: the wait ends only with its operation or an interrupt.
constexpr Clock::duration kUnlimited = std::chrono::hours(1);

class SideWait;

// A message's read or write passes through a few layers that each keep its handler on the heap:
// with the runtime thread's recycled memory, a steady stream of messages takes none from malloc.
template <class Handler>
auto recycled(Handler handler) {
    return asio::bind_allocator(asio::recycling_allocator<void>(), std::move(handler));
}

// Waits whose operation never ended hold their task's frame, which holds the connection: the
// runtime's teardown destroys them, as it does the operations it owns.
class WaitRegistry : public asio::execution_context::service {
public:
    static inline asio::execution_context::id id;
    explicit WaitRegistry(asio::execution_context& context) : service(context) {}
    void add(SideWait* wait) {
        std::lock_guard lock(mutex_);
        waits_.insert(wait);
    }
    void remove(SideWait* wait) {
        std::lock_guard lock(mutex_);
        waits_.erase(wait);
    }

private:
    void shutdown() override;
    std::mutex mutex_;
    std::unordered_set<SideWait*> waits_;
};

// A task's wait on one side of the connection (its read or its write), resumed straight from the
// operation's completion or an interrupt, on the connection's strand, rather than through a timer
// that is cancelled. Only a limited wait uses the timer, and the timer stays armed across waits:
// it is set again for a wait that ends sooner, or once it is close to coming due, so a stream of
// writes sets no timer per write and is not woken by it.
class SideWait {
public:
    explicit SideWait(const asio::any_io_executor& strand)
        : timer_(strand), registry_(&asio::use_service<WaitRegistry>(asio::query(strand, asio::execution::context))) {
        registry_->add(this);
    }
    ~SideWait() { registry_->remove(this); }
    SideWait(const SideWait&) = delete;
    SideWait& operator=(const SideWait&) = delete;

    bool waiting() const { return waiter_.has_value(); }

    // Ends at wake() or once `limit` has passed. `owner` keeps the wait's state alive for its timer.
    template <class Owner>
    asio::awaitable<void> wait(const std::shared_ptr<Owner>& owner, Clock::duration limit) {
        return asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
            [this, weak = std::weak_ptr<Owner>(owner), limit](auto handler) {
                auto work = asio::prefer(timer_.get_executor(), asio::execution::outstanding_work.tracked);
                waiter_.emplace(std::move(handler));
                work_.emplace(std::move(work));
                if (limit >= kUnlimited) {
                    deadline_.reset();
                    return;
                }
                deadline_ = Clock::now() + limit;
                arm(weak, *deadline_);
            },
            asio::use_awaitable);
    }

    // Resumes the waiting task, if any, here and now; the caller runs on the strand.
    void wake() {
        if (!waiter_) return;
        auto handler = std::move(*waiter_);
        waiter_.reset();
        work_.reset();
        deadline_.reset();
        std::move(handler)();
    }

    // The runtime's teardown: the waiting task is destroyed, not resumed.
    std::optional<asio::any_completion_handler<void()>> abandon() {
        auto handler = std::move(waiter_);
        waiter_.reset();
        work_.reset();
        return handler;
    }

private:
    template <class Owner>
    void arm(const std::weak_ptr<Owner>& weak, Clock::time_point at) {
        if (armed_ && *armed_ <= at) {
            // Kept while it is more than half this wait away: a connection that writes steadily
            // then moves its timer on about once per limit, and the thread is never woken for a
            // limit that no wait still has.
            const auto now = Clock::now();
            if (*armed_ - now > (at - now) / 2) return;
        }
        armed_ = at;
        timer_.expires_at(at);
        timer_.async_wait([this, weak, at](boost::system::error_code ec) {
            // The owner holds this wait: while it lives, so does the wait.
            auto owner = ec ? nullptr : weak.lock();
            if (owner) due(weak, at);
        });
    }

    // The timer armed for `at` came due: the wait that has passed its limit ends; one that has
    // not yet (it began after the timer was armed) gets the timer again.
    template <class Owner>
    void due(const std::weak_ptr<Owner>& weak, Clock::time_point at) {
        if (armed_ != at) return;
        armed_.reset();
        if (!waiter_ || !deadline_) return;
        if (Clock::now() >= *deadline_) {
            wake();
            return;
        }
        arm(weak, *deadline_);
    }

private:
    asio::steady_timer timer_;
    WaitRegistry* registry_;
    std::optional<asio::any_completion_handler<void()>> waiter_;
    std::optional<asio::any_io_executor> work_;
    std::optional<Clock::time_point> deadline_;
    std::optional<Clock::time_point> armed_;
};

void WaitRegistry::shutdown() {
    std::vector<asio::any_completion_handler<void()>> abandoned;
    {
        std::lock_guard lock(mutex_);
        for (SideWait* wait : waits_) {
            if (auto handler = wait->abandon()) abandoned.push_back(std::move(*handler));
        }
    }
    // Destroyed outside the lock: a frame that goes may take its connection, and its waits, along.
    abandoned.clear();
}

}  // namespace

struct WebSocket::Impl : std::enable_shared_from_this<WebSocket::Impl> {
    Impl(asio::any_io_executor strand_, std::unique_ptr<Ws> ws_, std::shared_ptr<TlsConfig::Context> ctx_)
        : strand(std::move(strand_)),
          tls_ctx(std::move(ctx_)),
          ws(std::move(ws_)),
          write_wait(strand),
          read_wait(strand),
          early(&async::early_wakes(strand)) {
        // A close frame counts once it is read, whatever the reply and the teardown that follow
        // it do: a peer that drops the connection right after its close must not lose its reason.
        auto note_close = [this](websocket::frame_type kind, beast::string_view) {
            if (kind == websocket::frame_type::close) close_seen = true;
            beast::get_lowest_layer(*ws).control_frame_read();
        };
        ws->control_callback(note_close);
        beast::get_lowest_layer(*ws).hold_failed_writes();
    }

    template <class F>
    decltype(auto) with_ws(F&& f) {
        return f(*ws);
    }

    void begin_write(std::string message, bool binary) {
        writing = true;
        write_result.reset();
        write_buf = std::move(message);
        with_ws([&](auto& ws) {
            ws.text(!binary);
            ws.async_write(asio::buffer(write_buf),
                           recycled(asio::bind_executor(strand, [self = shared_from_this()](error_code ec, std::size_t) {
                               self->writing = false;
                               self->write_result = ec;
                               self->write_wait.wake();
                               self->early->awake();
                           })));
        });
    }

    void begin_read() {
        reading = true;
        with_ws([&](auto& ws) {
            ws.async_read(read_buf, recycled(asio::bind_executor(strand, [self = shared_from_this()](error_code ec, std::size_t) {
                              self->reading = false;
                              self->read_result = self->make_item(ec);
                              self->read_wait.wake();
                              // The thread woke for the socket: a chore that may be done early rides along.
                              self->early->awake();
                          })));
        });
    }

    // Beast fails a connection whose peer broke the protocol (or our size limit) by closing it
    // itself; over TLS the teardown's error then stands in for the violation: the peer's reply
    // came after our close notify. No other read tears the connection down on our side.
    static bool broke_the_protocol(error_code ec) {
        if (ec == websocket::condition::protocol_violation || ec == websocket::error::message_too_big) return true;
        return ec.category() == asio::error::get_ssl_category() &&
               ERR_GET_REASON(static_cast<unsigned long>(ec.value())) == SSL_R_APPLICATION_DATA_AFTER_CLOSE_NOTIFY;
    }

    WsItem make_item(error_code ec) {
        WsItem item;
        if (!ec) {
            item.kind = with_ws([](auto& ws) { return ws.got_text(); }) ? WsItem::Kind::Text : WsItem::Kind::Binary;
            item.data = beast::buffers_to_string(read_buf.data());
            read_buf.consume(read_buf.size());
        } else if (ec == websocket::error::closed || close_seen) {
            item.kind = WsItem::Kind::Close;
            auto reason = with_ws([](auto& ws) { return ws.reason(); });
            if (reason.code != websocket::close_code::none)
                item.close = CloseFrame{static_cast<std::uint16_t>(reason.code), std::string(reason.reason.c_str())};
        } else if (ec == asio::error::eof || ec == asio::ssl::error::stream_truncated || ec == http::error::end_of_stream) {
            item.kind = WsItem::Kind::End;
        } else {
            item.kind = WsItem::Kind::Error;
            item.error = ec.message();
            item.malformed = broke_the_protocol(ec);
            // The teardown's words say nothing of what the service did.
            if (item.malformed && ec.category() == asio::error::get_ssl_category()) {
                item.error = websocket::make_error_condition(websocket::condition::protocol_violation).message();
            }
        }
        return item;
    }

    // The last handle is gone: a connection still open ends with a closing handshake (a normal
    // close frame, then the peer's reply), bounded so a silent peer cannot hold the socket.
    void close_gracefully() {
        const bool open = with_ws([](auto& ws) { return ws.is_open(); });
        if (!open) {
            shutdown_now();
            return;
        }
        auto self = shared_from_this();
        auto bound = std::make_shared<asio::steady_timer>(strand, kGracefulCloseLimit);
        bound->async_wait([self, bound](error_code ec) {
            if (!ec) self->shutdown_now();
        });
        with_ws([&](auto& ws) {
            ws.async_close(websocket::close_code::normal, asio::bind_executor(strand, [self, bound](error_code) {
                               bound->cancel();
                               self->shutdown_now();
                           }));
        });
    }

    static constexpr std::chrono::seconds kGracefulCloseLimit{1};

    void shutdown_now() {
        error_code ec;
        with_ws([&](auto& ws) { beast::get_lowest_layer(ws).close(ec); });
        write_wait.wake();
        read_wait.wake();
    }

    asio::any_io_executor strand;
    std::shared_ptr<TlsConfig::Context> tls_ctx;  // outlives the TLS stream, declared first
    std::unique_ptr<Ws> ws;
    bool writing = false;
    std::optional<error_code> write_result;
    std::string write_buf;
    SideWait write_wait;  // a task waits for the write in flight
    bool reading = false;
    bool read_interrupted = false;  // the next read wait ends at once, without an item
    bool close_seen = false;
    std::optional<WsItem> read_result;
    beast::flat_buffer read_buf;
    SideWait read_wait;
    async::detail::EarlyWakes* early;
};

// Shuts the socket once the last handle is gone; operations in flight hold only the Impl.
struct WebSocket::Conn {
    explicit Conn(std::shared_ptr<Impl> i) : impl(std::move(i)) {}
    ~Conn() {
        asio::post(impl->strand, [impl = impl] { impl->close_gracefully(); });
    }
    std::shared_ptr<Impl> impl;
};

WebSocket::WebSocket(std::shared_ptr<Impl> impl) : conn_(std::make_shared<Conn>(std::move(impl))) {}
WebSocket::~WebSocket() = default;

std::pair<WebSocket, WebSocket> WebSocket::split() && {
    WebSocket reader;
    reader.conn_ = conn_;
    return {std::move(*this), std::move(reader)};
}

asio::any_io_executor WebSocket::executor() const { return conn_->impl->strand; }

namespace {

using text::strip_brackets;


}  // namespace

// The operations below run on the connection's strand as coroutines of their own; their state
// is passed as parameters (not lambda captures), which the coroutine frame owns.
namespace {

asio::awaitable<std::optional<error_code>> write_on_strand(std::shared_ptr<WebSocket::Impl> impl, std::string message,
                                                           bool binary, std::chrono::steady_clock::duration limit) {
    if (impl->writing) co_return error_code(asio::error::in_progress);
    impl->begin_write(std::move(message), binary);
    if (!impl->write_result) co_await impl->write_wait.wait(impl, limit);
    auto r = impl->write_result;
    impl->write_result.reset();
    co_return r;
}

asio::awaitable<std::optional<error_code>> wait_write_on_strand(std::shared_ptr<WebSocket::Impl> impl,
                                                                std::chrono::steady_clock::duration limit) {
    if (!impl->writing && !impl->write_result) co_return error_code{};
    if (!impl->write_result) co_await impl->write_wait.wait(impl, limit);
    auto r = impl->write_result;
    impl->write_result.reset();
    co_return r;
}

asio::awaitable<std::optional<WsItem>> read_on_strand(std::shared_ptr<WebSocket::Impl> impl,
                                                      std::chrono::steady_clock::duration limit) {
    if (!impl->read_result) {
        if (!impl->reading) impl->begin_read();
        if (!impl->read_result && !impl->read_interrupted) co_await impl->read_wait.wait(impl, limit);
    }
    impl->read_interrupted = false;
    auto r = std::move(impl->read_result);
    impl->read_result.reset();
    co_return r;
}

asio::awaitable<error_code> close_on_strand(std::shared_ptr<WebSocket::Impl> impl) {
    auto [ec] = co_await impl->with_ws(
        [](auto& ws) { return ws.async_close(websocket::close_reason{}, asio::as_tuple(asio::use_awaitable)); });
    co_return ec;
}

}  // namespace

namespace {

// The session's own tasks run on their connection's strand: they await an operation directly.
// Anyone else (a set-up step on another executor) hands it to the strand, so the connection's
// state is only ever touched there.
bool on_strand(const asio::any_io_executor& executor) {
    // A serial runtime's connection has no strand: its own thread is the strand.
    if (const auto* serial = async::serial_executor(executor)) return serial->running_in_this_thread();
    if (const auto* strand = executor.target<asio::strand<asio::io_context::executor_type>>()) {
        return strand->running_in_this_thread();
    }
    const auto* strand = executor.target<asio::strand<asio::any_io_executor>>();
    return strand != nullptr && strand->running_in_this_thread();
}

}  // namespace

asio::awaitable<std::optional<error_code>> WebSocket::write_for(std::string message, bool binary,
                                                                std::chrono::steady_clock::duration limit) {
    auto impl = conn_->impl;
    auto strand = impl->strand;
    auto op = write_on_strand(std::move(impl), std::move(message), binary, limit);
    if (on_strand(strand)) co_return co_await std::move(op);
    auto r = co_await asio::co_spawn(strand, std::move(op), asio::use_awaitable);
    co_return r;
}

asio::awaitable<std::optional<error_code>> WebSocket::wait_write(std::chrono::steady_clock::duration limit) {
    auto impl = conn_->impl;
    auto strand = impl->strand;
    auto op = wait_write_on_strand(std::move(impl), limit);
    if (on_strand(strand)) co_return co_await std::move(op);
    auto r = co_await asio::co_spawn(strand, std::move(op), asio::use_awaitable);
    co_return r;
}

asio::awaitable<error_code> WebSocket::write(std::string message, bool binary) {
    const std::chrono::steady_clock::duration no_limit = std::chrono::hours(24 * 365);
    std::optional<error_code> r = co_await write_for(std::move(message), binary, no_limit);
    while (!r) r = co_await wait_write(no_limit);
    co_return *r;
}

asio::awaitable<std::optional<WsItem>> WebSocket::read_for(std::chrono::steady_clock::duration limit) {
    auto impl = conn_->impl;
    auto strand = impl->strand;
    auto op = read_on_strand(std::move(impl), limit);
    if (on_strand(strand)) co_return co_await std::move(op);
    auto r = co_await asio::co_spawn(strand, std::move(op), asio::use_awaitable);
    co_return r;
}

asio::awaitable<WsItem> WebSocket::read() {
    for (;;) {
        const std::chrono::steady_clock::duration no_limit = std::chrono::hours(24 * 365);
        auto item = co_await read_for(no_limit);
        if (item) co_return std::move(*item);
    }
}

std::function<bool()> WebSocket::read_interrupter() const {
    return [weak = std::weak_ptr<Impl>(conn_->impl)] {
        auto impl = weak.lock();
        if (!impl) return false;
        asio::post(impl->strand, [impl] {
            impl->read_interrupted = true;
            impl->read_wait.wake();
        });
        return true;
    };
}

std::function<bool()> WebSocket::write_interrupter() const {
    return [weak = std::weak_ptr<Impl>(conn_->impl)] {
        auto impl = weak.lock();
        if (!impl) return false;
        asio::post(impl->strand, [impl] { impl->write_wait.wake(); });
        return true;
    };
}

asio::awaitable<error_code> WebSocket::close_without_frame() {
    auto impl = conn_->impl;
    auto strand = impl->strand;
    auto op = close_on_strand(std::move(impl));
    auto r = co_await asio::co_spawn(strand, std::move(op), asio::use_awaitable);
    co_return r;
}

void WebSocket::shutdown() {
    if (!conn_) return;
    asio::post(conn_->impl->strand, [impl = conn_->impl] { impl->shutdown_now(); });
}

namespace ws_proxy {

asio::awaitable<bool> abandoned() {
    auto cs = co_await asio::this_coro::cancellation_state;
    co_return cs.cancelled() != asio::cancellation_type::none;
}

namespace {


// SNI for DNS names and the certificate check against the name or the IP address.
bool set_server_name(SSL* ssl, std::string_view host) {
    std::string name(host);
    error_code ec;
    auto ip = asio::ip::make_address(name, ec);
    if (!ec) {
        return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), ip.to_string().c_str()) == 1;
    }
    if (name.empty()) return false;
    for (char c : name) {
        bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
        if (!ok) return false;
    }
    if (SSL_set_tlsext_host_name(ssl, name.c_str()) != 1) return false;
    return SSL_set1_host(ssl, name.c_str()) == 1;
}

template <class Ws>
void apply_settings(Ws& ws, const WebsocketSettings& s, const HeaderList& headers) {
    ws.read_message_max(s.max_message_size);
    ws.auto_fragment(false);
    ws.write_buffer_bytes(std::max<std::size_t>(8, std::min<std::size_t>(s.write_buffer_size, 1u << 20)));
    ws.set_option(websocket::stream_base::timeout{
        websocket::stream_base::none(), websocket::stream_base::none(), false});
    ws.set_option(websocket::stream_base::decorator([headers](websocket::request_type& req) {
        req.erase(http::field::user_agent);
        for (const auto& [name, value] : headers) req.set(name, value);
    }));
}

ResponseHeaders response_headers(const websocket::response_type& res) {
    ResponseHeaders out;
    for (const auto& f : res) out.emplace_back(std::string(f.name_string()), std::string(f.value()));
    return out;
}

UpgradeFailure upgrade_failure(error_code ec, const websocket::response_type& res, std::string_view prefix = {}) {
    UpgradeFailure f;
    if (ec == websocket::error::upgrade_declined && res.result_int() != 101) {
        f.description = fmt::format("HTTP error: {} {}", res.result_int(), std::string(res.reason()));
        f.refusal = UpgradeFailure::Refusal{res.result_int(), res.body()};
    } else {
        f.description = fmt::format("{}{}", prefix, ec.message());
    }
    return f;
}

// A failed upgrade as the session tells it. An upgrade answered with a page or a redirect is no
// refusal and no poor network: what answered sent something other than a live connection.
ProviderError upgrade_error(error_code ec, const websocket::response_type& res, bool managed) {
    const unsigned status = res.result_int();
    if (ec == websocket::error::upgrade_declined && status != 101 && status < 400) {
        return ProviderError::message_error(
                   fmt::format("answered HTTP {} {}, not a live connection", status, std::string(res.reason())))
            .coded(ErrorCode::ServiceDataUnreadable);
    }
    return runtime::managed_http_error_message(upgrade_failure(ec, res), managed);
}

// The handshake on an established stream; the stage timer is the caller's.
template <class Ws>
asio::awaitable<std::pair<error_code, websocket::response_type>> handshake(Ws& ws, const WsUrl& url) {
    websocket::response_type res;
    auto [ec] = co_await ws.async_handshake(res, url.host_header, url.target, asio::as_tuple(asio::use_awaitable));
    co_return std::pair{ec, std::move(res)};
}

ProviderResult<UpgradedWebsocket> finish(std::shared_ptr<WebSocket::Impl> impl, const websocket::response_type& res,
                                         bool managed, const CreationObserver& observer) {
    auto headers = response_headers(res);
    runtime::usage_session_header(managed, headers, observer);
    return runtime::managed_route_headers(WebSocket(std::move(impl)), headers);
}

// Closes the watched socket at a deadline. Cancelling an operation on a TLS stream does not end
// it while its peer keeps sending a byte now and then; a closed socket does.
class AttemptWatchdog {
public:
    AttemptWatchdog(const asio::any_io_executor& ex, std::chrono::steady_clock::time_point deadline)
        : timer_(ex, deadline) {
        timer_.async_wait([target = target_](error_code ec) {
            if (ec || !*target) return;
            error_code ignored;
            (*target)->shutdown(tcp::socket::shutdown_both, ignored);
            (*target)->close(ignored);
        });
    }
    ~AttemptWatchdog() { *target_ = nullptr; }
    AttemptWatchdog(const AttemptWatchdog&) = delete;
    AttemptWatchdog& operator=(const AttemptWatchdog&) = delete;
    void watch(tcp::socket& socket) { *target_ = &socket; }

private:
    std::shared_ptr<tcp::socket*> target_ = std::make_shared<tcp::socket*>(nullptr);
    asio::steady_timer timer_;
};

}  // namespace

asio::awaitable<ProviderResult<UpgradedWebsocket>> tls_websocket_upgrade(tcp::socket stream, std::optional<TlsConfig> tls,
                                                                          WsUrl url, HeaderList headers,
                                                                          std::optional<WebsocketSettings> settings,
                                                                          bool managed, CreationObserver observer,
                                                                          std::uint64_t connection, ConnectSeams seams,
                                                                          std::chrono::steady_clock::time_point close_at) {
    const WebsocketSettings ws_settings = settings.value_or(WebsocketSettings{});
    auto strand = stream.get_executor();
    AttemptWatchdog watchdog(strand, close_at);

    if (url.scheme == "ws") {
        auto ws = std::make_unique<Ws>(ByteStream::plain(std::move(stream)));
        watchdog.watch(ws->next_layer().socket());
        apply_settings(*ws, ws_settings, headers);
        enter_attempt_stage(connection, AttemptStage::Upgrade);
        auto stage = StageTimer::start("websocket_upgrade", connection);
        auto [ec, res] = co_await handshake(*ws, url);
        if (ec) {
            bool gone = co_await abandoned();
            if (!gone) stage.set_outcome("failed");
            co_return Err(upgrade_error(ec, res, managed));
        }
        stage.set_outcome("ok");
        auto impl = std::make_shared<WebSocket::Impl>(strand, std::move(ws), nullptr);
        auto out = finish(std::move(impl), res, managed, observer);
        stage.report();
        co_return out;
    }

    const bool staged = tls.has_value();
    std::string host(strip_brackets(url.host));
    if (staged && url.host.empty()) co_return Err(ProviderError::protocol("WebSocket host missing"));

    auto ctx = staged ? tls->context() : std::shared_ptr<TlsConfig::Context>{};
    std::optional<StageTimer> combined;
    if (!staged) {
        combined.emplace(StageTimer::start("tls_websocket_combined", connection));
        // The store is read afresh for every attempt.
        ctx = system_roots_for(seams).context();
    }
    auto tls_stream = std::make_unique<ByteStream::TlsStream>(std::move(stream), ctx->ssl);
    watchdog.watch(tls_stream->next_layer());
    if (!set_server_name(tls_stream->native_handle(), host)) {
        if (staged) co_return Err(ProviderError::protocol("invalid TLS hostname"));
        combined->set_outcome("failed");
        co_return Err(ProviderError::network("invalid TLS hostname"));
    }
    {
        std::optional<StageTimer> tls_stage;
        if (staged) tls_stage.emplace(StageTimer::start("tls", connection));
        enter_attempt_stage(connection, AttemptStage::Tls);
        auto [ec] = co_await tls_stream->async_handshake(asio::ssl::stream_base::client,
                                                              asio::as_tuple(asio::use_awaitable));
        if (ec) {
            bool gone = co_await abandoned();
            // A refused certificate is no poor network: the service's identity could not be verified.
            const long verify = SSL_get_verify_result(tls_stream->native_handle());
            const bool unverified = verify != X509_V_OK;
            ProviderError failure;
            if (staged) {
                if (!gone) tls_stage->set_outcome("failed");
                failure = ProviderError::network("TLS handshake failed");
            } else {
                if (!gone) combined->set_outcome("failed");
                UpgradeFailure f;
                f.description = "TLS error: " + ec.message();
                // OpenSSL's reason for refusing the peer's certificate tells an expired certificate,
                // a wrong name and an unknown issuer (a TLS-inspecting proxy) apart.
                if (unverified) f.description += std::string(": ") + X509_verify_cert_error_string(verify);
                failure = runtime::managed_http_error_message(f, managed);
            }
            if (unverified) failure = std::move(failure).coded(ErrorCode::ServiceIdentityUnverified);
            co_return Err(std::move(failure));
        }
        if (tls_stage) tls_stage->set_outcome("ok");
    }

    auto ws = std::make_unique<Ws>(ByteStream::tls(std::move(tls_stream)));
    apply_settings(*ws, ws_settings, headers);

    std::optional<StageTimer> upgrade_stage;
    if (staged) upgrade_stage.emplace(StageTimer::start("websocket_upgrade", connection));
    enter_attempt_stage(connection, AttemptStage::Upgrade);
    StageTimer& stage = staged ? *upgrade_stage : *combined;
    auto [ec, res] = co_await handshake(*ws, url);
    if (ec) {
        bool gone = co_await abandoned();
        if (!gone) stage.set_outcome("failed");
        co_return Err(upgrade_error(ec, res, managed));
    }
    stage.set_outcome("ok");
    auto impl = std::make_shared<WebSocket::Impl>(strand, std::move(ws), std::move(ctx));
    auto out = finish(std::move(impl), res, managed, observer);
    stage.report();
    co_return out;
}

}  // namespace ws_proxy
}  // namespace vokari::providers
