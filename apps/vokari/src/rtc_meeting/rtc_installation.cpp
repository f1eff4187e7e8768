/*
 * Turns the installation file into the process's one stored Installation and hands out RTC owners
 * according to it. load_rtc_installation finds the file, checks its size and has
 * parse_installation judge the text; in SDK-device mode it also starts the shared owner and
 * registers it before the installation is stored. The later calls work from a copy of the stored
 * value taken under its mutex, so they give an error or nothing until a load has succeeded. The
 * meeting-transport flag is kept apart as an atomic and is read without that mutex.
 */
#include "rtc_meeting/rtc_installation.hpp"

#include "rtc_meeting/rtc_meeting.hpp"

#include <array>
#include <mutex>

#include "vokari/core/log.hpp"
#include "vokari/core/strict_json.hpp"
#include "vokari/platform/fs.hpp"
#include "vokari/rtc_desktop/owner.hpp"
#include "vokari/rtc_desktop/rtc_audio_engine.hpp"

namespace vokari::startup {
namespace {

constexpr std::uint64_t kMaxFileSize = 8192;
// The order matters: a key's place here is its index in the parser's values and its position in
// the array form of the file. The first three are required strings, the next two optional booleans
// and the last must be absent or null, so a reordering has to change the parser's index checks
// too.
constexpr std::array<std::string_view, 6> kKeys{"app_id",           "bridge_library",    "sdk_library",
                                                "meeting_transport", "sdk_audio_devices", "server_url"};

std::atomic<bool> g_meeting_transport{false};
std::mutex g_slot_mutex;
// Guarded by g_slot_mutex and filled at most once: a load that finds it filled ends with
// RtcAlreadyConfigured.
std::optional<Installation> g_slot;

// Exactly 32 hexadecimal digits in either case; 31 digits, or 32 characters with a dash among
// them, are refused.
bool hex_app_id(std::string_view id) {
    if (id.size() != 32) return false;
    for (char c : id) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

// Relative library paths may only name plain folders and files below the base folder.
Result<std::filesystem::path, Error> resolve_library(const std::string& text, const std::filesystem::path& base,
                                                     bool must_exist) {
    const std::filesystem::path path(text);
    std::filesystem::path resolved;
    if (path.is_absolute()) {
        resolved = path;
    } else {
        // On Windows "C:x" and "\x" are not absolute, yet each has a root part that would replace
        // part of the base folder when joined. Such paths are refused here along with an empty
        // text.
        if (text.empty() || path.has_root_name() || path.has_root_directory()) {
            return Err(Error(ErrorCode::RtcInstallationLibraryPath));
        }
        // The first component is checked as written: "./x" is refused, "a/./b" passes.
        if (text.rfind("./", 0) == 0 || text == "." || text.rfind(".\\", 0) == 0) {
            return Err(Error(ErrorCode::RtcInstallationLibraryPath));
        }
        // A ".." is refused wherever it stands, so "a/../b" fails although it would end up below
        // the base folder.
        for (const auto& part : path) {
            if (part == "..") return Err(Error(ErrorCode::RtcInstallationLibraryPath));
        }
        resolved = base / path;
    }
    // When the caller asks for no check, a path to a missing file is returned as it is.
    if (must_exist) {
        auto info = platform::file_info(resolved);
        if (!info || info->is_directory) return Err(Error(ErrorCode::RtcInstallationLibraryMissing));
    }
    return resolved;
}

}  // namespace

// The shape is judged first, then the server, the app id, the base folder and the libraries, so a
// file with several mistakes reports the earliest of these. With ["<32 digits>", "b.dll", "s.dll"]
// the last three values stay null: meeting transport is off, SDK devices are on, and both
// libraries must therefore exist.
Result<Installation, Error> parse_installation(std::string_view text, const std::filesystem::path& base) {
    const Error format(ErrorCode::RtcInstallationFormat);
    auto parsed = json::parse_strict(text);
    if (!parsed) return Err(format);
    const json::Json& doc = *parsed;

    // Gathered by key; the array form gives the same values by position.
    std::array<const json::Json*, kKeys.size()> values{};
    if (doc.is_object()) {
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            // The index starts one past the last key; if no name matches it keeps that value, and
            // the unknown key makes the whole file a format error.
            std::size_t index = kKeys.size();
            for (std::size_t i = 0; i < kKeys.size(); ++i) {
                if (kKeys[i] == it.key()) index = i;
            }
            if (index == kKeys.size()) return Err(format);
            values[index] = &it.value();
        }
    } else if (doc.is_array()) {
        if (doc.size() > kKeys.size()) return Err(format);
        for (std::size_t i = 0; i < doc.size(); ++i) values[i] = &doc[i];
    } else {
        return Err(format);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (!values[i] || !values[i]->is_string()) return Err(format);
    }
    for (std::size_t i = 3; i < 5; ++i) {
        if (values[i] && !values[i]->is_boolean()) return Err(format);
    }
    // A string passes this type check only to be refused below with RtcInstallationServer, which
    // tells a server entry apart from a malformed file.
    if (values[5] && !values[5]->is_null() && !values[5]->is_string()) return Err(format);

    Installation inst;
    inst.app_id = values[0]->get<std::string>();
    inst.meeting_transport = values[3] ? values[3]->get<bool>() : false;
    inst.sdk_audio_devices = values[4] ? values[4]->get<bool>() : true;
    if (values[5] && !values[5]->is_null()) return Err(Error(ErrorCode::RtcInstallationServer));
    if (!hex_app_id(inst.app_id)) return Err(Error(ErrorCode::RtcInstallationAppId));
    if (base.empty()) return Err(Error(ErrorCode::RtcInstallationPath));
    // With both modes off the libraries are not looked for, so a file that only switches RTC off
    // loads on a machine without them.
    const bool check = inst.meeting_transport || inst.sdk_audio_devices;
    auto bridge = resolve_library(values[1]->get<std::string>(), base, check);
    if (!bridge) return Err(bridge.error());
    auto sdk = resolve_library(values[2]->get<std::string>(), base, check);
    if (!sdk) return Err(sdk.error());
    inst.bridge_library = *bridge;
    inst.sdk_library = *sdk;
    return inst;
}

Result<bool, Error> load_rtc_installation(const SdkDeviceHandOver& hand_over) {
    auto exe = platform::executable_path();
    if (!exe) return Err(Error(ErrorCode::RtcExecutablePath));
    std::filesystem::path file;
    std::optional<std::filesystem::path> configured;
#ifdef VOKARI_DEV_RTC_CONFIG
    // Development builds only: in a release build the environment must not choose which native
    // library the program loads.
    configured = platform::env_path("VOKARI_RTC_DESKTOP_CONFIG");
#endif
    if (configured) {
        file = *configured;
        if (!file.is_absolute()) return Err(Error(ErrorCode::RtcInstallationPath));
    } else {
        if (!exe->has_parent_path()) return Err(Error(ErrorCode::RtcExecutablePath));
        file = exe->parent_path() / "rtc-desktop.json";
        auto info = platform::file_info(file);
        if (!info) {
            // Only a missing file beside the program means that RTC is not installed. Any other
            // trouble in looking it up is an error, and so is a configured path that leads to no
            // file.
            if (platform::is_not_found(info.error())) return false;
            return Err(Error(ErrorCode::RtcInstallationRead));
        }
    }
    if (!file.is_absolute()) return Err(Error(ErrorCode::RtcInstallationPath));
    auto info = platform::file_info(file);
    if (!info || info->is_directory) return Err(Error(ErrorCode::RtcInstallationRead));
    if (info->size > kMaxFileSize) return Err(Error(ErrorCode::RtcInstallationSize));
    auto text = platform::read_file(file);
    if (!text) return Err(Error(ErrorCode::RtcInstallationRead));
    // Checked again on the bytes actually read, because the file can grow between the size query
    // and the read.
    if (text->size() > kMaxFileSize) return Err(Error(ErrorCode::RtcInstallationSize));
    if (!file.has_parent_path()) return Err(Error(ErrorCode::RtcInstallationPath));
    auto inst = parse_installation(*text, file.parent_path());
    if (!inst) return Err(inst.error());
    // SDK-device mode: the shared owner starts now and becomes the process's RTC audio engine.
    if (inst->sdk_audio_devices) {
        auto owner = rtc_desktop::RtcOwner::start(inst->bridge_library, inst->sdk_library, inst->app_id);
        if (!owner) return Err(owner.error());
        // This must come before the next line, which moves the owner away. The step it returns is
        // kept and run only after the registration has succeeded.
        const std::function<Status()> take_over = hand_over ? hand_over(*owner) : std::function<Status()>{};
        auto registered = rtc_desktop::init_rtc_audio(std::move(*owner));
        if (!registered) return Err(registered.error());
        // The microphone, the listen output and the venue then open on the SDK's own devices.
        if (take_over) {
            if (auto handed = take_over(); !handed) return Err(Error(ErrorCode::RtcAudioHandOver, handed.error().message));
        }
    }

    log::err(std::string("VOKARI_RTC_INSTALLATION meeting_transport=") + (inst->meeting_transport ? "true" : "false") +
             " sdk_audio_devices=" + (inst->sdk_audio_devices ? "true" : "false") + " server_url=official_default");
    g_meeting_transport.store(inst->meeting_transport);
    const bool flag = inst->meeting_transport || inst->sdk_audio_devices;
    std::lock_guard lock(g_slot_mutex);
    if (g_slot) return Err(Error(ErrorCode::RtcAlreadyConfigured));
    g_slot = std::move(*inst);
    return flag;
}

bool meeting_transport_flag() { return g_meeting_transport.load(); }

Result<rtc_desktop::RtcOwner, Error> rtc_owner_for_installation() {
    // Works on a copy, so the slot's mutex is not held while an owner is started or rebuilt.
    auto inst = stored_installation();
    if (!inst) return Err(Error(ErrorCode::RtcNotConfigured));
    if (inst->sdk_audio_devices) {
        auto owner = rtc_desktop::rebuild_rtc_audio_if_idle();
        if (!owner) return Err(Error(ErrorCode::RtcAudioNotConfigured));
        return std::move(*owner);
    }
    return rtc_desktop::RtcOwner::start(inst->bridge_library, inst->sdk_library, inst->app_id);
}

std::optional<Installation> stored_installation() {
    std::lock_guard lock(g_slot_mutex);
    return g_slot;
}

std::shared_ptr<const account::rtc::RtcInstallationAccess> rtc_meeting_access(bool rtc_installed) {
    auto installation = stored_installation();
    if (!rtc_installed || !installation) return nullptr;
    auto access = std::make_shared<account::rtc::RtcInstallationAccess>();
    // The owner is obtained at each call rather than now, so every new meeting gets one that fits
    // the state of the audio engine at that moment. The app id below is copied once.
    access->owner = [] { return rtc_owner_for_installation(); };
    access->app_id = installation->app_id;
    return access;
}

}  // namespace vokari::startup
