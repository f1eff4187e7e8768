#include "cables/driver_setup.hpp"

#include <openssl/evp.h>

#include <array>
#include <thread>

#include "cables/audio_setup.hpp"
#include "vokari/cables/cable_names.hpp"
#include "vokari/cables/resolve.hpp"
#include "vokari/platform/launch.hpp"

#include "installer_digest.hpp"

namespace vokari::audio_setup {
namespace {

using Kind = cables::CableState::Kind;

std::optional<std::string> file_sha256(const std::filesystem::path& path) {
    auto bytes = platform::read_file(path);
    if (!bytes) return std::nullopt;
    std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
    unsigned int len = 0;
    if (EVP_Digest(bytes->data(), bytes->size(), md.data(), &len, EVP_sha256(), nullptr) != 1) return std::nullopt;
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += kHex[md[i] >> 4];
        out += kHex[md[i] & 0xF];
    }
    return out;
}

bool same_hex(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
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

Result<DriverSetupOutcome, std::string> launch_driver_setup(const SharedSettings& settings,
                                                            const DriverSetupOptions& options) {
    auto detection = options.detect();
    if (!detection) return Err(detection.error().message);
    switch (detection->vbcable.kind) {
        case Kind::Ready: return DriverSetupOutcome::NothingToDo;
        case Kind::NotReady:
        case Kind::RestartRequired:
            return Err(std::string("VB-CABLE 已注册但端点尚未就绪，请重新检测或重启 Windows；不会重复安装"));
        case Kind::NeedsAttention:
            return Err("VB-CABLE 异常：" + detection->vbcable.message + "；请在设备管理器检查，不会覆盖现有驱动");
        case Kind::NotInstalled: break;
    }

    std::filesystem::path dir = options.program_dir;
    if (dir.empty()) {
        auto exe = platform::current_executable();
        if (!exe) return Err(exe.error().text());
        if (!exe->has_parent_path()) return Err(std::string("缺少应用目录"));
        dir = exe->parent_path();
    }
    const std::filesystem::path installer = dir / driver_installer_name();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(installer, ec)) {
        return Err(std::string("当前开发目录没有驱动安装组件，请使用完整 Vokari 安装包"));
    }
    // Only the installer this build shipped runs with administrator rights.
    auto digest = file_sha256(installer);
    if (options.installer_sha256.empty() || !digest || !same_hex(*digest, options.installer_sha256)) {
        return Err(std::string("驱动安装组件校验失败，请重新安装 Vokari"));
    }

    auto code = platform::run_elevated_and_wait(installer, options.installer_wait);
    if (!code) {
        if (code.error().kind == platform::ElevatedLaunchFailure::Kind::NoProcess) {
            return Err(std::string("无法跟踪驱动安装进程"));
        }
        if (code.error().kind == platform::ElevatedLaunchFailure::Kind::TimedOut) {
            return Err(std::string("驱动安装程序长时间未结束，已停止等待；请稍后重新检测"));
        }
        return Err("安装未获授权或无法启动（" + std::to_string(code.error().code) + "）");
    }
    if (*code == cables::kDriverSetupRestartExitCode) return DriverSetupOutcome::RestartRequired;
    if (*code != 0) return Err("驱动安装失败（" + std::to_string(*code) + "），请查看系统提示");

    const auto deadline = std::chrono::steady_clock::now() + options.endpoint_wait;
    for (;;) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return Err(std::string("驱动已安装，但端点尚未就绪；请重启 Windows 后打开 Vokari"));
        }
        auto fresh = options.detect();
        if (!fresh) return Err(fresh.error().message);
        {
            // The shared record, under its lock: a private copy saved from here would overwrite
            // whatever the window saved in the meantime.
            auto guard = lock_settings(settings);
            auto applied = apply_audio_routes(*guard, *fresh);
            if (!applied) return Err(applied.error());
        }
        auto endpoints = options.list_endpoints();
        if (!endpoints) return Err(endpoints.error().message);
        auto routes = cables::vbcable_routes_by_name(*endpoints);
        if (!routes) return Err(routes.error().message);
        if (routes->has_value()) return DriverSetupOutcome::Installed;
        std::this_thread::sleep_for(options.poll_interval);
    }
}

}  // namespace vokari::audio_setup
