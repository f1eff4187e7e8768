// Route choice, TCP connection, the CONNECT tunnel and the bounds of one connection attempt.
#include <algorithm>
#include <atomic>
#include <cctype>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <fmt/format.h>

#include "text.hpp"
#include "vokari/core/serial_runtime.hpp"
#include "upgrade.hpp"
#include "vokari/platform/os_error.hpp"
#include "vokari/providers/runtime.hpp"
#include "vokari/providers/stage_timer.hpp"
#include "vokari/providers/ws_proxy.hpp"

namespace vokari::providers {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using Clock = std::chrono::steady_clock;

namespace {

using text::iequals;
using text::strip_brackets;

// Stands in for the library's own text when the peer closes the connection, see io_error_text.
constexpr std::string_view kEarlyEof = "early eof";
// Bytes a proxy may send before the blank line that ends its reply; past that the tunnel is given
// up.
constexpr std::size_t kMaxProxyReplyHead = 16384;

constexpr Clock::duration kConnectBound = std::chrono::seconds(60);

// The bounds of one attempt and of its proxy tunnel.
struct Bounds {
    Clock::duration attempt;
    Clock::duration tunnel;
};
// The seams' own bounds count only in builds with VOKARI_TEST_SEAMS; other builds ignore the
// argument, hence maybe_unused.
Bounds bounds([[maybe_unused]] const ConnectSeams& seams) {
#ifdef VOKARI_TEST_SEAMS
    return {seams.attempt_bound, seams.tunnel_bound};
#else
    return {kConnectBound, kConnectBound};
#endif
}

// A registry source in the seams replaces the normal lookup, again only with VOKARI_TEST_SEAMS
// defined.
ProxyEnvironment proxy_environment([[maybe_unused]] const ConnectSeams& seams) {
#ifdef VOKARI_TEST_SEAMS
    if (seams.registry_source) return read_proxy_environment(seams.registry_source);
#endif
    return read_proxy_environment();
}



// The system's text for an I/O error, with " (os error N)" for the operating system's codes.
std::string io_error_text(const error_code& ec) {
    if (ec == asio::error::eof) return std::string(kEarlyEof);
    if (ec.category() == boost::system::system_category()) return platform::os_error_text(ec.value());
    return ec.message();
}

// The characters HTTP allows in a header name. The cast matters: isalnum is undefined for a
// negative char.
bool is_tchar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_loopback_host(std::string_view host) {
    if (iequals(host, "localhost")) return true;
    error_code ec;
    auto addr = asio::ip::make_address(std::string(host), ec);
    if (ec) return false;
    if (addr.is_v4()) return addr.to_v4().to_bytes()[0] == 127;
    return addr.to_v6() == asio::ip::address_v6::loopback();
}

// Runs `make()` against a deadline. A result that is there when the deadline is looked at still
// counts; otherwise the operation is dropped (its running stage prints "incomplete").
template <class T>
asio::awaitable<std::optional<ProviderResult<T>>> as_optional(asio::awaitable<ProviderResult<T>> op) {
    // co_spawn needs a result type with a default value to pass along when the coroutine throws;
    // the optional supplies an empty one whatever T is.
    co_return std::optional<ProviderResult<T>>(co_await std::move(op));
}

// Races the operation against a timer. When one finishes the other is cancelled, and the group
// completes only after both have ended, so op is no longer running when this returns. nullopt
// means the deadline passed without a usable result.
template <class T>
asio::awaitable<std::optional<ProviderResult<T>>> run_bounded(asio::awaitable<ProviderResult<T>> op, Clock::duration bound) {
    auto ex = co_await asio::this_coro::executor;
    asio::steady_timer timer(ex, bound);
    auto group = asio::experimental::make_parallel_group(asio::co_spawn(ex, as_optional(std::move(op)), asio::deferred),
                                                        timer.async_wait(asio::deferred));
    auto [order, ep, result, timer_ec] =
        co_await std::move(group).async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
    (void)order;
    // A timer cancelled because the operation finished first reports operation_aborted; no error
    // means that it really expired.
    const bool deadline_passed = !timer_ec;
    if (ep) {
        // Cancelling the operation can itself surface as an exception, so after the deadline that
        // counts as the timeout. Before the deadline it is a genuine exception and goes on to the
        // caller.
        if (deadline_passed) co_return std::nullopt;
        std::rethrow_exception(ep);
    }
    // After the deadline a success is still handed over, but an error is dropped in favour of the
    // timeout, since it may be no more than the echo of the cancellation.
    if (!result || (deadline_passed && !result->has_value())) co_return std::nullopt;
    co_return std::move(result);
}

// Resolves and tries every address in order; the last error wins.
asio::awaitable<error_code> resolve_and_connect(tcp::socket& socket, std::string host, std::uint16_t port) {
    std::vector<tcp::endpoint> endpoints;
    error_code ec;
    // An address literal skips the resolver. make_address takes no brackets, so callers strip them
    // first.
    auto literal = asio::ip::make_address(host, ec);
    if (!ec) {
        endpoints.emplace_back(literal, port);
    } else {
        tcp::resolver resolver(co_await asio::this_coro::executor);
        auto [rec, results] = co_await resolver.async_resolve(host, std::to_string(port), asio::as_tuple(asio::use_awaitable));
        if (!rec)
            for (const auto& r : results) endpoints.push_back(r.endpoint());
    }
    // Every resolver failure ends here as host_not_found, because a failed lookup adds no
    // endpoints.
    if (endpoints.empty()) co_return error_code(asio::error::host_not_found);
    error_code last;
    for (const auto& ep : endpoints) {
        error_code oc;
        // A socket belongs to one protocol, and after a failed connect it is still open. It is
        // closed and opened anew for each endpoint, so that an IPv4 address can follow an IPv6
        // one.
        if (socket.is_open()) socket.close(oc);
        socket.open(ep.protocol(), oc);
        if (oc) {
            last = oc;
            continue;
        }
        auto [cec] = co_await socket.async_connect(ep, asio::as_tuple(asio::use_awaitable));
        if (!cec) co_return error_code{};
        last = cec;
    }
    // Leaves no half-used socket behind. The result of the close goes into ec and is ignored; the
    // caller gets the last connect or open error.
    socket.close(ec);
    co_return last;
}

// Gives all name lookup failures the same words, including the host_not_found that
// resolve_and_connect makes up itself. Anything else gets the system's text.
std::string connect_error_text(const error_code& ec) {
    if (ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again || ec == asio::error::no_data ||
        ec.category() == asio::error::get_netdb_category() || ec.category() == asio::error::get_addrinfo_category())
        return "could not resolve to any address";
    return io_error_text(ec);
}

// A connection of its own strand: the tasks that later use the websocket run there. Made on
// the io_context itself when the caller runs on a strand of it: a strand wrapped in a strand
// would hand every completion over twice. A runtime of one thread needs none.
asio::awaitable<tcp::socket> new_socket() {
    const asio::any_io_executor caller = co_await asio::this_coro::executor;
    if (async::serial_executor(caller) != nullptr) co_return tcp::socket(caller);
    if (const auto* outer = caller.target<asio::strand<asio::io_context::executor_type>>()) {
        co_return tcp::socket(asio::make_strand(outer->get_inner_executor()));
    }
    co_return tcp::socket(asio::make_strand(caller));
}

}  // namespace

namespace ws_proxy {

// Splits an address into scheme, host, port, Host header and request target. The scheme is
// lower-cased but not limited to ws and wss here; connect_websocket and proxy_target do that.
ProviderResult<WsUrl> parse_ws_url(std::string_view url) {
    auto sep = url.find("://");
    if (sep == std::string_view::npos || sep == 0) return Err(ProviderError::protocol("URL error: No host name in the URL"));
    WsUrl out;
    out.scheme = std::string(url.substr(0, sep));
    for (char c : out.scheme)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'))
            return Err(ProviderError::protocol("HTTP format error: invalid uri character"));
    std::transform(out.scheme.begin(), out.scheme.end(), out.scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string_view rest = url.substr(sep + 3);
    auto path_pos = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, path_pos);
    std::string_view tail = path_pos == std::string_view::npos ? std::string_view{} : rest.substr(path_pos);
    // A fragment is meant for the client alone and is not sent to the server.
    if (auto hash = tail.find('#'); hash != std::string_view::npos) tail = tail.substr(0, hash);
    // Checks the whole address, including the user info and fragment that are dropped. No space,
    // CR or LF can therefore reach the request line or the Host header.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return Err(ProviderError::protocol("HTTP format error: invalid uri character"));
    // User info is discarded and not turned into an Authorization header.
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    std::string_view port_text;
    // An IPv6 literal has colons of its own, so its port is looked for only behind the closing
    // bracket. The brackets stay in host: "[::1]:8080" gives host "[::1]" and port 8080.
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string_view::npos) return Err(ProviderError::protocol("HTTP format error: invalid authority"));
        out.host = std::string(authority.substr(0, close + 1));
        auto after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return Err(ProviderError::protocol("HTTP format error: invalid authority"));
            port_text = after.substr(1);
        }
    } else {
        auto colon = authority.rfind(':');
        out.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) port_text = authority.substr(colon + 1);
    }
    if (out.host.empty() || out.host == "[]") return Err(ProviderError::protocol("URL error: URL contains empty host name"));
    // "host:" with nothing after the colon leaves port unset, and the scheme's default applies
    // later.
    if (!port_text.empty()) {
        // The digit and length checks come first so that stoul has nothing to throw about.
        if (port_text.size() > 5 || !std::all_of(port_text.begin(), port_text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return Err(ProviderError::protocol("HTTP format error: invalid port"));
        unsigned long p = std::stoul(std::string(port_text));
        if (p > 65535) return Err(ProviderError::protocol("HTTP format error: invalid port"));
        out.port = static_cast<std::uint16_t>(p);
    }
    // Uses the port as it was written: with "host:0443" the port is 443 but the header says
    // "host:0443".
    out.host_header = out.port ? out.host + ":" + std::string(port_text) : out.host;
    // A request target must begin with a slash: no path gives "/", and "?a=1" gives "/?a=1".
    out.target = tail.empty() || tail.front() == '?' ? "/" + std::string(tail) : std::string(tail);
    return out;
}

ProviderResult<ProxyTarget> proxy_target(const WsUrl& url) {
    ProxyTarget t;
    if (url.scheme == "ws")
        t.https = false;
    else if (url.scheme == "wss")
        t.https = true;
    else
        return Err(ProviderError::protocol("unsupported WebSocket scheme"));
    if (url.host.empty()) return Err(ProviderError::protocol("missing WebSocket host"));
    std::uint16_t port = url.port.value_or(t.https ? 443 : 80);
    // A host with colons but no brackets is a bare IPv6 address; without brackets its port could
    // not be told apart. Hosts from parse_ws_url already carry theirs.
    bool bracket = url.host.find(':') != std::string::npos && url.host.front() != '[';
    t.authority = bracket ? fmt::format("[{}]:{}", url.host, port) : fmt::format("{}:{}", url.host, port);
    t.lookup = fmt::format("{}://{}/", t.https ? "https" : "http", t.authority);
    // The authority is pasted into the CONNECT request as it is, so characters that would break
    // the line or begin another part of an address are refused.
    for (char c : t.authority)
        if (static_cast<unsigned char>(c) <= 0x20 || c == '/' || c == '?' || c == '#' || c == '@')
            return Err(ProviderError::protocol("invalid WebSocket host"));
    return t;
}

ProviderResult<void> check_connect_reply(std::string_view head) {
    std::string_view status_line(head);
    status_line = status_line.substr(0, status_line.find('\n'));
    unsigned code = 0;
    bool parsed = false;
    auto first_space = status_line.find(' ');
    if (first_space != std::string_view::npos) {
        auto rest = status_line.substr(first_space + 1);
        auto code_text = rest.substr(0, rest.find(' '));
        if (!code_text.empty() && code_text.front() == '+') code_text.remove_prefix(1);
        if (!code_text.empty() && code_text.size() <= 5 &&
            std::all_of(code_text.begin(), code_text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            unsigned long v = std::stoul(std::string(code_text));
            if (v <= 65535) {
                code = static_cast<unsigned>(v);
                parsed = true;
            }
        }
    }
    // Both version strings are eight characters long, so the first space has to be at index 8.
    bool version_ok = first_space == 8 && (status_line.substr(0, 8) == "HTTP/1.0" || status_line.substr(0, 8) == "HTTP/1.1");
    if (!(version_ok && parsed && code >= 200 && code <= 299))
        return Err(ProviderError::network(fmt::format("HTTP proxy refused CONNECT (status {})", parsed ? code : 0)));
    return {};
}

// Connects to the proxy and asks it for a tunnel to authority. The socket returned stands just
// behind the proxy's reply, ready for TLS or the websocket upgrade. It sets no time limit of its
// own; connect_websocket wraps it in run_bounded.
asio::awaitable<ProviderResult<tcp::socket>> connect_via_http_proxy(ProxyAddress proxy, std::string authority,
                                                                    std::uint64_t connection) {
    if (proxy.host.empty()) co_return Err(ProviderError::network("HTTP proxy has no host"));
    std::string host(strip_brackets(proxy.host));
    std::uint16_t port = proxy.port.value_or(80);

    tcp::socket socket = co_await new_socket();
    {
        auto stage = StageTimer::start("proxy_tcp", connection);
        auto ec = co_await resolve_and_connect(socket, host, port);
        if (ec) {
            // Tells a real failure from an attempt that was dropped: a dropped one is not marked
            // "failed", so that the stage does not blame the proxy.
            bool gone = co_await abandoned();
            if (!gone) stage.set_outcome("failed");
            co_return Err(ProviderError::network("HTTP proxy connection failed: " + connect_error_text(ec)));
        }
        stage.set_outcome("ok");
    }

    auto stage = StageTimer::start("proxy_connect", connection);
    std::string head = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
    if (proxy.basic_auth) {
        // The value goes into the request head unescaped. A CR or LF in it would end the header
        // early, so only tab and printable ASCII are let through.
        for (char c : *proxy.basic_auth) {
            auto b = static_cast<unsigned char>(c);
            if (!(b == '\t' || (b >= 0x20 && b <= 0x7E))) co_return Err(ProviderError::network("invalid HTTP proxy authorization"));
        }
        head += "Proxy-Authorization: " + *proxy.basic_auth + "\r\n";
    }
    head += "\r\n";
    auto [wec, written] = co_await asio::async_write(socket, asio::buffer(head), asio::as_tuple(asio::use_awaitable));
    if (!wec && written != head.size()) wec = asio::error::broken_pipe;
    if (wec) co_return Err(ProviderError::network("HTTP proxy CONNECT failed: " + io_error_text(wec)));

    std::string reply;
    reply.reserve(256);
    for (;;) {
        // Read byte by byte on purpose: whatever follows the blank line belongs to the next
        // protocol, and a larger read could swallow some of it, with no way to hand it on along
        // with the socket.
        char byte = 0;
        auto [rec, n] = co_await socket.async_read_some(asio::buffer(&byte, 1), asio::as_tuple(asio::use_awaitable));
        if (rec || n == 0) {
            error_code e = rec ? rec : error_code(asio::error::eof);
            co_return Err(ProviderError::network("HTTP proxy CONNECT response failed: " + io_error_text(e)));
        }
        reply.push_back(byte);
        // Tested before the size limit, so a head that is complete at exactly 16384 bytes is still
        // accepted.
        if (reply.size() >= 4 && reply.compare(reply.size() - 4, 4, "\r\n\r\n") == 0) break;
        if (reply.size() >= kMaxProxyReplyHead) co_return Err(ProviderError::network("HTTP proxy response headers too large"));
    }

    auto accepted = check_connect_reply(reply);
    if (!accepted) co_return Err(std::move(accepted).error());
    stage.set_outcome("ok");
    stage.report();
    co_return std::move(socket);
}

// Makes one attempt without timing it as a whole; connect_with_stage_timing does that. Address,
// headers and credentials are checked before any socket is opened, then comes the choice between
// proxy and direct connection, and both ways end in the same upgrade.
asio::awaitable<ProviderResult<UpgradedWebsocket>> connect_websocket(std::string url_text, HeaderList headers,
                                                                     std::optional<WebsocketSettings> settings,
                                                                     std::optional<TlsConfig> tls,
                                                                     CreationObserver observer, std::uint64_t connection,
                                                                     ConnectSeams seams) {
    runtime::ensure_tls_provider();
    // Just past the attempt's own bound, which thus ends it first with its own words.
    const auto close_at = Clock::now() + bounds(seams).attempt + std::chrono::milliseconds(100);
    // Worked out now because the headers are moved into the upgrade at the end.
    bool managed = std::any_of(headers.begin(), headers.end(), [](const auto& h) { return iequals(h.first, "X-Vokari-Mode"); });

    auto parsed = parse_ws_url(url_text);
    if (!parsed) co_return Err(std::move(parsed).error());
    WsUrl url = std::move(*parsed);
    if (url.scheme != "ws" && url.scheme != "wss") co_return Err(ProviderError::protocol("unsupported WebSocket scheme"));
    // Names must be HTTP tokens, and values may hold no control character but tab, so a header
    // cannot smuggle in a line break. Bytes above 0x7F are let through.
    for (const auto& [name, value] : headers) {
        if (name.empty() || !std::all_of(name.begin(), name.end(), is_tchar))
            co_return Err(ProviderError::protocol("invalid HTTP header name"));
        for (char c : value) {
            auto b = static_cast<unsigned char>(c);
            if ((b < 0x20 && b != '\t') || b == 0x7F) co_return Err(ProviderError::protocol("failed to parse header value"));
        }
    }

    std::string host(strip_brackets(url.host));
    bool loopback = is_loopback_host(host);
    // A bearer token must never travel in clear text to another machine.
    if (url.scheme == "ws" && !loopback &&
        std::any_of(headers.begin(), headers.end(), [](const auto& h) { return iequals(h.first, "Authorization"); }))
        co_return Err(ProviderError::protocol("refusing to send credentials over an unencrypted WebSocket"));

    std::optional<ProxyAddress> proxy;
    std::optional<ProxyTarget> target;
    // A loopback host is always reached directly, whatever proxy the environment names.
    if (!loopback) {
        auto t = proxy_target(url);
        if (!t) co_return Err(std::move(t).error());
        target = std::move(*t);
        proxy = ProxyMatcher(proxy_environment(seams)).proxy_for(target->https, host);
        // Any other kind of proxy, such as SOCKS, is an error here; the connection does not
        // quietly go around a proxy that was configured.
        if (proxy && proxy->scheme != "http")
            co_return Err(ProviderError::network("WebSocket requires an HTTP CONNECT proxy; configure the VPN HTTP/HTTPS proxy"));
    }

    std::optional<tcp::socket> socket;
    if (proxy) {
        enter_attempt_stage(connection, AttemptStage::Proxy);
        auto tunnel_op = connect_via_http_proxy(*proxy, target->authority, connection);
        const auto tunnel_bound = bounds(seams).tunnel;
        auto tunnel = co_await run_bounded(std::move(tunnel_op), tunnel_bound);
        // Two layers to unpack: an empty optional means that the tunnel ran out of time, while a
        // result holding an error is the proxy's own failure and keeps its text.
        if (!tunnel) {
            co_return Err(ProviderError::network(std::string(kProxyTimedOut)).coded(ErrorCode::WebsocketProxyTimeout));
        }
        if (!*tunnel) co_return Err(std::move(*tunnel).error());
        socket.emplace(std::move(**tunnel));
    } else {
        if (host.empty()) co_return Err(ProviderError::protocol("WebSocket host missing"));
        std::uint16_t port = url.port.value_or(url.scheme == "wss" ? 443 : 80);
        socket.emplace(co_await new_socket());
        enter_attempt_stage(connection, AttemptStage::Tcp);
        auto stage = StageTimer::start("dns_tcp", connection);
        auto ec = co_await resolve_and_connect(*socket, host, port);
        if (ec) {
            // As in the proxy branch, "failed" is recorded only if the attempt was not dropped
            // meanwhile.
            bool gone = co_await abandoned();
            if (!gone) stage.set_outcome("failed");
            co_return Err(ProviderError::network(connect_error_text(ec)));
        }
        stage.set_outcome("ok");
    }
    // The last use of url, headers and seams, which are moved out here. The upgrade gets an open
    // socket either way and need not know whether a proxy lies between.
    auto upgraded = co_await tls_websocket_upgrade(std::move(*socket), std::move(tls), std::move(url), std::move(headers),
                                                   std::move(settings), managed, std::move(observer), connection,
                                                   std::move(seams), close_at);
    co_return upgraded;
}

}  // namespace ws_proxy

namespace runtime {

// Runs a whole attempt, from name lookup to upgrade, under one bound and turns running out of time
// into an error that names the stage reached. The connection number ties the stage timers and the
// attempt's recorded stage together.
asio::awaitable<ProviderResult<UpgradedWebsocket>> connect_with_stage_timing(std::string url, HeaderList headers,
                                                                             std::optional<WebsocketSettings> settings,
                                                                             std::optional<TlsConfig> tls,
                                                                             CreationObserver observer,
                                                                             ConnectSeams seams) {
    const std::uint64_t connection = next_connection_number();
    // Read before seams is moved into the attempt on the next statement.
    const Clock::duration bound = bounds(seams).attempt;
    auto attempt = ws_proxy::connect_websocket(std::move(url), std::move(headers), std::move(settings), std::move(tls),
                                               std::move(observer), connection, std::move(seams));
    auto result = co_await run_bounded(std::move(attempt), bound);
    // Fetched before end_attempt is called for this number, so that a timeout can still say where
    // it happened. Both calls run for success and failure alike.
    const std::optional<AttemptStage> stage = attempt_stage(connection);
    end_attempt(connection);
    if (!result) {
        // The words stay the bound's own; the stage it passed in goes with them as their reason.
        ProviderError timed_out = ProviderError::network(std::string(kConnectionTimedOut)).coded(ErrorCode::ProviderConnectionTimeout);
        if (stage) timed_out.reason = std::string(attempt_stage_name(*stage));
        co_return Err(std::move(timed_out));
    }
    co_return std::move(*result);
}

// Shorthand with the default trust roots: the built-in ones if there are any, otherwise the
// system's. size_limit caps single frames and whole messages alike, so splitting a message into
// frames does not get it past the limit.
asio::awaitable<ProviderResult<UpgradedWebsocket>> connect_websocket(std::string url, HeaderList headers,
                                                                     std::size_t size_limit) {
    ensure_tls_provider();
    WebsocketSettings settings;
    settings.max_message_size = size_limit;
    settings.max_frame_size = size_limit;
    std::optional<TlsConfig> roots = builtin_roots();
    if (!roots) roots = TlsConfig::system_roots();
    CreationObserver no_observer;
    ConnectSeams default_seams;
    auto result = co_await connect_with_stage_timing(std::move(url), std::move(headers), settings, std::move(roots),
                                                     std::move(no_observer), std::move(default_seams));
    co_return result;
}

asio::awaitable<ProviderResult<UpgradedWebsocket>> open_control_websocket(std::string url, HeaderList headers,
                                                                          bool large_frames) {
    // The limit is 131072 bytes with large_frames and 8192 without.
    const std::size_t size_limit = large_frames ? 128u << 10 : 8u << 10;
    auto result = co_await connect_websocket(std::move(url), std::move(headers), size_limit);
    co_return result;
}

}  // namespace runtime
}  // namespace vokari::providers
