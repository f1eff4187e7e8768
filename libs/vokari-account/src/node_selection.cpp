#include "vokari/account/node_selection.hpp"

#include <algorithm>
#include <cstdio>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/this_coro.hpp>
#include <fmt/format.h>

#include "vokari/account/client_ops.hpp"
#include "vokari/account/requests.hpp"
#include "vokari/core/quote.hpp"

namespace vokari::account {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kNodeListCap = 16384;
constexpr auto kProbeLimit = 4s;
constexpr std::string_view kRequestFailed = "本场翻译连接失败，请停止后重试";

long long elapsed_ms(SteadyClock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - since).count();
}

void log_line(std::FILE* stream, const std::string& line) {
    std::fputs(line.c_str(), stream);
    std::fflush(stream);
}

std::string_view trim_ascii(std::string_view s) {
    constexpr std::string_view kWhite = " \t\r\n\f\v";
    const auto first = s.find_first_not_of(kWhite);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kWhite) - first + 1);
}

Task<bool> probe_node(const HttpClient& http, Url url, bool health, bool use_rtc, const ServiceNode& node,
                      const std::string& provider, api::SessionMode scope) {
    HttpRequest request;
    request.url = std::move(url);
    request.deadline = kProbeLimit;
    auto answer = co_await http.send(std::move(request));
    if (!answer || answer->status < 200 || answer->status > 299 || !answer->body_complete) co_return false;
    if (health && !use_rtc) co_return trim_ascii(answer->body) == "ok";
    auto probe = NodeProbe::deserialize(answer->body);
    co_return probe && probe->api_version == 1 && probe->node_id == node.node_id && probe->provider == provider &&
        api::session_mode_named(probe->mode) == scope && (!use_rtc || probe->rtc);
}

Task<void> run_node_probe(HttpClient http, Url url, bool health, bool use_rtc, ServiceNode node, std::string provider,
                          api::SessionMode scope, async::Sender<NodeLatency> reports, std::shared_ptr<std::atomic<bool>> stopped) {
    std::chrono::nanoseconds total{0};
    int successes = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto started = SteadyClock::now();
        const bool ok = co_await probe_node(http, url, health, use_rtc, node, provider, scope);
        if (!ok) continue;
        total += SteadyClock::now() - started;
        ++successes;
        (void)reports.try_send(NodeLatency{node.node_id, node.origin, total / successes});
    }
    if (!stopped->load()) log_line(stderr, fmt::format("VOKARI_PROBE node={} successful_samples={}\n", node.node_id, successes));
}

// Every node probed at once; the window closes 4 s after it opened, 250 ms after the first
// report, or when every probe has ended.
Task<Result<std::vector<NodeLatency>>> probe_window(const AccountClient& client, const NodeSelectionRequest& request,
                                                        const std::vector<ServiceNode>& nodes) {
    auto executor = co_await asio::this_coro::executor;
    auto [reports, receiver] = async::make_unbounded<NodeLatency>();
    auto deadline = SteadyClock::now() + kProbeLimit;
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::shared_ptr<asio::cancellation_signal>> signals;
    struct StopAll {
        std::shared_ptr<std::atomic<bool>> stopped;
        std::vector<std::shared_ptr<asio::cancellation_signal>>* signals;
        ~StopAll() {
            stopped->store(true);
            for (auto& s : *signals) s->emit(asio::cancellation_type::terminal);
        }
    } stop_all{stopped, &signals};

    const std::string provider(provider_name(request.provider));
    const bool use_rtc = request.use_rtc.load();
    for (const ServiceNode& node : nodes) {
        auto allowed = ensure_allowed_node(node, development_nodes_allowed(), client.base());
        if (!allowed) co_return Fail(allowed.error());
        const Url& base = client.base();
        std::string path = "/v1/node-probe";
        if (use_rtc) {
            path = "/v1/rtc/node-probe";
        } else if (request.legacy_discovery.load() && allowed->scheme == base.scheme && allowed->host == base.host &&
                   allowed->port_or_default() == base.port_or_default()) {
            path = "/health/ready";
        }
        auto url = join_path(*allowed, path);
        if (!url) co_return Fail(ErrorCode::NodeAddressInvalid, "节点探测地址无效");
        const bool health = path == "/health/ready";
        if (!health) url->query = form_urlencoded({{"provider", provider}, {"mode", api::session_mode_text(request.scope)}});
        auto signal = std::make_shared<asio::cancellation_signal>();
        signals.push_back(signal);
        asio::co_spawn(executor,
                       run_node_probe(client.http(), std::move(*url), health, use_rtc, node, provider, request.scope,
                                      reports, stopped),
                       asio::bind_cancellation_slot(signal->slot(), [signal](std::exception_ptr) {}));
    }
    reports = {};

    std::vector<NodeLatency> measured;
    for (;;) {
        auto [poll, report] = co_await receiver.receive_until(deadline);
        if (poll != async::Poll::Item || !report) break;
        if (measured.empty()) deadline = std::min(deadline, SteadyClock::now() + 250ms);
        // Named first: clang 14 cannot capture a structured binding.
        const std::string& node_id = report->node_id;
        auto same = std::find_if(measured.begin(), measured.end(), [&](const NodeLatency& m) { return m.node_id == node_id; });
        if (same != measured.end()) {
            *same = std::move(*report);
        } else {
            measured.push_back(std::move(*report));
        }
    }
    co_return measured;
}

std::vector<NodeLatency> unmeasured(const std::vector<ServiceNode>& nodes) {
    std::vector<NodeLatency> out;
    for (const auto& n : nodes) out.push_back(NodeLatency{n.node_id, n.origin, {}});
    return out;
}

Task<Result<ServiceNode>> select_manual(const AccountClient& client, NodeSelectionRequest& request) {
    auto listed = co_await fetch_service_nodes(client, request);
    if (!listed) co_return Fail(listed.error());
    request.use_rtc = request.rtc_capable && listed->transport != NodeTransport::Wss;
    auto picked = pick_node(unmeasured(listed->nodes), std::nullopt, request.node_preference);
    ServiceNode node;
    if (picked) {
        node = std::move(*picked);
    } else {
        auto fallback = official_fallback_node(client.base(), request.node_preference);
        if (!fallback) co_return Fail(picked.error());
        node = std::move(*fallback);
    }
    auto allowed = ensure_allowed_node(node, development_nodes_allowed(), client.base());
    if (!allowed) co_return Fail(allowed.error());
    auto current = ensure_identity_current(client, request.identity);
    if (!current) co_return Fail(current.error());
    co_return node;
}

Task<Result<ServiceNode>> select_automatic(const AccountClient& client, NodeSelectionRequest& request,
                                               SteadyClock::time_point started) {
    std::shared_ptr<AsyncMutex> selection_lock;
    {
        auto guard = lock_state(client);
        if (!guard) co_return Fail(guard.error());
        selection_lock = (*guard)->node_probe_lock;
    }
    auto selection = co_await selection_lock->lock();

    auto listed = co_await fetch_service_nodes(client, request);
    if (!listed) co_return Fail(listed.error());
    ServiceNodes& list = *listed;
    if (list.nodes.empty()) {
        if (auto fallback = official_fallback_node(client.base(), NodePreference::Auto)) {
            auto allowed = ensure_allowed_node(*fallback, development_nodes_allowed(), client.base());
            if (!allowed) co_return Fail(allowed.error());
            list.nodes.push_back(std::move(*fallback));
        }
    }
    request.use_rtc = request.rtc_capable && list.transport != NodeTransport::Wss;
    const bool use_rtc = request.use_rtc.load();

    std::optional<std::vector<NodeLatency>> cached;
    {
        auto guard = lock_state(client);
        if (!guard) co_return Fail(guard.error());
        const auto& entry = (*guard)->nodes.probe_cache;
        if (entry && entry->user_id == request.identity.user_id && entry->generation == request.identity.generation &&
            entry->provider == request.provider && entry->scope == request.scope && entry->automatic &&
            entry->use_rtc == use_rtc &&
            std::chrono::duration_cast<std::chrono::seconds>(client.now() - entry->stored_at).count() < 30) {
            cached = entry->measured;
        }
    }
    if (cached) {
        std::vector<NodeLatency> still_offered;
        for (auto& m : *cached) {
            const bool offered = std::any_of(list.nodes.begin(), list.nodes.end(), [&](const ServiceNode& n) {
                return n.node_id == m.node_id && n.origin == m.origin;
            });
            if (offered) still_offered.push_back(std::move(m));
        }
        auto picked = pick_node(std::move(still_offered), list.preferred_node, NodePreference::Auto);
        if (picked) {
            auto current = ensure_identity_current(client, request.identity);
            if (!current) co_return Fail(current.error());
            log_line(stderr, fmt::format("VOKARI_START phase=node cached=true elapsed_ms={}\n", elapsed_ms(started)));
            co_return std::move(*picked);
        }
    }

    auto measured = co_await probe_window(client, request, list.nodes);
    if (!measured) co_return Fail(measured.error());
    auto current = ensure_identity_current(client, request.identity);
    if (!current) co_return Fail(current.error());
    auto picked = pick_node(*measured, list.preferred_node, NodePreference::Auto);
    if (!picked) picked = pick_node(unmeasured(list.nodes), list.preferred_node, NodePreference::Auto);
    if (!picked) co_return Fail(picked.error());
    {
        auto guard = lock_state(client);
        if (!guard) co_return Fail(guard.error());
        (*guard)->nodes.probe_cache = NodeProbeCache{request.identity.user_id, std::move(*measured), client.now(),
                                                     request.scope, request.identity.generation, true, use_rtc,
                                                     request.provider};
    }
    log_line(stderr, fmt::format("VOKARI_START phase=node cached=false elapsed_ms={}\n", elapsed_ms(started)));
    log_line(stdout, fmt::format("VOKARI_NODE {} reason={}\n", picked->node_id, debug_quote(list.reason)));
    if (request.holders.load() != 0) {
        auto guard = lock_state(client);
        if (!guard) co_return Fail(guard.error());
        AccountSession& s = **guard;
        if (s.generation == request.identity.generation && !s.logged_out && s.profile &&
            s.profile->user.id == request.identity.user_id) {
            s.nodes.last_auto_node = LastAutoNode{request.identity.user_id, picked->node_id, client.now(),
                                                  request.scope, request.identity.generation, request.provider};
        }
    }
    co_return std::move(*picked);
}

}  // namespace

std::shared_ptr<NodeSelectionRequest> NodeSelectionRequest::make(AccountIdentity identity, api::SessionMode scope,
                                                                 bool rtc_capable, NodePreference node_preference,
                                                                 api::ProviderKind provider) {
    auto r = std::make_shared<NodeSelectionRequest>();
    r->identity = std::move(identity);
    r->id = new_idempotency_key();
    r->scope = scope;
    r->rtc_capable = rtc_capable;
    r->node_preference = node_preference;
    r->provider = provider;
    r->use_rtc = rtc_capable;
    return r;
}

Task<Result<ServiceNodes>> fetch_service_nodes(const AccountClient& client, NodeSelectionRequest& request) {
    auto current = ensure_identity_current(client, request.identity);
    if (!current) co_return Fail(current.error());
    auto token = co_await refresh_session(client);
    if (!token) co_return Fail(token.error());
    auto url = join_server_url(client.base(), "/v1/service-nodes");
    if (!url) co_return Fail(ErrorCode::ServiceAddressInvalid, kBadAddress);
    url->query = form_urlencoded({{"provider", provider_name(request.provider)},
                                  {"mode", api::session_mode_text(request.scope)},
                                  {"rtc_capable", request.rtc_capable ? "true" : "false"}});
    HttpRequest http_request;
    http_request.url = std::move(*url);
    http_request.set_header("Cache-Control", "no-cache, no-store");
    http_request = with_bearer(std::move(http_request), std::move(*token));
    http_request.deadline = 60s;
    http_request.body_cap = kNodeListCap;
    const auto started = SteadyClock::now();
    auto answer = co_await client.http().exchange(std::move(http_request));
    current = ensure_identity_current(client, request.identity);
    if (!current) co_return Fail(current.error());
    if (!answer) {
        const bool timeout = answer.error().code == ErrorCode::ServiceRequestTimeout;
        log_line(stderr, fmt::format("VOKARI_NODE_DISCOVERY outcome={} elapsed_ms={}\n",
                                     timeout ? "timeout" : "network_error", elapsed_ms(started)));
        if (timeout) co_return Fail(ErrorCode::NodeDiscoveryTimeout, kDiscoveryTimedOut);
        co_return Fail(ErrorCode::NodeDiscoveryUnreachable, kDiscoveryUnreachable);
    }
    const HttpResponse& response = *answer;
    if (response.status == 401 || response.status == 403) co_return Fail(ErrorCode::NodeAccessRefused, "登录或节点使用授权已失效，请刷新账户后重试");
    if (response.status == 404) {
        request.legacy_discovery = true;
        // The account node of the service's own region, so that a mainland service keeps its node.
        const std::string region(official_region_of(client.base()).value_or(kRegionSg));
        ServiceNodes legacy;
        legacy.api_version = 1;
        legacy.reason = "legacy_account_node";
        legacy.preferred_node = region;
        legacy.nodes.push_back(ServiceNode{region, client.base().origin()});
        co_return legacy;
    }
    if (response.status < 200 || response.status > 299) {
        log_line(stderr, fmt::format("VOKARI_NODE_DISCOVERY outcome=http_error status={} elapsed_ms={}\n",
                                     response.status, elapsed_ms(started)));
        co_return Fail(ErrorCode::NodeListUnavailable, "翻译链路配置暂不可用，请稍后重试");
    }
    if (auto declared = response.header("content-length")) {
        const auto length = std::strtoull(declared->c_str(), nullptr, 10);
        if (length > kNodeListCap) co_return Fail(ErrorCode::NodeListInvalid, "翻译节点响应过大");
    }
    if (!response.body_complete) co_return Fail(ErrorCode::NodeListInvalid, response.body_overflow ? "翻译节点响应过大" : "翻译节点响应不完整");
    if (response.body.size() > kNodeListCap) co_return Fail(ErrorCode::NodeListInvalid, "翻译节点响应过大");
    auto list = ServiceNodes::deserialize(response.body);
    if (!list) co_return Fail(ErrorCode::NodeListInvalid, "翻译节点响应无效");
    if (list->api_version != 1 || list->nodes.size() > 2 || list->ttl_seconds > 300) {
        co_return Fail(ErrorCode::ServiceUpdateRequired, "翻译节点协议不兼容，请更新客户端");
    }
    for (const ServiceNode& node : list->nodes) {
        auto allowed = ensure_allowed_node(node, development_nodes_allowed(), client.base());
        if (!allowed) co_return Fail(allowed.error());
    }
    if (list->nodes.size() == 2 && list->nodes[0].node_id == list->nodes[1].node_id) co_return Fail(ErrorCode::NodeListInvalid, "翻译节点响应重复");
    current = ensure_identity_current(client, request.identity);
    if (!current) co_return Fail(current.error());
    co_return std::move(*list);
}

Task<Result<ServiceNode>> probe_service_nodes(const AccountClient& client,
                                                  std::shared_ptr<NodeSelectionRequest> request) {
    const auto started = SteadyClock::now();
    auto current = ensure_identity_current(client, request->identity);
    if (!current) co_return Fail(current.error());
    auto pinned = co_await request->pinned_lock->lock();
    if (request->failed) co_return Fail(ErrorCode::NodeSelectionFailed, kRequestFailed);
    if (request->pinned_node) co_return *request->pinned_node;
    Result<ServiceNode> chosen = Fail(ErrorCode::None);
    if (preference_region(request->node_preference)) {
        chosen = co_await select_manual(client, *request);
    } else {
        chosen = co_await select_automatic(client, *request, started);
    }
    if (!chosen) {
        request->failed = true;
        co_return chosen;
    }
    request->pinned_node = *chosen;
    // The pinned node is the cached one only once its lock is free.
    pinned.release();
    client.state().announce_change();
    co_return chosen;
}

Task<Status> refresh_node_probe(const AccountClient& client, api::ProviderKind provider, api::SessionMode scope,
                                    bool rtc_installed) {
    auto identity = signed_in_identity(client);
    if (!identity) co_return Fail(identity.error());
    const bool rtc = rtc_installed && (provider == api::ProviderKind::Doubao || provider == api::ProviderKind::Qwen);
    auto request = NodeSelectionRequest::make(*identity, scope, rtc, NodePreference::Auto, provider);
    auto chosen = co_await probe_service_nodes(client, request);
    auto current = ensure_identity_current(client, *identity);
    if (!current) co_return Fail(current.error());
    auto guard = lock_state(client);
    if (!guard) co_return Fail(guard.error());
    AccountSession& s = **guard;
    if (s.generation != identity->generation || s.logged_out || !s.profile || s.profile->user.id != identity->user_id) {
        co_return Fail(ErrorCode::AccountSwitched, "账户状态已变化，请重试");
    }
    if (!chosen) {
        s.nodes.last_auto_node.reset();
        co_return Fail(chosen.error());
    }
    s.nodes.last_auto_node =
        LastAutoNode{identity->user_id, chosen->node_id, client.now(), scope, s.generation, provider};
    co_return Status{};
}

}  // namespace vokari::account
