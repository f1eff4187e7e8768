#pragma once
// Opening a created run's control channel: one connection attempt under the run's first lease,
// the channel task started on it, and the wait until the service renewed the lease once.
#include <string>
#include <string_view>

#include "rtc_meeting/control_channel.hpp"
#include "rtc_meeting/meeting_error.hpp"
#include "vokari/account/url.hpp"

namespace vokari::account::rtc {

// The run's websocket address: https becomes wss, http becomes ws; RTC_ENDPOINT otherwise.
Result<std::string, Error> websocket_url(const Url& url);
// The websocket address of one of the run's channels ("control", "meeting") on its node.
Result<std::string, Error> run_websocket_url(const Url& node, const std::string& run_id, std::string_view channel);

// What the meeting keeps of its control channel.
struct OpenedControl {
    ControlLink link;
    ControlState state;
    async::Sender<StopHandover> commands;
    TokenCell token;
};

struct ControlOpening {
    Url node;
    api::Identity identity;
    std::string access_token;  // never logged
    Instant started_at;        // T0: the lease's deadline is 60 s later
    HttpClientOptions query_client;
};

// RTC_ENDPOINT for an address that cannot be built, RTC_LEASE_CONNECT for everything the one
// attempt may meet. The channel task runs on the caller's executor.
Task<Result<OpenedControl, Error>> open_control(ControlOpening opening);

// Waits until the first renewal was accepted: RTC_LEASE_TIMEOUT at `deadline`, RTC_LEASE_CLOSED
// when the channel ended first, RTC_LEASE_STATE for a poisoned link.
Task<Result<engine::rtc::SharedValidity, Error>> wait_lease_renewed(const OpenedControl& control, Instant deadline);

}  // namespace vokari::account::rtc
