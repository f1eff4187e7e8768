/*
 * Works out which service address the account client talks to and builds the client with it. An
 * address from the environment is used as given once it passes the checks; otherwise both official
 * regions are probed at the same time and the best one is picked, with the Singapore origin as the
 * fallback. The probing is asynchronous but runs to its end on a private thread, so
 * create_account_client blocks its caller meanwhile. stored_sign_in_found uses the same address
 * rules but never touches the network.
 */
#include "vokari/account/bootstrap.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>

#include "vokari/account/requests.hpp"
#include "vokari/account/token_store.hpp"
#include "vokari/api/version.hpp"
#include "vokari/core/async_channel.hpp"
#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/strict_json.hpp"
#include "vokari/core/utf8.hpp"
#include "vokari/core/log.hpp"
#include "vokari/platform/fs.hpp"

namespace vokari::account {

namespace asio = boost::asio;
using namespace std::chrono_literals;

namespace {

std::string trim_unicode_space(std::string_view s) {
    // ASCII white space plus the multi-byte Unicode spaces a pasted address may carry.
    static constexpr std::string_view kWide[] = {"\u0085", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
                                                 "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200a",
                                                 "\u2028", "\u2029", "\u202f", "\u205f", "\u3000"};
    // Each pass strips from either end until nothing changes, so mixed runs such as a tab, U+3000
    // and another tab all go. The wide spaces are compared as whole UTF-8 sequences, which never
    // cuts another character in half.
    bool changed = true;
    while (changed && !s.empty()) {
        changed = false;
        if (std::string_view(" \t\n\v\f\r").find(s.front()) != std::string_view::npos) {
            s.remove_prefix(1);
            changed = true;
            continue;
        }
        if (std::string_view(" \t\n\v\f\r").find(s.back()) != std::string_view::npos) {
            s.remove_suffix(1);
            changed = true;
            continue;
        }
        for (auto w : kWide) {
            if (s.starts_with(w)) {
                s.remove_prefix(w.size());
                changed = true;
            } else if (s.ends_with(w)) {
                s.remove_suffix(w.size());
                changed = true;
            }
        }
    }
    return std::string(s);
}

std::string official_origin(std::string_view region) { return std::string(api::official_service_origin(region).value_or("")); }

HttpClientOptions with_settings(HttpClientOptions http, std::chrono::seconds deadline) {
    // Replaces whatever default headers the caller's options held; the other options are kept.
    http.default_headers = regional_client_headers();
    http.exchange_deadline = deadline;
    return http;
}

}  // namespace

std::optional<AccountNodeProbe> AccountNodeProbe::deserialize(std::string_view body) {
    auto parsed = json::parse_strict(body);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const json::Json& value = *parsed;
    json::ObjectReader r(value, "struct AccountNodeProbe", json::ObjectReader::Form::ObjectOnly);
    static constexpr std::string_view kKnown[] = {"api_version", "node_id", "origin", "preferred_node", "geoip_attribution"};
    // Members this version does not know are skipped by name, so the service can add fields
    // without breaking the probe. A missing or mistyped known member still makes finish fail.
    for (const auto& [name, member] : value.items()) {
        if (std::find(std::begin(kKnown), std::end(kKnown), name) == std::end(kKnown)) r.skip(name);
    }
    AccountNodeProbe out;
    out.api_version = r.required<std::uint32_t>("api_version");
    out.node_id = r.required<std::string>("node_id");
    out.origin = r.required<std::string>("origin");
    out.preferred_node = r.required<std::string>("preferred_node");
    out.geoip_attribution = r.required<std::string>("geoip_attribution");
    if (!r.finish()) return std::nullopt;
    return out;
}

bool is_official_service_address(const Url& url) {
    const bool official_host = [&] {
        for (auto region : {kRegionCn, kRegionSg}) {
            auto official = parse_url(official_origin(region));
            if (official && official->host == url.host) return true;
        }
        return false;
    }();
    // Compares parts rather than text, so an explicit :443 is accepted like the default port,
    // while a path, query, fragment or user name is not.
    return url.scheme == "https" && official_host && url.username.empty() && url.password.empty() && !url.query &&
           !url.fragment && url.port_or_default() == 443 && url.path == "/";
}

bool is_valid_account_node(std::string_view region, std::string_view origin, const AccountNodeProbe& answer) {
    const bool official_pair = (region == kRegionCn || region == kRegionSg) && origin == official_origin(region);
    // The node must name the very region and origin that were asked, so an answer from the other
    // region's server is not counted. Its preferred node may be either region.
    return answer.api_version == 1 && answer.node_id == region && answer.origin == origin && official_pair &&
           (answer.preferred_node == kRegionCn || answer.preferred_node == kRegionSg);
}

Task<std::optional<RegionMeasurement>> probe_account_region(HttpClient http, std::string origin, std::string region) {
    std::chrono::nanoseconds total{0};
    std::uint32_t valid = 0;
    std::optional<std::string> preferred;
    // Two tries, one after the other; a failed or invalid one is left out of the average instead
    // of counting as slow. Tries of 120 ms and 80 ms give 100 ms, and if the second fails the
    // result is 120 ms.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto started = std::chrono::steady_clock::now();
        auto url = parse_url(origin + "/v1/public/account-node");
        // A malformed origin would fail the same way again, so there is no second try.
        if (!url) break;
        HttpRequest request;
        request.url = std::move(*url);
        auto answer = co_await http.send(std::move(request));
        if (!answer || answer->status < 200 || answer->status > 299 || !answer->body_complete) continue;
        auto read = AccountNodeProbe::deserialize(answer->body);
        if (!read || !is_valid_account_node(region, origin, *read)) continue;
        total += std::chrono::steady_clock::now() - started;
        ++valid;
        preferred = std::move(read->preferred_node);
    }
    // `preferred` is set only together with a counted answer, so `valid` is at least 1 in the
    // division below.
    if (!preferred) co_return std::nullopt;
    co_return RegionMeasurement{NodeLatency{region, origin, total / valid}, std::move(*preferred)};
}

Task<std::optional<Url>> probe_account_regions(HttpClientOptions options) {
    // A short deadline for each exchange, since the client's creation waits for the probes; the
    // client itself gets 60 s.
    HttpClient http(with_settings(std::move(options), 4s));
    auto executor = co_await asio::this_coro::executor;
    auto [sender, receiver] = async::make_unbounded<std::optional<RegionMeasurement>>();
    for (auto region : {kRegionCn, kRegionSg}) {
        // The lambda captures nothing and takes everything as by-value parameters, which live in
        // the coroutine's frame; captures would die with the temporary lambda.
        asio::co_spawn(
            executor,
            [](HttpClient http, std::string origin, std::string region,
               async::Sender<std::optional<RegionMeasurement>> out) -> Task<void> {
                auto measured = co_await probe_account_region(std::move(http), std::move(origin), std::move(region));
                (void)out.try_send(std::move(measured));
            }(http, official_origin(region), std::string(region), sender),
            [](std::exception_ptr) {});
    }
    // Gives up this function's own sender. The channel then closes once both tasks have dropped
    // theirs, and that is what ends the loop below.
    sender = {};
    std::vector<NodeLatency> measurements;
    bool cn_preferred = false;
    for (;;) {
        auto result = co_await receiver.receive();
        if (!result) break;
        if (!*result) continue;
        // One valid answer that prefers kRegionCn is enough, whichever region it came from and in
        // whatever order the answers arrive.
        if ((*result)->preferred_node == kRegionCn) cn_preferred = true;
        measurements.push_back(std::move((*result)->latency));
    }
    auto picked = pick_node(std::move(measurements), std::string(cn_preferred ? kRegionCn : kRegionSg), NodePreference::Auto);
    if (!picked) co_return std::nullopt;
    co_return parse_url(picked->origin);
}

// Blocks until the probes end. Nothing comes back when the thread cannot start, the probe throws
// or no region gave a valid answer, and the caller keeps its default.
std::optional<Url> resolve_account_region(const HttpClientOptions& http) {
    std::promise<std::optional<Url>> chosen;
    auto result = chosen.get_future();
    std::thread probe;
    try {
        probe = spawn_guarded(
            "vokari-account-node",
            [&chosen, http] {
                std::optional<Url> found;
                {
                    asio::io_context io(1);
                    // The private io_context means that no event loop of the caller has to be
                    // running; run returns once the probes and everything they spawned are done.
                    auto future = asio::co_spawn(io, probe_account_regions(http), asio::use_future);
                    io.run();
                    found = future.get();
                }
                chosen.set_value(std::move(found));
            },
            [](const std::string&) {});
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    // The thread writes to `chosen` by reference, so it must have ended before this function
    // returns.
    probe.join();
    // A probe that threw never reached set_value, and as `chosen` is still alive, get would then
    // wait forever.
    if (result.wait_for(0s) != std::future_status::ready) return std::nullopt;
    try {
        return result.get();
    } catch (...) {
        return std::nullopt;
    }
}

namespace {

struct ServiceAddress {
    Url base;
    bool given = false;  // named by VOKARI_SERVER_URL; else the official one, its region not probed yet
};

Result<ServiceAddress> configured_service_address() {
    const char* raw = std::getenv("VOKARI_SERVER_URL");
    // A variable that is unset, blank or not valid UTF-8 counts as not given, and the official
    // address is used instead of an error.
    std::string text = raw && utf8::valid(raw) ? trim_unicode_space(raw) : std::string();
    const bool given = !text.empty();
    if (!given) text = official_origin(kRegionSg);
    auto parsed = parse_url(text);
    if (!parsed) return Fail(ErrorCode::ServiceAddressInvalid, "VOKARI_SERVER_URL 无效");
    bool accepted = is_official_service_address(*parsed);
#ifdef VOKARI_DEV_SERVICE
    // Development builds also take any https address, but plain http only for this machine.
    const bool loopback = parsed->host == "127.0.0.1" || parsed->host == "[::1]" || parsed->host == "localhost";
    accepted = accepted || parsed->scheme == "https" || (parsed->scheme == "http" && loopback);
#endif
    if (!accepted) return Fail(ErrorCode::ServiceAddressNotOfficial, "正式客户端仅信任官方 Vokari 服务；自定义地址仅限开发构建");
    return ServiceAddress{std::move(*parsed), given};
}

}  // namespace

bool stored_sign_in_found() {
    auto address = configured_service_address();
    if (!address) return false;
    // Every official region shares one store, so the region need not be known yet.
    std::error_code ec;
    const auto status = std::filesystem::status(token_store_path(address->base), ec);
    // A store that cannot even be looked at is still a stored sign-in: its restore says why it fails.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) return true;
    if (!std::filesystem::exists(status)) return false;
    // A store a sign-out marked (its folder refused the removal) holds no sign-in.
    auto bytes = platform::read_file(token_store_path(address->base));
    // A file that exists but cannot be read still counts as a sign-in; only exactly the sign-out
    // mark counts as none.
    return !bytes || *bytes != kSignedOutMark;
}

Result<AccountClient> create_account_client(BootstrapOptions options) {
    auto address = configured_service_address();
    if (!address) return Fail(address.error());
    const bool given = address->given;
    Url base = std::move(address->base);
    if (!given) {
        // The region is probed only when no address was given. When the probe finds nothing, the
        // Singapore origin set above stays in place.
        if (auto region = resolve_account_region(options.http)) base = std::move(*region);
    }
    log::err("VOKARI_ACCOUNT_SERVICE origin=" + base.origin());
    AccountClientOptions client_options;
    client_options.base_url = base.serialize();
    // The options are moved away here, so this must come after the probe that copies them.
    client_options.http = with_settings(std::move(options.http), 60s);
    if (options.now) client_options.now = std::move(options.now);
    return AccountClient::create(std::move(client_options));
}

}  // namespace vokari::account
