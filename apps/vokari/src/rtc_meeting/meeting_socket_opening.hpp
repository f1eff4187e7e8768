#pragma once
// Opening a run's meeting socket: the address and headers, the first resume request, and the
// socket's task started with the run's queues; and the "ready" the media preparation sends on it.
#include <vector>

#include "rtc_meeting/meeting_socket.hpp"
#include "vokari/account/url.hpp"

namespace vokari::account::rtc {

struct MeetingSocketOpening {
    Url node;
    api::Identity identity;
    std::string access_token;  // never logged
    Instant deadline;          // the readiness deadline, T0 + 60 s
    std::shared_ptr<const std::atomic<bool>> closed;
    ControlLink link;
    std::optional<DirectionStatusSink> status_sink;  // when the run negotiated direction status
};

// What the preparation and the running meeting keep of the socket's task.
struct OpenedMeetingSocket {
    async::Receiver<MeetingEvent> meeting_events;
    async::Sender<api::ClientMessage> client_messages;  // the preparation's; dropped when it ends
    TokenCell bearer_token;
    std::shared_ptr<std::atomic<std::uint64_t>> output_cursor;
    bool recovery_enabled = false;
};

// RTC_ENDPOINT, RTC_MEDIA_TIMEOUT, the connection's error text, or the resume request's write
// codes (RTC_CONTROL_ENCODING, RTC_CONTROL_WRITE, RTC_CONTROL_TIMEOUT).
Task<Result<OpenedMeetingSocket, Error>> open_meeting_socket(MeetingSocketOpening opening);

// Queues "ready" for the meeting's directions in their order; RTC_CONTROL_CLOSED when the
// socket's task has ended.
Task<Result<void, Error>> send_ready(async::Sender<api::ClientMessage> client_messages, std::vector<api::Direction> directions);

}  // namespace vokari::account::rtc
