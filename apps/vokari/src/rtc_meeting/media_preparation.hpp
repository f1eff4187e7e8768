#pragma once
// The second half of a meeting's preparation: once the run exists and its lease was renewed,
// one RTC output per direction on the caller's output queue, the run's meeting socket, the
// bridge slots joined, connected and primed, "ready" sent and the service's "active" awaited,
// the ready ticket confirmed, the input queue installed and the running meeting started.
#include <functional>
#include <memory>
#include <string>

#include "rtc_meeting/media_steps.hpp"
#include "vokari/audio/lease.hpp"
#include "rtc_meeting/meeting_shared.hpp"
#include "rtc_meeting/run_preparation.hpp"

namespace vokari::account::rtc {

// The lease's current ready ticket: CONTROL_STATE for a poisoned link, CONTROL_NOT_READY when
// the lease is not current.
Result<engine::rtc::LeaseToken, Error> lease_ticket(const ControlLink& link);

// The lease the playback buffers of a run play under: a view of the run's control lease, so that
// an expiry, a shortened deadline or a revocation of the run silences them at once.
audio::ClientLease playback_lease_of(engine::rtc::SharedValidity run_lease);

// An output that would not attach, as the meeting tells it: the listen output (the user's own
// speakers) at another rate is named as that side, whichever direction's start prepared the
// meeting; anything else is the RTC owner's failure passed on.
Unexpected<Error> output_attach_error(const Error& failure, api::Direction direction);

// The checks a guarded step makes every 20 ms: the meeting still open and its account
// unchanged, and the lease still current (RTC_PREPARATION_REVOKED).
Result<void, Error> check_still_wanted(const MeetingShared& meeting, const ControlLink& link);

// Every failure is the error of the step that failed. `stop` ends the meeting once the running
// meeting it starts has ended.
Task<Result<void, Error>> prepare_media(std::shared_ptr<MeetingShared> meeting, PreparedRun run,
                                               std::function<void()> stop);

}  // namespace vokari::account::rtc
