#pragma once
// The media steps between joining a run's bridge slots and the running meeting: every slot
// connected, each direction primed with ten silent blocks, the service reporting the meeting
// active. Each step runs under one shared deadline and a liveness check every 20 ms. Also the
// leaving of directions, which the running meeting uses as well.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rtc_meeting/meeting_error.hpp"
#include "rtc_meeting/meeting_socket.hpp"
#include "rtc_meeting/meeting_stop.hpp"
#include "vokari/core/poison_mutex.hpp"
#include "vokari/rtc_desktop/rtc_output.hpp"
#include "vokari/rtc_desktop/slot_commands.hpp"

namespace vokari::account::rtc {

using StepResult = Result<void, Error>;
using StepCheck = std::function<StepResult()>;
// The bridge slot of each direction, indexed by direction.
using SlotTable = std::array<std::uint32_t, 2>;

// The first timestamp of the priming; the running meeting goes on after the tenth block.
inline constexpr std::int64_t kPrimingFirstStampMs = 1000;
inline constexpr int kPrimingCycles = 10;
inline constexpr std::int64_t kBlockMs = 10;
inline constexpr std::int64_t kFirstRunningStampMs = kPrimingFirstStampMs + kPrimingCycles * kBlockMs;

// One meeting direction's output, from the media preparation until it is left or the meeting ends.
struct DirectionOutput {
    std::unique_ptr<rtc_desktop::RtcOutput> output;
    std::unique_ptr<rtc_desktop::PlaybackHandle> playback;
    api::Direction direction = api::Direction::Speak;
    providers::EventSender events;
};

// What the media steps see of the meeting.
struct MediaSteps {
    rtc_desktop::RtcOwner owner;
    std::vector<api::Direction> directions;  // the meeting's, in order
    std::shared_ptr<const std::atomic<bool>> closed;
    UnavailableFlags unavailable;
    PoisonMutex<MeetingRunHold>* run = nullptr;
    SlotTable slots{0, 1};
    bool direction_status = false;  // the service reports direction states: bridge errors are waited out
    std::function<bool()> lease_current;  // whether the run's lease still gives a ticket

    bool available(api::Direction direction) const {
        return (unavailable->load() & (1u << api::index(direction))) == 0;
    }
};

// Runs `step` until it ends, `deadline` passes (`timeout_code`, the step is dropped) or `check`
// fails, which it is asked before the step, every 20 ms and once after a successful step.
Task<StepResult> guarded_step(Instant deadline, ErrorCode timeout_code, StepCheck check, Task<StepResult> step);

// Takes at most 16 queued events without waiting: only "preparing" may be among them.
StepResult drain_meeting_events(async::Receiver<MeetingEvent>& events);

// Until every available direction's slot reports its connection up, polling every 10 ms.
Task<StepResult> wait_connected(async::Receiver<MeetingEvent>& events, const MediaSteps& steps);

// Sends one silent block stamped 1000 + 10 x cycle ms, retried every 10 ms while the bridge is
// re-connecting.
Task<StepResult> prime(async::Receiver<MeetingEvent>& events, const MediaSteps& steps, api::Direction direction,
                       int cycle);

// The ten priming cycles: each available direction primed under the guarded step, then its slot
// drained of what arrived.
Task<StepResult> prime_directions(async::Receiver<MeetingEvent>& events, const MediaSteps& steps, Instant deadline,
                                  StepCheck check);

// Until the service reports the meeting active; meanwhile the slots are drained every 10 ms.
Task<StepResult> wait_first_media(async::Receiver<MeetingEvent>& events, std::vector<DirectionOutput>& outputs,
                                  const MediaSteps& steps);

// The service's error code, passed on when it is at most 64 of A-Z, 0-9 and "_";
// `otherwise` (RTC_PREPARATION_FAILED unless told) for anything else.
Error service_failure(std::string_view code, ErrorCode otherwise = ErrorCode::RtcPreparationFailed);

// Writes the NATIVE_OPERATION line of a failed bridge operation, named by its code, with the
// owner's words for why.
void log_native_operation(ErrorCode operation, const Error& cause);

// Marks the direction unavailable, drops its output, leaves its slots and tells the engine.
Task<StepResult> leave_direction(std::vector<DirectionOutput>& outputs, const MediaSteps& steps, api::Direction direction);

// Leaves every direction marked unavailable; RTC_ALL_DIRECTIONS_UNAVAILABLE when none is left.
Task<StepResult> leave_unavailable_directions(std::vector<DirectionOutput>& outputs, const MediaSteps& steps);

}  // namespace vokari::account::rtc
