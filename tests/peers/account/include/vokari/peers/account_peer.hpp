#pragma once
// A fake of the product's account service on 127.0.0.1 over HTTPS (a certificate of the test CA).
// Every route of the account client answers as the service would: PKCE-checked Google sign-in
// and linking, SMS codes, rotating refresh tokens, the profile, sign-out and the queries. Tests
// can script any answer (status, headers, body, delay, or a reset connection) and read the log.
// A fake browser follows an authorization address and the redirect to the app's callback.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vokari::peers {

using PeerHeaders = std::vector<std::pair<std::string, std::string>>;

struct AccountRequest {
    std::string method;
    std::string target;
    std::string path;
    PeerHeaders headers;  // names in lower case
    std::string body;
    std::optional<std::string> header(std::string_view name) const;
};

struct ScriptedAnswer {
    unsigned status = 200;
    PeerHeaders headers;
    std::string body;
    std::chrono::milliseconds delay{0};
    bool reset = false;  // close the connection without answering
};

// One direction's channel of a created run: the user's member and the service's gateway.
struct RtcChannelRecord {
    std::string direction;  // "speak" or "listen"
    std::string name;
    std::string token;
    std::uint32_t uid = 0;
    std::uint32_t gateway_uid = 0;
    std::string source_language;  // what the creation asked this direction to hear
};

// A meeting run the service created.
struct RtcRunRecord {
    std::string create_id;
    std::string run_id;
    std::uint64_t generation = 1;
    std::string client_instance_id;
    bool stopped = false;
    std::string stop_id;
    int stop_requests = 0;
    std::vector<RtcChannelRecord> channels;
    // What the creation asked for: a venue's outputs share one venue session id.
    std::optional<std::string> venue_session_id;
    std::vector<std::string> target_languages;
    // The voice it asked the service to speak with: the voice's name, or "input" for the speaker's own.
    std::string voice;
};

class AccountPeer {
public:
    AccountPeer();
    // Also certified for these host names (the official hosts a test resolves to this peer), on
    // `port` (0: any free one).
    explicit AccountPeer(std::vector<std::string> extra_hosts, std::uint16_t port = 0);
    ~AccountPeer();
    AccountPeer(const AccountPeer&) = delete;
    AccountPeer& operator=(const AccountPeer&) = delete;

    std::uint16_t port() const;
    std::string base_url() const;  // "https://127.0.0.1:port"
    static const std::string& ca_pem();

    // The next request to `path` gets this answer instead of the service's (queued per path).
    void script(std::string path, ScriptedAnswer answer);

    std::vector<AccountRequest> requests() const;
    std::vector<AccountRequest> requests_to(std::string_view path) const;
    bool wait_requests(std::string_view path, std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

    // The account the service signs in.
    void set_user(std::string id, std::vector<std::string> login_methods);
    // The whole "/v1/me" body instead of the one made from the user.
    void set_profile_body(std::string body);
    // What the authorization page redirects with: a code (empty) or this "error" value.
    void set_authorize_error(std::string error);
    std::uint64_t access_lifetime_seconds = 3600;

    // Service nodes. The region this peer serves answers "/v1/public/account-node" (with
    // `origin` and its preferred region) and the node probes; "/health/ready" answers "ok".
    void set_region(std::string node_id, std::string origin, std::string preferred_node = {});
    // The "/v1/service-nodes" body (bearer checked); unset, the service has no discovery (404).
    void set_service_nodes(std::string body);
    // Every answer to `path` waits this long first.
    void set_delay(std::string path, std::chrono::milliseconds delay);
    // "/v1/me" answers carry "x-vokari-client-events: 1".
    void set_client_events(bool on);
    // "/v1/client-events" (bearer checked) acknowledges the first `limit` events it was sent;
    // none: all of them.
    void set_client_event_ack_limit(std::optional<std::size_t> limit);

    // The "/v1/client-update" body; unset, the service announces no update ("null").
    void set_client_update(std::string body);
    // The "client_update" member of the "/v1/me" profile (a notice as JSON text); unset, the
    // profile has none.
    void set_profile_client_update(const std::string& notice);
    // The wallet's balance (and what of it is available) in millionths of a yuan; ¥5 unless set,
    // enough for a few minutes at the profile's price.
    void set_wallet_balance(std::int64_t balance_micro);
    // Recharge links ("/v1/auth/recharge-intent") expire at this Unix time in milliseconds; 0,
    // the default, never.
    void set_recharge_expiry(std::int64_t expires_at_ms);

    // The runs the RTC routes ("/v1/rtc/...") created, in order.
    std::vector<RtcRunRecord> rtc_runs() const;

    // Which refresh tokens "/v1/auth/refresh" takes: only the one it issued last (the service's
    // own rule), any non-empty one (a run that stands in for a service of an earlier run, whose
    // tokens it never knew), or none (every stored sign-in revoked or expired); a refused one gets
    // the service's 401 "UNAUTHORIZED".
    enum class RefreshRule : std::uint8_t { IssuedOnly, AnyToken, NoToken };
    void set_refresh_rule(RefreshRule rule);

    // A service that is down or failing: while not listening every connection to its port is
    // refused (the port stays the same and is taken again); with a failure status every request
    // gets that status with a page that is no service error, as a failing server in front of it
    // answers (none: the service answers again).
    void set_listening(bool on);
    void set_failure_status(std::optional<unsigned> status);

    // The tokens the service accepts now.
    std::string current_refresh_token() const;
    std::string current_access_token() const;
    std::vector<std::string> revoked_refresh_tokens() const;
    // Makes a token pair as a sign-in would, without the sign-in (for restoring a session).
    std::pair<std::string, std::string> issue_tokens();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Follows an authorization address like a browser: fetches it (trusting the test CA), asks the
// callback port for a page icon first, then follows the redirect and reads the result page.
class FakeBrowser {
public:
    FakeBrowser();
    ~FakeBrowser();
    // Starts the visit on a thread of its own and returns at once, as a browser opener does.
    void open(const std::string& url);
    // Waits for the visit to end.
    bool wait_done(std::chrono::milliseconds limit = std::chrono::seconds(30));

    struct Visit {
        std::vector<std::string> opened;
        unsigned icon_status = 0;           // the stray request's answer
        std::string icon_answer;            // raw bytes of it
        std::string callback_answer;        // raw bytes of the result page answer
        std::string error;
    };
    Visit visit() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace vokari::peers
