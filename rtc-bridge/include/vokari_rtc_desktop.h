/* The C interface of the bridge library vokari_rtc_desktop: what the program loads at run time and
 * the library exports. Every export takes and returns 32-bit integers and plain pointers.
 * Results: 0 (or 1 where stated) success, -1 bad argument, -2 wrong state or faulted, -3 failure
 * of the RTC SDK (also a caught exception), -4 busy, -31 to -39 a failed creation step. */
#ifndef VOKARI_RTC_DESKTOP_H
#define VOKARI_RTC_DESKTOP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define VOKARI_RTC_EXPORT __declspec(dllexport)
#else
#define VOKARI_RTC_EXPORT __attribute__((visibility("default")))
#endif

#define VOKARI_RTC_DESKTOP_ABI 5
#define VOKARI_RTC_SLOTS 34
#define VOKARI_RTC_BLOCK_FRAMES 480
#define VOKARI_RTC_BLOCK_RATE 48000
#define VOKARI_RTC_DEVICE_TEXT_MAX 128

/* One 10 ms block of 48 kHz audio as poll hands it over: 1960 bytes, PCM from byte 40. */
typedef struct VokariRtcBlock {
    uint64_t sequence;     /* per source, counts the blocks the library queued */
    uint64_t timestamp_ms; /* the sender's timestamp, or the local capture clock */
    uint64_t uid;          /* the sender's uid; 0 for the local capture */
    uint32_t flags;        /* reserved, 0 */
    uint32_t sample_rate;  /* 48000 */
    uint32_t channels;     /* 1 or 2 */
    uint32_t frames;       /* 480 */
    int16_t pcm[960];      /* channels x frames samples, interleaved; the rest is zero */
} VokariRtcBlock;

/* Fills one frame of 480 stereo frames (960 samples) that the SDK is about to play; answers the
 * frames delivered or -1. Called on an SDK thread. */
typedef int32_t (*VokariRtcPullCallback)(void* context, int16_t* frames, int32_t frame_count);

typedef int32_t (*vokari_rtc_desktop_abi_fn)(void);
typedef int32_t (*vokari_rtc_desktop_create_fn)(const uint16_t* sdk_path, const char* app_id,
                                                VokariRtcPullCallback pull, void* pull_context, void** handle);
typedef void (*vokari_rtc_desktop_destroy_fn)(void* handle);
typedef int32_t (*vokari_rtc_desktop_devices_fn)(void* handle, uint32_t direction);
typedef int32_t (*vokari_rtc_desktop_device_fn)(void* handle, uint32_t direction, int32_t index, char* name,
                                                uint32_t name_capacity, char* id, uint32_t id_capacity);
typedef int32_t (*vokari_rtc_desktop_select_fn)(void* handle, uint32_t direction, int32_t index);
typedef int32_t (*vokari_rtc_desktop_io_fn)(void* handle, uint32_t capture, uint32_t playout);
typedef int32_t (*vokari_rtc_desktop_join_fn)(void* handle, uint32_t slot, const char* channel, const char* token,
                                              uint32_t local_uid, uint32_t remote_uid);
typedef int32_t (*vokari_rtc_desktop_leave_fn)(void* handle, uint32_t slot);
typedef int32_t (*vokari_rtc_desktop_renew_fn)(void* handle, uint32_t slot, const char* token);
typedef int32_t (*vokari_rtc_desktop_send_fn)(void* handle, uint32_t slot, const int16_t* samples, uint32_t frames,
                                              uint32_t sample_rate, int64_t timestamp_ms);
typedef int32_t (*vokari_rtc_desktop_poll_fn)(void* handle, uint32_t source, VokariRtcBlock* block);
typedef int32_t (*vokari_rtc_desktop_play_fn)(void* handle, const int16_t* frames, uint32_t frame_count);
typedef int32_t (*vokari_rtc_desktop_tick_fn)(void* handle);
typedef int32_t (*vokari_rtc_desktop_status_fn)(void* handle, uint32_t slot);

#ifdef VOKARI_RTC_DESKTOP_BUILDING
VOKARI_RTC_EXPORT int32_t vokari_rtc_desktop_abi(void);
VOKARI_RTC_EXPORT int32_t vokari_rtc_desktop_create(const uint16_t* sdk_path, const char* app_id,
                                                    VokariRtcPullCallback pull, void* pull_context, void** handle);
VOKARI_RTC_EXPORT void vokari_rtc_desktop_destroy(void* handle);
VOKARI_RTC_EXPORT int32_t vokari_rtc_desktop_devices(void* handle, uint32_t direction);
VOKARI_RTC_EXPORT int32_t vokari_rtc_desktop_device(void* handle, uint32_t direction, int32_t index, char* name,
                                                    uint32_t name_capacity, char* id, uint32_t id_capacity);
VOKARI_RTC_EXPORT int32_t vokari_rtc_desktop_select(void* handle, uint32_t direction, int32_t index);
VOKARI_RTC_EXPORT int32_t vokari_rtc_desktop_io(void* handle, uint32_t capture, uint32_t playout);
VOKARI_RTC_EXPORT int32_t vokari_rtc_desktop_join(void* handle, uint32_t slot, const char* channel, const char* token,
                                                  uint32_t local_uid, uint32_t remote_uid);
VOKARI_RTC_EXPORT int32_t vokari_rtc_desktop_leave(void* handle, uint32_t slot);
VOKARI_RTC_EXPORT int32_t vokari_rtc_desktop_renew(void* handle, uint32_t slot, const char* token);
VOKARI_RTC_EXPORT int32_t vokari_rtc_desktop_send(void* handle, uint32_t slot, const int16_t* samples, uint32_t frames,
                                                  uint32_t sample_rate, int64_t timestamp_ms);
VOKARI_RTC_EXPORT int32_t vokari_rtc_desktop_poll(void* handle, uint32_t source, VokariRtcBlock* block);
VOKARI_RTC_EXPORT int32_t vokari_rtc_desktop_play(void* handle, const int16_t* frames, uint32_t frame_count);
VOKARI_RTC_EXPORT int32_t vokari_rtc_desktop_tick(void* handle);
VOKARI_RTC_EXPORT int32_t vokari_rtc_desktop_status(void* handle, uint32_t slot);
#endif

#ifdef __cplusplus
}
#endif

#endif
