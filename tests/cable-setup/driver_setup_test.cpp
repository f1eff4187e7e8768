#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cables/driver_setup.hpp"

namespace vokari::audio_setup {
namespace {

namespace fs = std::filesystem;
using cables::CableDetection;
using cables::CableState;
using Kind = CableState::Kind;

std::string sha256_hex(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr);
    std::string out;
    char buf[3];
    for (unsigned i = 0; i < len; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", md[i]);
        out += buf;
    }
    return out;
}

CableDetection with_vbcable(CableState state) {
    CableDetection d;
    d.vbcable = std::move(state);
    d.hifi = CableState::of(Kind::NotInstalled);
    return d;
}

// A program folder holding a copy of the fake installer, and a data folder for the settings.
class DriverSetup : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("vokari-driver-setup-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "app");
        ::setenv("APPDATA", (root / "data").c_str(), 1);
        fs::copy_file(VOKARI_FAKE_INSTALLER, root / "app" / driver_installer_name());
        ::setenv("VOKARI_FAKE_INSTALLER_MARK", (root / "ran").c_str(), 1);
        options.program_dir = root / "app";
        options.installer_sha256 = sha256_hex(root / "app" / driver_installer_name());
        options.detect = [] { return Result<CableDetection, Error>(with_vbcable(CableState::of(Kind::NotInstalled))); };
        options.endpoint_wait = std::chrono::seconds(30);
        options.poll_interval = std::chrono::milliseconds(10);
    }
    void TearDown() override {
        ::unsetenv("VOKARI_FAKE_INSTALLER_EXIT");
        ::unsetenv("VOKARI_FAKE_INSTALLER_HANG");
        fs::remove_all(root);
    }
    int runs() const {
        std::ifstream in(root / "ran");
        int n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    }
    void exit_with(int code) { ::setenv("VOKARI_FAKE_INSTALLER_EXIT", std::to_string(code).c_str(), 1); }

    fs::path root;
    DriverSetupOptions options;
    SharedSettings settings = make_shared_settings(Settings{});
};

TEST_F(DriverSetup, StatesThatNeedNoInstallation) {
    struct Case {
        CableState state;
        std::optional<std::string> error;
    };
    const std::vector<Case> cases{
        {CableState::of(Kind::Ready), std::nullopt},
        {CableState::of(Kind::NotReady), "VB-CABLE 已注册但端点尚未就绪，请重新检测或重启 Windows；不会重复安装"},
        {CableState::of(Kind::RestartRequired), "VB-CABLE 已注册但端点尚未就绪，请重新检测或重启 Windows；不会重复安装"},
        {CableState::attention("Duplicate driver devices; check Device Manager"),
         "VB-CABLE 异常：Duplicate driver devices; check Device Manager；请在设备管理器检查，不会覆盖现有驱动"},
    };
    for (const auto& c : cases) {
        options.detect = [&] { return Result<CableDetection, Error>(with_vbcable(c.state)); };
        auto r = launch_driver_setup(settings, options);
        if (c.error) {
            ASSERT_FALSE(r.has_value());
            EXPECT_EQ(r.error(), *c.error);
        } else {
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(*r, DriverSetupOutcome::NothingToDo);
        }
    }
    EXPECT_EQ(runs(), 0);
}

TEST_F(DriverSetup, InstallerMissingOrNotTheShippedOne) {
    options.program_dir = root / "elsewhere";
    auto missing = launch_driver_setup(settings, options);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "当前开发目录没有驱动安装组件，请使用完整 Vokari 安装包");

    options.program_dir = root / "app";
    { std::ofstream(root / "app" / driver_installer_name(), std::ios::app) << "tampered"; }
    auto tampered = launch_driver_setup(settings, options);
    ASSERT_FALSE(tampered.has_value());
    EXPECT_EQ(tampered.error(), "驱动安装组件校验失败，请重新安装 Vokari");

    options.installer_sha256.clear();
    EXPECT_FALSE(launch_driver_setup(settings, options).has_value());
    EXPECT_EQ(runs(), 0);
}

TEST_F(DriverSetup, ExitCodes) {
    exit_with(3010);
    auto restart = launch_driver_setup(settings, options);
    ASSERT_TRUE(restart.has_value()) << restart.error();
    EXPECT_EQ(*restart, DriverSetupOutcome::RestartRequired);

    exit_with(5);
    auto failed = launch_driver_setup(settings, options);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "驱动安装失败（5），请查看系统提示");
    EXPECT_EQ(runs(), 2);
}

TEST_F(DriverSetup, AnInstallerThatNeverEndsIsWaitedForABoundedTime) {
    ::setenv("VOKARI_FAKE_INSTALLER_HANG", "1", 1);
    options.installer_wait = std::chrono::milliseconds(100);
    auto r = launch_driver_setup(settings, options);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "驱动安装程序长时间未结束，已停止等待；请稍后重新检测");
    EXPECT_EQ(runs(), 1);
}

TEST_F(DriverSetup, EndpointsThatNeverAppear) {
    exit_with(0);
    options.endpoint_wait = std::chrono::milliseconds(50);
    options.list_endpoints = [] { return Result<std::vector<audio::AudioDevice>, Error>(std::vector<audio::AudioDevice>{}); };
    auto r = launch_driver_setup(settings, options);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "驱动已安装，但端点尚未就绪；请重启 Windows 后打开 Vokari");
}

TEST_F(DriverSetup, InstalledCableIsStoredInTheSharedSettings) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "no test sound server";
    exit_with(0);
    // Before the installation VB-CABLE is missing; afterwards the stand-in cables are found.
    int calls = 0;
    options.detect = [&]() -> Result<CableDetection, Error> {
        if (calls++ == 0) return with_vbcable(CableState::of(Kind::NotInstalled));
        return cables::detect_virtual_cables();
    };
    {
        auto guard = settings->lock();
        guard->provider = "openai";  // a change the window made in the meantime, unsaved
    }
    auto r = launch_driver_setup(settings, options);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(*r, DriverSetupOutcome::Installed);
    EXPECT_EQ(runs(), 1);
    auto guard = settings->lock();
    EXPECT_EQ(guard->windows_audio.speak_render_id, "vb_cable_input");
    EXPECT_EQ(guard->windows_audio.speak_capture_id, "vb_cable_output");
    // The file holds the shared record, not a stale copy from disk.
    const Settings on_disk = settings::load_settings();
    EXPECT_EQ(on_disk.provider, "openai");
    EXPECT_EQ(on_disk.windows_audio, guard->windows_audio);
    ASSERT_TRUE(cables::publish_routes({}).has_value());
}

}  // namespace
}  // namespace vokari::audio_setup
