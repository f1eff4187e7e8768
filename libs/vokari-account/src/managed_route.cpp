#include "vokari/account/managed_route.hpp"

#include "vokari/account/client_ops.hpp"
#include "vokari/account/requests.hpp"

namespace vokari::account {

namespace {

std::optional<std::string> relay_address(const Url& origin, api::ProviderKind provider) {
    auto joined = join_path(origin, "/v1/proxy/" + std::string(provider_name(provider)) + "/realtime");
    if (!joined) return std::nullopt;
    joined->scheme = joined->scheme == "https" ? "wss" : "ws";
    if (joined->port && *joined->port == (joined->scheme == "wss" ? 443 : 80)) joined->port.reset();
    return joined->serialize();
}

}  // namespace

Result<std::string> provider_proxy_url(const Url& origin, api::ProviderKind provider) {
    if (provider_name(provider).empty()) return Fail(ErrorCode::ProviderUnsupported, "不支持的供应商");
    auto address = relay_address(origin, provider);
    if (!address) return Fail(ErrorCode::ServiceAddressInvalid, kBadAddress);
    return std::move(*address);
}

Task<Result<Url>> select_rtc_node(const AccountClient& client, const AdmissionHold& hold) {
    if (hold.released() || !hold.admission()) co_return Fail(ErrorCode::StartCancelled, "RTC_START_CANCELLED");
    auto admission = hold.admission();
    auto node = co_await probe_service_nodes(client, admission);
    if (!node) co_return Fail(node.error());
    if (hold.released()) co_return Fail(ErrorCode::StartCancelled, "RTC_START_CANCELLED");
    co_return ensure_allowed_node(*node, development_nodes_allowed(), client.base());
}

Task<Status> prepare_relay_route(const AccountClient& client, std::shared_ptr<NodeSelectionRequest> admission,
                                     providers::ManagedRoute& route, const ClientEvents* events) {
    const std::string provider(provider_name(admission->provider));
    if (events) {
        events->advance_phase(ClientEventPhase::NodeSelection);
        auto region = preference_region(admission->node_preference);
        events->set_selected_node(region ? std::optional<std::string>(*region) : std::nullopt, provider);
    }
    auto node = co_await probe_service_nodes(client, admission);
    if (!node) co_return Fail(node.error());
    if (events) {
        events->set_route(node->node_id, provider, kTransportWebsocket);
        events->advance_phase(ClientEventPhase::Creation);
    }
    auto token = co_await refresh_session(client);
    if (!token) co_return Fail(token.error());
    auto current = ensure_identity_current(client, admission->identity);
    if (!current) co_return current;
    // The build's switch, as at every other check: off in release builds.
    auto origin = ensure_allowed_node(*node, development_nodes_allowed(), client.base());
    if (!origin) co_return Fail(origin.error());
    auto address = relay_address(*origin, admission->provider);
    if (!address) co_return Fail(ErrorCode::NodeAddressInvalid, "翻译地址无效");
    route.url = std::move(*address);
    route.access_token = std::move(*token);
    route.session_run = admission->id;
    if (events) events->set_run_id(admission->id);
    co_return Status{};
}

void forget_node_measurements(const AccountClient& client, const AccountIdentity& identity) {
    auto guard = client.state().lock();
    if (guard.poisoned() || guard->generation != identity.generation) return;
    guard->nodes.probe_cache.reset();
}

}  // namespace vokari::account
