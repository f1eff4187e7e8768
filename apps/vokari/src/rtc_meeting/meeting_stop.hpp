#pragma once
// Ending a managed meeting: mark it closed, take its run out exactly once, hand the stop to the
// run's control channel and start at most one detached task that confirms the stop with the
// service, or cleans up a creation that never answered. Never waits on the network.
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

#include "vokari/account/http_client.hpp"
#include "rtc_meeting/control_channel.hpp"
#include "rtc_meeting/support.hpp"
#include "vokari/account/url.hpp"
#include "vokari/api/requests.hpp"
#include "vokari/core/poison_mutex.hpp"
#include "vokari/rtc_desktop/slot_commands.hpp"

namespace vokari::account::rtc {

// A creation sent to the service whose outcome is not known yet.
struct CreationInFlight {
    Url node;
    api::CreationQuery query;
    Instant started_at;
};

// What a meeting's run holds that its stop needs.
struct MeetingRunHold {
    std::vector<rtc_desktop::SharedSlot> slots;
    std::string access_token;
    std::optional<Url> endpoint;
    std::optional<CreationInFlight> pending_creation;
    std::optional<api::Identity> run_identity;
    ControlLink control;
    std::optional<async::Sender<StopHandover>> commands;  // while the control channel runs
};

struct MeetingStopContext {
    std::atomic<bool>* closed = nullptr;
    PoisonMutex<MeetingRunHold>* run = nullptr;
    std::string meeting_key;  // the stop id of this meeting
    HttpClient http;          // the account's shared client
    Url account_base;
    // A current token of the meeting's account, when it is still signed in as the same user.
    std::function<std::optional<std::string>()> current_token;
    // The runtime the detached task runs on; none gives the job up at once.
    std::optional<boost::asio::any_io_executor> executor;
};

void stop_meeting(MeetingStopContext context);

}  // namespace vokari::account::rtc
