// The cables as the user changes the sound server under a running program: the server restarted,
// one end of VB-CABLE removed, devices coming and going. A private server of this suite alone, so
// that stopping it or unloading its cables disturbs no other test; every case of the suite runs in
// one process, which this suite points at that server before anything connects.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "vokari/cables/cable_names.hpp"
#include "vokari/cables/detection.hpp"
#include "vokari/cables/resolve.hpp"
#include "vokari/cables/routes.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/audio/virtual_mic.hpp"
#include "vokari/platform/sound_server_watch.hpp"
#include "vokari/platform/device_tree.hpp"

namespace vokari::cables {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

template <class F>
bool eventually(F done) {
    for (const auto end = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < end;) {
        if (done()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

class OwnSoundServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("vokari-own-server-" + std::to_string(::getpid()));
        ::setenv("VOKARI_AUDIO_DIR", dir_.c_str(), 1);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void TearDown() override { stop(); }

    // The server with the stand-in cables; this process reaches it from now on.
    static void start() {
        ASSERT_EQ(std::system(("bash " + std::string(VOKARI_SOURCE_DIR) + "/scripts/start-test-audio.sh >/dev/null").c_str()), 0);
        std::ifstream env(dir_ / "env");
        std::string line;
        // Lines of the form: export NAME="value"
        while (std::getline(env, line)) {
            const auto eq = line.find('=');
            if (!line.starts_with("export ") || eq == std::string::npos) continue;
            std::string value = line.substr(eq + 1);
            if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
            ::setenv(line.substr(7, eq - 7).c_str(), value.c_str(), 1);
        }
    }
    static void stop() {
        std::system(("bash " + std::string(VOKARI_SOURCE_DIR) + "/scripts/stop-test-audio.sh").c_str());
    }
    static int pactl(const std::string& args) { return std::system(("pactl " + args + " >/dev/null").c_str()); }
    // The module that made the named device, or -1.
    static int module_naming(const std::string& name) {
        const std::string cmd = "pactl list modules short | grep '_name=" + name + " ' | cut -f1";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[64];
            while (fgets(buf, sizeof buf, p)) out += buf;
            pclose(p);
        }
        return out.empty() ? -1 : std::atoi(out.c_str());
    }

    static inline fs::path dir_;
};

TEST_F(OwnSoundServer, TheCablesAreFoundAgainAfterTheServerCameBack) {
    start();
    auto before = detect_virtual_cables();
    ASSERT_TRUE(before.has_value()) << before.error().to_string();
    EXPECT_EQ(before->vbcable, CableState::of(CableState::Kind::Ready)) << before->vbcable.message;

    stop();
    // With no server the detection fails, in words true of this platform.
    auto gone = detect_virtual_cables();
    ASSERT_FALSE(gone.has_value());
    EXPECT_EQ(gone.error().code, ErrorCode::SoundServerUnreachable);
    EXPECT_EQ(gone.error().message, kSoundServerUnreachable);

    start();
    for (int round = 0; round < 2; ++round) {
        auto after = detect_virtual_cables();
        ASSERT_TRUE(after.has_value()) << after.error().to_string();
        EXPECT_EQ(after->vbcable, CableState::of(CableState::Kind::Ready)) << after->vbcable.message;
        EXPECT_EQ(after->hifi, CableState::of(CableState::Kind::Ready)) << after->hifi.message;
        EXPECT_EQ(after->routes.speak_render_id, "vb_cable_input");
        EXPECT_EQ(after->routes.listen_capture_id, "hifi_cable_output");
    }
}

// The meeting records VB-CABLE's capture end: with only that end removed the virtual microphone
// plays into nothing, so it is lost until the end is back.
TEST_F(OwnSoundServer, AVirtualMicrophoneWithoutTheCablesCaptureEndIsLostUntilItIsBack) {
    start();
    auto found = detect_virtual_cables();
    ASSERT_TRUE(found.has_value()) << found.error().to_string();
    ASSERT_TRUE(publish_routes(found->routes).has_value());
    auto queue = audio::PlaybackQueue::create(96000, 100, 100);
    auto follower = audio::VirtualMicFollower::spawn(speak_cable_opener(), queue, 50ms);
    ASSERT_TRUE(follower.has_value()) << follower.error().message;
    ASSERT_TRUE(eventually([&] { return follower->status().ready; }));

    const int capture_end = module_naming("vb_cable_output");
    ASSERT_GE(capture_end, 0);
    ASSERT_EQ(pactl("unload-module " + std::to_string(capture_end)), 0);
    EXPECT_TRUE(eventually([&] { return !follower->status().ready && follower->status().lost_count == 1; }));
    EXPECT_TRUE(eventually([&] { return follower->status().error.has_value(); }));

    ASSERT_EQ(pactl(R"(load-module module-remap-source source_name=vb_cable_output master=vb_cable_input.monitor )"
                    R"("source_properties=\"device.description='CABLE Output (VB-Audio Virtual Cable)' )"
                    R"(device.form_factor=microphone vokari.hardware_id=VBAudioVACWDM\"")"),
              0);
    EXPECT_TRUE(eventually([&] { return follower->status().ready; }));
    follower->stop();
    ASSERT_TRUE(publish_routes(CableRoutes{}).has_value());
}

// The watch tells of a device that comes and one that goes, of another default device, of the
// server going and of its return, and of the devices of the server that came back.
TEST_F(OwnSoundServer, TheWatchTellsOfDevicesAndOfTheServerGoingAndComingBack) {
    start();
    std::atomic<int> told{0};
    auto watch = platform::SoundServerWatch::start([&told] { ++told; });
    ASSERT_NE(watch, nullptr);
    const auto load = [](const char* name) {
        return pactl(std::string("load-module module-null-sink sink_name=") + name);
    };
    // The watch subscribes on its own thread: a device loaded before it did is not news.
    ASSERT_TRUE(eventually([&] {
        const int before = told.load();
        const std::string name = "watch_probe_" + std::to_string(before);
        if (load(name.c_str()) != 0) return false;
        return eventually([&] { return told.load() > before; });
    }));
    for (const char* step : {"another default", "a device goes", "the server goes", "the server is back", "a device of the new run"}) {
        SCOPED_TRACE(step);
        const int before = told.load();
        if (std::string(step) == "another default") {
            ASSERT_EQ(pactl("set-default-sink headset_b"), 0);
        } else if (std::string(step) == "a device goes") {
            ASSERT_EQ(pactl("unload-module " + std::to_string(module_naming("hifi_cable_output"))), 0);
        } else if (std::string(step) == "the server goes") {
            stop();
        } else if (std::string(step) == "the server is back") {
            start();
        } else {
            ASSERT_EQ(load("watch_probe_new_run"), 0);
        }
        EXPECT_TRUE(eventually([&] { return told.load() > before; }));
    }
}

}  // namespace
}  // namespace vokari::cables
