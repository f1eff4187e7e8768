#pragma once
// The owner's commands on the bridge's 34 peer slots: join, receive, send, status, renew and
// leave. Slots 0 and 1 carry a meeting's two directions and are joined by number; slots 2 to
// 33 carry venue outputs and are handed out. Every join takes a connection serial that tells an
// old slot handle from a newer join of the same slot.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "vokari/rtc_desktop/owner.hpp"

namespace vokari::rtc_desktop {

// Asked on the owner thread, when the command runs: is the caller's lease permit still valid?
using LeasePermit = std::function<bool()>;

// One joined slot. Dropping the last reference leaves the slot (queued, not awaited), unless an
// explicit leave came first; so each join is left at most once.
class RtcSlot {
public:
    RtcSlot(RtcOwner owner, std::uint64_t serial, std::uint32_t slot)
        : owner_(std::move(owner)), serial_(serial), slot_(slot) {}
    ~RtcSlot();
    RtcSlot(const RtcSlot&) = delete;
    RtcSlot& operator=(const RtcSlot&) = delete;

    std::uint32_t slot() const { return slot_; }
    std::uint64_t serial() const { return serial_; }
    const RtcOwner& owner() const { return owner_; }
    // Sets `left`; true when this call was the first.
    bool mark_left() { return !left_.exchange(true); }

private:
    RtcOwner owner_;
    std::uint64_t serial_;
    std::uint32_t slot_;
    std::atomic<bool> left_{false};
};

using SharedSlot = std::shared_ptr<RtcSlot>;

namespace slot_command {

CommandBody<std::uint64_t> join(std::uint32_t slot, std::string channel, std::string token, std::uint32_t local_uid,
                                std::uint32_t remote_uid);
struct FreeSlot {
    std::uint32_t slot = 0;
    std::uint64_t serial = 0;
};
CommandBody<FreeSlot> join_free(std::string channel, std::string token, std::uint32_t local_uid,
                                std::uint32_t remote_uid);
CommandBody<std::optional<VokariRtcBlock>> receive(std::uint32_t slot);
// Without a permit nothing is tested (the silent priming blocks).
CommandBody<bool> send(std::uint32_t slot, std::vector<std::int16_t> samples, std::uint32_t rate,
                       std::int64_t timestamp_ms, LeasePermit permit);
CommandBody<bool> status(std::uint32_t slot);
CommandBody<void> renew(std::uint32_t slot, std::string token, LeasePermit permit);
CommandBody<void> leave(std::uint32_t slot, std::uint64_t serial);

}  // namespace slot_command

// The commands as callers await them; the refusals made before sending are made here.
boost::asio::awaitable<Reply<SharedSlot>> join_slot(RtcOwner owner, std::uint32_t slot, std::string channel,
                                                    std::string token, std::uint32_t local_uid,
                                                    std::uint32_t remote_uid);
boost::asio::awaitable<Reply<SharedSlot>> join_free_slot(RtcOwner owner, std::string channel, std::string token,
                                                         std::uint32_t local_uid, std::uint32_t remote_uid);
boost::asio::awaitable<Reply<std::optional<VokariRtcBlock>>> receive(RtcOwner owner, std::uint32_t slot);
boost::asio::awaitable<Reply<bool>> send(RtcOwner owner, std::uint32_t slot, std::vector<std::int16_t> samples,
                                         std::uint32_t rate, std::int64_t timestamp_ms, LeasePermit permit);
// Only silent blocks (priming); any other sample is refused before sending.
boost::asio::awaitable<Reply<bool>> send_block(RtcOwner owner, std::uint32_t slot, std::vector<std::int16_t> samples,
                                               std::uint32_t rate, std::int64_t timestamp_ms);
boost::asio::awaitable<Reply<bool>> status(RtcOwner owner, std::uint32_t slot);
boost::asio::awaitable<Reply<void>> renew(RtcOwner owner, std::uint32_t slot, std::string token, LeasePermit permit);
// Leaves once; the reply is discarded, whatever it is.
boost::asio::awaitable<void> leave(SharedSlot slot);

}  // namespace vokari::rtc_desktop
