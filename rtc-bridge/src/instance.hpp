#pragma once
// One bridge instance: the SDK service it created, 34 peer slots with their received blocks, the
// local capture queue and the local io paths. The owner thread makes every call; the SDK's
// threads only reach the queues, the slot states and the pull callback, each under its own lock.
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "vokari_rtc_desktop.h"
#include "vokari_sdk_port.h"

namespace vokari::rtc_bridge {

// Blocks kept per source before the oldest is dropped: two seconds of audio.
constexpr std::size_t kQueueBlocks = 200;
constexpr std::size_t kPlayRingBlocks = 8;

class Instance {
public:
    // 0 with *out set, or the creation step that failed (-31 to -39).
    static std::int32_t create(const std::uint16_t* sdk_path, const char* app_id, VokariRtcPullCallback pull,
                               void* pull_context, Instance** out);
    // Leaves every slot, switches the io off and releases the service; swallows failures.
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    std::int32_t devices(std::uint32_t direction);
    std::int32_t device(std::uint32_t direction, std::int32_t index, char* name, std::uint32_t name_capacity, char* id,
                        std::uint32_t id_capacity);
    std::int32_t select(std::uint32_t direction, std::int32_t index);
    std::int32_t io(std::uint32_t capture, std::uint32_t playout);
    std::int32_t join(std::uint32_t slot, const char* channel, const char* token, std::uint32_t local_uid,
                      std::uint32_t remote_uid);
    std::int32_t leave(std::uint32_t slot);
    std::int32_t renew(std::uint32_t slot, const char* token);
    std::int32_t send(std::uint32_t slot, const std::int16_t* samples, std::uint32_t frames, std::uint32_t rate,
                      std::int64_t timestamp_ms);
    std::int32_t poll(std::uint32_t source, VokariRtcBlock* block);
    std::int32_t play(const std::int16_t* frames, std::uint32_t frame_count);
    std::int32_t tick();
    std::int32_t status(std::uint32_t slot);

    // A caught exception latches the instance faulted.
    void mark_faulted() { faulted_.store(true); }

private:
    struct SlotTag {
        Instance* instance = nullptr;
        std::uint32_t index = 0;
    };
    struct Slot {
        std::mutex mutex;  // guards everything below except `connection`
        int32_t state = 0;
        bool failed = false;
        bool fault_reported = false;
        bool subscribed = false;
        std::uint32_t local_uid = 0;
        std::uint32_t remote_uid = 0;
        std::string channel;
        std::string token;
        std::uint64_t sequence = 0;
        std::deque<VokariRtcBlock> queue;
        // What the beat's quality and fault lines have told of this join so far.
        const char* fault_cause = nullptr;  // what failed the connection first
        bool fault_logged = false;
        bool reconnecting_logged = false;
        std::uint64_t dropped = 0;  // received blocks pushed out of a full queue
        std::uint64_t dropped_logged = 0;
        VokariSdkConnection* connection = nullptr;  // owner thread only
    };

    Instance() = default;
    void close_slot(Slot& slot, bool& ok);
    static void reset_join(Slot& slot);
    static void fail_slot(Slot& slot, const char* cause);
    // The quality and fault lines of one slot's beat; the caller writes them outside the lock.
    static std::vector<std::string> beat_lines(Slot& slot, std::uint32_t index);

    static void on_connection_state(void* context, void* tag, std::int32_t state);
    static void on_remote_frame(void* context, void* tag, std::uint32_t uid, const std::int16_t* pcm,
                                std::uint32_t frames, std::uint32_t channels, std::uint32_t rate,
                                std::int64_t timestamp_ms);
    static void on_local_frame(void* context, const std::int16_t* pcm, std::uint32_t frames, std::uint32_t channels,
                               std::uint32_t rate);
    static std::int32_t on_playout_pull(void* context, std::int16_t* pcm, std::uint32_t frames,
                                        std::uint32_t channels);

    const VokariSdkPort* port_ = nullptr;
    VokariSdkService* service_ = nullptr;
    VokariRtcPullCallback pull_ = nullptr;
    void* pull_context_ = nullptr;
    std::atomic<bool> faulted_{false};
    std::atomic<bool> capture_on_{false};
    std::atomic<bool> playout_on_{false};
    std::uint64_t io_generation_ = 0;
    std::uint64_t sample_clock_ = 0;

    std::array<SlotTag, VOKARI_RTC_SLOTS> tags_{};
    std::array<Slot, VOKARI_RTC_SLOTS> slots_;

    std::mutex local_mutex_;
    std::deque<VokariRtcBlock> local_queue_;
    std::uint64_t local_sequence_ = 0;

    std::mutex play_mutex_;
    std::deque<std::array<std::int16_t, 960>> play_ring_;
};

// One diagnostic line on standard error; never holds a token.
void diagnostic(const std::string& line);

}  // namespace vokari::rtc_bridge
