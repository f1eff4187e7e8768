/*
 * Drives an RTC SDK through its port table and sits between the SDK's threads and a caller that
 * polls. SDK callbacks convert incoming frames to 48 kHz blocks and put them in bounded queues,
 * which poll empties; sound to be played goes the other way, through a ring that the playout
 * callback drains. After a join the caller has to keep calling tick, because that is what
 * subscribes to the remote side and writes the diagnostics. A failed slot stays failed until it is
 * left, while the instance-wide fault makes most calls answer -2. Locks are released before
 * calling into the SDK, since its callbacks take the same ones.
 */
#include "instance.hpp"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "sdk_library.hpp"

namespace vokari::rtc_bridge {
namespace {

constexpr std::uint32_t kFrames = VOKARI_RTC_BLOCK_FRAMES;

// Accepts exactly 10 ms: 160 frames at 16 kHz, 240 at 24 kHz or 480 at 48 kHz.
bool known_rate(std::uint32_t rate, std::uint32_t frames) {
    return (rate == 16000 || rate == 24000 || rate == 48000) && frames == rate / 100;
}

// Any 10 ms frame at a known rate becomes a 48 kHz block of 480 frames (linear interpolation).
bool fill_block(VokariRtcBlock& block, const std::int16_t* pcm, std::uint32_t frames, std::uint32_t channels,
                std::uint32_t rate) {
    if (!pcm || (channels != 1 && channels != 2) || !known_rate(rate, frames)) return false;
    // Clears the whole block, so a mono frame leaves the rest of `pcm` at zero and the callers
    // need to set only sequence, timestamp and uid.
    std::memset(&block, 0, sizeof block);
    block.sample_rate = VOKARI_RTC_BLOCK_RATE;
    block.channels = channels;
    block.frames = kFrames;
    if (frames == kFrames) {
        std::memcpy(block.pcm, pcm, sizeof(std::int16_t) * kFrames * channels);
        return true;
    }
    for (std::uint32_t i = 0; i < kFrames; ++i) {
        // With 160 input frames, output 1 sits at 0.33, between inputs 0 and 1. Output 479 sits at
        // 159.67, where `right` is held at 159, so the last sample is repeated instead of reading
        // past the end.
        const double at = static_cast<double>(i) * frames / kFrames;
        const auto left = static_cast<std::uint32_t>(at);
        const auto right = std::min(left + 1, frames - 1);
        const double t = at - left;
        for (std::uint32_t c = 0; c < channels; ++c) {
            const double v = pcm[left * channels + c] * (1.0 - t) + pcm[right * channels + c] * t;
            // The value lies between two 16-bit samples, so the cast can't overflow; it rounds
            // toward zero.
            block.pcm[i * channels + c] = static_cast<std::int16_t>(v);
        }
    }
    return true;
}

// Whether the oldest block had to go.
bool push_bounded(std::deque<VokariRtcBlock>& queue, const VokariRtcBlock& block) {
    const bool full = queue.size() >= kQueueBlocks;
    // Under overflow the newest sound is kept, so a slow reader loses old blocks and the delay
    // stays bounded.
    if (full) queue.pop_front();
    queue.push_back(block);
    return full;
}

bool length_within(const char* text, std::size_t low, std::size_t high) {
    if (!text) return false;
    std::size_t n = 0;
    while (n <= high && text[n] != '\0') ++n;
    // The scan gives up at high + 1 characters, so an overlong text is refused without being read
    // to its end.
    return n >= low && n <= high;
}

}  // namespace

void diagnostic(const std::string& line) {
    // Text and newline go out in a single write, so that lines from several threads don't run into
    // each other.
    const std::string whole = line + "\n";
    std::fwrite(whole.data(), 1, whole.size(), stderr);
    std::fflush(stderr);
}

std::int32_t Instance::create(const std::uint16_t* sdk_path, const char* app_id, VokariRtcPullCallback pull,
                              void* pull_context, Instance** out) {
    void* library = open_sdk_library(sdk_path);
    if (!library) return -31;
    auto entry = reinterpret_cast<VokariSdkPortEntry>(sdk_symbol(library, VOKARI_SDK_PORT_ENTRY));
    if (!entry) return -32;
    const VokariSdkPort* port = entry(VOKARI_SDK_PORT_VERSION);
    if (!port || port->version != VOKARI_SDK_PORT_VERSION) return -33;
    // A larger table is accepted, as only the members known here are used; a smaller one would
    // lack some of them.
    if (port->size < sizeof(VokariSdkPort)) return -34;

    Instance* instance = new Instance();
    instance->port_ = port;
    instance->pull_ = pull;
    instance->pull_context_ = pull_context;
    // The SDK gets the addresses of these tags and hands them back in callbacks, so the array must
    // stay in place as long as the instance lives.
    for (std::uint32_t i = 0; i < VOKARI_RTC_SLOTS; ++i) instance->tags_[i] = SlotTag{instance, i};
    if (port->service_create(&instance->service_) != 0 || !instance->service_) {
        // A null service tells the destructor that there is nothing to release.
        instance->service_ = nullptr;
        delete instance;
        return -35;
    }
    // The port, the pull callback and the tags are already set, because callbacks may begin as
    // soon as the SDK has the observer.
    VokariSdkObserver observer{};
    observer.context = instance;
    observer.connection_state = &Instance::on_connection_state;
    observer.remote_frame = &Instance::on_remote_frame;
    observer.local_frame = &Instance::on_local_frame;
    observer.playout_pull = &Instance::on_playout_pull;
    if (port->service_init(instance->service_, app_id, &observer) != 0) {
        // From here on the destructor releases the service, so the error paths need only the
        // delete.
        delete instance;
        return -36;
    }
    if (port->io(instance->service_, 0, 0) != 0) {
        delete instance;
        return -37;
    }
    *out = instance;
    return 0;
}

void Instance::close_slot(Slot& slot, bool& ok) {
    if (!slot.connection) return;
    // Must be called without slot.mutex: the SDK may wait here for a callback that is itself
    // waiting for that mutex. The lock is taken after the release, when no more callbacks can come
    // and undo the reset. A failed disconnect clears `ok` but the release still follows.
    if (port_->connection_disconnect(slot.connection) != 0) ok = false;
    port_->connection_release(slot.connection);
    slot.connection = nullptr;
    std::lock_guard lock(slot.mutex);
    slot.state = 0;
    reset_join(slot);
    // Overwritten first, as clear() alone would leave the old characters in the buffer.
    slot.token.assign(slot.token.size(), '\0');
    slot.token.clear();
    slot.channel.clear();
}

// The caller holds slot.mutex. The sequence number is not reset, so the blocks of a later join
// carry on counting.
void Instance::reset_join(Slot& slot) {
    slot.failed = false;
    slot.fault_reported = false;
    slot.subscribed = false;
    slot.queue.clear();
    slot.fault_cause = nullptr;
    slot.fault_logged = false;
    slot.reconnecting_logged = false;
    slot.dropped = 0;
    slot.dropped_logged = 0;
}

void Instance::fail_slot(Slot& slot, const char* cause) {
    // The first cause is kept: if a send fails after the connection has dropped, the log still
    // says "connection". The caller holds slot.mutex.
    if (!slot.failed) slot.fault_cause = cause;
    slot.failed = true;
}

// Builds the lines and marks them as told, with slot.mutex held by the caller, who writes them
// after unlocking so that slow output doesn't block the SDK's callbacks.
std::vector<std::string> Instance::beat_lines(Slot& slot, std::uint32_t index) {
    std::vector<std::string> lines;
    const std::string head = " slot=" + std::to_string(index);
    if (slot.failed && !slot.fault_logged) {
        slot.fault_logged = true;
        lines.push_back("VOKARI_RTC_NATIVE_FAULT" + head + " cause=" + (slot.fault_cause ? slot.fault_cause : "connection"));
    }
    const bool reconnecting = !slot.failed && slot.state == VOKARI_SDK_RECONNECTING;
    // Told only on a change: one line when reconnecting begins and one when it ends. A failed slot
    // gets neither.
    if (!slot.failed && reconnecting != slot.reconnecting_logged) {
        slot.reconnecting_logged = reconnecting;
        lines.push_back("VOKARI_RTC_NATIVE_QUALITY" + head + " reconnecting=" + (reconnecting ? "true" : "false"));
    }
    // Drops are told when their count passes the next power of two: 1, 2, 4, 8, ...
    if (std::bit_floor(slot.dropped) > std::bit_floor(slot.dropped_logged)) {
        // If the count goes from 2 to 9 between two beats, a single line says 9, and the next
        // follows at 16 or later.
        slot.dropped_logged = slot.dropped;
        lines.push_back("VOKARI_RTC_NATIVE_QUALITY" + head + " dropped_blocks=" + std::to_string(slot.dropped));
    }
    return lines;
}

Instance::~Instance() {
    if (!service_) return;
    try {
        bool ok = true;
        // Connections go before the service they belong to. Failures are ignored, as nobody is
        // left to receive them.
        for (auto& slot : slots_) close_slot(slot, ok);
        port_->io(service_, 0, 0);
        port_->service_release(service_);
    } catch (...) {
    }
}

std::int32_t Instance::devices(std::uint32_t direction) {
    if (direction > 1) return -1;
    const std::int32_t n = port_->device_count(service_, direction);
    return n < 0 ? -3 : n;
}

std::int32_t Instance::device(std::uint32_t direction, std::int32_t index, char* name, std::uint32_t name_capacity,
                              char* id, std::uint32_t id_capacity) {
    if (direction > 1 || index < 0 || !name || !id || name_capacity == 0 || id_capacity == 0) return -1;
    const std::int32_t n = port_->device_count(service_, direction);
    if (n < 0) return -3;
    if (index >= n) return -1;
    // One character longer than the limit, so that text cut by the SDK still shows as too long and
    // is refused instead of being passed on incomplete.
    char sdk_name[VOKARI_RTC_DEVICE_TEXT_MAX + 1] = {};
    char sdk_id[VOKARI_RTC_DEVICE_TEXT_MAX + 1] = {};
    if (port_->device_get(service_, direction, static_cast<std::uint32_t>(index), sdk_name, sizeof sdk_name, sdk_id,
                          sizeof sdk_id) != 0) {
        return -3;
    }
    const std::size_t name_len = ::strnlen(sdk_name, sizeof sdk_name);
    const std::size_t id_len = ::strnlen(sdk_id, sizeof sdk_id);
    if (name_len >= VOKARI_RTC_DEVICE_TEXT_MAX || id_len >= VOKARI_RTC_DEVICE_TEXT_MAX) return -1;
    // Both lengths are checked before either copy, so a refusal leaves the caller's buffers
    // untouched.
    if (name_len + 1 > name_capacity || id_len + 1 > id_capacity) return -1;
    std::memcpy(name, sdk_name, name_len + 1);
    std::memcpy(id, sdk_id, id_len + 1);
    return 0;
}

std::int32_t Instance::select(std::uint32_t direction, std::int32_t index) {
    if (direction > 1 || index < 0) return -1;
    const std::int32_t n = port_->device_count(service_, direction);
    if (n < 0) return -3;
    if (index >= n) return -1;
    // Devices can be changed only while capture and playout are both off; -4 tells the caller to
    // switch them off first.
    if (capture_on_.load() || playout_on_.load()) return -4;
    return port_->device_select(service_, direction, static_cast<std::uint32_t>(index)) == 0 ? 0 : -3;
}

std::int32_t Instance::io(std::uint32_t capture, std::uint32_t playout) {
    if (capture > 1 || playout > 1) return -1;
    if (faulted_.load()) return -2;
    ++io_generation_;
    if (port_->io(service_, static_cast<std::int32_t>(capture), static_cast<std::int32_t>(playout)) != 0) return -3;
    // The flags follow the SDK's success, so a failed switch leaves them as they were. Frames that
    // arrive before capture_on_ is set are dropped by on_local_frame.
    capture_on_.store(capture == 1);
    playout_on_.store(playout == 1);
    if (capture == 0) {
        // Emptied once the SDK has switched capture off, so the next capture doesn't open with old
        // sound.
        std::lock_guard lock(local_mutex_);
        local_queue_.clear();
    }
    if (playout == 0) {
        std::lock_guard lock(play_mutex_);
        play_ring_.clear();
    }
    return 0;
}

std::int32_t Instance::join(std::uint32_t index, const char* channel, const char* token, std::uint32_t local_uid,
                            std::uint32_t remote_uid) {
    if (index >= VOKARI_RTC_SLOTS || !length_within(channel, 1, 64) || !length_within(token, 1, 4096) ||
        local_uid == 0 || remote_uid == 0 || remote_uid == local_uid) {
        return -1;
    }
    if (faulted_.load()) return -2;
    Slot& slot = slots_[index];
    // A failed slot still has its connection, so it has to be left before it can be joined again.
    if (slot.connection) return -2;
    {
        // The state is set before the SDK is involved; later it could overwrite a CONNECTED that a
        // callback had already stored.
        std::lock_guard lock(slot.mutex);
        slot.state = VOKARI_SDK_CONNECTING;
        reset_join(slot);
        slot.local_uid = local_uid;
        slot.remote_uid = remote_uid;
        slot.channel = channel;
        slot.token = token;
    }
    VokariSdkConnection* connection = nullptr;
    if (port_->connection_create(service_, &tags_[index], &connection) != 0 || !connection) {
        std::lock_guard lock(slot.mutex);
        slot.state = 0;
        return -3;
    }
    // slot.mutex is not held here, because the SDK may report a state from inside this call and
    // on_connection_state takes that lock.
    if (port_->connection_connect(connection, slot.channel.c_str(), slot.token.c_str(), local_uid) != 0) {
        // Released before the state goes back to 0, so a late callback can't change it again.
        port_->connection_release(connection);
        std::lock_guard lock(slot.mutex);
        slot.state = 0;
        return -3;
    }
    // Set only after a successful connect: the other methods take a non-null connection as the
    // sign of a joined slot.
    slot.connection = connection;
    return 0;
}

std::int32_t Instance::leave(std::uint32_t index) {
    if (index >= VOKARI_RTC_SLOTS) return -1;
    // The caller often leaves a slot the moment a poll shows its fault, before the next beat:
    // what that beat would have told is told now.
    std::vector<std::string> lines;
    if (slots_[index].connection) {
        std::lock_guard lock(slots_[index].mutex);
        lines = beat_lines(slots_[index], index);
    }
    for (const auto& line : lines) diagnostic(line);
    bool ok = true;
    close_slot(slots_[index], ok);
    if (!ok) {
        // A connection that would not close cleanly puts the whole instance out of use: join, io,
        // send, poll and others answer -2 from now on. Leaving the other slots still works.
        faulted_.store(true);
        return -3;
    }
    return 0;
}

std::int32_t Instance::renew(std::uint32_t index, const char* token) {
    if (index >= VOKARI_RTC_SLOTS || !length_within(token, 1, 4096)) return -1;
    if (faulted_.load()) return -2;
    Slot& slot = slots_[index];
    if (!slot.connection) return -2;
    {
        std::lock_guard lock(slot.mutex);
        // A slot that is still connecting can't be renewed; it answers -2 and is not failed by the
        // attempt.
        if (slot.failed || (slot.state != VOKARI_SDK_CONNECTED && slot.state != VOKARI_SDK_RECONNECTING)) return -2;
    }
    // This may block for seconds, so it runs unlocked and the slot's callbacks and polls go on
    // meanwhile.
    if (port_->connection_renew(slot.connection, token) != 0) {
        std::lock_guard lock(slot.mutex);
        // A failed renewal ends the slot for good: it must be left and joined again with a new
        // token.
        fail_slot(slot, "renew");
        return -3;
    }
    std::lock_guard lock(slot.mutex);
    slot.token = token;
    return 0;
}

std::int32_t Instance::send(std::uint32_t index, const std::int16_t* samples, std::uint32_t frames, std::uint32_t rate,
                            std::int64_t timestamp_ms) {
    // Timestamps must fit in 32 unsigned bits, although the parameter is 64 bits wide.
    if (index >= VOKARI_RTC_SLOTS || !samples || !known_rate(rate, frames) || timestamp_ms < 0 ||
        timestamp_ms > 0xFFFFFFFFLL) {
        return -1;
    }
    if (faulted_.load()) return -2;
    Slot& slot = slots_[index];
    if (!slot.connection) return -2;
    {
        std::lock_guard lock(slot.mutex);
        if (slot.failed) return -2;
        // Answers 1, nothing sent, without calling the SDK. The state can still change after the
        // unlock, so a 1 from the SDK is passed on below and doesn't fail the slot.
        if (slot.state == VOKARI_SDK_RECONNECTING) return 1;
    }
    const std::int32_t r = port_->connection_send(slot.connection, samples, frames, 1, rate, timestamp_ms);
    if (r == 0 || r == 1) return r;
    std::lock_guard lock(slot.mutex);
    fail_slot(slot, "send");
    return -3;
}

std::int32_t Instance::poll(std::uint32_t source, VokariRtcBlock* block) {
    if (source > VOKARI_RTC_SLOTS || !block) return -1;
    if (faulted_.load()) return -2;
    if (source == 0) {
        std::lock_guard lock(local_mutex_);
        if (local_queue_.empty()) return 0;
        *block = local_queue_.front();
        local_queue_.pop_front();
        return 1;
    }
    Slot& slot = slots_[source - 1];
    std::lock_guard lock(slot.mutex);
    // Checked before the queue, so blocks still waiting when a slot fails are not handed out.
    if (slot.failed) {
        if (!slot.fault_reported) {
            slot.fault_reported = true;
            diagnostic("VOKARI_RTC_NATIVE_POLL_FAULT slot=" + std::to_string(source - 1));
        }
        return -3;
    }
    if (slot.queue.empty()) return 0;
    *block = slot.queue.front();
    slot.queue.pop_front();
    return 1;
}

std::int32_t Instance::play(const std::int16_t* frames, std::uint32_t frame_count) {
    if (!frames || frame_count != kFrames) return -1;
    if (faulted_.load() || !playout_on_.load()) return -2;
    std::lock_guard lock(play_mutex_);
    // Unlike the receive queues, a full ring refuses the new block, and -4 lets the caller slow
    // down.
    if (play_ring_.size() >= kPlayRingBlocks) return -4;
    play_ring_.emplace_back();
    // 960 samples are 480 frames of two interleaved channels.
    std::memcpy(play_ring_.back().data(), frames, sizeof(std::int16_t) * 960);
    return 0;
}

std::int32_t Instance::tick() {
    if (faulted_.load()) return -2;
    for (std::uint32_t index = 0; index < VOKARI_RTC_SLOTS; ++index) {
        Slot& slot = slots_[index];
        if (!slot.connection) continue;
        std::vector<std::string> lines;
        std::uint32_t remote = 0;
        {
            std::lock_guard lock(slot.mutex);
            lines = beat_lines(slot, index);
            if (!slot.failed && !slot.subscribed && slot.state == VOKARI_SDK_CONNECTED) {
                // Marked under the lock and carried out after it. The mark survives a reconnect,
                // so the SDK is asked once per join; if it refuses, the slot fails.
                slot.subscribed = true;
                remote = slot.remote_uid;
            }
        }
        for (const auto& line : lines) diagnostic(line);
        if (remote != 0 && port_->connection_subscribe(slot.connection, remote) != 0) {
            std::lock_guard lock(slot.mutex);
            fail_slot(slot, "subscribe");
        }
    }
    if (playout_on_.load()) sample_clock_ += kFrames;
    return 0;
}

std::int32_t Instance::status(std::uint32_t index) {
    if (index >= VOKARI_RTC_SLOTS) return -1;
    if (faulted_.load()) return -2;
    Slot& slot = slots_[index];
    // 0 means not joined, 1 up, 2 on the way and -2 failed. A slot that is reconnecting goes back
    // to 2.
    if (!slot.connection) return 0;
    std::lock_guard lock(slot.mutex);
    if (slot.failed) return -2;
    // Until the next beat subscribes the far side, what it sends is lost: the slot is not up yet.
    if (slot.state == VOKARI_SDK_CONNECTED) return slot.subscribed ? 1 : 2;
    if (slot.state == VOKARI_SDK_CONNECTING || slot.state == VOKARI_SDK_RECONNECTING) return 2;
    return 0;
}

void Instance::on_connection_state(void* context, void* tag, std::int32_t state) {
    auto* instance = static_cast<Instance*>(context);
    auto* slot_tag = static_cast<SlotTag*>(tag);
    if (!instance || !slot_tag || slot_tag->index >= VOKARI_RTC_SLOTS) return;
    Slot& slot = instance->slots_[slot_tag->index];
    std::lock_guard lock(slot.mutex);
    // A later state is still stored after a failure, but `failed` stays set and the other methods
    // check it first.
    slot.state = state;
    if (state == VOKARI_SDK_FAILED) fail_slot(slot, "connection");
}

void Instance::on_remote_frame(void* context, void* tag, std::uint32_t uid, const std::int16_t* pcm,
                               std::uint32_t frames, std::uint32_t channels, std::uint32_t rate,
                               std::int64_t timestamp_ms) {
    auto* instance = static_cast<Instance*>(context);
    auto* slot_tag = static_cast<SlotTag*>(tag);
    if (!instance || !slot_tag || slot_tag->index >= VOKARI_RTC_SLOTS) return;
    VokariRtcBlock block;
    // Converted before the lock is taken, so the caller's polls wait only for the queueing.
    if (!fill_block(block, pcm, frames, channels, rate)) return;
    Slot& slot = instance->slots_[slot_tag->index];
    std::lock_guard lock(slot.mutex);
    if (slot.failed || uid != slot.remote_uid) return;
    // Numbered before queueing, so a block dropped from a full queue shows up to the reader as a
    // gap in the sequence.
    block.sequence = ++slot.sequence;
    block.timestamp_ms = static_cast<std::uint64_t>(timestamp_ms);
    block.uid = uid;
    if (push_bounded(slot.queue, block)) ++slot.dropped;
}

void Instance::on_local_frame(void* context, const std::int16_t* pcm, std::uint32_t frames, std::uint32_t channels,
                              std::uint32_t rate) {
    auto* instance = static_cast<Instance*>(context);
    if (!instance || !instance->capture_on_.load()) return;
    VokariRtcBlock block;
    if (!fill_block(block, pcm, frames, channels, rate)) return;
    std::lock_guard lock(instance->local_mutex_);
    block.sequence = ++instance->local_sequence_;
    // Time counts captured blocks, not the clock: the third block gets 30 ms, and a pause in
    // capture adds nothing.
    block.timestamp_ms = block.sequence * 10;
    push_bounded(instance->local_queue_, block);
}

std::int32_t Instance::on_playout_pull(void* context, std::int16_t* pcm, std::uint32_t frames,
                                       std::uint32_t channels) {
    auto* instance = static_cast<Instance*>(context);
    if (!instance || !pcm || frames == 0) return -1;
    // Silence comes first, so the early returns of 0 below leave a clean buffer.
    std::memset(pcm, 0, sizeof(std::int16_t) * frames * channels);
    if (!instance->playout_on_.load() || frames != kFrames || channels != 2) return 0;
    {
        std::lock_guard lock(instance->play_mutex_);
        // Blocks queued by play come first; the pull callback is asked only when the ring is
        // empty. It runs after the lock is released, so it may itself call play.
        if (!instance->play_ring_.empty()) {
            std::memcpy(pcm, instance->play_ring_.front().data(), sizeof(std::int16_t) * 960);
            instance->play_ring_.pop_front();
            return static_cast<std::int32_t>(kFrames);
        }
    }
    if (!instance->pull_) return 0;
    const std::int32_t n = instance->pull_(instance->pull_context_, pcm, static_cast<std::int32_t>(kFrames));
    if (n < 0) {
        // The callback may have written part of the frame before failing, so the buffer is
        // silenced again.
        std::memset(pcm, 0, sizeof(std::int16_t) * 960);
        return 0;
    }
    return std::min<std::int32_t>(n, static_cast<std::int32_t>(kFrames));
}

}  // namespace vokari::rtc_bridge
