/*
 * Brings up the bridge library and wraps the calls that need text checked on its way in or out.
 * load_bridge comes first: it validates both paths and the app id, loads the library, compares its
 * ABI number, resolves the entry points and creates the instance. The RtcBridgeApi it returns
 * holds a non-null handle, which list_devices and bridge_join pass back to the library. Failures
 * come back as errors, with the library's own code where it gave one.
 */
#include <array>
#include <cstring>

#include "vokari/core/utf8.hpp"
#include "vokari/platform/dynamic_library.hpp"
#include "vokari/rtc_desktop/bridge_api.hpp"

namespace vokari::rtc_desktop {
namespace {

constexpr std::uint32_t kMaxDevices = 256;
// Counts the terminating NUL, so a device name or id can have at most 255 bytes.
constexpr std::size_t kDeviceBuffer = 256;

// The default of -1 stands for failures where the library returned no code of its own.
Error fail(ErrorCode code, std::int32_t native = -1) { return bridge_failure(code, native); }

// A copy for a C call; none when the text holds a NUL byte.
std::optional<std::string> c_string(const std::string& text) {
    // C code stops at the first NUL, so a text with one inside would arrive cut short and name
    // something else; it is refused instead.
    if (text.find('\0') != std::string::npos) return std::nullopt;
    return text;
}

// The cast is unchecked: Fn must be the exact type of the symbol called name. A missing symbol
// leaves out null and gives false.
template <class Fn>
bool resolve(void* library, const char* name, Fn& out) {
    out = reinterpret_cast<Fn>(platform::library_symbol(library, name));
    return out != nullptr;
}

}  // namespace

// Gives the canonical path as NUL-terminated UTF-16, so size() is one more than the length of the
// path. Relative paths are refused, since their meaning would depend on the current directory.
BridgeResult<std::u16string> bridge_path_wide(const std::filesystem::path& path) {
    if (!platform::is_absolute_path(path)) return Err(fail(ErrorCode::RtcLibraryPath));
    auto canonical = platform::final_path(path);
    if (!canonical) return Err(fail(ErrorCode::RtcLibraryPath));
    std::u16string wide;
    // The conversion to UTF-16 can throw on a name it cannot represent; that becomes an ordinary
    // path error.
    try {
        wide = canonical->u16string();
    } catch (...) {
        return Err(fail(ErrorCode::RtcLibraryPath));
    }
    // Must run before the terminator is appended, or the search would find that terminator.
    if (wide.find(u'\0') != std::u16string::npos) return Err(fail(ErrorCode::RtcLibraryPath));
    wide.push_back(u'\0');
    return wide;
}

// The inputs are checked before the library is loaded, so a bad path or app id runs none of its
// code. pull_context goes to the library as a raw pointer and must outlive the created instance.
BridgeResult<RtcBridgeApi> load_bridge(const std::filesystem::path& bridge_path,
                                       const std::filesystem::path& sdk_path, const std::string& app_id,
                                       VokariRtcPullCallback pull_callback, void* pull_context) {
    auto bridge_wide = bridge_path_wide(bridge_path);
    if (!bridge_wide) return Err(bridge_wide.error());
    auto sdk_wide = bridge_path_wide(sdk_path);
    if (!sdk_wide) return Err(sdk_wide.error());
    auto app = c_string(app_id);
    if (!app) return Err(fail(ErrorCode::RtcString));

    // Loaded from the canonical path; the library stays mapped for the rest of the process.
    auto canonical = platform::final_path(bridge_path);
    void* library = canonical ? platform::load_library(*canonical) : nullptr;
    if (!library) return Err(fail(ErrorCode::RtcBridgeLoad));

    vokari_rtc_desktop_abi_fn abi = nullptr;
    // The ABI number is compared before any other entry point is looked up, because the function
    // types used below hold only for a matching ABI.
    if (!resolve(library, "vokari_rtc_desktop_abi", abi)) return Err(fail(ErrorCode::RtcBridgeSymbol));
    if (abi() != VOKARI_RTC_DESKTOP_ABI) return Err(fail(ErrorCode::RtcBridgeAbi));

    RtcBridgeApi api;
    // The chain stops at the first missing symbol; a partly filled table is not returned.
    const bool resolved = resolve(library, "vokari_rtc_desktop_create", api.create) &&
                          resolve(library, "vokari_rtc_desktop_devices", api.devices) &&
                          resolve(library, "vokari_rtc_desktop_device", api.device) &&
                          resolve(library, "vokari_rtc_desktop_select", api.select) &&
                          resolve(library, "vokari_rtc_desktop_io", api.io) &&
                          resolve(library, "vokari_rtc_desktop_join", api.join) &&
                          resolve(library, "vokari_rtc_desktop_leave", api.leave) &&
                          resolve(library, "vokari_rtc_desktop_renew", api.renew) &&
                          resolve(library, "vokari_rtc_desktop_send", api.send) &&
                          resolve(library, "vokari_rtc_desktop_poll", api.poll) &&
                          resolve(library, "vokari_rtc_desktop_play", api.play) &&
                          resolve(library, "vokari_rtc_desktop_tick", api.tick) &&
                          resolve(library, "vokari_rtc_desktop_status", api.status) &&
                          resolve(library, "vokari_rtc_desktop_destroy", api.destroy);
    if (!resolved) return Err(fail(ErrorCode::RtcBridgeSymbol));

    api.sdk_path = std::move(*sdk_wide);
    api.app_id = std::move(*app);
    api.pull_callback = pull_callback;
    api.pull_context = pull_context;
    void* handle = nullptr;
    const std::int32_t r = api.create(reinterpret_cast<const std::uint16_t*>(api.sdk_path.c_str()),
                                      api.app_id.c_str(), pull_callback, pull_context, &handle);
    if (r != 0) return Err(fail(ErrorCode::RtcCreate, r));
    // A zero result with no handle also counts as failure, so callers need not test the handle
    // after success.
    if (!handle) return Err(fail(ErrorCode::RtcCreate, -1));
    api.handle = handle;
    return api;
}

// Lists all devices of one direction or none: one bad entry fails the whole listing.
BridgeResult<std::vector<RtcDeviceInfo>> list_devices(const RtcBridgeApi& api, std::uint32_t direction) {
    const std::int32_t n = api.devices(api.handle, direction);
    // The cast folds two tests into one: a negative count such as -1 becomes 4294967295 and
    // exceeds the limit, while 0 to 256 pass.
    if (static_cast<std::uint32_t>(n) > kMaxDevices) return Err(fail(ErrorCode::RtcDevices, n));
    std::vector<RtcDeviceInfo> out;
    for (std::int32_t i = 0; i < n; ++i) {
        std::array<char, kDeviceBuffer> name{};
        std::array<char, kDeviceBuffer> id{};
        const std::int32_t r = api.device(api.handle, direction, i, name.data(), kDeviceBuffer, id.data(), kDeviceBuffer);
        if (r != 0) return Err(fail(ErrorCode::RtcDevice, r));
        // strnlen stays inside the buffer even when the library wrote no terminator. A length of
        // 256 means that no NUL was found, so the text may be cut off and is refused.
        const std::size_t name_len = ::strnlen(name.data(), kDeviceBuffer);
        const std::size_t id_len = ::strnlen(id.data(), kDeviceBuffer);
        if (name_len == kDeviceBuffer || id_len == kDeviceBuffer) return Err(fail(ErrorCode::RtcDeviceText));
        std::string name_text(name.data(), name_len);
        std::string id_text(id.data(), id_len);
        if (!utf8::valid(name_text) || !utf8::valid(id_text)) return Err(fail(ErrorCode::RtcDeviceText));
        // The stored index is the one the library used for this direction in this listing.
        out.push_back(RtcDeviceInfo{std::move(name_text), std::move(id_text), static_cast<std::uint32_t>(i)});
    }
    return out;
}

BridgeResult<void> bridge_join(const RtcBridgeApi& api, std::uint32_t slot, const std::string& channel,
                               const std::string& token, std::uint32_t local_uid, std::uint32_t remote_uid) {
    // The copies live until the function returns, so both pointers stay valid throughout the
    // native join call.
    auto channel_copy = c_string(channel);
    if (!channel_copy) return Err(fail(ErrorCode::RtcString));
    auto token_copy = c_string(token);
    if (!token_copy) return Err(fail(ErrorCode::RtcString));
    const std::int32_t r =
        api.join(api.handle, slot, channel_copy->c_str(), token_copy->c_str(), local_uid, remote_uid);
    if (r != 0) return Err(fail(ErrorCode::RtcJoin, r));
    return {};
}

}  // namespace vokari::rtc_desktop
