/*
 * Keeps the one RtcOwner of the process behind a mutex: init_rtc_audio stores it once, and
 * rebuild_rtc_audio_if_idle hands out copies, replacing it first if its thread has ended.
 */
#include "vokari/rtc_desktop/rtc_audio_engine.hpp"

#include <mutex>

#include "vokari/core/log.hpp"

namespace vokari::rtc_desktop {
namespace {

std::mutex g_engine_mutex;
std::optional<RtcOwner>& engine() {
    // Never deleted, so no static destructor joins the owner thread at process exit.
    static auto* slot = new std::optional<RtcOwner>();
    return *slot;
}

}  // namespace

Result<void, Error> init_rtc_audio(RtcOwner owner) {
    std::lock_guard lock(g_engine_mutex);
    if (engine()) return Err(ErrorCode::RtcAudioAlreadyInitialized, "RTC audio already initialized");
    engine() = std::move(owner);
    return {};
}

// Gives nothing before init. If the restart fails, the ended owner stays stored and is returned,
// so a later call can try again.
std::optional<RtcOwner> rebuild_rtc_audio_if_idle() {
    std::lock_guard lock(g_engine_mutex);
    auto& stored = engine();
    if (!stored) return std::nullopt;
    auto current = stored->shared_or_start();
    if (current) {
        stored = std::move(*current);
    } else {
        log::err("VOKARI_RTC_AUDIO idle_rebuild_failed=" + reply_text(current.error()));
    }
    return stored;
}

#ifdef VOKARI_TEST_SEAMS
namespace testing {
void reset_rtc_audio() {
    // Declared before the lock, so the owner is released after the mutex.
    std::optional<RtcOwner> dropped;
    std::lock_guard lock(g_engine_mutex);
    dropped.swap(engine());
}
}  // namespace testing
#endif

}  // namespace vokari::rtc_desktop
