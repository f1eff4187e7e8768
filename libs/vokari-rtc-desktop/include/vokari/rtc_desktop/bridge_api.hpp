#pragma once
// The loaded bridge library: its checked paths, its entry points and the one instance created
// from them. Every function here runs on the RTC owner thread; nothing else touches the instance.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "vokari/core/result.hpp"
#include "vokari_rtc_desktop.h"

namespace vokari::rtc_desktop {

static_assert(sizeof(VokariRtcBlock) == 1960, "the bridge's block is 1960 bytes, PCM from byte 40");

// The bridge's failure: its code and the 32-bit number the call answered (-1 when it answered
// none), as the number of an Error.
inline Error bridge_failure(ErrorCode code, std::int32_t native = -1) { return Error(code, native, {}); }

// What an owner's failure travels as where only a text goes on: the words of a failure passed on
// from another part, else the code's name, with ":" and the bridge's number when it gave one.
inline std::string reply_text(const Error& error) {
    if (!error.message.empty()) return error.message;
    std::string out = error.kind;
    if (error.number) out += ":" + std::to_string(*error.number);
    return out;
}

template <class T>
using BridgeResult = Result<T, Error>;

struct RtcBridgeApi {
    RtcBridgeApi() = default;
    RtcBridgeApi(RtcBridgeApi&&) noexcept = default;
    RtcBridgeApi& operator=(RtcBridgeApi&&) noexcept = default;
    RtcBridgeApi(const RtcBridgeApi&) = delete;
    RtcBridgeApi& operator=(const RtcBridgeApi&) = delete;

    // Canonical and NUL-terminated; kept because every re-create uses it again.
    std::u16string sdk_path;
    vokari_rtc_desktop_create_fn create = nullptr;
    vokari_rtc_desktop_devices_fn devices = nullptr;
    vokari_rtc_desktop_device_fn device = nullptr;
    vokari_rtc_desktop_select_fn select = nullptr;
    vokari_rtc_desktop_io_fn io = nullptr;
    vokari_rtc_desktop_join_fn join = nullptr;
    vokari_rtc_desktop_leave_fn leave = nullptr;
    vokari_rtc_desktop_renew_fn renew = nullptr;
    vokari_rtc_desktop_send_fn send = nullptr;
    vokari_rtc_desktop_poll_fn poll = nullptr;
    vokari_rtc_desktop_play_fn play = nullptr;  // resolved and kept, never called
    vokari_rtc_desktop_tick_fn tick = nullptr;
    vokari_rtc_desktop_status_fn status = nullptr;
    vokari_rtc_desktop_destroy_fn destroy = nullptr;
    std::string app_id;
    void* handle = nullptr;
    VokariRtcPullCallback pull_callback = nullptr;
    void* pull_context = nullptr;
};

struct RtcDeviceInfo {
    std::string name;
    std::string id;
    std::uint32_t index = 0;
    bool operator==(const RtcDeviceInfo&) const = default;
};

// Absolute, canonical, UTF-16 without a NUL unit, then a terminating 0; else RtcLibraryPath.
BridgeResult<std::u16string> bridge_path_wide(const std::filesystem::path& path);

// Checks both paths, loads the bridge, checks its interface version, resolves its entry points
// in order and creates the instance.
BridgeResult<RtcBridgeApi> load_bridge(const std::filesystem::path& bridge_path,
                                       const std::filesystem::path& sdk_path, const std::string& app_id,
                                       VokariRtcPullCallback pull_callback, void* pull_context);

// Direction 0 playout devices, 1 recording devices, in the bridge's order.
BridgeResult<std::vector<RtcDeviceInfo>> list_devices(const RtcBridgeApi& api, std::uint32_t direction);

BridgeResult<void> bridge_join(const RtcBridgeApi& api, std::uint32_t slot, const std::string& channel,
                               const std::string& token, std::uint32_t local_uid, std::uint32_t remote_uid);

}  // namespace vokari::rtc_desktop
