#pragma once
// Taking a run's control back after its channel broke: the run-state query (unless the epoch
// is known), the answer checked against the lease, up to three connects and a new ready ticket.
#include <optional>
#include <string>

#include "rtc_meeting/control_channel.hpp"

namespace vokari::account::rtc {

struct RecoveredControl {
    providers::WebSocket connection;
    engine::rtc::ReadyTicket ticket;
    api::ControlSyncRequest sync;
};

struct RecoveryInputs {
    TokenCell token;
    providers::HeaderList headers;
    std::optional<std::uint64_t> known_epoch;
    std::string control_url;
    Instant deadline;
    api::Identity identity;
    ControlLink link;
    HttpClientOptions query_client;
};

// The new connection and ticket, or the code of what stopped it.
Task<Result<RecoveredControl>> recover_control(RecoveryInputs inputs);

}  // namespace vokari::account::rtc
