/* A stand-in bridge for the loader's tests, built several times from this one source: the
 * interface version, a missing export and create's answer are chosen at build time; the device
 * list is steered by VOKARI_TEST_BRIDGE_DEVICES (a count) and VOKARI_TEST_BRIDGE_UNTERMINATED. */
#define VOKARI_RTC_DESKTOP_BUILDING 1
#include <stdlib.h>
#include <string.h>
#include <stdio.h>

#include "vokari_rtc_desktop.h"

#ifdef _WIN32
#include <windows.h>
/* The test sets variables through the process environment, which the C runtime's copy misses. */
static const char* test_variable(const char* name) {
    static char value[64];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return (n > 0 && n < sizeof value) ? value : NULL;
}
#else
static const char* test_variable(const char* name) { return getenv(name); }
#endif

#ifndef TEST_BRIDGE_ABI
#define TEST_BRIDGE_ABI 5
#endif

static int instance_storage;

int32_t vokari_rtc_desktop_abi(void) { return TEST_BRIDGE_ABI; }

int32_t vokari_rtc_desktop_create(const uint16_t* sdk_path, const char* app_id, VokariRtcPullCallback pull,
                                  void* pull_context, void** handle) {
    (void)sdk_path; (void)app_id; (void)pull; (void)pull_context;
#ifdef TEST_BRIDGE_CREATE_RESULT
    (void)handle;
    return TEST_BRIDGE_CREATE_RESULT;
#elif defined(TEST_BRIDGE_NO_HANDLE)
    (void)handle;
    return 0;
#else
    *handle = &instance_storage;
    return 0;
#endif
}

void vokari_rtc_desktop_destroy(void* handle) { (void)handle; }

int32_t vokari_rtc_desktop_devices(void* handle, uint32_t direction) {
    (void)handle; (void)direction;
    const char* count = test_variable("VOKARI_TEST_BRIDGE_DEVICES");
    return count ? (int32_t)atoi(count) : 2;
}

int32_t vokari_rtc_desktop_device(void* handle, uint32_t direction, int32_t index, char* name, uint32_t name_capacity,
                                  char* id, uint32_t id_capacity) {
    (void)handle; (void)direction;
    if (index == 0 && test_variable("VOKARI_TEST_BRIDGE_UNTERMINATED")) {
        memset(name, 'x', name_capacity);
    } else {
        snprintf(name, name_capacity, "Device %d", (int)index);
    }
    snprintf(id, id_capacity, "dev-%d", (int)index);
    return 0;
}

int32_t vokari_rtc_desktop_select(void* handle, uint32_t direction, int32_t index) {
    (void)handle; (void)direction; (void)index;
    return 0;
}
int32_t vokari_rtc_desktop_io(void* handle, uint32_t capture, uint32_t playout) {
    (void)handle; (void)capture; (void)playout;
    return 0;
}
/* Every join is refused as if the slot were taken, so a refusal made before the call shows;
 * the flowing variant accepts joins and has a block ready on every joined source at every poll. */
int32_t vokari_rtc_desktop_join(void* handle, uint32_t slot, const char* channel, const char* token, uint32_t local_uid,
                                uint32_t remote_uid) {
    (void)handle; (void)slot; (void)channel; (void)token; (void)local_uid; (void)remote_uid;
#ifdef TEST_BRIDGE_FLOWING
    return 0;
#else
    return -2;
#endif
}
int32_t vokari_rtc_desktop_leave(void* handle, uint32_t slot) { (void)handle; (void)slot; return 0; }
int32_t vokari_rtc_desktop_renew(void* handle, uint32_t slot, const char* token) {
    (void)handle; (void)slot; (void)token;
    return 0;
}
int32_t vokari_rtc_desktop_send(void* handle, uint32_t slot, const int16_t* samples, uint32_t frames,
                                uint32_t sample_rate, int64_t timestamp_ms) {
    (void)handle; (void)slot; (void)samples; (void)frames; (void)sample_rate; (void)timestamp_ms;
    return 0;
}
#ifdef TEST_BRIDGE_FLOWING
static uint64_t sequence;
/* Source 0 answers a block of 441 frames when VOKARI_TEST_BRIDGE_BAD_CAPTURE is set, and a
 * stereo block whose interleaved samples count up from 0 when VOKARI_TEST_BRIDGE_STEREO_CAPTURE is. */
int32_t vokari_rtc_desktop_poll(void* handle, uint32_t source, VokariRtcBlock* block) {
    (void)handle;
    const int bad = test_variable("VOKARI_TEST_BRIDGE_BAD_CAPTURE") != NULL;
    const int stereo = test_variable("VOKARI_TEST_BRIDGE_STEREO_CAPTURE") != NULL;
    if (source == 0 && !bad && !stereo) return 0;
    memset(block, 0, sizeof *block);
    block->sequence = ++sequence;
    block->sample_rate = 48000;
    block->channels = (source == 0 && stereo) ? 2 : 1;
    block->frames = (source == 0 && bad) ? 441 : 480;
    if (source == 0 && stereo) {
        for (int i = 0; i < 960; ++i) block->pcm[i] = (int16_t)i;
    }
    return 1;
}
#else
int32_t vokari_rtc_desktop_poll(void* handle, uint32_t source, VokariRtcBlock* block) {
    (void)handle; (void)source; (void)block;
    return 0;
}
#endif
int32_t vokari_rtc_desktop_play(void* handle, const int16_t* frames, uint32_t frame_count) {
    (void)handle; (void)frames; (void)frame_count;
    return 0;
}
int32_t vokari_rtc_desktop_tick(void* handle) { (void)handle; return 0; }
#ifndef TEST_BRIDGE_WITHOUT_STATUS
int32_t vokari_rtc_desktop_status(void* handle, uint32_t slot) { (void)handle; (void)slot; return 0; }
#endif
