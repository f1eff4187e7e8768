// The library's exports: argument checks that need no instance, the registry of live handles (a
// handle the library did not create, or one already destroyed, is refused or ignored) and the
// guard that keeps every exception inside the library.
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "instance.hpp"

using vokari::rtc_bridge::Instance;

namespace {

std::mutex g_registry_mutex;
std::unordered_set<void*>& registry() {
    // The set is never deleted, so it outlives static destruction and an export called late in the
    // process's exit still finds it.
    static auto* live = new std::unordered_set<void*>();
    return *live;
}

Instance* live_instance(void* handle) {
    if (!handle) return nullptr;
    // The lock covers only the lookup. The call on the instance runs without it, so a slow renewal
    // on one handle doesn't hold up the others.
    std::lock_guard lock(g_registry_mutex);
    return registry().count(handle) ? static_cast<Instance*>(handle) : nullptr;
}

bool hex_app_id(const char* id) {
    if (!id) return false;
    std::size_t n = 0;
    // The index may reach 32 so that a longer id shows itself: a 33rd hex digit makes n 33 and the
    // id is refused. Reading stops at the terminator, since '\0' is not a hex digit.
    for (; n <= 32 && id[n] != '\0'; ++n) {
        const char c = id[n];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return n == 32;
}

// Runs `call` on a live instance; a handle that is not live answers -1, an exception -3 (and
// latches the instance faulted when `latch` is set).
template <class F>
std::int32_t guarded(void* handle, F&& call, bool latch = false) {
    Instance* instance = live_instance(handle);
    if (!instance) return -1;
    try {
        return call(*instance);
    } catch (...) {
        if (latch) instance->mark_faulted();
        return -3;
    }
}

}  // namespace

extern "C" {

VOKARI_RTC_EXPORT std::int32_t vokari_rtc_desktop_abi(void) { return VOKARI_RTC_DESKTOP_ABI; }

VOKARI_RTC_EXPORT std::int32_t vokari_rtc_desktop_create(const std::uint16_t* sdk_path, const char* app_id,
                                                         VokariRtcPullCallback pull, void* pull_context,
                                                         void** handle) {
    // The pull callback and its context come as a pair: both null or both set. One without the
    // other is refused.
    if (!sdk_path || !handle || !hex_app_id(app_id) || (pull == nullptr) != (pull_context == nullptr)) return -1;
    try {
        Instance* instance = nullptr;
        // The codes -31 to -37 from Instance::create tell which step failed and are passed on
        // unchanged; -39 is kept for an exception.
        const std::int32_t r = Instance::create(sdk_path, app_id, pull, pull_context, &instance);
        if (r != 0) return r;
        {
            // The handle is registered only once the instance is complete, so no other export
            // accepts a half-built one.
            std::lock_guard lock(g_registry_mutex);
            registry().insert(instance);
        }
        *handle = instance;
        return 0;
    } catch (...) {
        return -39;
    }
}

VOKARI_RTC_EXPORT void vokari_rtc_desktop_destroy(void* handle) {
    if (!handle) return;
    {
        std::lock_guard lock(g_registry_mutex);
        // Erasing decides who deletes: a second destroy of the same handle finds nothing and
        // returns. The lock is released before the delete, because the destructor waits for
        // connections to close.
        if (registry().erase(handle) == 0) return;
    }
    try {
        // The pointer was stored as Instance* before it became void*, so this cast restores the
        // same address.
        delete static_cast<Instance*>(handle);
    } catch (...) {
    }
}

VOKARI_RTC_EXPORT std::int32_t vokari_rtc_desktop_devices(void* handle, std::uint32_t direction) {
    // Called without the latch, so an exception answers -3 and leaves the instance usable.
    return guarded(handle, [&](Instance& i) { return i.devices(direction); });
}

VOKARI_RTC_EXPORT std::int32_t vokari_rtc_desktop_device(void* handle, std::uint32_t direction, std::int32_t index,
                                                         char* name, std::uint32_t name_capacity, char* id,
                                                         std::uint32_t id_capacity) {
    return guarded(handle,
                   [&](Instance& i) { return i.device(direction, index, name, name_capacity, id, id_capacity); });
}

VOKARI_RTC_EXPORT std::int32_t vokari_rtc_desktop_select(void* handle, std::uint32_t direction, std::int32_t index) {
    // An exception here latches the fault, as it is then unknown which device the SDK has
    // selected.
    return guarded(handle, [&](Instance& i) { return i.select(direction, index); }, true);
}

VOKARI_RTC_EXPORT std::int32_t vokari_rtc_desktop_io(void* handle, std::uint32_t capture, std::uint32_t playout) {
    return guarded(handle, [&](Instance& i) { return i.io(capture, playout); });
}

VOKARI_RTC_EXPORT std::int32_t vokari_rtc_desktop_join(void* handle, std::uint32_t slot, const char* channel,
                                                       const char* token, std::uint32_t local_uid,
                                                       std::uint32_t remote_uid) {
    return guarded(handle, [&](Instance& i) { return i.join(slot, channel, token, local_uid, remote_uid); });
}

VOKARI_RTC_EXPORT std::int32_t vokari_rtc_desktop_leave(void* handle, std::uint32_t slot) {
    // Latched as well: an exception midway may leave the slot's connection only partly closed.
    return guarded(handle, [&](Instance& i) { return i.leave(slot); }, true);
}

VOKARI_RTC_EXPORT std::int32_t vokari_rtc_desktop_renew(void* handle, std::uint32_t slot, const char* token) {
    return guarded(handle, [&](Instance& i) { return i.renew(slot, token); });
}

VOKARI_RTC_EXPORT std::int32_t vokari_rtc_desktop_send(void* handle, std::uint32_t slot, const std::int16_t* samples,
                                                       std::uint32_t frames, std::uint32_t sample_rate,
                                                       std::int64_t timestamp_ms) {
    return guarded(handle, [&](Instance& i) { return i.send(slot, samples, frames, sample_rate, timestamp_ms); });
}

VOKARI_RTC_EXPORT std::int32_t vokari_rtc_desktop_poll(void* handle, std::uint32_t source, VokariRtcBlock* block) {
    // Source 0 is the microphone and source n is slot n - 1, so the sources run one higher than
    // the slots used by the other exports.
    return guarded(handle, [&](Instance& i) { return i.poll(source, block); });
}

VOKARI_RTC_EXPORT std::int32_t vokari_rtc_desktop_play(void* handle, const std::int16_t* frames,
                                                       std::uint32_t frame_count) {
    return guarded(handle, [&](Instance& i) { return i.play(frames, frame_count); });
}

VOKARI_RTC_EXPORT std::int32_t vokari_rtc_desktop_tick(void* handle) {
    return guarded(handle, [&](Instance& i) { return i.tick(); });
}

VOKARI_RTC_EXPORT std::int32_t vokari_rtc_desktop_status(void* handle, std::uint32_t slot) {
    return guarded(handle, [&](Instance& i) { return i.status(slot); });
}

}  // extern "C"
