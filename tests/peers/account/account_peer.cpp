// The fake account service and the fake browser: blocking sockets, a thread per connection.
#include "vokari/peers/account_peer.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <optional>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "vokari/peers/test_ca.hpp"
#include "vokari/peers/peer_thread.hpp"
#include "request_log.hpp"
#include "rtc_service.hpp"

namespace vokari::peers {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Json = nlohmann::json;

namespace {

// Wrong codes one SMS challenge takes before it is spent.
constexpr int kCodeAttempts = 5;

// Turns each group of three bytes into four characters and leaves out the '=' padding, which is
// the form PKCE challenges use. 32 bytes give 43 characters: ten groups make 40, and the two bytes
// left over make 3 more.
std::string b64url(const unsigned char* data, std::size_t n) {
    static constexpr char kA[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < n because n is unsigned: n - 2 would wrap around for inputs shorter than
    // two bytes.
    for (; i + 2 < n; i += 3) {
        unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += {kA[(v >> 18) & 63], kA[(v >> 12) & 63], kA[(v >> 6) & 63], kA[v & 63]};
    }
    // A single byte left over fills one character and the top two bits of a second; the rest are
    // zeros. 0xFF becomes v = 0xFF0000, whose top six bits give 63, '_', and whose next six give
    // 48, 'w'.
    if (n - i == 1) {
        unsigned v = data[i] << 16;
        out += {kA[(v >> 18) & 63], kA[(v >> 12) & 63]};
    } else if (n - i == 2) {
        unsigned v = (data[i] << 16) | (data[i + 1] << 8);
        out += {kA[(v >> 18) & 63], kA[(v >> 12) & 63], kA[(v >> 6) & 63]};
    }
    return out;
}

// The result holds letters, digits, '-' and '_', so the authorize route can put it into a redirect
// URL without percent-encoding.
std::string random_code() {
    unsigned char b[32];
    RAND_bytes(b, sizeof b);
    return b64url(b, sizeof b);
}

// The PKCE S256 transform: SHA-256 of the verifier's bytes, then unpadded base64url. The exchange
// compares the result as a string with the stored challenge, so a change of alphabet or padding in
// b64url would fail every sign-in.
std::string s256(const std::string& verifier) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_Digest(verifier.data(), verifier.size(), md, &len, EVP_sha256(), nullptr);
    return b64url(md, len);
}

// Keeps the URL's unreserved characters and writes other bytes as %XX with uppercase digits: a
// space (0x20) becomes %20. The loop variable is unsigned because a negative char would be
// undefined for isalnum and would index kHex below zero.
std::string percent_encode(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

ScriptedAnswer json_answer(unsigned status, const Json& body) { return ScriptedAnswer{status, {{"content-type", "application/json"}}, body.dump()}; }
ScriptedAnswer error_answer(unsigned status, std::string code, std::string message) {
    return json_answer(status, Json{{"code", std::move(code)}, {"message", std::move(message)}});
}

// The community QR code the product's site serves, drawn as a code looks: a 29-module grid
// with its three finder squares and a fixed scatter of modules, 8 px each, as a 24-bit BMP.
std::string community_qr_image() {
    constexpr int kModules = 29, kScale = 8, kSide = kModules * kScale;
    // Says whether a module inside a finder square is dark, or gives an empty optional outside all
    // three squares. The ring is the distance to the nearest edge of the 7x7 square: 0 is the dark
    // border, 1 the light band, 2 and 3 the dark centre. Offset (1, 3) has ring 1 and is light;
    // (3, 3) has ring 3 and is dark.
    auto finder = [](int x, int y) {
        for (const auto& [fx, fy] : {std::pair{0, 0}, std::pair{kModules - 7, 0}, std::pair{0, kModules - 7}}) {
            const int dx = x - fx, dy = y - fy;
            if (dx < 0 || dy < 0 || dx > 6 || dy > 6) continue;
            const int ring = std::min(std::min(dx, dy), std::min(6 - dx, 6 - dy));
            return std::optional<bool>(ring != 1);
        }
        return std::optional<bool>();
    };
    // The order of the tests matters: the finder squares come first, so the 8x8 corner test after
    // them catches just the one-module light strip around each square. The rest follows the
    // formula: (10, 10) gives 300 % 5 = 0, dark, and (10, 11) gives 323 % 5 = 3, light.
    auto dark = [&](int x, int y) {
        if (auto f = finder(x, y)) return *f;
        if ((x < 8 && (y < 8 || y >= kModules - 8)) || (x >= kModules - 8 && y < 8)) return false;
        return ((x * 7 + y * 13 + x * y) % 5) < 2;
    };
    // The side is 29 * 8 = 232 pixels, so a row takes 696 bytes. BMP rows must be a multiple of
    // four bytes long, and 696 is one, so no padding is written; another kModules or kScale could
    // need it. The whole image is 54 + 161472 = 161526 bytes.
    constexpr std::uint32_t kRow = kSide * 3, kPixels = kRow * kSide, kSize = 54 + kPixels;
    std::string out(kSize, '\0');
    // Writes a number least significant byte first, as BMP headers need. Header fields that get no
    // put keep the zeros the string was filled with, among them the compression field, where zero
    // means uncompressed pixels.
    auto put = [&out](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    out[0] = 'B';
    out[1] = 'M';
    put(2, kSize, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, kSide, 4);
    // A positive height declares that the first stored row is the bottom one, which the flipped y
    // in the pixel loop matches: row 0 reads module row 231 / 8 = 28, and row 231 reads module row
    // 0.
    put(22, kSide, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, kPixels, 4);
    for (int row = 0; row < kSide; ++row) {
        const int y = (kSide - 1 - row) / kScale;  // rows run bottom up
        for (int col = 0; col < kSide; ++col) {
            const char v = dark(col / kScale, y) ? '\0' : static_cast<char>(0xFF);
            const std::size_t at = 54 + static_cast<std::size_t>(row) * kRow + static_cast<std::size_t>(col) * 3;
            out[at] = out[at + 1] = out[at + 2] = v;
        }
    }
    return out;
}

}  // namespace

// The comparison is exact, and serve stores names in lowercase, so the name must be passed in
// lowercase. For a repeated header the first value is returned.
std::optional<std::string> AccountRequest::header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (n == name) return v;
    return std::nullopt;
}

// One accept thread runs accept_loop and starts a thread running serve for every connection. The
// mutex guards the service state, the failure status and the two connection lists. Functions
// ending in _locked expect the caller to hold it, as it can't be locked twice by one thread.
// stopping and pausing are atomics because the accept thread reads them without the mutex.
struct AccountPeer::Impl {
    asio::io_context io;
    asio::ssl::context tls{asio::ssl::context::tls_server};
    tcp::acceptor acceptor{io};
    tcp::socket port_holder{io};
    std::thread accept_thread;
    std::atomic<bool> stopping{false};
    // Not listening: connections to the port are refused until listening resumes.
    std::atomic<bool> pausing{false};
    std::uint16_t bound_port = 0;
    std::optional<unsigned> failure_status;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    // Filled together with open_streams and kept until the destructor, which first shuts the
    // streams down and then joins these threads.
    std::vector<std::thread> connections;
    std::vector<std::shared_ptr<asio::ssl::stream<tcp::socket>>> open_streams;
    detail::RequestLog requests;
    detail::RtcService rtc;

    // Service state.
    std::string user_id = "u-1001";
    std::vector<std::string> login_methods{"google"};
    // When set, /v1/me sends this text as it is, so the user, wallet balance and update notice set
    // elsewhere no longer show in the answer.
    std::optional<std::string> profile_body;
    std::string authorize_error;
    std::string region_id, region_origin, region_preferred;
    std::optional<std::string> service_nodes;
    std::map<std::string, std::chrono::milliseconds, std::less<>> delays;
    bool client_events = false;
    // Empty means that every event with an id is acknowledged; 0 means none is.
    std::optional<std::size_t> ack_limit;
    std::optional<std::string> client_update;
    std::optional<Json> profile_update;
    std::int64_t recharge_expiry = 0;
    std::int64_t balance_micro = 5000000;
    // Points at the peer's own access_lifetime_seconds, set in the constructor. It is read at each
    // issue, so a test that changes the value sees it in the next tokens.
    std::uint64_t* lifetime = nullptr;
    std::string access_token;
    std::string refresh_token;
    AccountPeer::RefreshRule refresh_rule = AccountPeer::RefreshRule::IssuedOnly;
    std::vector<std::string> revoked;
    // What the start request gave, kept until the code from the redirect is exchanged. binding
    // tells the two flows apart, so a code from a sign-in can't confirm a binding, nor the other
    // way round.
    struct BrowserSession {
        std::string state, challenge, loopback_uri;
        bool binding = false;
        std::string code;
    };
    std::map<std::string, BrowserSession> sessions;  // by session id
    std::map<std::string, std::string> codes;        // code -> session id
    std::map<std::string, int> challenges;           // sms challenge id -> wrong codes it still takes
    // Shared by browser sessions and SMS challenges, so their ids are unique across both: a first
    // session "s1" is followed by a challenge "ch-2".
    int counter = 0;

    std::string base() const { return "https://127.0.0.1:" + std::to_string(bound_port); }

    // Replaces both tokens at once. The old access token stops working immediately because just
    // one is stored, and the old refresh token goes to the revoked list. The lifetime is merely
    // reported to the client: the peer keeps no clock, and a token stays valid here until it is
    // replaced or logged out.
    Json tokens_locked() {
        access_token = "at-" + random_code();
        if (!refresh_token.empty()) revoked.push_back(refresh_token);
        refresh_token = "rt-" + random_code();
        return Json{{"access_token", access_token}, {"refresh_token", refresh_token}, {"expires_in_seconds", *lifetime}};
    }

    // Reserved and debt are fixed at zero, which is why the available amount equals the balance. A
    // change to either must also change available_micro to keep the wallet consistent.
    Json profile_json_locked() const {
        Json price = {{"version", "p-2026-01"}, {"currency", "CNY"}, {"micro_per_minute_per_stream", 600000}};
        Json profile{{"api_version", 1},
                    {"minimum_client_version", "0.1.0"},
                    {"reserve_window_ms", 60000},
                    {"billing_unit", "per_minute"},
                    {"user", {{"id", user_id}, {"display_name", "Test User"}, {"login_methods", login_methods}}},
                    {"device_session_id", "ds-1"},
                    {"wallet",
                     {{"currency", "CNY"}, {"balance_micro", balance_micro}, {"reserved_micro", 0}, {"debt_micro", 0},
                      {"available_micro", balance_micro}}},
                    {"service_price", price},
                    {"model_prices", {{"doubao", price}, {"qwen", price}}}};
        if (profile_update) profile["client_update"] = *profile_update;
        return profile;
    }

    // The empty check refuses every request before the first issue and after a logout. Without it,
    // a header of "Bearer " with nothing after it would match the empty token.
    bool bearer_ok_locked(const AccountRequest& r) const {
        return !access_token.empty() && r.header("authorization") == "Bearer " + access_token;
    }

    // Holds the mutex throughout, so requests from parallel connections are handled one at a time
    // and a token rotation can't interleave with a check. A known path with the wrong method or
    // with its feature not set up falls through the tests to the 404 at the end.
    ScriptedAnswer route(const AccountRequest& r) {
        std::lock_guard lock(mutex);
        // Exceptions are off, so a malformed body gives a discarded value instead of throwing, and
        // an empty body is read as null. Neither is an object, so str then returns an empty
        // string, the same as for a missing field or one that isn't a string.
        Json body = Json::parse(r.body.empty() ? "null" : r.body, nullptr, false);
        auto str = [&](const char* name) -> std::string {
            if (!body.is_object() || !body.contains(name) || !body[name].is_string()) return {};
            return body[name].get<std::string>();
        };
        const std::string& p = r.path;
        if (p == "/v1/auth/google/start" && r.method == "POST") {
            // The fields are filled by position: state, challenge, loopback URI, binding, and the
            // code, which stays empty until the authorize page is opened. Binding adds a method to
            // an existing account, so it needs a valid bearer token already at the start.
            BrowserSession s{str("state"), str("code_challenge"), str("loopback_uri"), str("intent") == "bind_confirm", {}};
            if (s.binding && !bearer_ok_locked(r)) return error_answer(401, "UNAUTHORIZED", "token rejected");
            const std::string id = "s" + std::to_string(++counter);
            sessions[id] = s;
            return json_answer(200, Json{{"authorization_url", base() + "/oauth/authorize?session=" + id}});
        }
        if (p == "/oauth/authorize") {
            auto it = sessions.find(detail::query_value(r.target, "session"));
            if (it == sessions.end()) return error_answer(404, "NOT_FOUND", "no such session");
            // The state comes from the client and may hold any character, so it is encoded; "a b"
            // goes out as "a%20b". With an authorize error set, the redirect carries the error and
            // no code is issued, so there is nothing to exchange.
            std::string location = it->second.loopback_uri + "?state=" + percent_encode(it->second.state);
            if (!authorize_error.empty()) {
                location += "&error=" + authorize_error;
            } else {
                it->second.code = random_code();
                codes[it->second.code] = it->first;
                location += std::string(it->second.binding ? "&binding_code=" : "&handoff_code=") + it->second.code;
            }
            return ScriptedAnswer{302, {{"location", location}}, {}};
        }
        if ((p == "/v1/auth/exchange" || p == "/v1/auth/bind/google/confirm") && r.method == "POST") {
            const bool binding = p != "/v1/auth/exchange";
            if (binding && !bearer_ok_locked(r)) return error_answer(401, "UNAUTHORIZED", "token rejected");
            // Both routes read the code from the body field handoff_code, although the redirect of
            // a binding names it binding_code.
            auto code = codes.find(str("handoff_code"));
            if (code == codes.end()) return error_answer(400, "INVALID_GRANT", "unknown code");
            // The session is copied before the erase, which invalidates the iterator. The code is
            // spent before the PKCE check, so a wrong verifier uses it up and a second try with
            // the right one gets "unknown code".
            const BrowserSession s = sessions[code->second];
            codes.erase(code);
            // The real PKCE check: the verifier must hash to the challenge of the start.
            if (s.binding != binding || s256(str("code_verifier")) != s.challenge) {
                return error_answer(400, "INVALID_GRANT", "PKCE verification failed");
            }
            if (binding) {
                // Binding Google a second time leaves the list as it is instead of adding a
                // duplicate.
                if (std::find(login_methods.begin(), login_methods.end(), "google") == login_methods.end())
                    login_methods.push_back("google");
                return json_answer(200, Json{{"bound", true}});
            }
            return json_answer(200, tokens_locked());
        }
        if (p == "/v1/auth/refresh" && r.method == "POST") {
            const std::string given = str("refresh_token");
            // AnyToken accepts any non-empty string, IssuedOnly just the current refresh token,
            // and any other rule refuses all. An accepted refresh rotates the tokens, so sending
            // the same token again under IssuedOnly gets 401. Under AnyToken it is the peer's own
            // previous token that is added to the revoked list, not the one given.
            const bool taken = refresh_rule == AccountPeer::RefreshRule::AnyToken
                                   ? !given.empty()
                                   : refresh_rule == AccountPeer::RefreshRule::IssuedOnly && !refresh_token.empty() &&
                                         given == refresh_token;
            if (!taken) return error_answer(401, "UNAUTHORIZED", "refresh token rejected");
            return json_answer(200, tokens_locked());
        }
        if (p == "/v1/auth/logout" && r.method == "POST") {
            // Clearing both tokens ends the session at once: later bearer checks fail, and a
            // second logout with the same token gets 401.
            if (str("refresh_token") == refresh_token && !refresh_token.empty()) {
                revoked.push_back(refresh_token);
                refresh_token.clear();
                access_token.clear();
                return json_answer(200, Json::object());
            }
            return error_answer(401, "UNAUTHORIZED", "refresh token rejected");
        }
        if (p == "/v1/me") {
            if (!bearer_ok_locked(r)) return error_answer(401, "UNAUTHORIZED", "token rejected");
            ScriptedAnswer me{200, {{"content-type", "application/json"}}, profile_body ? *profile_body : profile_json_locked().dump()};
            if (client_events) me.headers.emplace_back("x-vokari-client-events", "1");
            return me;
        }
        // Without a region id this route and the node probes answer 404, like a service that lacks
        // them. A node with no preferred node set names itself as the preferred one.
        if (p == "/v1/public/account-node" && !region_id.empty()) {
            return json_answer(200, Json{{"api_version", 1}, {"node_id", region_id}, {"origin", region_origin},
                                         {"preferred_node", region_preferred.empty() ? region_id : region_preferred},
                                         {"geoip_attribution", "test"}});
        }
        if (p == "/v1/service-nodes" && service_nodes) {
            if (!bearer_ok_locked(r)) return error_answer(401, "UNAUTHORIZED", "token rejected");
            return ScriptedAnswer{200, {{"content-type", "application/json"}}, *service_nodes};
        }
        if ((p == "/v1/node-probe" || p == "/v1/rtc/node-probe") && !region_id.empty()) {
            Json probe{{"api_version", 1}, {"node_id", region_id}, {"provider", detail::query_value(r.target, "provider")},
                       {"mode", detail::query_value(r.target, "mode")}};
            if (p == "/v1/rtc/node-probe") probe["rtc"] = true;
            return json_answer(200, probe);
        }
        if (p == "/assets/wechat-group-qr.jpg") return ScriptedAnswer{200, {{"content-type", "image/bmp"}}, community_qr_image()};
        if (p == "/health/ready") return ScriptedAnswer{200, {{"content-type", "text/plain"}}, "ok\n"};
        if (p == "/v1/client-events" && r.method == "POST") {
            if (!bearer_ok_locked(r)) return error_answer(401, "UNAUTHORIZED", "token rejected");
            Json ids = Json::array();
            if (body.is_object() && body.contains("events") && body["events"].is_array()) {
                // Acknowledges ids in the order sent until the limit is reached: with a limit of
                // 2, three events get the first two ids back. Events without an id are skipped and
                // don't count towards the limit.
                for (const auto& e : body["events"])
                    if (e.is_object() && e.contains("event_id") && (!ack_limit || ids.size() < *ack_limit))
                        ids.push_back(e["event_id"]);
            }
            return json_answer(200, Json{{"event_ids", ids}});
        }
        if (p == "/v1/auth/capabilities") return json_answer(200, Json{{"google", true}, {"sms", true}});
        // No message goes out; the route just opens a challenge with kCodeAttempts tries. Signing
        // in needs no token, while binding does.
        if ((p == "/v1/auth/sms/send" || p == "/v1/auth/bind/sms/send") && r.method == "POST") {
            if (p != "/v1/auth/sms/send" && !bearer_ok_locked(r)) return error_answer(401, "UNAUTHORIZED", "token rejected");
            const std::string id = "ch-" + std::to_string(++counter);
            challenges[id] = kCodeAttempts;
            return json_answer(200, Json{{"challenge_id", id}, {"phone_masked", "+86*******1234"},
                                         {"expires_in_seconds", 300}, {"resend_after_seconds", 60}});
        }
        if ((p == "/v1/auth/sms/verify" || p == "/v1/auth/bind/sms/verify") && r.method == "POST") {
            const bool binding = p != "/v1/auth/sms/verify";
            if (binding && !bearer_ok_locked(r)) return error_answer(401, "UNAUTHORIZED", "token rejected");
            // As the service does: a wrong code costs one of the challenge's attempts, and only the
            // right code or the last wrong one spends the challenge.
            const auto challenge = challenges.find(str("challenge_id"));
            if (challenge == challenges.end()) return error_answer(400, "INVALID_CODE", "验证码无效或已过期");
            if (str("code") != "123456") {
                // Starting from 5, the first four wrong codes leave 4, 3, 2 and 1 tries and name
                // the number left. The fifth brings the count to 0 and erases the challenge, after
                // which even the right code gets the answer for an unknown one.
                if (--challenge->second > 0) {
                    return error_answer(400, "INVALID_CODE",
                                        "验证码错误，还可尝试 " + std::to_string(challenge->second) + " 次");
                }
                challenges.erase(challenge);
                return error_answer(400, "INVALID_CODE", "验证码错误次数过多，请重新获取");
            }
            challenges.erase(challenge);
            if (binding) {
                login_methods.push_back("sms");
                return json_answer(200, Json{{"bound", true}});
            }
            return json_answer(200, tokens_locked());
        }
        if (p == "/v1/auth/recharge-intent" && r.method == "POST") {
            if (!bearer_ok_locked(r)) return error_answer(401, "UNAUTHORIZED", "token rejected");
            return json_answer(200, Json{{"url", base() + "/account/recharge?intent=rci_abcdefghijklmnop"},
                                         {"expires_at_ms", recharge_expiry}});
        }
        if (p == "/v1/client-update") {
            if (client_update) return ScriptedAnswer{200, {{"content-type", "application/json"}}, *client_update};
            // With no update set the answer is 200 with a JSON null body, not an error.
            return json_answer(200, nullptr);
        }
        if (p.starts_with("/v1/rtc/")) return rtc.answer(r, bearer_ok_locked(r));
        return error_answer(404, "NOT_FOUND", "no such route");
    }

    // Runs on the connection's own thread and answers requests one after another while the client
    // keeps the connection alive. Errors come back in ec, so a failed handshake or a closed socket
    // ends just this connection.
    void serve(std::shared_ptr<asio::ssl::stream<tcp::socket>> stream) {
        beast::error_code ec;
        stream->handshake(asio::ssl::stream_base::server, ec);
        if (ec) return;
        // Kept outside the loop because a read may take in the first bytes of the next request,
        // which the next round must find.
        beast::flat_buffer buffer;
        for (;;) {
            http::request<http::string_body> req;
            http::read(*stream, buffer, req, ec);
            if (ec) return;
            AccountRequest r;
            r.method = std::string(req.method_string());
            r.target = std::string(req.target());
            // Without a '?' find gives npos and substr keeps the whole target.
            // "/v1/node-probe?mode=x" has the path "/v1/node-probe", which is what routes and
            // delays are matched against.
            r.path = r.target.substr(0, r.target.find('?'));
            for (const auto& f : req) r.headers.emplace_back(detail::lower(std::string(f.name_string())), std::string(f.value()));
            r.body = req.body();
            // Recorded before the answer is chosen, so requests that meet the failure status are
            // passed to the log as well.
            std::optional<ScriptedAnswer> scripted = requests.record(r);
            std::optional<unsigned> failing;
            {
                // The lock is held just for the copy, because route takes the same mutex and would
                // deadlock otherwise. A failure status outranks a scripted answer, which outranks
                // route. When either of the first two is used, route doesn't run, so no token is
                // rotated and no code spent.
                std::lock_guard lock(mutex);
                failing = failure_status;
            }
            // As a failing server in front of the service answers: a page, not the service's error.
            ScriptedAnswer answer = failing    ? ScriptedAnswer{*failing, {{"content-type", "text/html"}},
                                                             "<html><body><h1>Server Error</h1></body></html>"}
                                    : scripted ? std::move(*scripted)
                                               : route(r);
            {
                std::lock_guard lock(mutex);
                // A delay that comes with the answer itself takes precedence over the one set for
                // the path.
                if (auto it = delays.find(r.path); it != delays.end() && answer.delay.count() == 0) answer.delay = it->second;
            }
            // Sleeps without the mutex, so other connections are served meanwhile. The state has
            // already changed by now: a client that gives up during a delayed refresh has still
            // had its refresh token rotated.
            if (answer.delay.count() > 0) std::this_thread::sleep_for(answer.delay);
            if (answer.reset) {
                // Closes the TCP socket with neither a response nor a TLS close, so the client
                // sees the connection break after its request was handled.
                beast::get_lowest_layer(*stream).close(ec);
                return;
            }
            http::response<http::string_body> res{static_cast<http::status>(answer.status), 11};
            for (const auto& [n, v] : answer.headers) res.set(n, v);
            res.body() = answer.body;
            // Sets Content-Length from the body, so it must come after the body is assigned.
            res.prepare_payload();
            res.keep_alive(req.keep_alive());
            http::write(*stream, res, ec);
            if (ec || !req.keep_alive()) {
                stream->shutdown(ec);
                return;
            }
        }
    }

    using reuse_port = asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>;

    // Port 0 lets the system choose a free port, and the real number is read back into bound_port.
    // The options must be set before bind to have an effect. The holder is closed after listen, so
    // when a pause ends the port is never left unbound.
    void listen_on(std::uint16_t port) {
        tcp::endpoint ep(asio::ip::address_v4::loopback(), port);
        acceptor.open(ep.protocol());
        // A fixed port is taken again right after an earlier run left it.
        if (port != 0) acceptor.set_option(tcp::acceptor::reuse_address(true));
        // So that a pause can keep the port bound (see hold_port) while nothing listens.
        acceptor.set_option(reuse_port(true));
        acceptor.bind(ep);
        acceptor.listen();
        bound_port = acceptor.local_endpoint().port();
        beast::error_code ec;
        port_holder.close(ec);
    }

    // A bound socket that does not listen: connections to the port are refused, and no other
    // program's socket can take the port before listening resumes on it.
    void hold_port() {
        // Binds a second socket while the acceptor still has the port, which works because both
        // set SO_REUSEPORT.
        tcp::endpoint ep(asio::ip::address_v4::loopback(), bound_port);
        port_holder.open(ep.protocol());
        port_holder.set_option(reuse_port(true));
        port_holder.bind(ep);
    }

    // Wakes the acceptor with a connection of our own.
    void poke() {
        // The accept call blocks and can't notice a flag by itself. The caller must therefore set
        // stopping or pausing before calling this, or the loop would treat the connection as a
        // client and go on waiting.
        beast::error_code ec;
        tcp::socket poke(io);
        poke.connect(tcp::endpoint(asio::ip::address_v4::loopback(), bound_port), ec);
    }

    void accept_loop() {
        for (;;) {
            beast::error_code ec;
            tcp::socket socket(io);
            acceptor.accept(socket, ec);
            // Looked at before the error and before the socket is used, so the connection made by
            // poke is dropped. On a pause the acceptor is closed here, by the thread that uses it,
            // and from then on the port refuses connections.
            if (pausing && !stopping) {
                acceptor.close(ec);
                return;
            }
            if (stopping || ec) return;
            auto stream = std::make_shared<asio::ssl::stream<tcp::socket>>(std::move(socket), tls);
            // One lock covers both lists, so whoever holds the mutex sees a stream for every
            // connection thread.
            std::lock_guard lock(mutex);
            open_streams.push_back(stream);
            connections.emplace_back([this, stream] { run_logged("account service connection", [&] { serve(stream); }); });
        }
    }
};

AccountPeer::AccountPeer() : AccountPeer(std::vector<std::string>{}) {}

AccountPeer::AccountPeer(std::vector<std::string> extra_hosts, std::uint16_t port) : impl_(std::make_unique<Impl>()) {
    impl_->lifetime = &access_lifetime_seconds;
    std::vector<std::string> hosts{"localhost", "127.0.0.1"};
    hosts.insert(hosts.end(), extra_hosts.begin(), extra_hosts.end());
    const auto key = TestCa::shared().issue(hosts);
    impl_->tls.use_certificate_chain(asio::buffer(key.cert_pem));
    impl_->tls.use_private_key(asio::buffer(key.key_pem), asio::ssl::context::pem);
    impl_->listen_on(port);
    impl_->accept_thread = std::thread([this] { run_logged("account service", [this] { impl_->accept_loop(); }); });
}

// The order matters. Once the accept thread has been joined, no connection can be added, and
// shutting the streams down then ends reads that serve is blocked in. A paused peer has no accept
// thread and nothing listening, so it needs no poke.
AccountPeer::~AccountPeer() {
    impl_->stopping = true;
    beast::error_code ec;
    if (!impl_->pausing) impl_->poke();
    if (impl_->accept_thread.joinable()) impl_->accept_thread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(impl_->mutex);
        for (auto& s : impl_->open_streams) beast::get_lowest_layer(*s).shutdown(tcp::socket::shutdown_both, ec);
        // The threads are moved out and joined without the mutex, because a connection still in
        // route needs it to finish. One that is sleeping through a delay is waited for.
        threads = std::move(impl_->connections);
    }
    for (auto& t : threads) t.join();
}

std::uint16_t AccountPeer::port() const { return impl_->bound_port; }

// Does nothing when the state is already the wanted one. Turning off returns after the accept
// thread has ended, so new connections are refused from that point, while connections already open
// are still served. The port is held before the acceptor closes, so it is bound throughout.
void AccountPeer::set_listening(bool on) {
    if (on == !impl_->pausing) return;
    if (!on) {
        impl_->hold_port();
        impl_->pausing = true;
        impl_->poke();
        impl_->accept_thread.join();
        return;
    }
    // The same port again: the program keeps the address it was given.
    impl_->listen_on(impl_->bound_port);
    // Cleared before the new thread starts; otherwise accept_loop could take the first client for
    // the wake-up call and close the acceptor again.
    impl_->pausing = false;
    impl_->accept_thread = std::thread([this] { run_logged("account service", [this] { impl_->accept_loop(); }); });
}

void AccountPeer::set_failure_status(std::optional<unsigned> status) {
    std::lock_guard lock(impl_->mutex);
    impl_->failure_status = status;
}
std::string AccountPeer::base_url() const { return impl_->base(); }
const std::string& AccountPeer::ca_pem() { return TestCa::shared().cert_pem(); }

void AccountPeer::script(std::string path, ScriptedAnswer answer) { impl_->requests.script(std::move(path), std::move(answer)); }

std::vector<RtcRunRecord> AccountPeer::rtc_runs() const { return impl_->rtc.runs(); }

std::vector<AccountRequest> AccountPeer::requests() const { return impl_->requests.all(); }

std::vector<AccountRequest> AccountPeer::requests_to(std::string_view path) const { return impl_->requests.to(path); }

bool AccountPeer::wait_requests(std::string_view path, std::size_t n, std::chrono::milliseconds limit) const {
    return impl_->requests.wait(path, n, limit);
}

void AccountPeer::set_user(std::string id, std::vector<std::string> login_methods) {
    std::lock_guard lock(impl_->mutex);
    impl_->user_id = std::move(id);
    impl_->login_methods = std::move(login_methods);
}

void AccountPeer::set_profile_body(std::string body) {
    std::lock_guard lock(impl_->mutex);
    impl_->profile_body = std::move(body);
}

void AccountPeer::set_authorize_error(std::string error) {
    std::lock_guard lock(impl_->mutex);
    impl_->authorize_error = std::move(error);
}

// An empty node id turns the region routes off again, and an empty preferred node means the node
// itself.
void AccountPeer::set_region(std::string node_id, std::string origin, std::string preferred_node) {
    std::lock_guard lock(impl_->mutex);
    impl_->region_id = std::move(node_id);
    impl_->region_origin = std::move(origin);
    impl_->region_preferred = std::move(preferred_node);
}

void AccountPeer::set_service_nodes(std::string body) {
    std::lock_guard lock(impl_->mutex);
    impl_->service_nodes = std::move(body);
}

void AccountPeer::set_delay(std::string path, std::chrono::milliseconds delay) {
    std::lock_guard lock(impl_->mutex);
    impl_->delays[std::move(path)] = delay;
}

void AccountPeer::set_refresh_rule(RefreshRule rule) {
    std::lock_guard lock(impl_->mutex);
    impl_->refresh_rule = rule;
}

void AccountPeer::set_client_events(bool on) {
    std::lock_guard lock(impl_->mutex);
    impl_->client_events = on;
}

void AccountPeer::set_client_event_ack_limit(std::optional<std::size_t> limit) {
    std::lock_guard lock(impl_->mutex);
    impl_->ack_limit = limit;
}

void AccountPeer::set_client_update(std::string body) {
    std::lock_guard lock(impl_->mutex);
    impl_->client_update = std::move(body);
}

void AccountPeer::set_profile_client_update(const std::string& notice) {
    std::lock_guard lock(impl_->mutex);
    // Throws on invalid JSON, unlike the parsing of request bodies, so a mistake in a test's
    // notice shows at this call.
    impl_->profile_update = Json::parse(notice);
}

void AccountPeer::set_wallet_balance(std::int64_t balance_micro) {
    std::lock_guard lock(impl_->mutex);
    impl_->balance_micro = balance_micro;
}

void AccountPeer::set_recharge_expiry(std::int64_t expires_at_ms) {
    std::lock_guard lock(impl_->mutex);
    impl_->recharge_expiry = expires_at_ms;
}

std::string AccountPeer::current_refresh_token() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->refresh_token;
}

std::string AccountPeer::current_access_token() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->access_token;
}

std::vector<std::string> AccountPeer::revoked_refresh_tokens() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->revoked;
}

// Gives a test a signed-in state without going through a login. It rotates like a refresh does:
// tokens issued earlier stop working, and the old refresh token is listed as revoked.
std::pair<std::string, std::string> AccountPeer::issue_tokens() {
    std::lock_guard lock(impl_->mutex);
    auto tokens = impl_->tokens_locked();
    return {tokens["access_token"].get<std::string>(), tokens["refresh_token"].get<std::string>()};
}

// ---- the fake browser ---------------------------------------------------------------------------

struct FakeBrowser::Impl {
    mutable std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    Visit visit;
    std::thread thread;
};

FakeBrowser::FakeBrowser() : impl_(std::make_shared<Impl>()) {}
FakeBrowser::~FakeBrowser() {
    // Waits for a visit that is still running, since destroying a joinable thread would terminate
    // the program.
    if (impl_->thread.joinable()) impl_->thread.join();
}

namespace {

struct Parsed {
    std::string host, port, target;
};
// The URL must contain "://". An authority of localhost:8443 with no path gives host localhost,
// port 8443 and target "/"; without a port, 443 is used.
Parsed split_url(const std::string& url) {
    Parsed p;
    auto rest = url.substr(url.find("://") + 3);
    auto slash = rest.find('/');
    auto authority = rest.substr(0, slash);
    p.target = slash == std::string::npos ? "/" : rest.substr(slash);
    auto colon = authority.rfind(':');
    p.host = authority.substr(0, colon);
    p.port = colon == std::string::npos ? "443" : authority.substr(colon + 1);
    return p;
}

// Sends raw bytes on a plain connection and reads until the peer closes.
std::string plain_exchange(const Parsed& where, const std::string& request) {
    asio::io_context io;
    tcp::socket socket(io);
    tcp::resolver resolver(io);
    asio::connect(socket, resolver.resolve(where.host, where.port));
    asio::write(socket, asio::buffer(request));
    std::string answer;
    beast::error_code ec;
    char buf[4096];
    for (;;) {
        // The end of the connection arrives as an error too, so the loop ends on any error and
        // returns what was read so far. Failures to connect or write throw instead and reach the
        // catch in open.
        std::size_t n = socket.read_some(asio::buffer(buf), ec);
        answer.append(buf, n);
        if (ec) break;
    }
    return answer;
}

// Asks for keep-alive as browsers do, yet plain_exchange reads until the connection ends, so the
// server behind the callback must close it after its answer.
std::string browser_head(const Parsed& where, const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: " + where.host + ":" + where.port +
           "\r\nUser-Agent: Mozilla/5.0 (X11; Linux x86_64) FakeBrowser/1.0\r\nAccept: text/html,application/xhtml+xml\r\n"
           "Accept-Language: zh-CN,zh;q=0.9,en;q=0.8\r\nConnection: keep-alive\r\n\r\n";
}

}  // namespace

void FakeBrowser::open(const std::string& url) {
    // A visit still in progress is waited for, so visits never overlap. The new one runs on its
    // own thread and open returns at once; wait_done tells when it has ended.
    if (impl_->thread.joinable()) impl_->thread.join();
    {
        std::lock_guard lock(impl_->mutex);
        impl_->done = false;
        impl_->visit.opened.push_back(url);
    }
    impl_->thread = std::thread([impl = impl_, url] {
        // Filled without the mutex and published in one step at the end, so visit() shows the
        // previous result while a visit runs.
        Visit v;
        try {
            asio::io_context io;
            asio::ssl::context tls(asio::ssl::context::tls_client);
            tls.add_certificate_authority(asio::buffer(TestCa::shared().cert_pem()));
            tls.set_verify_mode(asio::ssl::verify_peer);
            asio::ssl::stream<tcp::socket> stream(io, tls);
            const Parsed page = split_url(url);
            tcp::resolver resolver(io);
            asio::connect(stream.next_layer(), resolver.resolve(page.host, page.port));
            stream.handshake(asio::ssl::stream_base::client);
            http::request<http::empty_body> req{http::verb::get, page.target, 11};
            req.set(http::field::host, page.host + ":" + page.port);
            http::write(stream, req);
            beast::flat_buffer buffer;
            http::response<http::string_body> res;
            http::read(stream, buffer, res);
            const std::string location(res[http::field::location]);
            // Ends in the catch below and is stored as the visit's error. wait_done returns true
            // for a failed visit as well, so callers have to look at the error themselves.
            if (res.result_int() != 302 || location.empty()) throw std::runtime_error("no redirect from the authorization page");
            const Parsed callback = split_url(location);
            // The icon is requested before the callback, so a callback server that stops after its
            // first request would miss the code.
            v.icon_answer = plain_exchange(callback, browser_head(callback, "/favicon.ico"));
            // The prefix is nine characters long, so the status is the three after it: "HTTP/1.1
            // 404 Not Found" gives 404.
            if (v.icon_answer.starts_with("HTTP/1.1 ")) v.icon_status = std::stoi(v.icon_answer.substr(9, 3));
            v.callback_answer = plain_exchange(callback, browser_head(callback, callback.target));
        } catch (const std::exception& e) {
            v.error = e.what();
        }
        std::lock_guard lock(impl->mutex);
        // Takes over the list of opened URLs, which open extended in the shared visit; the
        // assignment after it would otherwise lose it.
        v.opened = impl->visit.opened;
        impl->visit = std::move(v);
        impl->done = true;
        impl->done_cv.notify_all();
    });
}

bool FakeBrowser::wait_done(std::chrono::milliseconds limit) {
    std::unique_lock lock(impl_->mutex);
    // The predicate also catches a visit that ended before this call. It returns false when the
    // limit passes first, and that includes a browser that has not been opened yet.
    return impl_->done_cv.wait_for(lock, limit, [&] { return impl_->done; });
}

FakeBrowser::Visit FakeBrowser::visit() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->visit;
}

}  // namespace vokari::peers
