#pragma once
// The run's meeting socket: the one task that owns it for the whole run. It hands the
// service's messages to whoever drives the meeting, writes the client's messages, keeps the
// socket alive with heartbeats when the service offered recovery, and resumes the run on a new
// socket when the old one closes or goes silent. The consumers see nothing of a recovery but
// one log line.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rtc_meeting/control_link.hpp"
#include "rtc_meeting/meeting_error.hpp"
#include "rtc_meeting/support.hpp"
#include "vokari/account/client_events.hpp"
#include "vokari/api/requests.hpp"
#include "vokari/api/server_message.hpp"
#include "vokari/core/async_channel.hpp"
#include "vokari/providers/relay.hpp"
#include "vokari/providers/session.hpp"
#include "vokari/providers/websocket.hpp"

namespace vokari::account::rtc {

// A service message, or the failure that ended the socket (always the last item).
using MeetingEvent = Result<api::Server, Error>;
inline constexpr std::size_t kMeetingEventCapacity = 32;
// The largest text message either socket of a run may carry.
inline constexpr std::size_t kMeetingFrameLimit = 131072;
// What the sockets are opened with: a larger message still arrives whole, so that it is judged
// a bad frame rather than a broken connection.
inline constexpr std::size_t kMeetingSocketLimit = 8 * kMeetingFrameLimit;

// Bit 0 speak, bit 1 listen: directions the service reported as gone for good.
using UnavailableFlags = std::shared_ptr<std::atomic<std::uint8_t>>;

// Where direction statuses go when the run negotiated them.
struct DirectionStatusSink {
    std::vector<std::pair<api::Direction, providers::EventSender>> senders;
    UnavailableFlags unavailable;
    std::optional<ClientEvents> start_attempt;
};

// The last applied direction-status revision, per direction.
using StatusRevisions = std::array<std::uint64_t, 2>;

struct MeetingSocketInputs {
    providers::WebSocket socket;  // open, its first resume request written
    std::string url;
    providers::HeaderList headers;  // those of the first open; a reconnection renews "authorization"
    api::Identity identity;
    bool recovery_enabled = false;  // the first upgrade answered "x-vokari-meeting-recovery: 1"
    std::shared_ptr<const std::atomic<bool>> closed;
    ControlLink link;
    TokenCell bearer_token;
    std::shared_ptr<const std::atomic<std::uint64_t>> output_cursor;
    std::optional<DirectionStatusSink> status_sink;
    async::Receiver<api::ClientMessage> client_messages;
    async::Sender<MeetingEvent> meeting_events;
    // The heartbeats' clock (their period and the silence limit); tests move it by hand.
    std::function<Instant()> now = [] { return std::chrono::steady_clock::now(); };
};

// Runs until the meeting is closed, a consumer stops taking messages, or a failure that was not
// recovered has been forwarded.
Task<void> recover_meeting_control(MeetingSocketInputs inputs);

// What the task needs to resume the run on a new socket.
struct ResumeInputs {
    std::string url;
    providers::HeaderList headers;
    api::Identity identity;
    std::shared_ptr<const std::atomic<bool>> closed;
    ControlLink link;
    TokenCell bearer_token;
    std::shared_ptr<const std::atomic<std::uint64_t>> output_cursor;
};

// At most 3 attempts of 1 s each, 600 ms apart after a refused connection, all before
// `deadline`; the new socket once the service answered the resume with "active".
Task<std::optional<providers::WebSocket>> resume_meeting_socket(const ResumeInputs& inputs, Instant deadline);

// Writes one client message within 1 s: none, or ControlEncoding, ControlTimeout, ControlWrite.
Task<std::optional<Error>> send_client_message(providers::WebSocket& socket, const api::ClientMessage& message);

// Applies one direction_status: none, or StatusScope.
std::optional<Error> apply_direction_status(const DirectionStatusSink& sink, const api::Server::DirectionStatus& status,
                                                   StatusRevisions& last_revisions);

// Records a direction's connection interrupted or recovered at the attempt's furthest phase.
void record_connection_event(const ClientEvents& start_attempt, bool recovered, api::Direction direction);

// Tells the engine that a direction is gone ("RTC_SPEAK_UNAVAILABLE", "RTC_LISTEN_UNAVAILABLE"),
// waiting at most 2 s for room, then drops the sender.
Task<void> notify_direction_unavailable(providers::EventSender events, api::Direction direction);

// Whether the lease still allows the run to go on.
bool link_live(const ControlLink& link);

}  // namespace vokari::account::rtc
