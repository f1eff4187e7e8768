// The Beast side of the account client: kept in this one file, it is slow to compile.
#include "vokari/account/http_client.hpp"

#include <algorithm>
#include <cctype>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "vokari/providers/proxy_settings.hpp"
#include "vokari/providers/runtime.hpp"
#include "vokari/providers/ws_proxy.hpp"

namespace vokari::account {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// Awaits with this token return the error code as a tuple element where plain use_awaitable would
// throw, which lets network failures become Result values.
constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t kHeaderLimit = 64 * 1024;

// The caller owns the returned certificates and must free each with X509_free. Reading stops at
// the first block that does not parse, so certificates after it are left out.
std::vector<X509*> read_pem(std::string_view pem) {
    std::vector<X509*> out;
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio) return out;
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) out.push_back(cert);
    // The loop ends on a failed read, which leaves an entry in OpenSSL's per-thread error queue; a
    // later TLS call could take it for its own error.
    ERR_clear_error();
    BIO_free(bio);
    return out;
}

void add_roots(asio::ssl::context& ctx, std::string_view pem) {
    X509_STORE* store = SSL_CTX_get_cert_store(ctx.native_handle());
    for (X509* cert : read_pem(pem)) {
        // The store takes its own reference to the certificate, so the one from read_pem is
        // released right after.
        X509_STORE_add_cert(store, cert);
        X509_free(cert);
    }
}

bool is_ip_literal(std::string_view host) {
    error_code ec;
    asio::ip::make_address(std::string(host), ec);
    return !ec;
}

std::string strip_brackets(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return std::string(host.substr(1, host.size() - 2));
    return std::string(host);
}

bool is_loopback(std::string_view host) {
    error_code ec;
    auto addr = asio::ip::make_address(std::string(host), ec);
    if (ec) return host == "localhost";
    return addr.is_loopback();
}

// The exchange's connection, plain TCP or TLS behind one type, so that Beast's HTTP write and
// reads (most of this file's compile time) are instantiated once, not per layer.
class ExchangeStream {
public:
    using executor_type = asio::any_io_executor;
    using IoHandler = asio::any_completion_handler<void(error_code, std::size_t)>;

    // Keeps a reference to the stream, not the stream itself, so the stream must outlive this
    // object and its pending operations. run holds both in one frame.
    template <class Stream>
    explicit ExchangeStream(Stream& stream) : layer_(std::make_unique<Of<Stream>>(stream)) {}

    executor_type get_executor() noexcept { return layer_->executor(); }

    template <class MutableBuffers, class Token>
    auto async_read_some(const MutableBuffers& buffers, Token&& token) {
        // Reading into the first buffer alone is a valid partial read.
        asio::mutable_buffer first = *asio::buffer_sequence_begin(buffers);
        // async_initiate turns any completion token into a handler, and IoHandler then hides that
        // handler's type, which the virtual functions of Layer need.
        return asio::async_initiate<Token, void(error_code, std::size_t)>(
            [this](auto handler, asio::mutable_buffer into) { layer_->read_some(into, IoHandler(std::move(handler))); },
            token, first);
    }
    template <class ConstBuffers, class Token>
    auto async_write_some(const ConstBuffers& buffers, Token&& token) {
        // Copies the buffer descriptors, not the bytes; the data itself must stay in place until
        // the write completes.
        std::vector<asio::const_buffer> out(asio::buffer_sequence_begin(buffers), asio::buffer_sequence_end(buffers));
        return asio::async_initiate<Token, void(error_code, std::size_t)>(
            [this](auto handler, std::vector<asio::const_buffer> from) {
                layer_->write_some(std::move(from), IoHandler(std::move(handler)));
            },
            token, std::move(out));
    }

private:
    // Virtual functions cannot be templates, so Layer fixes the buffer and handler types and Of
    // forwards to the concrete stream.
    struct Layer {
        virtual ~Layer() = default;
        virtual executor_type executor() = 0;
        virtual void read_some(asio::mutable_buffer into, IoHandler handler) = 0;
        virtual void write_some(std::vector<asio::const_buffer> from, IoHandler handler) = 0;
    };
    template <class Stream>
    struct Of final : Layer {
        explicit Of(Stream& s) : stream(s) {}
        executor_type executor() override { return stream.get_executor(); }
        void read_some(asio::mutable_buffer into, IoHandler handler) override {
            stream.async_read_some(into, std::move(handler));
        }
        void write_some(std::vector<asio::const_buffer> from, IoHandler handler) override {
            stream.async_write_some(from, std::move(handler));
        }
        Stream& stream;
    };
    std::unique_ptr<Layer> layer_;
};

}  // namespace

// Options and TLS context are set up once and used by every exchange. The coroutines are const and
// keep the socket, buffer and parser of an exchange in their own frames.
struct HttpClient::Impl {
    HttpClientOptions options;
    asio::ssl::context tls{asio::ssl::context::tls_client};

    explicit Impl(HttpClientOptions o) : options(std::move(o)) {
        providers::runtime::ensure_tls_provider();
        SSL_CTX* native = tls.native_handle();
        SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
        SSL_CTX_set_max_proto_version(native, TLS1_3_VERSION);
        // A server's chain must lead to one of the roots added below; the system's certificate
        // store is not loaded. The match with the host name is set up per connection in run.
        tls.set_verify_mode(asio::ssl::verify_peer);
        add_roots(tls, builtin_roots_pem());
        add_roots(tls, providers::runtime::development_roots_pem());
#ifdef VOKARI_TEST_SEAMS
        for (const auto& pem : options.extra_roots_pem) add_roots(tls, pem);
#endif
    }

    // Fails as a failure reaching the server.
    asio::awaitable<Result<tcp::socket>> open_route(const Url& url, const std::string& host) const {
        const bool https = url.scheme == "https";
        const std::uint16_t port = url.port_or_default();
        std::string connect_host = host;
        std::uint16_t connect_port = port;
#ifdef VOKARI_TEST_SEAMS
        if (options.resolve) {
            if (auto where = options.resolve(host)) connect_host = *where;
            if (auto colon = connect_host.rfind(':'); colon != std::string::npos && connect_host.find(':') == colon) {
                connect_port = static_cast<std::uint16_t>(std::stoi(connect_host.substr(colon + 1)));
                connect_host.resize(colon);
            }
        }
#endif
        // Loopback is reached directly, whatever the proxy settings say. The test looks at the
        // address to be connected to, while the proxy rules below are matched against the URL's
        // host.
        if (!is_loopback(connect_host)) {
            providers::ProxyMatcher matcher(providers::read_proxy_environment());
            if (auto proxy = matcher.proxy_for(https, host)) {
                if (proxy->scheme != "http") co_return Err(reaching("only an HTTP CONNECT proxy can carry the request"));
                // CONNECT names its target as host:port, so an IPv6 host gets back the brackets
                // that run stripped: ::2 on port 443 becomes [::2]:443.
                std::string authority = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
                                        std::to_string(port);
                auto tunnel = co_await providers::ws_proxy::connect_via_http_proxy(*proxy, std::move(authority), 0);
                if (!tunnel) co_return Err(reaching(tunnel.error().to_string()));
                co_return std::move(*tunnel);
            }
        }
        auto ex = co_await asio::this_coro::executor;
        tcp::resolver resolver(ex);
        auto [rec, endpoints] = co_await resolver.async_resolve(connect_host, std::to_string(connect_port), use_tuple);
        if (rec) co_return Err(reaching("could not resolve " + host + ": " + rec.message()));
        tcp::socket socket(ex);
        auto [cec, ep] = co_await asio::async_connect(socket, endpoints, use_tuple);
        if (cec) co_return Err(reaching("connection failed: " + cec.message()));
        co_return std::move(socket);
    }

    // The server was reached; the exchange itself failed.
    static Error in_request(std::string detail) { return Error(ErrorCode::ServiceRequestFailed, std::move(detail)); }
    // Covers what fails before the HTTP exchange begins, from the route to the handshake. Only
    // callers of HttpClient::exchange see this code, as send turns it into ServiceRequestFailed.
    static Error reaching(std::string detail) { return Error(ErrorCode::ServiceUnreachable, std::move(detail)); }

    asio::awaitable<Result<HttpResponse>> exchange(ExchangeStream& stream, const HttpRequest& request,
                                                                     const std::string& host_header) const {
        http::request<http::string_body> req;
        req.method_string(request.method);
        req.target(request.url.target());
        req.version(11);
        req.set(http::field::host, host_header);
        // A request's header replaces a default of the same name, ignoring case: a default Accept
        // and a request's accept leave only the latter. If the request repeats a name, its last
        // value stays.
        HeaderList headers = options.default_headers;
        for (const auto& header : request.headers) {
            // A named member, not a structured binding: clang 14 cannot capture one.
            const auto& name = header.first;
            auto same = [&](const auto& h) { return beast::iequals(h.first, name); };
            headers.erase(std::remove_if(headers.begin(), headers.end(), same), headers.end());
            headers.emplace_back(name, header.second);
        }
        for (const auto& [name, value] : headers) req.set(name, value);
        // Set after the merged headers so that none of them can override it: each exchange opens a
        // connection of its own and does not reuse it.
        req.set(http::field::connection, "close");
        if (request.body) {
            req.body() = *request.body;
            req.prepare_payload();
        } else if (request.method == "POST") {
            // prepare_payload, which sets the length above, is not called without a body, so an
            // empty POST has to declare its length of 0 here.
            req.content_length(0);
        }
        auto [wec, written] = co_await http::async_write(stream, req, use_tuple);
        if (wec) co_return Err(in_request("write failed: " + wec.message()));

        // Both reads must share this buffer and parser, because reading the header may already
        // pull in the first bytes of the body.
        beast::flat_buffer buffer;
        http::response_parser<http::string_body> parser;
        parser.header_limit(kHeaderLimit);
        // The cap is applied once the declared length has been looked at.
        parser.body_limit(boost::none);
        auto [hec, hn] = co_await http::async_read_header(stream, buffer, parser, use_tuple);
        if (hec) co_return Err(in_request("reading the answer failed: " + hec.message()));

        HttpResponse response;
        response.status = parser.get().result_int();
        response.path = request.url.path;
        for (const auto& field : parser.get()) {
            std::string name(field.name_string());
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            response.headers.emplace_back(std::move(name), std::string(field.value()));
        }
        // The declared length is checked before any of the body is read.
        const std::size_t cap = request.body_cap.value_or(options.body_cap);
        // An answer over the cap still comes back with its status and headers, so the caller can
        // act on the status. With a cap of 32768, a declared 40000 stops here with an empty body,
        // while 32768 is read.
        if (auto declared = parser.content_length(); declared && *declared > cap) {
            response.body_complete = false;
            response.body_overflow = true;
            co_return response;
        }
        // Answers that declare no length, chunked ones among them, meet the cap here, while the
        // body arrives.
        parser.body_limit(cap);
        auto [bec, bn] = co_await http::async_read(stream, buffer, parser, use_tuple);
        // A body that fails midway is not an Err, since the status is already known; body_complete
        // tells the caller that the body was not delivered. body_overflow separates an oversized
        // answer from a broken connection.
        if (bec) {
            response.body_complete = false;
            response.body_overflow = bec == http::error::body_limit;
            co_return response;
        }
        response.body = std::move(parser.get().body());
        co_return response;
    }

    asio::awaitable<Result<HttpResponse>> run(HttpRequest request) const {
        const Url& url = request.url;
        if (url.scheme != "https" && url.scheme != "http") co_return Err(reaching("unsupported scheme"));
        // The lookup, the loopback test and the certificate check need the host without brackets.
        // The Host header keeps them, and names a port only when the URL does.
        const std::string host = strip_brackets(url.host);
        // Tokens never cross the network in clear text.
        if (url.scheme == "http" && !is_loopback(host)) co_return Err(reaching("plain http only on loopback"));
        auto socket = co_await open_route(url, host);
        if (!socket) co_return Err(std::move(socket).error());
        std::string host_header = url.host;
        if (url.port) host_header += ":" + std::to_string(*url.port);
        if (url.scheme == "http") {
            tcp::socket plain = std::move(*socket);
            ExchangeStream erased(plain);
            co_return co_await exchange(erased, request, host_header);
        }
        asio::ssl::stream<tcp::socket> stream(std::move(*socket), const_cast<asio::ssl::context&>(tls));
        SSL* ssl = stream.native_handle();
        // The expected identity has to be set before the handshake, as chain verification alone
        // would accept a valid certificate issued to another host. Server name indication admits
        // only DNS names, so an IP literal sends none.
        if (is_ip_literal(host)) {
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str());
        } else {
            SSL_set_tlsext_host_name(ssl, host.c_str());
            SSL_set1_host(ssl, host.c_str());
        }
        auto [hec] = co_await stream.async_handshake(asio::ssl::stream_base::client, use_tuple);
        if (hec) {
            // A refused certificate is no unreachable service: its identity could not be verified
            // (an expired certificate, another host's, or one from an authority not trusted, as a
            // network that intercepts connections presents).
            const long verify = SSL_get_verify_result(ssl);
            // The handshake can also fail with the verify result still X509_V_OK, for instance
            // when the peer closes the connection; that counts as not reaching the service.
            if (verify != X509_V_OK) co_return Err(ErrorCode::ServiceIdentityUnverified, X509_verify_cert_error_string(verify));
            co_return Err(reaching("TLS handshake failed: " + hec.message()));
        }
        ExchangeStream erased(stream);
        co_return co_await exchange(erased, request, host_header);
    }
};

HttpClient::HttpClient(HttpClientOptions options) : impl_(std::make_shared<Impl>(std::move(options))) {}

const HeaderList& HttpClient::default_headers() const { return impl_->options.default_headers; }
const HttpClientOptions& HttpClient::options() const { return impl_->options; }

asio::awaitable<Result<HttpResponse>> HttpClient::exchange(HttpRequest request) const {
    using namespace asio::experimental::awaitable_operators;
    if (request.failed) co_return Err(Impl::in_request("the request could not be built"));
    // Held in this frame, the options and TLS context stay alive even if the HttpClient is
    // destroyed while the exchange is suspended.
    auto impl = impl_;
    asio::steady_timer deadline(co_await asio::this_coro::executor,
                                request.deadline.value_or(impl->options.exchange_deadline));
    // Index 0 is the exchange and 1 the timer; the one that finishes first cancels the other. The
    // limit spans everything from the name lookup to the last byte of the body. An Err from run is
    // an ordinary result and ends the race at once.
    auto raced = co_await (impl->run(std::move(request)) || deadline.async_wait(asio::use_awaitable));
    if (raced.index() == 1) co_return Err(ErrorCode::ServiceRequestTimeout, std::string(kExchangeTimedOut));
    co_return std::move(std::get<0>(raced));
}

// Narrows the error codes of exchange: ServiceUnreachable becomes ServiceRequestFailed with its
// message kept, while a timeout or ServiceIdentityUnverified passes unchanged.
asio::awaitable<Result<HttpResponse>> HttpClient::send(HttpRequest request) const {
    auto answer = co_await exchange(std::move(request));
    if (!answer) {
        Error failure = std::move(answer).error();
        // The callers of send tell only a timeout apart.
        if (failure.code == ErrorCode::ServiceUnreachable) {
            co_return Err(ErrorCode::ServiceRequestFailed, std::move(failure.message));
        }
        co_return Err(std::move(failure));
    }
    co_return std::move(*answer);
}

// Hashes each built-in root with SHA-256, in the order of the PEM text, into 64 lower-case hex
// digits; development roots are not included. The high half of a byte comes first: 0xaf gives
// indexes 10 and 15, so a and then f.
std::vector<std::string> builtin_root_fingerprints() {
    std::vector<std::string> out;
    static constexpr char kHex[] = "0123456789abcdef";
    for (X509* cert : read_pem(builtin_roots_pem())) {
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        X509_digest(cert, EVP_sha256(), md, &len);
        std::string hex;
        for (unsigned i = 0; i < len; ++i) {
            hex += kHex[md[i] >> 4];
            hex += kHex[md[i] & 15];
        }
        out.push_back(std::move(hex));
        X509_free(cert);
    }
    return out;
}

}  // namespace vokari::account
