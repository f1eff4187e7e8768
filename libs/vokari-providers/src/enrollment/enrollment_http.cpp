// The Beast side of the voice cloning requests: kept in this one file, it is slow to compile.
#include "vokari/providers/enrollment/enrollment_http.hpp"

#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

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

#include "runtime/tls_context.hpp"
#include "vokari/core/utf8.hpp"
#include "vokari/providers/proxy_settings.hpp"
#include "vokari/providers/runtime.hpp"
#include "vokari/providers/websocket.hpp"
#include "vokari/providers/ws_proxy.hpp"

namespace vokari::providers::voice_enrollment {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Makes an Asio operation return its error code as the first tuple element instead of throwing, so
// each failure can be turned into a Result at the place where it happens.
constexpr auto kTuple = asio::as_tuple(asio::use_awaitable);
constexpr std::size_t kReplyHeaderLimit = 64 * 1024;

struct EnrollmentUrl {
    std::string host;  // without brackets
    std::uint16_t port = 443;
    // The authority as written in the URL, with its port if it has one, for the Host header; host
    // holds the bare name for connecting and for the certificate check.
    std::string host_header;
    std::string target;
};

// Splits an https URL into its parts. Authority h:8443 followed by /v1 gives host h, port 8443,
// host_header h:8443 and target /v1; without a path the target is / and without a port it is 443.
// Another scheme, an empty host or a bad port gives nullopt.
std::optional<EnrollmentUrl> parse_https_url(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    if (!url.starts_with(kScheme)) return std::nullopt;
    url.remove_prefix(kScheme.size());
    const std::size_t slash = url.find('/');
    std::string_view authority = url.substr(0, slash);
    EnrollmentUrl out;
    out.target = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
    out.host_header = std::string(authority);
    std::string_view host = authority;
    if (auto colon = authority.rfind(':'); colon != std::string_view::npos && authority.find(']') == std::string_view::npos) {
        host = authority.substr(0, colon);
        unsigned port = 0;
        for (char c : authority.substr(colon + 1)) {
            // Testing port before the multiplication stops a long run of digits from wrapping
            // round to a valid number. An empty port or 0 is refused after the loop.
            if (c < '0' || c > '9' || port > 65535) return std::nullopt;
            port = port * 10 + static_cast<unsigned>(c - '0');
        }
        if (port == 0 || port > 65535) return std::nullopt;
        out.port = static_cast<std::uint16_t>(port);
    }
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty()) return std::nullopt;
    out.host = std::string(host);
    return out;
}

// Names are not resolved here: apart from IP literals, only the exact text localhost counts as
// loopback.
bool loopback_host(const std::string& host) {
    boost::system::error_code ec;
    auto addr = asio::ip::make_address(host, ec);
    if (ec) return host == "localhost";
    return addr.is_loopback();
}

bool ip_literal(const std::string& host) {
    boost::system::error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

using Stream = asio::ssl::stream<tcp::socket>;

}  // namespace

struct HttpClient::Impl {
    TransportOptions options;
    TlsConfig tls;
};

Result<HttpClient, Error> http_client(TransportOptions options) {
    // Runs before the TLS context is made. A context that could not be created is reported now, so
    // that later requests can use it without a check.
    runtime::ensure_tls_provider();
#ifdef VOKARI_TEST_SEAMS
    TlsConfig tls = TlsConfig::system_roots(options.extra_roots_pem);
#else
    TlsConfig tls = TlsConfig::system_roots();
#endif
    if (!tls.context()) return Err(failure::client_unavailable());
    return HttpClient(std::make_shared<HttpClient::Impl>(HttpClient::Impl{std::move(options), std::move(tls)}));
}

Result<SensitiveHeader, Error> api_key_header(std::string_view text) {
    // Trimming serves only this blank test; the header keeps the text exactly as given.
    if (utf8::trim_white_space(text).empty()) return Err(failure::missing_api_key());
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Control bytes other than tab are refused, because a CR or LF would end the header line
        // and turn the rest of the key into further headers. Bytes from 0x80 up pass.
        if ((b < 0x20 && b != 0x09) || b == 0x7F) {
            return Err(failure::invalid("invalid voice enrollment api key"));
        }
    }
    return SensitiveHeader{std::string(text)};
}

Result<void, Error> check_reference_wav(std::span<const std::uint8_t> wav, bool qwen_limits) {
    auto tag = [&](std::size_t at, std::string_view name) {
        return std::equal(name.begin(), name.end(), wav.begin() + static_cast<std::ptrdiff_t>(at),
                          [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
    };
    // The size test must come first: the tag lambda reads four bytes at offsets 0 and 8 without a
    // bounds check of its own.
    if (wav.size() < 44 || !tag(0, "RIFF") || !tag(8, "WAVE")) {
        return Err(failure::invalid("voice reference must be a WAV file"));
    }
    // The two limits differ at the edge: a file of exactly kUploadLimit bytes is refused, while
    // one of exactly kQwenWavLimit bytes passes the second test.
    if (wav.size() >= kUploadLimit || (qwen_limits && wav.size() > kQwenWavLimit)) {
        return Err(failure::invalid("voice reference exceeds upload size limit"));
    }
    return {};
}

std::string new_uuid_v4() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        // The system source failed: OpenSSL's own generator stays seeded from it; try once more.
        RAND_priv_bytes(bytes.data(), static_cast<int>(bytes.size()));
    }
    // Sets the version and variant bits that mark a random UUID: in byte 6, 0xAB becomes 0x4B, and
    // in byte 8, 0xFF becomes 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 layout: 32 digits and 4 hyphens,
        // the 36 characters reserved above.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 15];
    }
    return out;
}

// Judges a complete reply by HTTP status and by the code field in its JSON. With policy set, 200
// and code 0 returns the JSON, 200 and code 7 is a rejection with a known result, 400 is the same,
// and 500 is a rejection with an unknown result.
Result<nlohmann::json, Error> read_reply(unsigned status, std::string_view body, std::string_view api_key,
                                         bool policy) {
    const bool ok_status = status >= 200 && status <= 299;
    const bool client_error = status >= 400 && status <= 499;
    const bool reply_flag = policy && !client_error;
    // With exceptions switched off, text that isn't JSON comes back as a discarded value, so an
    // HTML error page still ends in an Error.
    nlohmann::json value = nlohmann::json::parse(body, nullptr, false);
    if (value.is_discarded()) {
        if (ok_status) return Err(failure::invalid_response(reply_flag));
        return Err(failure::service_rejected(static_cast<std::uint16_t>(status), std::nullopt, reply_flag));
    }
    const nlohmann::json* code = value.is_object() && value.contains("code") ? &value["code"] : nullptr;
    // A missing code counts as success; one that is present must be an integer, so the string "0"
    // is a rejection.
    const bool code_ok = code == nullptr ||
                         ((code->is_number_integer() || code->is_number_unsigned()) &&
                          (*code == 0 || *code == 20000000));
    if (ok_status && code_ok) return value;
    return Err(failure::service_rejected(static_cast<std::uint16_t>(status), runtime::read_request_id(code, api_key),
                                         policy && !ok_status && !client_error));
}

namespace {

// A request that failed before it left: the service cannot have done anything.
Error not_sent() { return failure::request_failed(false, false); }

// Opens the connection, directly or through a proxy tunnel, and finishes the TLS handshake. No
// part of the HTTP request has been written by then, so failures here return not_sent, with a
// known result.
asio::awaitable<Result<Stream>> open_stream(std::shared_ptr<HttpClient::Impl> impl, EnrollmentUrl url) {
    auto ex = co_await asio::this_coro::executor;
    std::string connect_host = url.host;
    std::uint16_t connect_port = url.port;
#ifdef VOKARI_TEST_SEAMS
    if (impl->options.resolve) {
        if (auto where = impl->options.resolve(url.host)) {
            connect_host = *where;
            if (auto colon = connect_host.rfind(':');
                colon != std::string::npos && connect_host.find(':') == colon) {
                connect_port = static_cast<std::uint16_t>(std::stoi(connect_host.substr(colon + 1)));
                connect_host.resize(colon);
            }
        }
    }
#endif
    std::optional<tcp::socket> socket;
    std::optional<ProxyAddress> proxy;
    // A loopback target skips the proxy lookup. Otherwise the rules are matched against the host
    // from the URL.
    if (!loopback_host(connect_host)) {
        proxy = ProxyMatcher(read_proxy_environment()).proxy_for(true, url.host);
    }
    if (proxy && proxy->scheme == "http") {
        // The URL parser removed the brackets, so an IPv6 host needs them back here: ::1 with port
        // 443 becomes [::1]:443.
        const std::string authority =
            (url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host) + ":" + std::to_string(url.port);
        auto tunnel = co_await ws_proxy::connect_via_http_proxy(*proxy, authority, 0);
        if (!tunnel) co_return Err(not_sent());
        socket.emplace(std::move(*tunnel));
    } else if (proxy) {
        co_return Err(not_sent());  // only an HTTP CONNECT proxy can carry the request
    } else {
        tcp::resolver resolver(ex);
        auto [rec, endpoints] = co_await resolver.async_resolve(connect_host, std::to_string(connect_port), kTuple);
        if (rec) co_return Err(not_sent());
        socket.emplace(ex);
        auto [cec, ep] = co_await asio::async_connect(*socket, endpoints, kTuple);
        if (cec) co_return Err(not_sent());
    }
    Stream stream(std::move(*socket), impl->tls.context()->ssl);
    SSL* ssl = stream.native_handle();
    // The expected peer name is taken from the URL, whichever address was dialled, and must be set
    // before the handshake. An IP literal is matched as an address and gets no SNI, which carries
    // DNS names only.
    if (ip_literal(url.host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), url.host.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl, url.host.c_str());
        SSL_set1_host(ssl, url.host.c_str());
    }
    auto [hec] = co_await stream.async_handshake(asio::ssl::stream_base::client, kTuple);
    if (hec) co_return Err(not_sent());
    co_return std::move(stream);
}

struct ReplyHead {
    unsigned status = 0;
    bool body_ok = false;
    std::string body;
};

// A request that failed once written: a policy request's result is then unknown.
asio::awaitable<Result<ReplyHead>> talk_http(Stream& stream, const http::request<http::string_body>& req, bool policy) {
    auto [wec, written] = co_await http::async_write(stream, req, kTuple);
    if (wec) co_return Err(failure::request_failed(false, policy));
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.header_limit(kReplyHeaderLimit);
    // Beast compares Content-Length with the body limit while it parses the header. Lifting the
    // limit for that step keeps an oversized reply from failing there, which would lose its
    // status.
    parser.body_limit(boost::none);
    auto [hec, hn] = co_await http::async_read_header(stream, buffer, parser, kTuple);
    if (hec) co_return Err(failure::request_failed(false, policy));
    ReplyHead head;
    head.status = parser.get().result_int();
    // Too large by its own declaration: the head goes back with its status and body_ok false, and
    // the body is not read. Bodies without a declared length are stopped by the limit set next.
    if (auto declared = parser.content_length(); declared && *declared > kReplyCap) co_return head;
    parser.body_limit(kReplyCap);
    // Must use the same buffer and parser as the header read, since the buffer may already hold
    // the start of the body.
    auto [bec, bn] = co_await http::async_read(stream, buffer, parser, kTuple);
    if (bec) co_return head;
    head.body_ok = true;
    head.body = std::move(parser.get().body());
    co_return head;
}

}  // namespace

asio::awaitable<Result<nlohmann::json, Error>> HttpClient::send_json(JsonRequest request, std::string api_key,
                                                                     bool policy) const {
    using namespace asio::experimental::awaitable_operators;
    // A shared copy keeps the options and the TLS context alive while this coroutine is suspended.
    auto impl = impl_;
    auto url = parse_https_url(request.url);
    if (!url) co_return Err(failure::request_failed(false, false));

    http::request<http::string_body> req;
    req.method(http::verb::post);
    req.target(url->target);
    req.version(11);
    req.set(http::field::host, url->host_header);
    for (const auto& [name, value] : request.headers) req.set(name, value);
    for (const auto& [name, value] : request.secret_headers) req.set(name, value.value);
    // Set after the caller's headers, so these values replace any given under the same names.
    req.set(http::field::content_type, "application/json");
    req.set(http::field::connection, "close");
    req.body() = request.body.dump();
    // Derives Content-Length from the body, so it has to follow the assignment of the body.
    req.prepare_payload();

    auto ex = co_await asio::this_coro::executor;
    const auto started = std::chrono::steady_clock::now();
    const auto overall = impl->options.overall_timeout;
    const auto connect_bound = std::min(impl->options.connect_timeout, overall);

    asio::steady_timer connect_timer(ex, connect_bound);
    auto opening = open_stream(impl, *url);
    // Whichever finishes first wins and the other is cancelled. A failed open arrives as index 0
    // with an Error inside, and index 1 means the timer ran out.
    auto opened = co_await (std::move(opening) || connect_timer.async_wait(asio::use_awaitable));
    if (opened.index() == 1) co_return Err(failure::request_failed(true, false));
    auto stream = std::move(std::get<0>(opened));
    if (!stream) co_return Err(std::move(stream).error());

    // The second phase gets only what the first left over: with 30 s overall and 4 s spent on
    // connecting, 26 s remain for writing and reading.
    const auto left = overall - (std::chrono::steady_clock::now() - started);
    asio::steady_timer overall_timer(ex, left);
    auto talking = talk_http(*stream, req, policy);
    auto answered = co_await (std::move(talking) || overall_timer.async_wait(asio::use_awaitable));
    // The request may have been written by now, so unlike the connect timeout this one passes
    // policy on as the unknown flag.
    if (answered.index() == 1) co_return Err(failure::request_failed(true, policy));
    auto head = std::move(std::get<0>(answered));
    if (!head) co_return Err(std::move(head).error());
    if (!head->body_ok) {
        // Even without a body the status tells something: a 4xx is taken as a refusal, so its
        // result is known.
        const bool client_error = head->status >= 400 && head->status <= 499;
        co_return Err(failure::invalid_response(policy && !client_error));
    }
    co_return read_reply(head->status, head->body, api_key, policy);
}

}  // namespace vokari::providers::voice_enrollment
