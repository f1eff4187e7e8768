/*
 * Opens WebSockets to in-process servers and proxies and checks the result of each attempt
 * together with the ordered stage lines it logged. A test shapes the attempt through the
 * environment and `seams`, runs it with the fixture's connect helper, then compares
 * stages(last_connection()) with the lines it expects. Those lines belong to the latest attempt,
 * so they must be read before the next connect, and a setting changed between two connects affects
 * just the later one. The last test leaves the client out and speaks plain HTTP to the server fake
 * over a raw socket.
 */
#include <gtest/gtest.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "net_fixture.hpp"
#include "vokari/peers/connect_proxy.hpp"
#include "vokari/peers/trickling_server.hpp"
#include "vokari/peers/ws_server.hpp"

namespace vokari::providers {
namespace {

using namespace std::chrono_literals;
using peers::ConnectProxy;
using peers::kTestHost;
using peers::WsServer;
using Lines = std::vector<std::string>;

// `seams` is passed along afresh by each connect, so a test can change its bounds or roots halfway
// through and see the effect on the following attempt.
class Connect : public test::NetTest {
protected:
    // Whether `tls` is given decides how a wss attempt is logged: left out, TLS and the upgrade
    // form one stage, "tls_websocket_combined"; given, they are two stages, "tls" and
    // "websocket_upgrade", and a TLS failure carries a shorter text.
    ProviderResult<UpgradedWebsocket> connect(std::string url, HeaderList headers = {},
                                              std::optional<TlsConfig> tls = std::nullopt, CreationObserver observer = {}) {
        return run(runtime::connect_with_stage_timing(std::move(url), std::move(headers), std::nullopt, std::move(tls),
                                                      std::move(observer), seams));
    }
    // A success becomes the word "connected", so a comparison with an expected error text fails
    // readably, without touching the error of a result that has none.
    std::string error_of(const ProviderResult<UpgradedWebsocket>& r) {
        return r ? std::string("connected") : r.error().to_string();
    }
    // A proxy for wss targets; the relay is addressed by a name only the proxy can resolve.
    void use_proxy(ConnectProxy& proxy, std::string userinfo = {}) {
        proxy.map_host(std::string(kTestHost));
        // `userinfo` is pasted straight in front of the address and must bring its own "@", as in
        // "user:pw@"; left empty, the proxy URL has no credentials.
        env.set("HTTPS_PROXY", "http://" + userinfo + "127.0.0.1:" + std::to_string(proxy.port()));
    }
    // The test host name is needed here: a loopback address in the URL would bypass the proxy, as
    // LoopbackNeverProxiedAndDirectFailures shows.
    std::string relay_url(const WsServer& server) { return server.url("/v1/proxy/qwen/realtime", kTestHost); }
};

TEST_F(Connect, DirectWssUsesTheCombinedStage) {
    WsServer server;
    auto r = connect(server.url("/rt?model=m1"), {{"X-Test", "1"}});
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ(stages(last_connection()), (Lines{"dns_tcp ok", "tls_websocket_combined ok"}));
    auto conn = server.wait_connection();
    ASSERT_TRUE(conn);
    auto req = conn->request();
    EXPECT_EQ(req.target, "/rt?model=m1");
    // The port belongs in Host because the server listens on a port other than the scheme's
    // default.
    EXPECT_EQ(req.header("Host"), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(req.header("X-Test"), "1");
    // The client adds no User-Agent of its own accord.
    EXPECT_EQ(req.header("User-Agent"), std::nullopt);
    // Both values come from headers of the upgrade reply, and this server was told to send none;
    // RelayThroughTheTunnel covers the opposite case.
    EXPECT_FALSE(r->billing_group_id);
    EXPECT_FALSE(r->continuous_control);

    conn->send_text("hello");
    auto text = run(runtime::read_text_message(r->websocket));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "hello");
}

TEST_F(Connect, PlainWsAndStagedTlsPaths) {
    WsServer::Options plain_options;
    plain_options.tls = false;
    WsServer plain(plain_options);
    // A TLS configuration given for a ws URL is no error and adds no TLS stage: the scheme decides
    // whether TLS is used.
    auto r = connect(plain.url("/x", "localhost"), {}, TlsConfig::system_roots());
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ(stages(last_connection()), (Lines{"dns_tcp ok", "websocket_upgrade ok"}));

    WsServer tls;
    // Trusts just the CA that signs the fake servers' certificates, so the staged handshake can
    // succeed without the system store.
    auto roots = TlsConfig::from_pem_roots(peers::TestCa::shared().cert_pem());
    ASSERT_TRUE(roots);
    r = connect(tls.url("/x", "localhost"), {}, roots);
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ(stages(last_connection()), (Lines{"dns_tcp ok", "tls ok", "websocket_upgrade ok"}));

    // A configuration that does not trust the server's CA.
    peers::TestCa other;
    r = connect(tls.url("/x", "localhost"), {}, TlsConfig::from_pem_roots(other.cert_pem()));
    EXPECT_EQ(error_of(r), "TLS handshake failed");
    // The upgrade stage is absent, not "incomplete": a stage gets a line only once it has begun.
    EXPECT_EQ(stages(last_connection()), (Lines{"dns_tcp ok", "tls failed"}));
}

TEST_F(Connect, CertificateForAnotherHostIsRefused) {
    WsServer::Options other_host;
    // The chain itself is trusted and only the name is wrong, since neither address used below
    // appears in the certificate.
    other_host.cert_hosts = {"other.example"};
    WsServer server(other_host);
    auto r = connect(server.url("/"));
    ASSERT_FALSE(r);
    // This form is not limited to elapsed bounds: an attempt that fails before a connection exists
    // can carry it too, as the refused proxy tunnel below does.
    EXPECT_EQ(r.error().form, ProviderError::Form::Timeout);
    EXPECT_EQ(stages(last_connection()), (Lines{"dns_tcp ok", "tls_websocket_combined failed"}));

    // The test CA is added to the system roots, so that the handshake fails for the name and not
    // for an unknown issuer.
    auto staged = connect(server.url("/", "localhost"), {}, TlsConfig::system_roots(seams.extra_roots_pem));
    EXPECT_EQ(error_of(staged), "TLS handshake failed");
    // The count is of upgraded WebSockets, not of accepted TCP connections: both attempts got past
    // "dns_tcp", yet it stays zero.
    EXPECT_EQ(server.connection_count(), 0u);
}

// A refused certificate says why, so that a user behind a TLS-inspecting proxy can tell what is wrong.
TEST_F(Connect, RefusedCertificatesNameTheReason) {
    struct Case {
        const char* name;
        WsServer::Options options;
        bool ca_trusted = true;
        std::string reason;
    };
    // The rows are made first and filled in afterwards, because a certificate or host list is set
    // inside a row's default options.
    std::vector<Case> cases(3);
    cases[0] = {"expired", {}, true, "certificate has expired"};
    // The two numbers are offsets in seconds from now: valid from two days ago (2 * 86400) until
    // one day ago. The names match the URL, which leaves expiry as the one fault.
    cases[0].options.certificate = peers::TestCa::shared().issue({"localhost", "127.0.0.1"}, {-2 * 86400, -86400});
    cases[1] = {"another host", {}, true, "hostname mismatch"};
    cases[1].options.cert_hosts = {"other.example"};
    cases[2] = {"unknown issuer", {}, false, "unable to get local issuer certificate"};
    // Kept because the loop overwrites `seams`; a row with a trusted CA needs the fixture's own
    // values back.
    const auto trusted = seams;
    for (const auto& c : cases) {
        // Default seams lack the test CA, so a certificate that is otherwise good ends in an
        // unknown issuer.
        seams = c.ca_trusted ? trusted : ConnectSeams{};
        WsServer server(c.options);
        auto r = connect(server.url("/", "localhost"));
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().to_string(), "TLS error: certificate verify failed (SSL routines): " + c.reason) << c.name;
        // Told as an identity that could not be verified, never as a poor network.
        EXPECT_EQ(r.error().code, ErrorCode::ServiceIdentityUnverified) << c.name;
        EXPECT_EQ(r.error().coded_text(),
                  "SERVICE_IDENTITY_UNVERIFIED: TLS error: certificate verify failed (SSL routines): " + c.reason)
            << c.name;
        // Uses the roots of this row's seams, so that both paths judge the certificate against the
        // same additions.
        auto staged = connect(server.url("/", "localhost"), {}, TlsConfig::system_roots(seams.extra_roots_pem));
        // The staged path gives a fixed text without the reason; the error code is what both paths
        // share.
        EXPECT_EQ(error_of(staged), "TLS handshake failed") << c.name;
        EXPECT_EQ(staged.error().code, ErrorCode::ServiceIdentityUnverified) << c.name;
        EXPECT_EQ(server.connection_count(), 0u) << c.name;
    }
}

TEST_F(Connect, RelayRefusalBecomesTheUserText) {
    WsServer server;
    server.refuse_upgrades(402, R"({"code":"INSUFFICIENT_BALANCE"})");
    ManagedRoute route{server.url("/v1/proxy/qwen/realtime"), "tok", std::nullopt, api::SessionMode::Meeting,
                       api::Direction::Speak};
    // The relay's own headers are what mark this as a managed connect: the second attempt uses the
    // same URL and gets the same reply, but with a bare bearer token it is told differently.
    auto r = connect(route.url, runtime::provider_auth_headers(route));
    ASSERT_FALSE(r);
    // For a managed route the code in the JSON body picks the text shown to the user, and the HTTP
    // status does not appear in it.
    EXPECT_EQ(r.error(), ProviderError::protocol("余额不足，请充值后重试"));
    EXPECT_EQ(stages(last_connection()), (Lines{"dns_tcp ok", "tls_websocket_combined failed"}));

    r = connect(route.url, {{"Authorization", "Bearer tok"}});
    ASSERT_FALSE(r);
    // Without the relay's headers the body is not interpreted, and the status line becomes a
    // network error.
    EXPECT_EQ(r.error(), ProviderError::network("HTTP error: 402 Payment Required"));
}

// An upgrade answered with a page instead of a live connection (a captive portal, a web server in
// the service's place) is told as an answer that was not a connection, never as a poor network
// nor as a refusal; a real refusal stays one.
TEST_F(Connect, AnUpgradeAnsweredWithAPageSaysItWasNoLiveConnection) {
    struct Case {
        const char* name;
        unsigned status;
        bool managed;
        std::optional<std::string> said;  // none: not told as such an answer
    };
    // The status decides, not the kind of route: 200 and 302 are answers that were no connection,
    // for an own key and for the relay alike, while 403 stays a refusal even though the body is
    // the same page.
    const Case cases[] = {
        {"a page, own key", 200, false, "answered HTTP 200 OK, not a live connection"},
        {"a page, the product's relay", 200, true, "answered HTTP 200 OK, not a live connection"},
        {"a redirect", 302, false, "answered HTTP 302 Found, not a live connection"},
        {"a refusal", 403, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WsServer server;
        server.refuse_upgrades(c.status, "<html><body>Welcome</body></html>", "text/html");
        ManagedRoute route{server.url("/v1/proxy/qwen/realtime"), "tok", std::nullopt, api::SessionMode::Meeting,
                           api::Direction::Speak};
        // Both branches reach the same server; the managed one differs in its path and in sending
        // the relay's headers.
        auto r = c.managed ? connect(route.url, runtime::provider_auth_headers(route)) : connect(server.url("/rt"));
        ASSERT_FALSE(r);
        if (!c.said) {
            // For a refusal only the code is held apart; its text is not part of this test.
            EXPECT_NE(r.error().code, ErrorCode::ServiceDataUnreadable) << r.error().to_string();
            continue;
        }
        EXPECT_EQ(r.error().to_string(), *c.said);
        EXPECT_EQ(r.error().code, ErrorCode::ServiceDataUnreadable);
        EXPECT_NE(r.error().form, ProviderError::Form::Timeout) << "told as a network fault";
    }
}

TEST_F(Connect, ProxyRefusalShowsTheExactConnectRequest) {
    WsServer server;
    ConnectProxy proxy;
    use_proxy(proxy, "user:pw@");
    // The head is complete, blank line included, so the proxy's status is the sole cause of the
    // failure.
    proxy.reply_with("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n\r\n");
    auto r = connect(relay_url(server), {{"X-Vokari-Mode", "meeting"}});
    EXPECT_EQ(error_of(r), "HTTP proxy refused CONNECT (status 407)");
    EXPECT_EQ(r.error().form, ProviderError::Form::Timeout);
    auto authority = std::string(kTestHost) + ":" + std::to_string(server.port());
    ASSERT_EQ(proxy.requests().size(), 1u);
    // The whole request is compared, which also proves that the caller's X-Vokari-Mode header is
    // not shown to the proxy. The target is named by host, so the client leaves resolving it to
    // the proxy.
    EXPECT_EQ(proxy.requests()[0], "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority +
                                       "\r\nProxy-Authorization: Basic dXNlcjpwdw==\r\n\r\n");
    // A refused tunnel is logged as "incomplete", whereas a refused certificate is logged as
    // "failed".
    EXPECT_EQ(stages(last_connection()), (Lines{"proxy_tcp ok", "proxy_connect incomplete"}));
    // The proxy password must not reach the log in any connect line.
    for (const auto& l : connect_lines()) EXPECT_EQ(l.find("pw"), std::string::npos) << l;
}

TEST_F(Connect, RelayThroughTheTunnel) {
    WsServer server;
    ConnectProxy proxy;
    use_proxy(proxy);
    const std::string group = "grp_123e4567-e89b-12d3-a456-426614174000";
    server.accept_upgrades({{"x-vokari-billing-group-id", group},
                            {"x-vokari-continuous-control", "1"},
                            {"x-vokari-usage-session-id", "us_1"}});
    ManagedRoute route{relay_url(server), "tok", std::string("run-9"), api::SessionMode::Meeting, api::Direction::Listen};
    int created = 0;
    // The observer counts its calls; one successful connect through the tunnel must announce
    // itself exactly once.
    auto r = connect(route.url, runtime::provider_auth_headers(route), std::nullopt, [&] { ++created; });
    ASSERT_TRUE(r) << error_of(r);
    // With a proxy the first stage is "proxy_tcp" and there is no "dns_tcp" line, because the
    // client connects to the proxy and not to the target.
    EXPECT_EQ(stages(last_connection()), (Lines{"proxy_tcp ok", "proxy_connect ok", "tls_websocket_combined ok"}));
    EXPECT_EQ(r->billing_group_id, group);
    EXPECT_TRUE(r->continuous_control);
    // Nothing in the server's reply offered this, so it stays off while the offered features are
    // on.
    EXPECT_FALSE(r->meeting_recovery);
    EXPECT_EQ(created, 1);

    auto conn = server.wait_connection();
    ASSERT_TRUE(conn);
    std::vector<std::pair<std::string, std::string>> relay_headers;
    // The search is case-sensitive, so the first letter is left out to match both "X-Vokari-" and
    // "x-vokari-" spellings. Host and the WebSocket handshake headers fall away.
    for (const auto& h : conn->request().headers)
        if (h.first.find("okari") != std::string::npos || h.first == "Authorization") relay_headers.push_back(h);
    // Comparing the lists checks names, values and order, and that no relay header was added or
    // lost in the tunnel.
    EXPECT_EQ(relay_headers, runtime::provider_auth_headers(route));

    // The same relay refusing, still through the tunnel.
    server.refuse_upgrades(409, R"({"code":"SESSION_RUN_CONFLICT"})");
    // The connect opens a fresh tunnel, and the refusal inside it is told in the relay's words,
    // not as a proxy failure.
    r = connect(route.url, runtime::provider_auth_headers(route));
    EXPECT_EQ(error_of(r), "上一场翻译仍在结算，请稍后重新开始");
}

TEST_F(Connect, ProxyReplyHeadRules) {
    WsServer server;
    ConnectProxy proxy;
    use_proxy(proxy);
    // Builds a reply head of exactly 16384 bytes: the status line takes 17, "X: " takes 3 and the
    // closing line ends take 4, which leaves 16360 letters. It must still be accepted, so the size
    // limit is not below this.
    std::string long_head = "HTTP/1.1 200 OK\r\nX: " + std::string(16384 - 17 - 3 - 4, 'a') + "\r\n\r\n";
    ASSERT_EQ(long_head.size(), 16384u);
    struct Case {
        std::string reply;
        std::string error;  // empty: the tunnel was accepted (TLS then fails: the fake closes)
    };
    // HTTP/1.0 and 1.1 are accepted with a 2xx status, even one written "+200". Another version is
    // refused although its 200 was read. A missing reason or a doubled space makes the status
    // unreadable, reported as 0. The last two rows never end their head: a short one runs into the
    // end of the stream, and one of over 20000 bytes exceeds the limit.
    std::vector<Case> cases{
        {"HTTP/1.0 204 No Content\r\n\r\n", ""},
        {long_head, ""},
        {"HTTP/2 200 OK\r\n\r\n", "HTTP proxy refused CONNECT (status 200)"},
        {"HTTP/1.2 200 OK\r\n\r\n", "HTTP proxy refused CONNECT (status 200)"},
        {"HTTP/1.1 200\r\n\r\n", "HTTP proxy refused CONNECT (status 0)"},
        {"HTTP/1.1  200 OK\r\n\r\n", "HTTP proxy refused CONNECT (status 0)"},
        {"HTTP/1.1 +200 OK\r\n\r\n", ""},
        {"HTTP/1.1 200 OK\r\n", "HTTP proxy CONNECT response failed: early eof"},
        {"HTTP/1.1 200 OK\r\nX: " + std::string(20000, 'a'), "HTTP proxy response headers too large"},
    };
    for (const auto& c : cases) {
        proxy.reply_with(c.reply);
        auto r = connect(relay_url(server));
        // Holds for accepted tunnels as well, since the fake closes before TLS can finish; only
        // the stage lines tell the two outcomes apart.
        ASSERT_FALSE(r);
        auto s = stages(last_connection());
        if (c.error.empty()) {
            EXPECT_EQ(s, (Lines{"proxy_tcp ok", "proxy_connect ok", "tls_websocket_combined failed"})) << c.reply.substr(0, 30);
        } else {
            // The reply is cut to 30 characters in the message, as two of the rows are over 16000
            // bytes long.
            EXPECT_EQ(r.error().to_string(), c.error) << c.reply.substr(0, 30);
            EXPECT_EQ(s, (Lines{"proxy_tcp ok", "proxy_connect incomplete"})) << c.reply.substr(0, 30);
        }
    }
}

TEST_F(Connect, RouteChecksBeforeAnyStage) {
    struct Case {
        std::string url;
        HeaderList headers;
        std::string https_proxy;
        std::string error;
    };
    // Each row breaks one rule that can be judged from the URL, the headers and the proxy setting
    // alone. The lowercase "authorization" shows that credentials are recognised without regard to
    // the usual spelling.
    std::vector<Case> cases{
        {"wss://api.example.com/x", {}, "socks5://127.0.0.1:1080",
         "WebSocket requires an HTTP CONNECT proxy; configure the VPN HTTP/HTTPS proxy"},
        {"http://127.0.0.1:1/x", {}, "", "unsupported WebSocket scheme"},
        {"wss://127.0.0.1:1/x", {{"X-A", "a\nb"}}, "", "failed to parse header value"},
        {"wss://127.0.0.1:1/x", {{"Bad Name", "v"}}, "", "invalid HTTP header name"},
        {"wss:///x", {}, "", "URL error: URL contains empty host name"},
        {"ws://api.example.com/x", {{"authorization", "Bearer t"}}, "",
         "refusing to send credentials over an unencrypted WebSocket"},
    };
    for (const auto& c : cases) {
        // The variable is set or removed for every row, so that the SOCKS proxy of the first does
        // not carry over into the rest.
        if (c.https_proxy.empty())
            env.unset("HTTPS_PROXY");
        else
            env.set("HTTPS_PROXY", c.https_proxy);
        auto before = line_count();
        auto r = connect(c.url, c.headers);
        EXPECT_EQ(error_of(r), c.error) << c.url;
        // No new log line means that the attempt was turned down before its first stage, so before
        // any connection was tried.
        EXPECT_EQ(line_count(), before) << c.url;
    }
}

TEST_F(Connect, LoopbackNeverProxiedAndDirectFailures) {
    WsServer server;
    // Nothing is expected to listen on port 1, so an attempt sent through this proxy would fail;
    // success proves that it was passed over.
    env.set("HTTPS_PROXY", "http://127.0.0.1:1");
    env.set("HTTP_PROXY", "http://127.0.0.1:1");
    auto r = connect(server.url("/", "localhost"));
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ(stages(last_connection()), (Lines{"dns_tcp ok", "tls_websocket_combined ok"}));

    // Without this the unresolvable name below would go to the proxy, since only loopback targets
    // skip it.
    env.unset("HTTPS_PROXY");
    r = connect("wss://127.0.0.1:1/x");
    // The text includes the system's error number; 111 is "connection refused" on Linux, which
    // ties this expectation to that platform.
    EXPECT_EQ(error_of(r), "Connection refused (os error 111)");
    EXPECT_EQ(stages(last_connection()), (Lines{"dns_tcp failed"}));

    // The "invalid" top-level domain is reserved and never resolves, so the lookup fails on any
    // network.
    r = connect("wss://no-such-host.invalid/x");
    EXPECT_EQ(error_of(r), "could not resolve to any address");
}

TEST_F(Connect, SilentProxyHitsTheTunnelOrTheAttemptBound) {
    WsServer server;
    ConnectProxy proxy;
    use_proxy(proxy);
    proxy.never_reply();
    // Only the tunnel's bound is shortened, so it runs out well before the bound of the whole
    // attempt.
    seams.tunnel_bound = 200ms;
    auto r = connect(relay_url(server));
    EXPECT_EQ(error_of(r), "WebSocket proxy connection timed out");
    EXPECT_EQ(stages(last_connection()), (Lines{"proxy_tcp ok", "proxy_connect incomplete"}));

    seams.attempt_bound = 200ms;
    // The bounds now trade places: the tunnel may take 60 s, and the attempt ends first, after 200
    // ms.
    seams.tunnel_bound = 60s;
    r = connect(relay_url(server));
    // The stage lines are the same for both bounds; the error text is what shows which one ran
    // out.
    EXPECT_EQ(error_of(r), "provider connection timed out");
    // The attempt's bound passed while the proxy still had the tunnel to open: it says so.
    if (!r) EXPECT_EQ(r.error().detail(), "proxy");
    EXPECT_EQ(stages(last_connection()), (Lines{"proxy_tcp ok", "proxy_connect incomplete"}));
}

// Whatever the server does short of completing a stage, the attempt ends at its bound, and the
// stage it was in is the one left incomplete: a server that takes the connection and stays
// silent, one that never answers the upgrade, and one that sends a correct upgrade reply one
// byte at a time, each direct and through the proxy.
TEST_F(Connect, AStalledOrTricklingStageEndsAtTheAttemptBound) {
    using Stage = peers::TricklingServer::Stage;
    // `timed_out_in` is the stage the failure names, which the window tells the user.
    struct Case { const char* name; Stage stage; bool proxied; Lines lines; const char* timed_out_in; };
    // All direct rows log the same lines, and so do the proxied ones, because TLS and the upgrade
    // share a stage here. Only the failure's detail, "tls" or "upgrade", says how far the attempt
    // got.
    const Case cases[] = {
        {"silent TLS", Stage::Tls, false, {"dns_tcp ok", "tls_websocket_combined incomplete"}, "tls"},
        {"unanswered upgrade", Stage::Upgrade, false, {"dns_tcp ok", "tls_websocket_combined incomplete"}, "upgrade"},
        {"trickled upgrade", Stage::UpgradeTrickle, false, {"dns_tcp ok", "tls_websocket_combined incomplete"}, "upgrade"},
        {"silent TLS, proxied", Stage::Tls, true, {"proxy_tcp ok", "proxy_connect ok", "tls_websocket_combined incomplete"},
         "tls"},
        {"trickled upgrade, proxied", Stage::UpgradeTrickle, true,
         {"proxy_tcp ok", "proxy_connect ok", "tls_websocket_combined incomplete"}, "upgrade"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A slow machine may still be in the handshake when a short bound ends the attempt: the
        // trickle is only shown once its reply has begun, so the bound grows until it has (the
        // whole reply takes far longer than the longest bound).
        for (auto bound = std::chrono::milliseconds(1s);; bound *= 2) {
            seams.attempt_bound = bound;
            peers::TricklingServer::Options options;
            options.stage = c.stage;
            options.cert_hosts = {std::string(kTestHost)};
            // Server and proxy are made anew for each try, so the counts of connections and reply
            // bytes start from zero.
            peers::TricklingServer server(options);
            ConnectProxy proxy;
            if (c.proxied) use_proxy(proxy);
            else env.unset("HTTPS_PROXY");
            auto r = connect(c.proxied ? server.url("/v1/proxy/qwen/realtime", kTestHost) : server.url("/rt"));
            EXPECT_EQ(error_of(r), "provider connection timed out");
            if (!r) EXPECT_EQ(r.error().code, ErrorCode::ProviderConnectionTimeout);
            EXPECT_EQ(stages(last_connection()), c.lines);
            // One connection per attempt: the client does not quietly try again within the bound.
            EXPECT_EQ(server.connections(), 1u);
            if (c.stage == Stage::UpgradeTrickle && server.reply_bytes_sent() == 0) {
                // Reached only with no reply byte sent: at 8 s the test gives up, below that the
                // bound is doubled.
                ASSERT_LT(bound, std::chrono::milliseconds(8s)) << "the reply never began";
                continue;
            }
            // Checked after the retry test on purpose: a try cut off during the handshake would
            // name "tls", not the "upgrade" the trickle rows expect.
            if (!r) EXPECT_EQ(r.error().detail(), c.timed_out_in);
            break;
        }
    }
}

// A listener whose queue of connections to accept is full drops the next handshake, so that a
// connect to it stays unanswered: the attempt ends at its bound and names the TCP stage.
TEST_F(Connect, AnUnansweredTcpConnectEndsAtTheBoundAndNamesItsStage) {
    namespace asio = boost::asio;
    asio::io_context io;
    asio::ip::tcp::acceptor full(io);
    full.open(asio::ip::tcp::v4());
    // Port 0 lets the system choose a free port, which is read back below for the URL.
    full.bind({asio::ip::make_address("127.0.0.1"), 0});
    // On Linux a backlog of 0 still holds one finished connection, so a single client is enough to
    // fill the queue.
    full.listen(0);
    const auto port = full.local_endpoint().port();
    // The one connection the queue holds, never accepted.
    asio::ip::tcp::socket queued(io);
    // The kernel completes this handshake without an accept call. The socket must stay open until
    // the test ends, or the queue might not remain full.
    queued.connect(full.local_endpoint());
    env.unset("HTTPS_PROXY");
    seams.attempt_bound = 1s;
    auto r = connect("wss://127.0.0.1:" + std::to_string(port) + "/rt");
    ASSERT_FALSE(r);
    EXPECT_EQ(error_of(r), "provider connection timed out");
    EXPECT_EQ(r.error().code, ErrorCode::ProviderConnectionTimeout);
    EXPECT_EQ(r.error().detail(), "tcp");
    // Unanswered is "incomplete", while a refused connect, as to port 1 above, is "failed".
    EXPECT_EQ(stages(last_connection()), (Lines{"dns_tcp incomplete"}));
}

TEST_F(Connect, SetupReadsAndWrites) {
    WsServer server;
    auto r = connect(server.url("/"));
    ASSERT_TRUE(r) << error_of(r);
    auto conn = server.wait_connection();
    auto& ws = r->websocket;

    auto sent = run(runtime::send_ws_message(ws, R"({"type":"session.update"})", 2s));
    EXPECT_EQ(sent.outcome, runtime::SendOutcome::Sent);
    // Arrival is asynchronous, so the frame is waited for before the texts are read.
    ASSERT_TRUE(conn->wait_frames(1));
    EXPECT_EQ(conn->texts()[0], R"({"type":"session.update"})");

    // A binary frame is read as text too, and a byte that is not UTF-8 becomes U+FFFD and does not
    // fail the read.
    conn->send_binary("hi\xFF");
    auto text = run(runtime::read_text_message(ws));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "hi\xEF\xBF\xBD");

    // Messages around the sizes where a frame is written as one piece, as one TLS record or as
    // several arrive whole and in order.
    const std::size_t sizes[] = {8184, 8192, 8200, 12900, 16370, 16384, 16400, 40000};
    std::vector<std::string> messages;
    for (const std::size_t size : sizes) {
        std::string m(size, ' ');
        // The letters depend on both position and size, so a lost, repeated or swapped piece shows
        // up. For 8184 bytes the first letter is 'a' + 20, for 8192 it is 'a' + 2.
        for (std::size_t i = 0; i < size; ++i) m[i] = static_cast<char>('a' + (i * 7 + size) % 26);
        EXPECT_EQ(run(runtime::send_ws_message(ws, m, 2s)).outcome, runtime::SendOutcome::Sent) << size;
        messages.push_back(std::move(m));
    }
    // The extra one is the session.update frame sent earlier, which also shifts the index into
    // `texts` below.
    ASSERT_TRUE(conn->wait_frames(1 + std::size(sizes)));
    const auto texts = conn->texts();
    for (std::size_t k = 0; k < messages.size(); ++k) EXPECT_EQ(texts[1 + k], messages[k]) << sizes[k];

    conn->close(1008);
    text = run(runtime::read_text_message(ws));
    ASSERT_FALSE(text);
    // A close frame's code is carried into the user's text.
    EXPECT_EQ(text.error(), ProviderError::network("翻译服务连接已关闭（代码 1008）"));

    // The first connection is closed by now, so the dropped case needs a new one.
    auto r2 = connect(server.url("/"));
    ASSERT_TRUE(r2);
    auto conn2 = server.wait_connection();
    // Dropping gives no close code to report, which is why the error below has a plain text.
    conn2->drop();
    text = run(runtime::read_text_message(r2->websocket));
    EXPECT_EQ(text.error(), ProviderError::network("socket closed"));
}

}  // namespace
}  // namespace vokari::providers

namespace vokari::providers {
namespace {

// The shared server also answers plain HTTP, for the fakes of HTTP services built on it.
TEST(FakePeers, ServerAnswersPlainHttp) {
    // TLS is off because the test writes its request to a bare TCP socket.
    peers::WsServer::Options options;
    options.tls = false;
    peers::WsServer server(options);
    server.on_http([](const peers::HttpExchange& ex) {
        // The body repeats the method, so that the reply shows the request was parsed and handed
        // to this callback.
        return peers::HttpReply{ex.target == "/v1/ping" ? 200u : 404u, {{"Content-Type", "text/plain"}}, ex.method + " ok"};
    });
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket s(io);
    s.connect({boost::asio::ip::make_address("127.0.0.1"), server.port()});
    // "Connection: close" is needed: the read below goes on until the server closes the socket,
    // and would otherwise wait on a kept connection.
    std::string req = "GET /v1/ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    boost::asio::write(s, boost::asio::buffer(req));
    std::string reply;
    boost::system::error_code ec;
    // End of stream is how this read normally finishes; taking the error code keeps it from
    // throwing.
    boost::asio::read(s, boost::asio::dynamic_buffer(reply), ec);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply;
    // The blank line and the body are matched together, so the body must follow directly after the
    // headers.
    EXPECT_NE(reply.find("\r\n\r\nGET ok"), std::string::npos) << reply;
    // Plain HTTP exchanges are kept out of the count of WebSocket connections.
    EXPECT_EQ(server.connection_count(), 0u);
}

}  // namespace
}  // namespace vokari::providers
