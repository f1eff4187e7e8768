// The audio catalog thread: one result per request, stale results never delivered, and the
// first failing step is the result.
#include "devices/window/audio_catalog.hpp"
#include "vokari/cables/cable_names.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using namespace vokari;
using namespace std::chrono_literals;

// Stands in for the device queries of the catalog. Its fields choose which step fails, and a test
// sets them before the build starts.
struct FakeDevices {
    std::atomic<int> builds{0};
    std::shared_future<void> hold_first;  // holds the first build until set
    bool processes_fail = false;
    std::optional<Error> cables_fail;
    bool no_default_output = false;

    // The sources point back to this object, so it must outlive the catalog made from them. The
    // tests declare it first for that reason.
    wiring::CatalogSources sources() {
        wiring::CatalogSources s;
        s.cables = [this]() -> Result<cables::CableDetection, Error> {
            // The old value is 0 for the first build only, so later builds never wait. A default
            // future is not valid, which lets tests without a hold pass straight through. Cables
            // are counted as the start of a build.
            if (builds.fetch_add(1) == 0 && hold_first.valid()) hold_first.wait();
            if (cables_fail) return Err(*cables_fail);
            return cables::CableDetection{};
        };
        s.microphones = [] {
            return Result<std::vector<devices::DeviceChoice>, Error>(std::vector{devices::DeviceChoice::off()});
        };
        s.default_capture = [] { return std::optional<std::string>("mic-1"); };
        s.processes = [this]() -> Result<std::vector<devices::ListenSource>, Error> {
            if (processes_fail) return Err(Error(ErrorCode::Devices, "audio host exited with status 3"));
            return std::vector{devices::ListenSource::system()};
        };
        s.outputs = [] { return Result<std::vector<devices::DeviceEntry>, Error>(std::vector<devices::DeviceEntry>{}); };
        s.default_output = [this]() -> Result<std::string, Error> {
            if (no_default_output) return Err(ErrorCode::DeviceMissing, "no default output");
            return std::string("speakers");
        };
        return s;
    }
};

// Asks every 5 ms, since the result comes from the catalog's own thread. Taking a result removes
// it, and after 20 seconds the answer is empty.
std::optional<wiring::CatalogDelivery> wait_result(wiring::AudioCatalog& c) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto r = c.take_result()) return r;
        std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
}

TEST(AudioCatalog, ARequestRaisedDuringABuildDropsThatBuild) {
    FakeDevices fake;
    std::promise<void> release;
    fake.hold_first = release.get_future().share();
    auto catalog = wiring::AudioCatalog::spawn(fake.sources());
    ASSERT_TRUE(catalog);
    auto& c = **catalog;
    EXPECT_EQ(c.request(), 1u);
    while (fake.builds.load() == 0) std::this_thread::sleep_for(1ms);
    // The loop above has seen the first build begin, so this request surely falls into it. Without
    // that wait both could be raised before any build, and nothing would be dropped.
    EXPECT_EQ(c.request(), 2u);
    release.set_value();
    auto r = wait_result(c);
    ASSERT_TRUE(r);
    // Two builds ran, but only serial 2 is delivered, and the last check finds no leftover result
    // of serial 1.
    EXPECT_EQ(r->serial, 2u);
    ASSERT_TRUE(r->result);
    EXPECT_EQ(r->result->default_capture, "mic-1");
    EXPECT_EQ(fake.builds.load(), 2);
    EXPECT_FALSE(c.take_result());
}

TEST(AudioCatalog, AFailedProcessListIsTheWholeResult) {
    FakeDevices fake;
    fake.processes_fail = true;
    const auto r = wiring::build_audio_catalog(fake.sources());
    ASSERT_FALSE(r);
    // In the window's words, the host's own text only as the detail.
    EXPECT_EQ(r.error().message, "无法读取正在播放声音的应用（audio host exited with status 3）");
}

// A failed step keeps its code, by which the window tells a lost sound server from any other
// failure; a text already in the window's words is not wrapped again.
TEST(AudioCatalog, AFailedCableScanKeepsItsCode) {
    struct Case {
        Error failure;
        ErrorCode code;
        const char* message;
    };
    // The sound server's text comes out unchanged, while the cubeb text becomes the detail in
    // brackets behind the window's own sentence.
    for (const Case& c : {Case{Error(ErrorCode::SoundServerUnreachable, cables::kSoundServerUnreachable),
                               ErrorCode::SoundServerUnreachable, cables::kSoundServerUnreachable},
                          Case{Error(ErrorCode::CableDetect, "cubeb enumerate: Error"), ErrorCode::CableDetect,
                               "无法读取音频设备列表（cubeb enumerate: Error）"}}) {
        SCOPED_TRACE(c.failure.to_string());
        FakeDevices fake;
        fake.cables_fail = c.failure;
        const auto r = wiring::build_audio_catalog(fake.sources());
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, c.code);
        EXPECT_EQ(r.error().message, c.message);
    }
}

TEST(AudioCatalog, AMissingDefaultOutputStillGivesACatalog) {
    FakeDevices fake;
    fake.no_default_output = true;
    const auto r = wiring::build_audio_catalog(fake.sources());
    ASSERT_TRUE(r);
    // The default output is a result inside the catalog, so its error travels as a field and the
    // build still succeeds. A failed process or cable list, by contrast, fails the whole build.
    ASSERT_FALSE(r->default_output);
    EXPECT_EQ(r->default_output.error().message, "no default output");
}

}  // namespace
