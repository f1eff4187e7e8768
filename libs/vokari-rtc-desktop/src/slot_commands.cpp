#include "vokari/rtc_desktop/slot_commands.hpp"

#include <algorithm>
#include <limits>

namespace vokari::rtc_desktop {
namespace {

constexpr std::size_t kMaxSendSamples = 480;
constexpr std::size_t kMaxToken = 4096;

Error native_error(ErrorCode code, std::int32_t native) { return bridge_failure(code, native); }

void clear_slot(RtcBridgeState& state, std::uint32_t slot) {
    state.queues[slot].clear();
    state.drop_counts[slot] = 0;
    state.slot_errors[slot].reset();
}

// Steps 4 to 6 of a join, on a slot already chosen.
Reply<std::uint64_t> join_on(RtcBridgeState& state, std::uint32_t slot, const std::string& channel,
                             const std::string& token, std::uint32_t local_uid, std::uint32_t remote_uid) {
    if (state.next_serial == std::numeric_limits<std::uint64_t>::max()) {
        return Err(Error(ErrorCode::RtcConnectionExhausted));
    }
    const std::uint64_t serial = state.next_serial++;
    auto joined = bridge_join(state.api, slot, channel, token, local_uid, remote_uid);
    if (!joined) return Err(joined.error());
    clear_slot(state, slot);
    state.serials[slot] = serial;
    return serial;
}

Reply<bool> send_now(RtcBridgeState& state, std::uint32_t slot, const std::vector<std::int16_t>& samples,
                     std::uint32_t rate, std::int64_t timestamp_ms) {
    if (samples.size() > kMaxSendSamples) return Err(native_error(ErrorCode::RtcSendLength, -1));
    const std::int32_t r = state.api.send(state.api.handle, slot, samples.data(),
                                          static_cast<std::uint32_t>(samples.size()), rate, timestamp_ms);
    if (r == 0) return true;
    if (r == 1) return false;
    return Err(native_error(ErrorCode::RtcSend, r));
}

}  // namespace

Reply<void> RtcBridgeState::apply_io() {
    bool playout = false;
    {
        auto guard = render->lock();
        if (guard.poisoned()) return Err(Error(ErrorCode::RtcRenderState));
        playout = guard->has_value();
    }
    const std::uint32_t capture_flag = capture ? 1 : 0;
    const std::int32_t r = api.io(api.handle, capture_flag, playout ? 1 : 0);
    if (r != 0) return Err(native_error(ErrorCode::RtcIo, r));
    return {};
}

Reply<void> RtcBridgeState::restart_if_pending() {
    if (!restart_pending) return {};
    if (std::any_of(serials.begin(), serials.end(), [](std::uint64_t s) { return s != 0; })) {
        return Err(Error(ErrorCode::RtcRestartActive));
    }
    for (auto& q : queues) q.clear();
    api.destroy(api.handle);
    api.handle = nullptr;
    void* handle = nullptr;
    const std::int32_t r = api.create(reinterpret_cast<const std::uint16_t*>(api.sdk_path.c_str()), api.app_id.c_str(),
                                      api.pull_callback, api.pull_context, &handle);
    if (r != 0) return Err(native_error(ErrorCode::RtcRestart, r));
    if (!handle) return Err(native_error(ErrorCode::RtcRestart, -1));
    api.handle = handle;
    const std::pair<std::uint32_t, const std::optional<std::string>*> wanted[] = {{1, &recording_device},
                                                                                  {0, &playout_device}};
    for (const auto& [direction, name] : wanted) {
        if (!*name) continue;
        auto devices = list_devices(api, direction);
        if (!devices) return Err(devices.error());
        // Named first: clang 14 cannot capture a structured binding.
        const std::string& wanted_name = **name;
        auto found = std::find_if(devices->begin(), devices->end(),
                                  [&](const RtcDeviceInfo& d) { return d.name == wanted_name; });
        if (found == devices->end()) return Err(Error(ErrorCode::RtcDeviceMissingOrAmbiguous));
        const std::int32_t s = api.select(api.handle, direction, static_cast<std::int32_t>(found->index));
        if (s != 0) return Err(native_error(ErrorCode::RtcSelect, s));
    }
    if (capture) capture->writer.record_gap_frame();
    if (auto io = apply_io(); !io) return io;
    restart_pending = false;
    return {};
}

RtcSlot::~RtcSlot() {
    if (!mark_left()) return;
    auto body = slot_command::leave(slot_, serial_);
    owner_.submit(std::make_unique<detail::BodyCommand<void>>(std::move(body), [](Reply<void>) {}));
}

namespace slot_command {

CommandBody<std::uint64_t> join(std::uint32_t slot, std::string channel, std::string token, std::uint32_t local_uid,
                                std::uint32_t remote_uid) {
    return [=](RtcBridgeState& state) -> Reply<std::uint64_t> {
        if (slot >= kSlots) return Err(Error(ErrorCode::RtcDirection));
        if (slot <= 1 && state.venue_hardware) return Err(Error(ErrorCode::RtcVenueActive));
        if (auto restarted = state.restart_if_pending(); !restarted) return Err(restarted.error());
        return join_on(state, slot, channel, token, local_uid, remote_uid);
    };
}

CommandBody<FreeSlot> join_free(std::string channel, std::string token, std::uint32_t local_uid,
                                std::uint32_t remote_uid) {
    return [=](RtcBridgeState& state) -> Reply<FreeSlot> {
        if (auto restarted = state.restart_if_pending(); !restarted) return Err(restarted.error());
        std::uint32_t slot = 2;
        while (slot < kSlots && state.serials[slot] != 0) ++slot;
        if (slot == kSlots) return Err(Error(ErrorCode::RtcVenueCapacity));
        auto serial = join_on(state, slot, channel, token, local_uid, remote_uid);
        if (!serial) return Err(serial.error());
        return FreeSlot{slot, *serial};
    };
}

CommandBody<std::optional<VokariRtcBlock>> receive(std::uint32_t slot) {
    return [slot](RtcBridgeState& state) -> Reply<std::optional<VokariRtcBlock>> {
        if (slot >= kSlots) return Err(Error(ErrorCode::RtcDirection));
        if (auto drained = poll_slot(state, slot); !drained) return Err(drained.error());
        if (state.slot_errors[slot]) return Err(*state.slot_errors[slot]);
        auto& queue = state.queues[slot];
        if (queue.empty()) return std::optional<VokariRtcBlock>{};
        std::optional<VokariRtcBlock> block = queue.front();
        queue.pop_front();
        return block;
    };
}

CommandBody<bool> send(std::uint32_t slot, std::vector<std::int16_t> samples, std::uint32_t rate,
                       std::int64_t timestamp_ms, LeasePermit permit) {
    return [=](RtcBridgeState& state) -> Reply<bool> {
        if (permit && !permit()) return Err(Error(ErrorCode::RtcInputRevoked));
        return send_now(state, slot, samples, rate, timestamp_ms);
    };
}

CommandBody<bool> status(std::uint32_t slot) {
    return [slot](RtcBridgeState& state) -> Reply<bool> {
        const std::int32_t r = state.api.status(state.api.handle, slot);
        if (r == 1) return true;
        if (r == 0 || r == 2) return false;
        return Err(native_error(ErrorCode::RtcStatus, r));
    };
}

CommandBody<void> renew(std::uint32_t slot, std::string token, LeasePermit permit) {
    return [=](RtcBridgeState& state) -> Reply<void> {
        if (slot >= kSlots) return Err(Error(ErrorCode::RtcDirection));
        if ((permit && !permit()) || state.serials[slot] == 0) return Err(Error(ErrorCode::RtcRenewRevoked));
        if (token.empty() || token.size() > kMaxToken) return Err(native_error(ErrorCode::RtcToken, -1));
        if (token.find('\0') != std::string::npos) return Err(native_error(ErrorCode::RtcString, -1));
        const std::int32_t r = state.api.renew(state.api.handle, slot, token.c_str());
        if (r != 0) return Err(native_error(ErrorCode::RtcRenew, r));
        return {};
    };
}

CommandBody<void> leave(std::uint32_t slot, std::uint64_t serial) {
    return [slot, serial](RtcBridgeState& state) -> Reply<void> {
        if (slot >= kSlots || state.serials[slot] != serial) return {};
        state.serials[slot] = 0;
        clear_slot(state, slot);
        const std::int32_t r = state.api.leave(state.api.handle, slot);
        if (r != 0) return Err(native_error(ErrorCode::RtcLeave, r));
        state.restart_pending = std::all_of(state.serials.begin(), state.serials.end(),
                                            [](std::uint64_t s) { return s == 0; });
        return {};
    };
}

}  // namespace slot_command

boost::asio::awaitable<Reply<SharedSlot>> join_slot(RtcOwner owner, std::uint32_t slot, std::string channel,
                                                    std::string token, std::uint32_t local_uid,
                                                    std::uint32_t remote_uid) {
    if (slot >= kSlots) co_return Err(Error(ErrorCode::RtcDirection));
    auto body = slot_command::join(slot, std::move(channel), std::move(token), local_uid, remote_uid);
    auto serial = co_await owner.async_call<std::uint64_t>(std::move(body));
    if (!serial) co_return Err(serial.error());
    co_return std::make_shared<RtcSlot>(owner, *serial, slot);
}

boost::asio::awaitable<Reply<SharedSlot>> join_free_slot(RtcOwner owner, std::string channel, std::string token,
                                                         std::uint32_t local_uid, std::uint32_t remote_uid) {
    auto body = slot_command::join_free(std::move(channel), std::move(token), local_uid, remote_uid);
    auto chosen = co_await owner.async_call<slot_command::FreeSlot>(std::move(body));
    if (!chosen) co_return Err(chosen.error());
    co_return std::make_shared<RtcSlot>(owner, chosen->serial, chosen->slot);
}

boost::asio::awaitable<Reply<std::optional<VokariRtcBlock>>> receive(RtcOwner owner, std::uint32_t slot) {
    if (slot >= kSlots) co_return Err(Error(ErrorCode::RtcDirection));
    auto body = slot_command::receive(slot);
    co_return co_await owner.async_call<std::optional<VokariRtcBlock>>(std::move(body));
}

boost::asio::awaitable<Reply<bool>> send(RtcOwner owner, std::uint32_t slot, std::vector<std::int16_t> samples,
                                         std::uint32_t rate, std::int64_t timestamp_ms, LeasePermit permit) {
    auto body = slot_command::send(slot, std::move(samples), rate, timestamp_ms, std::move(permit));
    co_return co_await owner.async_call<bool>(std::move(body));
}

boost::asio::awaitable<Reply<bool>> send_block(RtcOwner owner, std::uint32_t slot, std::vector<std::int16_t> samples,
                                               std::uint32_t rate, std::int64_t timestamp_ms) {
    if (std::any_of(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; })) {
        co_return Err(Error(ErrorCode::RtcPreparationNotSilent));
    }
    LeasePermit none;
    auto body = slot_command::send(slot, std::move(samples), rate, timestamp_ms, std::move(none));
    co_return co_await owner.async_call<bool>(std::move(body));
}

boost::asio::awaitable<Reply<bool>> status(RtcOwner owner, std::uint32_t slot) {
    auto body = slot_command::status(slot);
    co_return co_await owner.async_call<bool>(std::move(body));
}

boost::asio::awaitable<Reply<void>> renew(RtcOwner owner, std::uint32_t slot, std::string token, LeasePermit permit) {
    if (slot >= kSlots) co_return Err(Error(ErrorCode::RtcDirection));
    auto body = slot_command::renew(slot, std::move(token), std::move(permit));
    co_return co_await owner.async_call<void>(std::move(body));
}

boost::asio::awaitable<void> leave(SharedSlot slot) {
    if (!slot || !slot->mark_left()) co_return;
    auto body = slot_command::leave(slot->slot(), slot->serial());
    auto ignored = co_await slot->owner().async_call<void>(std::move(body));
    (void)ignored;
}

}  // namespace vokari::rtc_desktop
