// vokari-driver-setup as the main program runs it: a copy of the program beside a copy of the
// package, and for the cable itself a private test audio server of its own, so that taking
// VB-CABLE away and back disturbs no other test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "child.hpp"
#include "vokari/cables/cable_names.hpp"
#include "vokari/driver_setup/setup.hpp"

namespace vokari::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs a copy of the installer as a child process and judges it by its exit code, its exact output
// and the modules the sound server lists afterwards. The fixture builds a fresh folder before a
// test, so package files may be deleted or damaged freely. The install and device-state tests
// first call start_private_server, which changes the environment that later child processes
// inherit; TearDown puts the old values back. The names below stand in byte order, where capitals
// precede small letters and '6' precedes '_', so vbMmeCable64_win7.inf comes before
// vbMmeCable_2003.inf.
const std::vector<std::string> kPackageOrder = {
    "VBCABLE_ControlPanel.exe", "VBCABLE_Setup.exe", "VBCABLE_Setup_x64.exe", "pin_in.ico", "pin_out.ico",
    "readme.txt", "vbMmeCable64_2003.inf", "vbMmeCable64_vista.inf", "vbMmeCable64_win10.inf",
    "vbMmeCable64_win7.inf", "vbMmeCable_2003.inf", "vbMmeCable_vista.inf", "vbMmeCable_win7.inf",
    "vbMmeCable_xp.inf", "vbaudio_cable64_2003.cat", "vbaudio_cable64_2003.sys", "vbaudio_cable64_vista.cat",
    "vbaudio_cable64_vista.sys", "vbaudio_cable64_win10.cat", "vbaudio_cable64_win10.sys",
    "vbaudio_cable64_win7.cat", "vbaudio_cable64_win7.sys", "vbaudio_cable64arm_win10.sys",
    "vbaudio_cable_2003.cat", "vbaudio_cable_2003.sys", "vbaudio_cable_vista.cat", "vbaudio_cable_vista.sys",
    "vbaudio_cable_win7.cat", "vbaudio_cable_win7.sys", "vbaudio_cable_xp.cat", "vbaudio_cable_xp.sys"};

TEST(DriverSetupManifest, ThirtyOneEntriesInByteOrder) {
    // Looks at the raw text before parsing, so a conversion of its CRLF line ends to LF fails here
    // even if the parser would accept it.
    EXPECT_NE(driver_setup::BUNDLE_MANIFEST.find("{\r\n  \""), std::string::npos);
    const auto manifest = driver_setup::parse_manifest(driver_setup::BUNDLE_MANIFEST);
    ASSERT_TRUE(manifest);
    std::vector<std::string> names;
    for (const auto& [name, digest] : *manifest) {
        names.push_back(name);
        // A SHA-256 digest is 32 bytes, so 64 hex digits; the next check also rejects capitals.
        EXPECT_EQ(digest.size(), 64u) << name;
        EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
    }
    // Compares order as well as content: the parsed manifest must iterate in byte order, because
    // the installer's fault messages name the first bad file in that order.
    EXPECT_EQ(names, kPackageOrder);
    // The well-known SHA-256 result for "abc" ties the hash function to the standard,
    // independently of the package.
    EXPECT_EQ(driver_setup::sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

class DriverSetup : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders. Tests within one process share the name, hence the removal first.
        root_ = fs::temp_directory_path() / ("vokari-driver-setup-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        bundle_ = root_ / "app" / "drivers" / "vbcable";
        fs::create_directories(bundle_);
        program_ = (root_ / "app" / "vokari-driver-setup").string();
        fs::copy_file(VOKARI_DRIVER_SETUP_PROGRAM, program_);
        // Without the recursive option this copies just the files directly inside the package
        // folder, which is enough for a flat package.
        fs::copy(VOKARI_VBCABLE_PACKAGE, bundle_);
    }
    void TearDown() override {
        // Stays false when no private server was started or its start script failed; then there is
        // nothing to stop and no saved variable to restore.
        if (server_started_) {
            ::setenv("VOKARI_AUDIO_DIR", (root_ / "audio").c_str(), 1);
            run({"bash", std::string(VOKARI_SOURCE_DIR) + "/scripts/stop-test-audio.sh"});
            for (const auto& [key, value] : saved_env_) {
                if (value) {
                    ::setenv(key.c_str(), value->c_str(), 1);
                } else {
                    ::unsetenv(key.c_str());
                }
            }
        }
        // The error_code form keeps a failed deletion from throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // A test audio server of this test alone; children started afterwards reach it.
    void start_private_server() {
        ::setenv("VOKARI_AUDIO_DIR", (root_ / "audio").c_str(), 1);
        const auto started = run({"bash", std::string(VOKARI_SOURCE_DIR) + "/scripts/start-test-audio.sh"});
        ASSERT_EQ(started.code, 0) << started.err;
        server_started_ = true;
        std::ifstream env(root_ / "audio" / "env");
        std::string line;
        // Lines of the form: export NAME="value"
        while (std::getline(env, line)) {
            // For export PULSE_SERVER="unix:/x" the first '=' is at 19, so the name is the 12
            // characters from 7, just past "export ". A later '=' stays part of the value.
            const auto eq = line.find('=');
            if (!line.starts_with("export ") || eq == std::string::npos) continue;
            const std::string name = line.substr(7, eq - 7);
            std::string value = line.substr(eq + 1);
            // The size check keeps a lone quote mark from counting as both the opening and the
            // closing one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            const char* old = std::getenv(name.c_str());
            // The old value is copied into a string before setenv, which may invalidate the
            // pointer from getenv. An empty optional records that the variable was unset, which
            // differs from set but empty.
            saved_env_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }

    std::string pactl(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"pactl"};
        all.insert(all.end(), args.begin(), args.end());
        const auto o = run(all);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(o.code, 0) << o.err;
        return o.out;
    }

    // The modules whose argument names the device.
    std::vector<std::string> modules_naming(const std::string& name) {
        std::vector<std::string> ids;
        for (const auto& line : lines_of(pactl({"list", "modules", "short"}))) {
            // "_name=" matches both sink_name= and source_name=. The space after the name keeps
            // vb_cable_input from matching vb_cable_input.monitor, and means that another argument
            // must follow it. The id is the text before the first tab.
            if (line.find("_name=" + name + " ") != std::string::npos) ids.push_back(line.substr(0, line.find('\t')));
        }
        return ids;
    }

    void remove_device(const std::string& name) {
        // The ids are collected before the first unload, and a device that is not there is simply
        // no work.
        for (const auto& id : modules_naming(name)) pactl({"unload-module", id});
    }

    Outcome setup(const std::vector<std::string>& args = {}) {
        std::vector<std::string> all = {program_};
        all.insert(all.end(), args.begin(), args.end());
        return run(all);
    }

    fs::path root_;
    fs::path bundle_;
    std::string program_;
    bool server_started_ = false;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
};

// Compares the whole of both streams, so an extra line of output fails as surely as a wrong
// message.
void expect_failure(const Outcome& o, const std::string& message) {
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "VOKARI_DRIVER_SETUP " + message + "\n");
}

TEST_F(DriverSetup, AnyArgumentIsRefusedBeforeAFileIsRead) {
    // With the package gone, a refusal that still speaks of arguments proves that they are checked
    // first. An empty string counts as an argument too.
    fs::remove_all(bundle_);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{""}, {"/quiet"}, {"a", "b"}}) {
        expect_failure(setup(args), "driver setup takes no arguments");
    }
    expect_failure(setup(), "missing bundled driver file VBCABLE_ControlPanel.exe");
}

TEST_F(DriverSetup, PackageFaultsNameTheFirstFileInByteOrder) {
    // Two files are missing, removed in reverse order; pin_in.ico must be named because 'p' sorts
    // before 'v'.
    fs::remove(bundle_ / "vbMmeCable_xp.inf");
    fs::remove(bundle_ / "pin_in.ico");
    expect_failure(setup(), "missing bundled driver file pin_in.ico");
    fs::copy_file(fs::path(VOKARI_VBCABLE_PACKAGE) / "pin_in.ico", bundle_ / "pin_in.ico");
    fs::create_directory(bundle_ / "vbMmeCable_xp.inf");  // present, but not a readable file
    expect_failure(setup(), "missing bundled driver file vbMmeCable_xp.inf");
    fs::remove(bundle_ / "vbMmeCable_xp.inf");
    fs::copy_file(fs::path(VOKARI_VBCABLE_PACKAGE) / "vbMmeCable_xp.inf", bundle_ / "vbMmeCable_xp.inf");

    // Opening for both reading and writing keeps the content. One byte is overwritten in place, so
    // the size stays the same and the digest has to catch the change.
    std::fstream readme(bundle_ / "readme.txt", std::ios::in | std::ios::out | std::ios::binary);
    readme.seekp(3);
    readme.put('#');
    // Closing flushes the byte to disk before the installer reads the file.
    readme.close();
    expect_failure(setup(), "bundled driver integrity check failed: readme.txt");
}

TEST_F(DriverSetup, InstallsOnceAndJudgesWhatItFinds) {
    start_private_server();
    // The source goes first because it records from the sink's monitor.
    remove_device("vb_cable_output");
    remove_device("vb_cable_input");
    // The file stays through the successful installs below, which shows that extra files do not
    // fail the integrity check.
    std::ofstream(bundle_ / "extra.dll") << "not in the manifest";

    // A damaged package installs nothing.
    fs::copy_file(bundle_ / "readme.txt", root_ / "readme.txt");
    std::ofstream(bundle_ / "readme.txt", std::ios::app) << "x";
    expect_failure(setup(), "bundled driver integrity check failed: readme.txt");
    EXPECT_TRUE(modules_naming("vb_cable_input").empty());
    // copy_file reports an error when the target exists unless overwriting is asked for.
    fs::copy_file(root_ / "readme.txt", bundle_ / "readme.txt", fs::copy_options::overwrite_existing);

    const auto installed = setup();
    EXPECT_EQ(installed.code, 0) << installed.err;
    EXPECT_EQ(installed.err, "");
    const std::string sinks = pactl({"list", "sinks"});
    EXPECT_NE(sinks.find("Name: vb_cable_input"), std::string::npos);
    EXPECT_NE(sinks.find("device.description = \"CABLE Input (VB-Audio Virtual Cable)\""), std::string::npos);
    EXPECT_NE(sinks.find("vokari.hardware_id = \"VBAudioVACWDM\""), std::string::npos);
    EXPECT_NE(sinks.find("device.form_factor = \"speaker\""), std::string::npos);
    const std::string sources = pactl({"list", "sources"});
    EXPECT_NE(sources.find("Name: vb_cable_output"), std::string::npos);
    EXPECT_NE(sources.find("device.description = \"CABLE Output (VB-Audio Virtual Cable)\""), std::string::npos);
    // The output end records the input end's monitor, so what is played into one is heard from the
    // other.
    EXPECT_NE(sources.find("device.master_device = \"vb_cable_input.monitor\""), std::string::npos);

    // Ready: nothing more is loaded.
    EXPECT_EQ(setup().code, 0);
    EXPECT_EQ(modules_naming("vb_cable_input").size(), 1u);
    EXPECT_EQ(modules_naming("vb_cable_output").size(), 1u);

    // Half of it gone: the missing end is put back on the sink that is there, which is never
    // installed a second time.
    const std::vector<std::string> sink_module = modules_naming("vb_cable_input");
    remove_device("vb_cable_output");
    const auto half = setup();
    EXPECT_EQ(half.code, 0) << half.err;
    EXPECT_EQ(half.err, "");
    EXPECT_EQ(modules_naming("vb_cable_output").size(), 1u);
    EXPECT_EQ(modules_naming("vb_cable_input"), sink_module);
    EXPECT_NE(pactl({"list", "sources"}).find("device.master_device = \"vb_cable_input.monitor\""), std::string::npos);

    // A second device with the cable's hardware id.
    pactl({"load-module", "module-null-sink", "sink_name=other_cable",
           "sink_properties=\"vokari.hardware_id=vbaudiovacwdm device.form_factor=speaker\""});
    // The added device has another name and writes the id in small letters, so duplicates are
    // found by hardware id without regard to case.
    expect_failure(setup(), "Duplicate driver devices; check Device Manager");
    EXPECT_EQ(modules_naming("vb_cable_input").size(), 1u);
}

TEST_F(DriverSetup, ADeviceThatIsNotStartedIsReportedNeverReplaced) {
    start_private_server();
    remove_device("vb_cable_output");
    remove_device("vb_cable_input");
    struct Case {
        const char* status;
        int code;
        const char* line;
    };
    // A pending restart has its own exit code and no message, while a problem state exits with 1
    // and a message.
    for (const Case c : {Case{"restart", cables::kDriverSetupRestartExitStatusLinux, ""},
                         Case{"problem", 1, "VOKARI_DRIVER_SETUP Driver is not started; check Device Manager and "
                                            "restart Windows\n"}}) {
        pactl({"load-module", "module-null-sink", "sink_name=vb_cable_input",
               std::string("sink_properties=\"vokari.hardware_id=VBAudioVACWDM vokari.devnode_status=") + c.status +
                   "\""});
        const auto o = setup();
        EXPECT_EQ(o.code, c.code) << c.status;
        EXPECT_EQ(o.err, c.line);
        EXPECT_EQ(modules_naming("vb_cable_input").size(), 1u);
        // The missing output end is not added either while the sink is not started.
        EXPECT_TRUE(modules_naming("vb_cable_output").empty());
        // Clears the sink so that the next case can load one under the same name.
        remove_device("vb_cable_input");
    }
}

// A sound server that runs but loads no module: the installer says it was refused, with its own
// exit code, so that the window does not ask whether the server runs.
TEST_F(DriverSetup, AServerThatRefusesModulesIsToldApart) {
    const fs::path runtime = root_ / "refusing";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const std::string socket = (runtime / "native").string();
    // The shell puts the server in the background and prints its pid; the server's own output is
    // discarded so that just the pid comes back. -n skips the default startup script, and the
    // socket module given with -L still loads although later requests are refused.
    const auto started = run({"bash", "-c",
                              "XDG_RUNTIME_DIR='" + runtime.string() + "' PULSE_RUNTIME_PATH='" + runtime.string() +
                                  "/pulse' pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no "
                                  "--disallow-module-loading=yes -L 'module-native-protocol-unix socket=" +
                                  socket + " auth-anonymous=1' >/dev/null 2>&1 & echo $!"});
    ASSERT_EQ(started.code, 0) << started.err;
    const std::string pid = started.out.substr(0, started.out.find('\n'));
    const char* old = std::getenv("PULSE_SERVER");
    // The destructor also runs when an assertion below leaves the test early, so the server is
    // stopped and PULSE_SERVER restored before TearDown deletes the folder.
    struct Stop {
        std::string pid;
        std::optional<std::string> server;
        ~Stop() {
            (void)run({"kill", pid});
            if (server) {
                ::setenv("PULSE_SERVER", server->c_str(), 1);
            } else {
                ::unsetenv("PULSE_SERVER");
            }
        }
    } stop{pid, old ? std::optional<std::string>(old) : std::nullopt};
    ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    bool up = false;
    // The shell's exit code does not tell whether the server came up, so pactl is tried up to 400
    // times, ending at the first answer.
    for (int i = 0; i < 400 && !up; ++i) up = run({"pactl", "info"}).code == 0;
    ASSERT_TRUE(up) << "the refusing server did not come up";

    const auto o = setup();
    // The package is whole and the server answers, so what is left to fail is loading the module;
    // the message names that step and the server's reason.
    EXPECT_EQ(o.code, driver_setup::kExitRefused) << o.err;
    EXPECT_EQ(o.err, "VOKARI_DRIVER_SETUP register cable device: Module initialization failed\n");
}

}  // namespace
}  // namespace vokari::test
