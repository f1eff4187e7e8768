/* The SDK port: the small versioned function table through which the bridge library drives an
 * RTC SDK. An SDK implementation exports one entry point, vokari_sdk_port, that answers the
 * table for a port version it supports (or null). Results are 0 on success and negative on
 * failure unless stated. */
#ifndef VOKARI_SDK_PORT_H
#define VOKARI_SDK_PORT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VOKARI_SDK_PORT_VERSION 1
#define VOKARI_SDK_PORT_ENTRY "vokari_sdk_port"

/* Device directions. */
#define VOKARI_SDK_PLAYOUT 0u
#define VOKARI_SDK_RECORDING 1u

/* Connection states reported through the observer. */
#define VOKARI_SDK_CONNECTING 1
#define VOKARI_SDK_CONNECTED 2
#define VOKARI_SDK_RECONNECTING 3
#define VOKARI_SDK_FAILED 4
#define VOKARI_SDK_DISCONNECTED 5

typedef struct VokariSdkService VokariSdkService;
typedef struct VokariSdkConnection VokariSdkConnection;

/* Called on the SDK's own threads. No callback of a connection runs after connection_release
 * returns, and none at all after service_release returns. */
typedef struct VokariSdkObserver {
    void* context;
    void (*connection_state)(void* context, void* connection_tag, int32_t state);
    /* One 10 ms frame of the subscribed remote uid. */
    void (*remote_frame)(void* context, void* connection_tag, uint32_t uid, const int16_t* pcm, uint32_t frames,
                         uint32_t channels, uint32_t rate, int64_t timestamp_ms);
    /* One 10 ms frame of the recording device, while capture is on. */
    void (*local_frame)(void* context, const int16_t* pcm, uint32_t frames, uint32_t channels, uint32_t rate);
    /* Asks for one 10 ms frame of the playout device, while playout is on; answers the frames
     * filled (the rest is silence). */
    int32_t (*playout_pull)(void* context, int16_t* pcm, uint32_t frames, uint32_t channels);
} VokariSdkObserver;

typedef struct VokariSdkPort {
    uint32_t version; /* VOKARI_SDK_PORT_VERSION */
    uint32_t size;    /* sizeof(VokariSdkPort) of the implementation */
    int32_t (*service_create)(VokariSdkService** service);
    /* The observer is copied; the app id stays valid until service_release. */
    int32_t (*service_init)(VokariSdkService* service, const char* app_id, const VokariSdkObserver* observer);
    void (*service_release)(VokariSdkService* service);
    int32_t (*device_count)(VokariSdkService* service, uint32_t direction);
    int32_t (*device_get)(VokariSdkService* service, uint32_t direction, uint32_t index, char* name,
                          uint32_t name_capacity, char* id, uint32_t id_capacity);
    int32_t (*device_select)(VokariSdkService* service, uint32_t direction, uint32_t index);
    /* Switches the recording device's capture and the playout device's pull on or off. */
    int32_t (*io)(VokariSdkService* service, int32_t capture, int32_t playout);
    int32_t (*connection_create)(VokariSdkService* service, void* connection_tag, VokariSdkConnection** connection);
    int32_t (*connection_connect)(VokariSdkConnection* connection, const char* channel, const char* token,
                                  uint32_t local_uid);
    int32_t (*connection_subscribe)(VokariSdkConnection* connection, uint32_t remote_uid);
    int32_t (*connection_renew)(VokariSdkConnection* connection, const char* token);
    /* 0 sent, 1 re-connecting (nothing sent), negative failure. */
    int32_t (*connection_send)(VokariSdkConnection* connection, const int16_t* pcm, uint32_t frames, uint32_t channels,
                               uint32_t rate, int64_t timestamp_ms);
    int32_t (*connection_disconnect)(VokariSdkConnection* connection);
    void (*connection_release)(VokariSdkConnection* connection);
} VokariSdkPort;

typedef const VokariSdkPort* (*VokariSdkPortEntry)(uint32_t version);

#ifdef __cplusplus
}
#endif

#endif
