#pragma once
// The managed relay route on the chosen node: its websocket address, the node choice of a
// managed start, and the relay record a provider session connects with.
#include <optional>
#include <string>

#include "vokari/account/admission.hpp"
#include "vokari/account/client_events.hpp"
#include "vokari/api/session_mode.hpp"
#include "vokari/providers/relay.hpp"

namespace vokari::account {

// "/v1/proxy/<name>/realtime" on the origin, https becoming wss (anything else ws).
Result<std::string> provider_proxy_url(const Url& origin, api::ProviderKind provider);

// The node of a held admission, checked against the allow-list; "RTC_START_CANCELLED" once the
// hold is released.
Task<Result<Url>> select_rtc_node(const AccountClient& client, const AdmissionHold& hold);

// The relay record for the admission's node: address, a current token and the admission's id as
// the session run. Records the route in the attempt's client events when there are any.
Task<Status> prepare_relay_route(const AccountClient& client, std::shared_ptr<NodeSelectionRequest> admission,
                                     providers::ManagedRoute& route, const ClientEvents* events);

// After a failed relay start: the next automatic choice of this account probes again.
void forget_node_measurements(const AccountClient& client, const AccountIdentity& identity);

}  // namespace vokari::account
