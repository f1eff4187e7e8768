#pragma once
// The process-wide RTC audio engine: in SDK-device mode, start-up registers the shared owner
// here once; the device code and the meeting client take it from here, and a failed owner is
// replaced by one started from the same loader.
#include <optional>
#include <string>

#include "vokari/core/result.hpp"
#include "vokari/rtc_desktop/owner.hpp"

namespace vokari::rtc_desktop {

// RtcAudioAlreadyInitialized when an engine is registered (the given owner is dropped).
Result<void, Error> init_rtc_audio(RtcOwner owner);

// The registered owner, restarted first when its thread has ended; nothing when none is
// registered. A failed restart writes "VOKARI_RTC_AUDIO idle_rebuild_failed=" and keeps the old
// owner.
std::optional<RtcOwner> rebuild_rtc_audio_if_idle();

#ifdef VOKARI_TEST_SEAMS
namespace testing {
// Forgets the registered engine (its owner ends with its last handle).
void reset_rtc_audio();
}  // namespace testing
#endif

}  // namespace vokari::rtc_desktop
