/*
 * Runs launch_driver_setup() against a fake installer program and scripted detections, then checks
 * the result, the number of installer runs and the settings left behind. The fixture gives each
 * test its own folder and default options; a test changes an option or an environment variable,
 * launches, and compares the typed error or outcome. The fake installer is steered through the
 * process environment and reports back through a mark file, which runs() counts. Two tests detect
 * real cables and need a sound server, and one table test checks the failure texts without
 * launching anything.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <mutex>
#include <optional>
#include <vector>

#include "cables/driver_setup.hpp"
#include "settings/settings_writer.hpp"
#include "vokari/runtime_text/runtime_text.hpp"

namespace vokari::audio_setup {
namespace {

namespace fs = std::filesystem;
using cables::CableDetection;
using cables::CableState;
using Kind = CableState::Kind;
using C = ErrorCode;

// Hashes the whole file and gives the digest as uppercase hex, two digits a byte, so SHA-256
// yields 64 characters. A file that can't be opened reads as no bytes and gives the digest of
// empty input, not an error, so the path must exist for the result to mean anything.
std::string sha256_hex(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. Stream buffer iterators read raw bytes and skip no whitespace.
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr);
    std::string out;
    // Two hex digits and the terminating zero: byte 10 prints as "0A", the leading zero kept by
    // %02X.
    char buf[3];
    for (unsigned i = 0; i < len; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", md[i]);
        out += buf;
    }
    return out;
}

// Hi-Fi Cable is held at NotInstalled, so a test's result depends on the VB-CABLE state alone.
CableDetection with_vbcable(CableState state) {
    CableDetection d;
    d.vbcable = std::move(state);
    d.hifi = CableState::of(Kind::NotInstalled);
    return d;
}

// A program folder holding a copy of the fake installer, and a data folder for the settings.
class DriverSetup : public ::testing::Test {
protected:
    // Order matters here: the folder has to exist before the installer is copied, and the copy has
    // to exist before it is hashed.
    void SetUp() override {
        // The process id keeps parallel test processes apart, and the test name keeps tests within
        // one process apart.
        root = fs::temp_directory_path() / ("vokari-driver-setup-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so a folder left by an aborted run is cleared first;
        // an old mark file in it would add to the count in runs().
        fs::remove_all(root);
        fs::create_directories(root / "app");
        ::setenv("APPDATA", (root / "data").c_str(), 1);
        // Tests append to this file and take away its execute permission, so they work on a copy
        // and leave the built installer as it is.
        fs::copy_file(VOKARI_FAKE_INSTALLER, root / "app" / driver_installer_name());
        ::setenv("VOKARI_FAKE_INSTALLER_MARK", (root / "ran").c_str(), 1);
        options.program_dir = root / "app";
        // The expected digest is fixed here, from the unmodified copy. A later change to the file
        // no longer matches it, which is what the altered-installer test relies on.
        options.installer_sha256 = sha256_hex(root / "app" / driver_installer_name());
        // By default every detection reports VB-CABLE as not installed, even after an installer
        // run. A test can therefore launch several times and reach the installer each time, as
        // ExitCodes does.
        options.detect = [] { return Result<CableDetection, Error>(with_vbcable(CableState::of(Kind::NotInstalled))); };
        // An upper bound, generous for tests in which the endpoints do turn up; the test where
        // they never appear shortens it.
        options.endpoint_wait = std::chrono::seconds(30);
        options.poll_interval = std::chrono::milliseconds(10);
    }
    // The environment belongs to the process, not to the fixture, so a leftover exit code or hang
    // flag would steer the installer of the next test. The other two variables are simply
    // overwritten by the next SetUp().
    void TearDown() override {
        ::unsetenv("VOKARI_FAKE_INSTALLER_EXIT");
        ::unsetenv("VOKARI_FAKE_INSTALLER_HANG");
        fs::remove_all(root);
    }
    // The fake installer appends one line for each run, so the line count is the number of runs.
    // Without a mark file the stream fails at once and the result is 0, meaning the installer was
    // never started.
    int runs() const {
        std::ifstream in(root / "ran");
        int n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    }
    // Holds for every later launch in the test until it is called again or TearDown() removes the
    // variable.
    void exit_with(int code) { ::setenv("VOKARI_FAKE_INSTALLER_EXIT", std::to_string(code).c_str(), 1); }

    fs::path root;
    // GoogleTest builds a new fixture object for each test, so changes to these options don't
    // carry over to the next one.
    DriverSetupOptions options;
    SharedSettings settings = make_shared_settings(Settings{});
};

TEST_F(DriverSetup, StatesThatNeedNoInstallation) {
    // An empty error means the launch is expected to succeed with NothingToDo; otherwise the whole
    // error has to match, detail text included. An attention state without a fault gives the
    // general CableNeedsAttention, while the NotStarted fault gives the more specific
    // CableNotRunning.
    struct Case {
        CableState state;
        std::optional<Error> error;
    };
    const std::vector<Case> cases{
        {CableState::of(Kind::Ready), std::nullopt},
        {CableState::of(Kind::NotReady), Error(C::CableRegisteredNotReady)},
        {CableState::of(Kind::RestartRequired), Error(C::CableRegisteredNotReady)},
        {CableState::attention("Duplicate driver devices"), Error(C::CableNeedsAttention, "Duplicate driver devices")},
        {CableState::attention("Driver is not started", CableState::Fault::NotStarted),
         Error(C::CableNotRunning, "Driver is not started")},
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
    // Checked once after the loop: none of the five states, failing ones included, may start the
    // installer.
    EXPECT_EQ(runs(), 0);
}

// Detection that fails before or after the installer ran: its own reason, as it came.
TEST_F(DriverSetup, AFailedDetectionGivesItsReason) {
    options.detect = [] { return Result<CableDetection, Error>(Err(Error(ErrorCode::CableDetect, "sound server unreachable"))); };
    auto before = launch_driver_setup(settings, options);
    ASSERT_FALSE(before.has_value());
    EXPECT_EQ(before.error(), Error(ErrorCode::CableDetect, "sound server unreachable"));
    EXPECT_EQ(runs(), 0);

    exit_with(0);
    // Counts detections so that the first one, made before the installation, lets the installer
    // run, and every later one fails. The run count of 1 below shows that the failure came after
    // the installer and not before it.
    int calls = 0;
    // The return type is spelled out because the two returns have different types, which a lambda
    // can't reconcile by deduction.
    options.detect = [&]() -> Result<CableDetection, Error> {
        if (calls++ == 0) return with_vbcable(CableState::of(Kind::NotInstalled));
        return Err(Error(ErrorCode::CableDetect, "sound server gone"));
    };
    auto after = launch_driver_setup(settings, options);
    ASSERT_FALSE(after.has_value());
    EXPECT_EQ(after.error(), Error(ErrorCode::CableDetect, "sound server gone"));
    EXPECT_EQ(runs(), 1);
}

TEST_F(DriverSetup, InstallerMissingOrNotTheShippedOne) {
    // This folder is never created, so there is no installer to find.
    options.program_dir = root / "elsewhere";
    auto missing = launch_driver_setup(settings, options);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), Error(C::DriverInstallerMissing));

    // Back to the real folder. The block below closes its stream at the brace, so the appended
    // bytes are in the file before the launch reads it.
    options.program_dir = root / "app";
    { std::ofstream(root / "app" / driver_installer_name(), std::ios::app) << "tampered"; }
    auto tampered = launch_driver_setup(settings, options);
    ASSERT_FALSE(tampered.has_value());
    EXPECT_EQ(tampered.error(), Error(C::DriverInstallerAltered));

    // An empty expected digest must not count as permission to skip the check. Only the failure is
    // asserted, not its code.
    options.installer_sha256.clear();
    EXPECT_FALSE(launch_driver_setup(settings, options).has_value());
    EXPECT_EQ(runs(), 0);
}

TEST_F(DriverSetup, ExitCodes) {
    // 3010 counts as success with a restart outstanding, so it arrives as an outcome and not as an
    // error.
    exit_with(3010);
    auto restart = launch_driver_setup(settings, options);
    ASSERT_TRUE(restart.has_value()) << restart.error().message;
    EXPECT_EQ(*restart, DriverSetupOutcome::RestartRequired);

    // An ordinary nonzero code becomes DriverInstallerFailed and keeps its number, here 5, for the
    // failure text.
    exit_with(5);
    auto failed = launch_driver_setup(settings, options);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), (Error(C::DriverInstallerFailed, 5, {})));

    // The refusal code has its own error, so that the text can tell a sound server that refuses
    // modules from an installation that simply failed.
    exit_with(cables::kDriverSetupRefusedExitCode);
    auto refused = launch_driver_setup(settings, options);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), (Error(C::DriverInstallerRefused, cables::kDriverSetupRefusedExitCode, {})));
    // One run for each of the three launches: a failed launch doesn't stop the next one from
    // trying again.
    EXPECT_EQ(runs(), 3);
}

// The shipped installer that the system refuses to start (here: not executable).
TEST_F(DriverSetup, AnInstallerThatCannotStart) {
    // Only the permissions change. The content still matches the expected digest and stays
    // readable, so the launch gets past the check and fails at the start itself.
    fs::permissions(root / "app" / driver_installer_name(), fs::perms::owner_read | fs::perms::owner_write);
    auto r = launch_driver_setup(settings, options);
    ASSERT_FALSE(r.has_value());
    // Only the code is compared, because the number comes from the system; the next check just
    // requires that there is one.
    EXPECT_EQ(r.error().code, C::DriverInstallerNotStarted);
    EXPECT_NE(r.error().number.value_or(0), 0) << "the system's reason is kept";
    EXPECT_EQ(runs(), 0);
}

// Each reason in both platforms' words and both languages: on Windows the administrator prompt,
// the driver and its restart; where the cables are the sound server's modules none of them.
TEST(DriverSetupTexts, EachFailureSaysWhatIsTrueOnItsPlatform) {
    // Each row is one failure with four expected texts. The Chinese ones come straight from
    // driver_setup_failure_text(), the English ones from translating that Chinese text, so a
    // change to the Chinese wording needs a matching translation. A number in the error shows up
    // in all four: 13 gives "（13）" and "(13)". The last row has a plain detection message, which
    // passes through unchanged everywhere.
    const struct {
        Error failure;
        const char *windows_zh, *windows_en, *server_zh, *server_en;
    } cases[] = {
        {{C::CableRegisteredNotReady}, "VB-CABLE 已注册但端点尚未就绪，请重新检测或重启 Windows；不会重复安装",
         "VB-CABLE is registered but its endpoints are not ready. Detect again or restart Windows; it is not installed "
         "twice.",
         "VB-CABLE 已在声音服务中，但端点尚未就绪，请重新检测或重启声音服务；不会重复添加",
         "VB-CABLE is already in the sound server, but its endpoints are not ready. Detect again or restart the sound "
         "server; it is not added twice."},
        {{C::CableNeedsAttention, "Ambiguous cable endpoints"},
         "VB-CABLE 异常：Ambiguous cable endpoints；请在设备管理器检查，不会覆盖现有驱动",
         "VB-CABLE needs attention: Ambiguous cable endpoints. Check Device Manager; the existing driver is not "
         "overwritten.",
         "VB-CABLE 异常：Ambiguous cable endpoints；请用 pactl list modules 检查声音服务的模块，不会覆盖现有设备",
         "VB-CABLE needs attention: Ambiguous cable endpoints. Check the sound server's modules (pactl list modules); "
         "the existing devices are not replaced."},
        {{C::ProgramFolderMissing}, "缺少应用目录", "The application folder is missing", "缺少应用目录",
         "The application folder is missing"},
        {{C::DriverInstallerMissing}, "当前开发目录没有驱动安装组件，请使用完整 Vokari 安装包",
         "This development folder has no driver installation component; use the full Vokari installer package",
         "当前开发目录没有虚拟设备安装组件（vokari-driver-setup），请使用完整 Vokari 安装包",
         "This development folder has no virtual device installer (vokari-driver-setup); use the full Vokari "
         "installer package"},
        {{C::DriverInstallerAltered}, "驱动安装组件校验失败，请重新安装 Vokari",
         "The driver installation component failed its check. Reinstall Vokari.",
         "虚拟设备安装组件校验失败，请重新安装 Vokari", "The virtual device installer failed its check. Reinstall Vokari."},
        {{C::DriverInstallerUntracked}, "无法跟踪驱动安装进程", "The driver installation process can't be tracked",
         "无法跟踪虚拟设备安装进程", "The virtual device installer process can't be tracked"},
        {{C::DriverInstallerTimedOut}, "驱动安装程序长时间未结束，已停止等待；请稍后重新检测",
         "The driver installer did not finish in time; Vokari stopped waiting. Detect again later.",
         "虚拟设备安装程序长时间未结束，已停止等待；请稍后重新检测",
         "The virtual device installer did not finish in time; Vokari stopped waiting. Detect again later."},
        {{C::DriverInstallerNotStarted, 13, ""}, "安装未获授权或无法启动（13）", "Installation was declined or could not start (13).",
         "虚拟设备安装程序无法启动（13）", "The virtual device installer could not start (13)."},
        {{C::DriverInstallerFailed, 1, ""}, "驱动安装失败（1），请查看系统提示", "Audio driver installation failed (1). Check the Windows prompt.",
         "虚拟设备未能加入声音服务（1），请确认声音服务（PulseAudio）正在运行后重试",
         "The virtual devices could not be added to the sound server (1). Check that the sound server (PulseAudio) is "
         "running, then try again."},
        {{C::DriverInstallerRefused, 4, ""}, "驱动安装失败（4），请查看系统提示", "Audio driver installation failed (4). Check the Windows prompt.",
         "声音服务拒绝加入虚拟设备（4）：它正在运行，但不允许加载模块。请在声音服务的设置中允许加载模块（PulseAudio："
         "allow-module-loading = yes），重启声音服务后重试",
         "The sound server refused to add the virtual devices (4): it is running but does not allow loading modules. "
         "Allow module loading in the sound server's settings (PulseAudio: allow-module-loading = yes), restart the "
         "sound server, then try again."},
        // The detection's typed fault: the sound server's own words, the Windows text as it was.
        {{C::CableDevicesDuplicated, "Duplicate driver devices; check Device Manager"},
         "VB-CABLE 异常：Duplicate driver devices; check Device Manager；请在设备管理器检查，不会覆盖现有驱动",
         "VB-CABLE needs attention: Duplicate driver devices; check Device Manager. Check Device Manager; the existing "
         "driver is not overwritten.",
         "VB-CABLE 异常：声音服务中加载了多个 VB-CABLE 设备；请用 pactl list modules 卸载多余的模块，不会覆盖现有设备",
         "VB-CABLE needs attention: more than one VB-CABLE device is loaded in the sound server. Unload the extra "
         "modules (pactl list modules); the existing devices are not replaced."},
        {{C::CableNotRunning, "Driver is not started; check Device Manager and restart Windows"},
         "VB-CABLE 异常：Driver is not started; check Device Manager and restart Windows；请在设备管理器检查，不会覆盖现有驱动",
         "VB-CABLE needs attention: Driver is not started; check Device Manager and restart Windows. Check Device "
         "Manager; the existing driver is not overwritten.",
         "VB-CABLE 异常：VB-CABLE 设备在声音服务中没有运行；请重启声音服务（或注销后重新登录），不会覆盖现有设备",
         "VB-CABLE needs attention: the VB-CABLE device is not running in the sound server. Restart the sound server "
         "(or sign out and in again); the existing devices are not replaced."},
        {{C::CableEndpointsAmbiguous, "Ambiguous cable endpoints; check Device Manager"},
         "VB-CABLE 异常：Ambiguous cable endpoints; check Device Manager；请在设备管理器检查，不会覆盖现有驱动",
         "VB-CABLE needs attention: Ambiguous cable endpoints; check Device Manager. Check Device Manager; the existing "
         "driver is not overwritten.",
         "VB-CABLE 异常：声音服务中有多个匹配的 VB-CABLE 端点；请用 pactl list sinks 检查并移除多余的端点，不会覆盖现有设备",
         "VB-CABLE needs attention: several matching VB-CABLE endpoints are in the sound server. Check them with pactl "
         "list sinks and remove the extra ones; the existing devices are not replaced."},
        {{C::DriverEndpointsMissing}, "驱动已安装，但端点尚未就绪；请重启 Windows 后打开 Vokari",
         "Driver installed, but the endpoints are not ready yet; restart Windows, then open Vokari",
         "虚拟设备已加入声音服务，但端点尚未就绪；请重新检测，或重启声音服务后打开 Vokari",
         "The virtual devices were added to the sound server, but their endpoints are not ready yet; detect again, or "
         "restart the sound server, then open Vokari"},
        {Error(ErrorCode::CableDetect, "sound server unreachable"), "sound server unreachable", "sound server unreachable",
         "sound server unreachable", "sound server unreachable"},
    };
    // The Chinese text is the source and acts as the lookup for the English one; there is no
    // separate English text for a failure.
    const auto english = [](const std::string& zh) { return runtime_text::translate_runtime_text(zh, true); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windows_zh);
        EXPECT_EQ(driver_setup_failure_text(c.failure, false), c.windows_zh);
        EXPECT_EQ(english(c.windows_zh), c.windows_en);
        // Kept in a variable because it is compared, translated and then searched for words that
        // belong to Windows only.
        const std::string server = driver_setup_failure_text(c.failure, true);
        EXPECT_EQ(server, c.server_zh);
        EXPECT_EQ(english(server), c.server_en);
        // Catches a Windows term in a server text even when the expected text in the table was
        // written with the same slip.
        for (const char* windows_only : {"Windows", "管理员", "驱动", "设备管理器", "授权"}) {
            EXPECT_EQ(server.find(windows_only), std::string::npos) << windows_only;
        }
        // The space after "driver" is deliberate: the program name vokari-driver-setup is allowed
        // in a server text, while the word "driver" followed by another word is not.
        for (const char* windows_only : {"Windows", "administrator", "driver ", "Device Manager", "declined"}) {
            EXPECT_EQ(english(server).find(windows_only), std::string::npos) << windows_only;
        }
    }
    // The notices around an installation that did not fail.
    EXPECT_EQ(english(driver_restart_notice(false)), "Driver installed; save your work and restart Windows, then open Vokari");
    // The argument has the same meaning as in driver_setup_failure_text(): true selects the sound
    // server's wording.
    EXPECT_EQ(english(driver_restart_notice(true)),
              "The virtual devices were added to the sound server; restart the sound server (or sign out and in "
              "again), then open Vokari");
    EXPECT_EQ(english(driver_install_progress(false)),
              "Installing virtual audio devices; system audio will be interrupted briefly");
    EXPECT_EQ(english(driver_install_progress(true)), "Adding the virtual devices to the sound server");
    // A failure text can also arrive behind a prefix. The translation has to handle both parts of
    // the joined string, including the number inside the second one.
    EXPECT_EQ(english("虚拟声卡安装失败：" + driver_setup_failure_text(Error(C::DriverInstallerFailed, 1, {}), true)),
              "Virtual audio installation failed: The virtual devices could not be added to the sound server (1). "
              "Check that the sound server (PulseAudio) is running, then try again.");
}

TEST_F(DriverSetup, AnInstallerThatNeverEndsIsWaitedForABoundedTime) {
    ::setenv("VOKARI_FAKE_INSTALLER_HANG", "1", 1);
    // The fake installer sleeps forever once its hang flag is set, so only this limit ends the
    // launch. It notes its run before it starts to sleep, which is why the run count is still 1.
    options.installer_wait = std::chrono::milliseconds(100);
    auto r = launch_driver_setup(settings, options);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), Error(C::DriverInstallerTimedOut));
    EXPECT_EQ(runs(), 1);
}

TEST_F(DriverSetup, EndpointsThatNeverAppear) {
    exit_with(0);
    // Replaces the fixture's 30 seconds, which this test would otherwise sit out in full. With a
    // 10 ms poll interval, 50 ms still leaves room for several polls.
    options.endpoint_wait = std::chrono::milliseconds(50);
    // A successful but empty list: the endpoints are absent, as opposed to a listing that fails,
    // so the error has to be DriverEndpointsMissing.
    options.list_endpoints = [] { return Result<std::vector<audio::AudioDevice>, Error>(std::vector<audio::AudioDevice>{}); };
    auto r = launch_driver_setup(settings, options);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), Error(C::DriverEndpointsMissing));
}

TEST_F(DriverSetup, InstalledCableIsStoredInTheSharedSettings) {
    // The second detection below asks a real sound server, so without one the test is skipped and
    // not failed.
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "no test sound server";
    exit_with(0);
    // Before the installation VB-CABLE is missing; afterwards the stand-in cables are found.
    int calls = 0;
    // The first call is scripted so that the installer runs; from the second call on, the cables
    // are really looked up.
    options.detect = [&]() -> Result<CableDetection, Error> {
        if (calls++ == 0) return with_vbcable(CableState::of(Kind::NotInstalled));
        return cables::detect_virtual_cables();
    };
    {
        // The block ends the lock before the launch, which has to store the routes in these same
        // shared settings.
        auto guard = settings->lock();
        guard->provider = api::ProviderKind::Qwen;  // a change the window made in the meantime, unsaved
    }
    auto r = launch_driver_setup(settings, options);
    ASSERT_TRUE(r.has_value()) << r.error().message;
    EXPECT_EQ(*r, DriverSetupOutcome::Installed);
    EXPECT_EQ(runs(), 1);
    // Held to the end of the test, so the values in memory can't change while the file is compared
    // with them.
    auto guard = settings->lock();
    EXPECT_EQ(guard->windows_audio.speak_render_id, "vb_cable_input");
    EXPECT_EQ(guard->windows_audio.speak_capture_id, "vb_cable_output");
    // The file holds the shared record, not a stale copy from disk.
    const Settings on_disk = settings::load_settings();
    // The provider was changed in memory only, so it can be in the file only if the launch saved
    // the shared record as a whole.
    EXPECT_EQ(on_disk.provider, api::ProviderKind::Qwen);
    EXPECT_EQ(on_disk.windows_audio, guard->windows_audio);
    // Published routes outlast the fixture, so they are emptied here for the tests that follow in
    // the same process.
    ASSERT_TRUE(cables::publish_routes({}).has_value());
}

// The program has one writer of the settings file: the installer's routes take their turn there,
// and a write it refuses ends the installation with the writer's reason, nothing published.
TEST_F(DriverSetup, InstalledRoutesAreWrittenByTheProgramsOneWriter) {
    if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "no test sound server";
    exit_with(0);
    // Stands in for the disk behind the writer. The writer calls take() while the test body reads
    // and changes the same fields, so both sides lock m.
    struct Record {
        std::mutex m;
        std::vector<Settings> written;
        std::optional<std::string> error;
        settings::SettingsWriter::Outcome take(const Settings& s) {
            std::lock_guard lock(m);
            // Recorded before the error is looked at, so a refused write is listed too; the check
            // that something was written holds in both passes.
            written.push_back(s);
            if (error) return settings::settings_not_written(*error);
            return {};
        }
    } record;
    // Shared because the save option below keeps its own reference to the writer.
    auto writer = std::make_shared<settings::SettingsWriter>([&](const Settings& s) { return record.take(s); });
    // Passes the settings to the writer and hands its outcome on through the callback, so the
    // launch learns whether the write went through.
    options.save = [writer](const Settings& s, SaveOutcome then) {
        writer->submit(s, [then = std::move(then)](const settings::SettingsWriter::Outcome& o) { then(o); });
    };
    // The accepted pass has to come first: once record.error is set, nothing clears it again.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused);
        // Without this, the routes published by the first pass would still be there in the second,
        // and the check that a refused write publishes nothing would fail.
        ASSERT_TRUE(cables::publish_routes({}).has_value());
        *settings->lock() = Settings{};
        {
            std::lock_guard lock(record.m);
            record.written.clear();
            if (refused) record.error = "No space left on device (os error 28)";
        }
        int calls = 0;
        options.detect = [&]() -> Result<CableDetection, Error> {
            if (calls++ == 0) return with_vbcable(CableState::of(Kind::NotInstalled));
            return cables::detect_virtual_cables();
        };
        auto r = launch_driver_setup(settings, options);
        // Lets submitted writes finish before the record and the data folder are examined.
        writer->flush();
        // The writer's callback only records and touches no file, so a settings file here could
        // only come from a save that went round it.
        EXPECT_FALSE(fs::exists(root / "data" / "Vokari" / "settings.toml")) << "no write passes the writer by";
        {
            std::lock_guard lock(record.m);
            ASSERT_FALSE(record.written.empty());
            EXPECT_EQ(record.written.front().windows_audio.speak_render_id, "vb_cable_input");
        }
        if (refused) {
            ASSERT_FALSE(r.has_value());
            // The writer's text has to reach the caller word for word, since it tells the user why
            // nothing was saved.
            EXPECT_EQ(r.error().message, "No space left on device (os error 28)");
            EXPECT_FALSE(cables::current_routes().has_value()) << "routes the file does not hold are not published";
        } else {
            ASSERT_TRUE(r.has_value()) << r.error().message;
            EXPECT_EQ(*r, DriverSetupOutcome::Installed);
            // Asserted before the value is used, because the next line dereferences it.
            ASSERT_TRUE(cables::current_routes().has_value());
            EXPECT_EQ(cables::current_routes()->speak_render_id, "vb_cable_input");
        }
    }
    // The save option keeps the writer alive after this function returns, but the writer's
    // callback refers to the local record. It is stopped while record still exists.
    writer->stop();
    ASSERT_TRUE(cables::publish_routes({}).has_value());
}

}  // namespace
}  // namespace vokari::audio_setup
