/*
 * Adds the virtual cable by running the installer that lies beside the program, then polls until
 * the cable's endpoints appear. launch_driver_setup first detects, and stops early when the cable
 * is ready or at fault; otherwise it compares the installer's SHA-256 with the expected one, runs
 * it elevated and reads its exit code. Each polling round stores and publishes the routes before
 * it looks for the endpoints. Failures travel as error codes, which driver_setup_failure_text
 * words for a Windows driver or for a sound server's devices.
 */
#include "cables/driver_setup.hpp"

#include <openssl/evp.h>

#include <array>
#include <future>
#include <memory>
#include <thread>

#include "vokari/cables/cable_names.hpp"
#include "vokari/cables/resolve.hpp"
#include "vokari/platform/launch.hpp"

#include "installer_digest.hpp"

namespace vokari::audio_setup {
namespace {

using Kind = cables::CableState::Kind;
// A cable at fault: what the user is told to do depends on the fault, the words are the cable's.
Error attention(const cables::CableState& cable) {
    using Fault = cables::CableState::Fault;
    // Faults without a code of their own share CableNeedsAttention. The cable's message goes along
    // because the Windows text quotes it.
    switch (cable.fault) {
        case Fault::DuplicateDevices: return Error(ErrorCode::CableDevicesDuplicated, cable.message);
        case Fault::NotStarted: return Error(ErrorCode::CableNotRunning, cable.message);
        case Fault::AmbiguousEndpoints: return Error(ErrorCode::CableEndpointsAmbiguous, cable.message);
        default: return Error(ErrorCode::CableNeedsAttention, cable.message);
    }
}

// Lowercase hex digest of the whole file, or nothing when it can't be read or hashed; the caller
// treats nothing as a mismatch.
std::optional<std::string> file_sha256(const std::filesystem::path& path) {
    auto bytes = platform::read_file(path);
    if (!bytes) return std::nullopt;
    std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
    unsigned int len = 0;
    if (EVP_Digest(bytes->data(), bytes->size(), md.data(), &len, EVP_sha256(), nullptr) != 1) return std::nullopt;
    static const char* kHex = "0123456789abcdef";
    std::string out;
    // The buffer has room for the longest digest, so the loop stops at the length EVP_Digest
    // reported: 32 bytes for SHA-256, hence 64 characters. The high half comes first, so 0xA7
    // becomes "a7".
    for (unsigned int i = 0; i < len; ++i) {
        out += kHex[md[i] >> 4];
        out += kHex[md[i] & 0xF];
    }
    return out;
}

// Ignores the case of A to F, so "3F" equals "3f". Different lengths never match, which also keeps
// the index within both strings.
bool same_hex(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The shared record, under its lock: a private copy saved from here would overwrite whatever the
// window saved in the meantime. Handed to the writer under the lock, awaited after it, then published.
Result<void, Error> store_routes(const SharedSettings& settings, const cables::CableDetection& detection,
                                 const QueuedSettingsSave& save) {
    // Shared because std::function needs a copyable callback and a promise can only be moved; the
    // callback's copy also keeps the promise alive until the writer answers.
    auto written = std::make_shared<std::promise<SaveStatus>>();
    auto outcome = written->get_future();
    cables::CableRoutes routes;
    {
        auto guard = lock_settings(settings);
        const bool changed = update_audio_routes(*guard, detection);
        // Computed while the lock is still held: the guard may be given away just below, and the
        // settings can't be read after that.
        routes = routes_to_publish(*guard, detection);
        if (changed) {
            // Moving the guard passes the lock on, so the wait below happens without it. With a
            // queued save the outcome arrives on the UI thread; this function must therefore run
            // on another thread, or it would wait for a callback that can't run.
            queue_locked_settings_save(std::move(guard), save,
                                       [written](const SaveStatus& saved) { written->set_value(saved); });
        } else {
            // Nothing to write: the promise is fulfilled here, as the wait below would otherwise
            // never end.
            written->set_value(SaveStatus{});
        }
    }
    // A failed save returns before publishing, so the registry doesn't get routes the file lacks.
    if (auto saved = outcome.get(); !saved) return Err(std::move(saved).error());
    return publish_audio_routes(std::move(routes));
}

}  // namespace

std::filesystem::path driver_installer_name() {
#ifdef _WIN32
    return "vokari-driver-setup.exe";
#else
    return "vokari-driver-setup";
#endif
}

std::string built_installer_sha256() { return VOKARI_BUILT_INSTALLER_SHA256; }

std::string driver_setup_failure_text(const Error& failure, bool sound_server) {
    using C = ErrorCode;
    // An error without a number shows as 0 in the texts that quote the code.
    const std::string code = std::to_string(failure.number.value_or(0));
    // Off Windows the cables are the sound server's modules: no driver, no administrator prompt,
    // no restart of the computer.
    switch (failure.code) {
        case C::CableRegisteredNotReady:
            return sound_server ? "VB-CABLE 已在声音服务中，但端点尚未就绪，请重新检测或重启声音服务；不会重复添加"
                                : "VB-CABLE 已注册但端点尚未就绪，请重新检测或重启 Windows；不会重复安装";
        case C::CableNeedsAttention:
        case C::CableDevicesDuplicated:
        case C::CableNotRunning:
        case C::CableEndpointsAmbiguous:
            // Windows has one text for all four codes, built around the cable's message. On a
            // sound server each of the three specific faults has its own advice, and only the
            // general one quotes the message.
            if (!sound_server) return "VB-CABLE 异常：" + failure.message + "；请在设备管理器检查，不会覆盖现有驱动";
            switch (failure.code) {
                case C::CableDevicesDuplicated:
                    return "VB-CABLE 异常：声音服务中加载了多个 VB-CABLE 设备；请用 pactl list modules 卸载多余的模块，不会覆盖现有设备";
                case C::CableNotRunning:
                    return "VB-CABLE 异常：VB-CABLE 设备在声音服务中没有运行；请重启声音服务（或注销后重新登录），不会覆盖现有设备";
                case C::CableEndpointsAmbiguous:
                    return "VB-CABLE 异常：声音服务中有多个匹配的 VB-CABLE 端点；请用 pactl list sinks 检查并移除多余的端点，不会覆盖现有设备";
                default:
                    return "VB-CABLE 异常：" + failure.message + "；请用 pactl list modules 检查声音服务的模块，不会覆盖现有设备";
            }
        case C::ProgramFolderMissing: return "缺少应用目录";
        case C::DriverInstallerMissing:
            return sound_server ? "当前开发目录没有虚拟设备安装组件（vokari-driver-setup），请使用完整 Vokari 安装包"
                                : "当前开发目录没有驱动安装组件，请使用完整 Vokari 安装包";
        case C::DriverInstallerAltered:
            return sound_server ? "虚拟设备安装组件校验失败，请重新安装 Vokari" : "驱动安装组件校验失败，请重新安装 Vokari";
        case C::DriverInstallerUntracked: return sound_server ? "无法跟踪虚拟设备安装进程" : "无法跟踪驱动安装进程";
        case C::DriverInstallerTimedOut:
            return sound_server ? "虚拟设备安装程序长时间未结束，已停止等待；请稍后重新检测"
                                : "驱动安装程序长时间未结束，已停止等待；请稍后重新检测";
        case C::DriverInstallerNotStarted:
            return sound_server ? "虚拟设备安装程序无法启动（" + code + "）" : "安装未获授权或无法启动（" + code + "）";
        case C::DriverInstallerFailed:
        case C::DriverInstallerRefused:
            if (!sound_server) return "驱动安装失败（" + code + "），请查看系统提示";
            // A server that answered with a refusal runs: asking whether it runs would not help.
            return failure.code == C::DriverInstallerRefused
                       ? "声音服务拒绝加入虚拟设备（" + code +
                             "）：它正在运行，但不允许加载模块。请在声音服务的设置中允许加载模块（PulseAudio："
                             "allow-module-loading = yes），重启声音服务后重试"
                       : "虚拟设备未能加入声音服务（" + code + "），请确认声音服务（PulseAudio）正在运行后重试";
        case C::DriverEndpointsMissing:
            return sound_server ? "虚拟设备已加入声音服务，但端点尚未就绪；请重新检测，或重启声音服务后打开 Vokari"
                                : "驱动已安装，但端点尚未就绪；请重启 Windows 后打开 Vokari";
        default: break;
    }
    // A detection's, an endpoint list's or a save's failure, or one that kept the installation
    // from running: its own words.
    return failure.message;
}

std::string driver_restart_notice(bool sound_server) {
    return sound_server ? "虚拟设备已加入声音服务；请重启声音服务（或注销后重新登录）后打开 Vokari"
                        : "驱动已安装；请保存工作并重启 Windows 后打开 Vokari";
}

std::string driver_install_progress(bool sound_server) {
    return sound_server ? "正在向声音服务加入虚拟声卡" : "正在安装虚拟声卡；系统音频将短暂中断";
}

Result<DriverSetupOutcome> launch_driver_setup(const SharedSettings& settings,
                                                            const DriverSetupOptions& options) {
    auto detection = options.detect();
    if (!detection) return Err(std::move(detection).error());
    switch (detection->vbcable.kind) {
        case Kind::Ready: return DriverSetupOutcome::NothingToDo;
        // On a sound server a cable that isn't ready still goes on to the installer; elsewhere it
        // counts as registered and is not installed again.
        case Kind::NotReady:
            if (options.sound_server) break;
            return Err(Error(ErrorCode::CableRegisteredNotReady));
        case Kind::RestartRequired:
            return Err(Error(ErrorCode::CableRegisteredNotReady));
        case Kind::NeedsAttention:
            return Err(attention(detection->vbcable));
        case Kind::NotInstalled: break;
    }

    std::filesystem::path dir = options.program_dir;
    if (dir.empty()) {
        auto exe = platform::current_executable();
        if (!exe) return Err(std::move(exe).error());
        if (!exe->has_parent_path()) return Err(Error(ErrorCode::ProgramFolderMissing));
        dir = exe->parent_path();
    }
    const std::filesystem::path installer = dir / driver_installer_name();
    std::error_code ec;
    // The error_code overload doesn't throw: a path that can't be examined is reported as a
    // missing installer.
    if (!std::filesystem::is_regular_file(installer, ec)) {
        return Err(Error(ErrorCode::DriverInstallerMissing));
    }
    // Only the installer this build shipped runs with administrator rights.
    auto digest = file_sha256(installer);
    // An empty expected digest refuses every installer instead of skipping the comparison. The
    // order matters too: the digest is dereferenced only after it is known to exist.
    if (options.installer_sha256.empty() || !digest || !same_hex(*digest, options.installer_sha256)) {
        return Err(Error(ErrorCode::DriverInstallerAltered));
    }

    auto code = platform::run_elevated_and_wait(installer, options.installer_wait);
    if (!code) {
        if (code.error().code == ErrorCode::ElevatedLaunchNoProcess) {
            return Err(Error(ErrorCode::DriverInstallerUntracked));
        }
        if (code.error().code == ErrorCode::ElevatedLaunchTimedOut) {
            return Err(Error(ErrorCode::DriverInstallerTimedOut));
        }
        // Other launch failures keep the system's number for the text, or 0 when there is none.
        return Err(Error(ErrorCode::DriverInstallerNotStarted, code.error().number.value_or(0), {}));
    }
    // The restart and refusal codes are tested before the general non-zero case, which would
    // otherwise report both as a failed installation. A required restart returns without polling
    // and leaves the stored routes alone.
    if (*code == cables::kDriverSetupRestartExitCode) return DriverSetupOutcome::RestartRequired;
    if (*code == cables::kDriverSetupRefusedExitCode) return Err(Error(ErrorCode::DriverInstallerRefused, *code, {}));
    if (*code != 0) return Err(Error(ErrorCode::DriverInstallerFailed, *code, {}));

    // Counted from the installer's end, so its own running time doesn't use up the wait for the
    // endpoints.
    const auto deadline = std::chrono::steady_clock::now() + options.endpoint_wait;
    for (;;) {
        // Checked only between rounds, so a round begun in time is finished even if it runs over.
        // A wait of zero fails here without a single detection.
        if (std::chrono::steady_clock::now() >= deadline) {
            return Err(Error(ErrorCode::DriverEndpointsMissing));
        }
        auto fresh = options.detect();
        if (!fresh) return Err(std::move(fresh).error());
        if (auto stored = store_routes(settings, *fresh, options.save); !stored) return Err(std::move(stored).error());
        auto endpoints = options.list_endpoints();
        if (!endpoints) return Err(std::move(endpoints).error());
        auto routes = cables::vbcable_routes_by_name(*endpoints);
        if (!routes) return Err(std::move(routes).error());
        // An empty result means the endpoints aren't there yet and leads to another round, whereas
        // an error above ends the wait at once.
        if (routes->has_value()) return DriverSetupOutcome::Installed;
        std::this_thread::sleep_for(options.poll_interval);
    }
}

}  // namespace vokari::audio_setup
