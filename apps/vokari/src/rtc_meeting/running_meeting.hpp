#pragma once
// The running meeting: one task per meeting that, on a 5 ms tick, hands the current access
// token on, guards the session limit and the lease, and moves received blocks into the
// outputs; sends the user's queued packets to the bridge stamped 10 ms apart from 1100 ms; and
// reads the meeting socket's events. Whatever ends it, the meeting is stopped.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rtc_meeting/media_steps.hpp"
#include "rtc_meeting/meeting_shared.hpp"
#include "vokari/account/client_events.hpp"
#include "vokari/audio/lease.hpp"

namespace vokari::account::rtc {

struct RunningMeeting {
    std::shared_ptr<MeetingShared> meeting;
    std::vector<DirectionOutput> outputs;
    std::array<std::string, 2> targets;  // by direction; empty for a direction the meeting lacks
    Instant session_deadline;
    async::Receiver<InputEntry> input;
    async::Receiver<MeetingEvent> meeting_events;
    rtc_desktop::RtcOwner owner;
    SlotTable slots{0, 1};
    engine::rtc::SharedValidity lease;  // input permits
    audio::ClientLease playback_lease;  // what the outputs write under: a view of `lease`
    TokenCell bearer_token;             // the meeting socket's
    TokenCell control_token;            // the control channel's queries'
    std::optional<ClientEvents> start_attempt;
    std::function<void()> stop;  // the meeting stop, run once the task ends
    api::Identity run_identity;
    // The "expires_at_unix" of each direction's channel grant, moved on by token renewals.
    std::array<std::uint32_t, 2> last_expiry{0, 0};
    bool recovery_enabled = false;  // the meeting socket may page output events
    std::shared_ptr<std::atomic<std::uint64_t>> output_cursor = std::make_shared<std::atomic<std::uint64_t>>(0);
};

Task<void> run_meeting(RunningMeeting inputs);

// A token the control channel may carry: 1 to 16384 bytes without line breaks, else
// ControlCredential; ControlState when its cell is unusable.
Result<void> replace_token(const TokenCell& cell, const std::string& token);

}  // namespace vokari::account::rtc
