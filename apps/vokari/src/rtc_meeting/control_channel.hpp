#pragma once
// The run's control channel: the one task that owns the control websocket for the whole run.
// It checks every frame against the client lease, answers the service's challenges, publishes
// the lease's progress, serves the meeting's stop, and takes the run back over a new
// connection when the old one breaks in a way the service allows to recover from.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "vokari/account/http_client.hpp"
#include "rtc_meeting/control_link.hpp"
#include "rtc_meeting/support.hpp"
#include "vokari/api/output_events.hpp"
#include "vokari/api/requests.hpp"
#include "vokari/core/async_channel.hpp"
#include "vokari/core/error_code.hpp"
#include "vokari/core/poison_mutex.hpp"
#include "vokari/engine/client_lease.hpp"
#include "vokari/providers/relay.hpp"
#include "vokari/providers/websocket.hpp"

namespace vokari::account::rtc {


// What the control channel publishes of the lease: 0 nothing yet, 1 bound, 2 a renewal was
// accepted, 3 the channel has ended.
using ControlState = std::shared_ptr<std::atomic<std::uint8_t>>;
inline constexpr std::uint8_t kControlBound = 1;
inline constexpr std::uint8_t kControlRenewed = 2;
inline constexpr std::uint8_t kControlEnded = 3;

// The service's status for the stop, or why the channel could not get it.
using StopReply = Result<api::StopStatus>;

// A meeting's stop, handed to the channel to send on its connection.
struct StopHandover {
    api::ControlOperationRequest request;
    Instant deadline;
    async::Sender<StopReply> reply;
};

struct ControlChannelInputs {
    ControlLink link;
    ControlState state;
    std::uint64_t lease_id = 0;
    std::uint64_t ticket_number = 0;
    providers::WebSocket connection;
    api::ControlSyncRequest sync;
    providers::HeaderList headers;  // entry 0 is "authorization"
    std::string control_url;
    api::Identity identity;
    TokenCell token;
    async::Receiver<StopHandover> commands;
    bool recovery_allowed = false;
    HttpClientOptions query_client;  // trust settings for the recovery's run-state query
};

// Not revoked and its deadline still ahead.
inline bool lease_live(const engine::rtc::ClientLease& lease, Instant now) {
    return !lease.revoked() && now < lease.deadline();
}

// Runs until a stop was served or a failure was not recovered; publishes kControlEnded last.
Task<void> run_control(ControlChannelInputs inputs);

// Sends the stop on the connection and waits for the service's "stopped" for this run and
// stop; the outcome goes to the handover's reply.
Task<void> serve_stop(StopHandover handover, providers::WebSocket& writer, async::Receiver<providers::WsItem>& items);

}  // namespace vokari::account::rtc
