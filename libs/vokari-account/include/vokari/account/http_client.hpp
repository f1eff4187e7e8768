#pragma once
// The one HTTPS client of the product's service: the proxy settings and CONNECT tunnel of the
// connection runtime, compiled-in roots, TLS 1.2/1.3 with SNI and host-name checks, no
// redirects followed, a deadline on the whole exchange and capped bodies.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "vokari/account/url.hpp"
#include "vokari/core/result.hpp"

namespace vokari::account {

// The transport failure of an exchange that ran out of time.
inline constexpr std::string_view kExchangeTimedOut = "the exchange timed out";

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    Url url;
    HeaderList headers;  // replaces a default header of the same name
    std::optional<std::string> body;
    bool failed = false;  // a header value could not be set; the request is never sent
    std::optional<std::chrono::steady_clock::duration> deadline;  // instead of the client's
    std::optional<std::size_t> body_cap;                            // instead of the client's

    // Sets or replaces a header; a value a header cannot hold marks the request failed.
    void set_header(std::string name, std::string value);
    void set_json_body(std::string compact_json);
};

struct HttpResponse {
    unsigned status = 0;
    HeaderList headers;  // names in lower case
    std::string body;
    bool body_complete = true;  // false when the body could not be read whole
    bool body_overflow = false;  // the body went past the cap while it was read
    std::string path;           // path of the address that answered
    std::optional<std::string> header(std::string_view name) const;
};

struct HttpClientOptions {
    HeaderList default_headers;
    std::chrono::steady_clock::duration exchange_deadline = std::chrono::seconds(30);
    std::size_t body_cap = 1 << 20;
#ifdef VOKARI_TEST_SEAMS
    // PEM certificates trusted beside the compiled-in roots.
    std::vector<std::string> extra_roots_pem;
    // Where a host name really is (an address literal, optionally "address:port" for IPv4),
    // instead of the resolver.
    std::function<std::optional<std::string>(std::string_view host)> resolve;
#endif
};

class HttpClient {
public:
    explicit HttpClient(HttpClientOptions options);
    // The answer, whatever its status, or a transport failure: ServiceRequestTimeout when it ran
    // out of time, else ServiceRequestFailed (its message is for diagnostics only).
    boost::asio::awaitable<Result<HttpResponse>> send(HttpRequest request) const;
    // The same, with a server that was never reached (resolving, proxy tunnel, TCP, TLS) told
    // apart as ServiceUnreachable.
    boost::asio::awaitable<Result<HttpResponse>> exchange(HttpRequest request) const;
    const HeaderList& default_headers() const;
    // What the client was built with (a fresh client of another kind starts from it).
    const HttpClientOptions& options() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};


// The compiled-in roots of the account clients, as one PEM bundle, and their SHA-256 fingerprints
// (lower-case hex, one per root, in bundle order).
std::string_view builtin_roots_pem();
std::vector<std::string> builtin_root_fingerprints();

}  // namespace vokari::account
