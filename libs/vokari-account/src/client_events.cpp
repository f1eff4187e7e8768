/*
 * Records the milestones of one start attempt as events and hands them to the account's uploader.
 * ClientEvents::begin creates the attempt and records its first event; the setters then fill in
 * node, provider, transport and ids as they become known, and record copies what is known at that
 * moment into the event. enqueue_client_event drops events whose account is no longer the
 * signed-in one and starts the uploader when first needed. Two locks are involved, the attempt's
 * and the account state's, and they are taken in that order.
 */
#include "vokari/account/client_events.hpp"

#include <array>
#include <set>

#include <nlohmann/json.hpp>

#include "vokari/account/event_upload.hpp"
#include "vokari/account/requests.hpp"
#include "vokari/api/version.hpp"

namespace vokari::account {

namespace {

// to_json indexes this table with the numeric value of ClientEventKind and no range check, so the
// order must follow the enum. A new kind needs its name here and a larger array size.
constexpr std::array<std::string_view, 9> kKinds{"start_requested",        "task_created",         "translation_ready",
                                                 "connection_interrupted", "connection_recovered", "start_failed",
                                                 "translation_failed",     "unexpected_disconnect", "stopped"};
// Indexed by ClientEventPhase in the same way. advance_phase compares the same numeric values, so
// the enum's order also defines which phase counts as further.
constexpr std::array<std::string_view, 7> kPhases{"admission", "node_selection", "creation", "control",
                                                  "media",     "runtime",        "stop"};
// Unlike kinds and phases, reasons travel as plain numbers: 0 gives "timeout", 11 gives "unknown",
// and from 12 on the JSON holds null.
constexpr std::array<std::string_view, 12> kReasons{"timeout",  "network", "peer_closed", "authentication",
                                                    "permission", "provider", "rtc_sdk", "device",
                                                    "buffer",   "protocol", "user_stop", "unknown"};
constexpr std::array<std::string_view, 3> kTransports{"rtc", "websocket", "personal_api"};
// In milliseconds, which makes 24 hours.
constexpr std::uint64_t kElapsedCap = 86'400'000;

template <std::size_t N>
nlohmann::ordered_json coded(const std::array<std::string_view, N>& names, std::uint8_t code) {
    if (code >= N) return nullptr;
    return std::string(names[code]);
}

nlohmann::ordered_json text_or_null(const std::optional<std::string>& v) {
    if (!v) return nullptr;
    return *v;
}

// Taking the values from the request headers keeps the version in an event equal to the one sent
// with API calls. A name that isn't in the list gives an empty string, not null.
std::string header_value(std::string_view name) {
    for (const auto& [n, v] : api::client_version_headers())
        if (n == name) return v;
    return {};
}

}  // namespace

// Each key is written for each event, with null for what is unknown, and ordered_json keeps the
// order of the assignments below.
std::string ClientEvent::to_json() const {
    nlohmann::ordered_json j;
    j["event_id"] = event_id;
    j["attempt_id"] = attempt_id;
    j["client_instance_id"] = client_instance_id;
    j["occurred_at_ms"] = occurred_at_ms;
    j["elapsed_ms"] = elapsed_ms;
    j["kind"] = std::string(kKinds[static_cast<std::size_t>(kind)]);
    j["phase"] = std::string(kPhases[static_cast<std::size_t>(phase)]);
    j["reason"] = coded(kReasons, reason);
    j["code"] = text_or_null(code);
    j["direction"] = direction ? nlohmann::ordered_json(std::string(api::to_string(*direction)))
                               : nlohmann::ordered_json(nullptr);
    j["scene"] = std::string(api::session_mode_text(scene));
    j["transport"] = coded(kTransports, transport);
    j["provider"] = text_or_null(provider);
    j["target_node"] = text_or_null(target_node);
    j["run_id"] = text_or_null(run_id);
    j["create_id"] = text_or_null(create_id);
    j["client_version"] = header_value(api::kClientVersionHeader);
    j["client_build"] = header_value(api::kClientBuildHeader);
    j["platform"] = "windows";
    // Compact output with non-ASCII text left as UTF-8. The replace handler puts U+FFFD in place
    // of invalid bytes; the default handler would throw, and one bad code or node name would lose
    // the event.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Created at the first call and then fixed until the process ends. Initialisation of a local
// static is thread-safe, so concurrent first calls get the same id.
const std::string& client_instance_id() {
    static const std::string id = new_idempotency_key();
    return id;
}

// The members outside Route stay as begin set them and are read without a lock. Whatever changes
// during the attempt belongs in Route, behind the mutex.
struct ClientEvents::Attempt {
    AccountClient client;
    AccountIdentity identity;
    std::string attempt_id;
    api::SessionMode scene;
    Clock::time_point start_instant;
    struct Route {
        std::optional<std::string> target_node, run_id, create_id, provider;
        std::uint8_t transport = kNoTransport;
        std::optional<ClientEventPhase> furthest;
        // Keyed by kind and direction together: one kind can be recorded once for each direction
        // and once more with no direction.
        std::set<std::pair<ClientEventKind, std::optional<api::Direction>>> recorded;
    };
    PoisonMutex<Route> route{Route{}};
};

// start_instant comes from the caller, so elapsed times can include work done before this call.
// The first event goes out before any setter has run and therefore carries no node, provider or
// ids.
ClientEvents ClientEvents::begin(const AccountClient& client, AccountIdentity identity, api::SessionMode scene,
                                 Clock::time_point start_instant) {
    auto attempt = std::shared_ptr<Attempt>(new Attempt{client, std::move(identity), new_idempotency_key(),
                                                        scene, start_instant});
    ClientEvents events(std::move(attempt));
    events.record(ClientEventKind::StartRequested, ClientEventPhase::Admission, kNoReason, std::nullopt, kNoDirection);
    return events;
}

void ClientEvents::record(ClientEventKind kind, ClientEventPhase phase, std::uint8_t reason,
                          std::optional<std::string> code, std::optional<api::Direction> direction) const {
    auto guard = attempt_->route.lock();
    if (guard.poisoned()) return;
    // The pair is marked before the event is built or queued. If the event is dropped later on, a
    // second call with the same pair still does nothing.
    if (!guard->recorded.insert({kind, direction}).second) return;
    const Attempt& a = *attempt_;
    ClientEvent event;
    event.event_id = new_idempotency_key();
    event.attempt_id = a.attempt_id;
    event.client_instance_id = client_instance_id();
    event.scene = a.scene;
    event.occurred_at_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    // Elapsed time uses the client's clock, the one start_instant must come from, while
    // occurred_at_ms above is wall time. A change of the system time moves the latter.
    const auto since = a.client.now() - a.start_instant;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // A start that lies in the future gives 0, and 90,000,000 ms is reported as 86,400,000. The
    // sign is tested before the cast, since a negative count would become a huge unsigned one.
    event.elapsed_ms = ms < 0 ? 0 : std::min<std::uint64_t>(static_cast<std::uint64_t>(ms), kElapsedCap);
    event.kind = kind;
    event.phase = phase;
    event.reason = reason;
    event.code = std::move(code);
    event.direction = direction;
    event.transport = guard->transport;
    event.provider = guard->provider;
    event.target_node = guard->target_node;
    event.run_id = guard->run_id;
    event.create_id = guard->create_id;
    // Handed over under the attempt lock: the attempt lock comes before the account-state lock.
    enqueue_client_event(a.client, a.identity, std::move(event));
}

// Replaces the node even when the new value is empty, so a node known earlier is forgotten.
void ClientEvents::set_route(std::optional<std::string> target_node, std::string provider, std::uint8_t transport) const {
    auto guard = attempt_->route.lock();
    if (guard.poisoned()) return;
    guard->target_node = std::move(target_node);
    guard->provider = std::move(provider);
    guard->transport = transport;
}

// Fills in the node when none is known yet and otherwise keeps it; the provider is replaced in
// both cases.
void ClientEvents::set_selected_node(std::optional<std::string> target_node, std::string provider) const {
    auto guard = attempt_->route.lock();
    if (guard.poisoned()) return;
    if (!guard->target_node) guard->target_node = std::move(target_node);
    guard->provider = std::move(provider);
}

// Replaces the node like set_route but leaves the provider as it was.
void ClientEvents::set_transport(std::optional<std::string> target_node, std::uint8_t transport) const {
    auto guard = attempt_->route.lock();
    if (guard.poisoned()) return;
    guard->target_node = std::move(target_node);
    guard->transport = transport;
}

void ClientEvents::set_run_id(std::string run_id) const {
    auto guard = attempt_->route.lock();
    if (!guard.poisoned()) guard->run_id = std::move(run_id);
}

// Both ids change under one lock, so a concurrent record sees either the old pair or the new one.
void ClientEvents::set_task_ids(std::string run_id, std::string create_id) const {
    auto guard = attempt_->route.lock();
    if (guard.poisoned()) return;
    guard->run_id = std::move(run_id);
    guard->create_id = std::move(create_id);
}

// Moves forward only; a late report of an earlier phase is ignored. record neither reads nor
// updates this value, so callers have to advance it themselves.
void ClientEvents::advance_phase(ClientEventPhase phase) const {
    auto guard = attempt_->route.lock();
    if (guard.poisoned()) return;
    if (!guard->furthest || phase >= *guard->furthest) guard->furthest = phase;
}

// An empty result means that no phase was reported, or that the lock is poisoned.
std::optional<ClientEventPhase> ClientEvents::furthest_phase() const {
    auto guard = attempt_->route.lock();
    if (guard.poisoned()) return std::nullopt;
    return guard->furthest;
}

// True means that record accepted the pair, not that the event was queued or uploaded.
bool ClientEvents::has_recorded(ClientEventKind kind, std::optional<api::Direction> direction) const {
    auto guard = attempt_->route.lock();
    if (guard.poisoned()) return false;
    return guard->recorded.contains({kind, direction});
}

const std::string& ClientEvents::attempt_id() const { return attempt_->attempt_id; }
Clock::time_point ClientEvents::start_instant() const { return attempt_->start_instant; }

// Takes the account-state lock, and record calls it while holding the attempt lock. Code that
// already holds the account state must therefore not call record, or two threads could block each
// other.
void enqueue_client_event(const AccountClient& client, const AccountIdentity& identity, ClientEvent event) {
    auto guard = client.state().lock();
    if (guard.poisoned()) return;
    AccountSession& s = *guard;
    // The generation is compared as well as the user id, so an event from an earlier session is
    // dropped even if the same user is signed in again.
    if (s.logged_out || s.generation != identity.generation || !s.profile || s.profile->user.id != identity.user_id ||
        !s.client_events_enabled) {
        return;
    }
    // Created under the state lock, so two first events can't start two uploaders.
    if (!s.nodes.client_events) s.nodes.client_events = spawn_uploader(client);
    // The result of try_send is discarded: an event that the queue doesn't accept is lost, and the
    // caller is not held up.
    const Clock::time_point now = client.now();
    (void)s.nodes.client_events->sender.try_send(PendingClientEvent{identity, std::move(event), now, now, 0});
}

}  // namespace vokari::account
