#pragma once
// Start-up's account client: the service address from "VOKARI_SERVER_URL" (official origins
// only) or, when unset, the faster of the two regions' account nodes, probed on the short-lived
// thread "vokari-account-node".
#include <cstdint>
#include <optional>
#include <string>

#include "vokari/account/node_rules.hpp"

namespace vokari::account {

struct AccountNodeProbe {
    std::uint32_t api_version = 0;
    std::string node_id;
    std::string origin;
    std::string preferred_node;
    std::string geoip_attribution;
    static std::optional<AccountNodeProbe> deserialize(std::string_view body);
};

struct RegionMeasurement {
    NodeLatency latency;
    std::string preferred_node;
};

struct BootstrapOptions {
    // Test builds put their seams here; timeouts and default headers are set by the bootstrap.
    HttpClientOptions http;
    std::function<Clock::time_point()> now;
};

// Official: https, an official host, no credentials, query or fragment, port 443, path "/".
bool is_official_service_address(const Url& url);
bool is_valid_account_node(std::string_view region, std::string_view origin, const AccountNodeProbe& answer);

// Whether a sign-in is stored for the service that create_account_client will reach; only looks
// for the file, so the window may ask before the client exists.
bool stored_sign_in_found();
// Blocks while the region probe runs (at most about 8 s).
Result<AccountClient> create_account_client(BootstrapOptions options = {});
// The faster region's origin, or none (thread "vokari-account-node").
std::optional<Url> resolve_account_region(const HttpClientOptions& http);
Task<std::optional<Url>> probe_account_regions(HttpClientOptions http);
Task<std::optional<RegionMeasurement>> probe_account_region(HttpClient http, std::string origin, std::string region);

}  // namespace vokari::account
