#pragma once
// The client events of one start attempt: what was asked for, what the service created, when
// translation became ready, interruptions and failures, each at most once per kind and
// direction. Recording is silent; accepted events go to the uploader ("vokari-events").
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vokari/account/session.hpp"
#include "vokari/api/records.hpp"
#include "vokari/api/session_mode.hpp"
#include "vokari/core/poison_mutex.hpp"

namespace vokari::account {

enum class ClientEventKind : std::uint8_t {
    StartRequested, TaskCreated, TranslationReady, ConnectionInterrupted, ConnectionRecovered,
    StartFailed, TranslationFailed, UnexpectedDisconnect, Stopped,
};
enum class ClientEventPhase : std::uint8_t { Admission, NodeSelection, Creation, Control, Media, Runtime, Stop };
// Reasons 0..11 and transports 0..2 as the wire names them; other codes (255) are null.
inline constexpr std::uint8_t kNoReason = 255;
inline constexpr std::uint8_t kReasonUnknown = 11;
enum ClientEventTransport : std::uint8_t { kTransportRtc = 0, kTransportWebsocket = 1, kTransportPersonalApi = 2, kNoTransport = 255 };
// An event of the whole attempt, of neither meeting direction.
inline constexpr std::optional<api::Direction> kNoDirection = std::nullopt;

struct ClientEvent {
    std::string event_id;
    std::string attempt_id;
    std::string client_instance_id;
    std::int64_t occurred_at_ms = 0;
    std::uint64_t elapsed_ms = 0;
    ClientEventKind kind = ClientEventKind::StartRequested;
    ClientEventPhase phase = ClientEventPhase::Admission;
    std::uint8_t reason = kNoReason;
    std::optional<std::string> code;
    std::optional<api::Direction> direction;
    api::SessionMode scene = api::SessionMode::Meeting;
    std::uint8_t transport = kNoTransport;
    std::optional<std::string> provider;
    std::optional<std::string> target_node;
    std::optional<std::string> run_id;
    std::optional<std::string> create_id;

    // The 19 keys in their order, nulls written out, compact.
    std::string to_json() const;
};

struct PendingClientEvent {
    AccountIdentity identity;
    ClientEvent event;
    Clock::time_point queued_at;
    Clock::time_point due_at;
    std::uint8_t attempts = 0;
};

// Hands one event to the uploader when the account state still belongs to `identity` and client
// events are on; starts the uploader on the first event of the run. Never reports anything.
void enqueue_client_event(const AccountClient& client, const AccountIdentity& identity, ClientEvent event);

class ClientEvents {
public:
    // Records start_requested.
    static ClientEvents begin(const AccountClient& client, AccountIdentity identity, api::SessionMode scene,
                              Clock::time_point start_instant);

    void record(ClientEventKind kind, ClientEventPhase phase, std::uint8_t reason, std::optional<std::string> code,
                std::optional<api::Direction> direction) const;
    void set_route(std::optional<std::string> target_node, std::string provider, std::uint8_t transport) const;
    void set_selected_node(std::optional<std::string> target_node, std::string provider) const;
    // set_route for callers that do not know the provider: it stays as it is.
    void set_transport(std::optional<std::string> target_node, std::uint8_t transport) const;
    void set_run_id(std::string run_id) const;
    void set_task_ids(std::string run_id, std::string create_id) const;
    void advance_phase(ClientEventPhase phase) const;
    std::optional<ClientEventPhase> furthest_phase() const;
    bool has_recorded(ClientEventKind kind, std::optional<api::Direction> direction) const;

    const std::string& attempt_id() const;
    Clock::time_point start_instant() const;

    struct Attempt;

private:
    explicit ClientEvents(std::shared_ptr<Attempt> attempt) : attempt_(std::move(attempt)) {}
    std::shared_ptr<Attempt> attempt_;
};

// The one id of this program run.
const std::string& client_instance_id();

}  // namespace vokari::account
