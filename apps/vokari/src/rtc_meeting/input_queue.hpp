#pragma once
// How the engine's 10 ms packets reach the running meeting: the readiness of a packet, the
// immediate send and the send that waits up to 2 s for room, re-checking the meeting as it waits.
#include <utility>

#include "rtc_meeting/meeting_shared.hpp"

namespace vokari::account::rtc {

using InputStatus = Result<void, Error>;

struct InputAdmission {
    async::Sender<InputEntry> queue;
    engine::rtc::LeaseGuard permit;
};

// Whether a packet of `direction` may be queued now. Fails with the direction's unavailable
// code, the meeting's failure (else RTC_INPUT_CLOSED), RTC_INPUT_FORMAT (with its line),
// RTC_STATE, RTC_NOT_READY or RTC_INPUT_REVOKED.
Result<InputAdmission, Error> check_ready(MeetingShared& meeting, api::Direction direction,
                                                 const providers::PcmPacket& packet);

// The check repeated while a packet waits: closed, unavailable, the account, the permit.
InputStatus recheck(MeetingShared& meeting, const InputEntry& entry);

// Never waits; a full queue stores RTC_INPUT_BACKPRESSURE as the meeting's failure.
InputStatus try_send_input(MeetingShared& meeting, api::Direction direction, providers::PcmPacket packet);

// Waits at most 2 s for room, re-checking at least every 20 ms.
Task<InputStatus> send_input(std::shared_ptr<MeetingShared> meeting, api::Direction direction, providers::PcmPacket packet);

}  // namespace vokari::account::rtc
