// Against the test sound server: the device lists, and the followers losing and regaining their
// devices as the tests unload and load null sinks of their own.
#include <gtest/gtest.h>
#include <chrono>
#include <thread>

#include "controller_internal.hpp"
#include "devices/audio_devices.hpp"
#include "devices/cable_lookup.hpp"
#include "devices/listen_output.hpp"
#include "devices/meeting_bus_follower.hpp"
#include "devices/microphone_follower.hpp"
#include "devices/reference_preview.hpp"
#include "devices/virtual_mic.hpp"
#include "host_support.hpp"
#include "pulse_admin.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/audio/playback.hpp"
#include "vokari/cables/routes.hpp"
#include "vokari/core/log.hpp"

namespace vokari::devices {
namespace {

using audio::test::PulseAdmin;
using audio::test::TestSink;
using test::wait_until;
using namespace std::chrono_literals;

class SoundServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!audio::test::have_sound_server()) GTEST_SKIP() << "PULSE_SERVER is not set";
        ASSERT_TRUE(admin.connected());
    }
    void TearDown() override { install_cable_lookup(registered_cables()); }
    PulseAdmin admin;
};

std::vector<std::string> ids(const std::vector<DeviceEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.id);
    return out;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST_F(SoundServer, FilteredListsHideCablesAndCableEndpoints) {
    auto outputs = list_output_devices();
    ASSERT_TRUE(outputs.has_value()) << outputs.error().message;
    EXPECT_TRUE(contains(ids(*outputs), "headset_a"));
    EXPECT_TRUE(contains(ids(*outputs), "headset_b"));
    EXPECT_FALSE(contains(ids(*outputs), "vb_cable_input"));
    EXPECT_FALSE(contains(ids(*outputs), "hifi_cable_input"));
    auto inputs = list_input_devices();
    ASSERT_TRUE(inputs.has_value());
    EXPECT_TRUE(contains(ids(*inputs), "test_mic"));
    EXPECT_FALSE(contains(ids(*inputs), "vb_cable_output"));

    // Unfiltered: capture first, then render, cables included. Other tests add and remove sinks on
    // the shared server, and the cable tests take the cable away for a while, so the three lists are
    // taken again until they held still with the cable in place.
    bool compared = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!compared && std::chrono::steady_clock::now() < deadline) {
        auto capture = list_endpoints(true);
        auto render = list_endpoints(false);
        auto both = list_capture_endpoints();
        ASSERT_TRUE(capture && render && both);
        bool cable = false;
        for (const auto& d : *both) cable = cable || d.id == "vb_cable_output";
        if (!cable || both->size() != capture->size() + render->size()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        compared = true;
        EXPECT_EQ((*both)[0], (*capture)[0]);
        EXPECT_EQ(both->back(), render->back());
    }
    EXPECT_TRUE(compared) << "the device lists never held still with the cable in them";

    // An endpoint that the cable code claims is hidden too.
    CableLookup lookup;
    lookup.is_cable_endpoint = [](const AudioDevice& d) { return d.id == "headset_b"; };
    install_cable_lookup(lookup);
    EXPECT_FALSE(contains(ids(output_devices_or_empty()), "headset_b"));
    EXPECT_EQ(default_input_device_id(), std::optional<std::string>("test_mic"));

    // A listing's test takes the whole listing at once, and the single test is then not asked.
    auto listings = std::make_shared<std::atomic<int>>(0);
    auto singles = std::make_shared<std::atomic<int>>(0);
    lookup.is_cable_endpoint = [singles](const AudioDevice&) { return ++*singles < 0; };
    lookup.cable_endpoints = [listings](const std::vector<AudioDevice>& devices) {
        ++*listings;
        std::vector<bool> cable;
        for (const auto& d : devices) cable.push_back(d.id == "headset_b");
        return cable;
    };
    install_cable_lookup(lookup);
    EXPECT_FALSE(contains(ids(output_devices_or_empty()), "headset_b"));
    EXPECT_TRUE(contains(ids(output_devices_or_empty()), "headset_a"));
    EXPECT_GE(listings->load(), 2);
    EXPECT_EQ(singles->load(), 0);
}

TEST_F(SoundServer, PhysicalOutputResolution) {
    EXPECT_EQ(resolve_physical_output("default")->id, "headset_a");
    EXPECT_EQ(default_physical_output(), std::optional<std::string>("headset_a"));
    EXPECT_EQ(resolve_physical_output("uid:headset_b")->id, "headset_b");
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"uid:vb_cable_input", "selected physical output unavailable: vb_cable_input"},
        {"uid:", "invalid listen output preference"},
        {"Default", "invalid listen output preference"},
        {"", "invalid listen output preference"},
    };
    for (const auto& [preference, text] : refused) EXPECT_EQ(resolve_physical_output(preference).error().message, text);
    EXPECT_EQ(audio::DeviceFault::of(resolve_physical_output("uid:vb_cable_input").error()),
              audio::DeviceFault::missing("vb_cable_input"));
    EXPECT_EQ(audio::DeviceFault::of(resolve_physical_output("Default").error()), audio::DeviceFault{});

    auto consumer = [] {
        auto [tx, rx] = async::make_channel<audio::CaptureBlock>(8);
        return MicrophoneCaptureConsumer{tx, audio::make_generation_cell(0), 0};
    };
    EXPECT_EQ(open_speak_input("uid:vb_cable_output", consumer()).error().message, "speak input unavailable: vb_cable_output");
    EXPECT_EQ(open_speak_input("No Such Mic", consumer()).error().message,
              "speak input unavailable or ambiguous: No Such Mic");
    auto by_name = open_speak_input("Test Microphone", consumer());
    EXPECT_TRUE(by_name.has_value()) << by_name.error().message;
}

TEST_F(SoundServer, DeadSharedControllerIsReplaced) {
    auto first = shared_controller();
    ASSERT_TRUE(first.has_value());
    // The shutdown message ends the controller thread as a failure of it would.
    first->inner()->requests.send(nullptr);
    ASSERT_TRUE(wait_until([&] { return first->inner()->requests.is_closed(); }));
    EXPECT_EQ(first->list_devices(audio::DeviceDirection::Output).error().message, "audio controller closed");
    auto second = shared_controller();
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(first->inner(), second->inner());
    EXPECT_TRUE(second->list_devices(audio::DeviceDirection::Output).has_value());
}

// How a follower learns of a change: each period where no news comes (as on Windows), or from the
// sound server's news and its stream's end with a period no test reaches.
struct Waking {
    const char* name;
    std::chrono::milliseconds period;
    audio::DeviceNews news;
};

TEST_F(SoundServer, MicrophoneFollowerLosesAndRegainsItsDevice) {
    for (const Waking& waking : {Waking{"period", kFollowPeriod, nullptr}, Waking{"news", std::chrono::hours(24), follower_news()}}) {
        SCOPED_TRACE(waking.name);
        TestSink sink(admin, "mic", 48000);
        ASSERT_TRUE(sink.loaded());
        auto [tx, rx] = async::make_channel<audio::CaptureBlock>(128);
        auto follower = MicrophoneFollower::spawn(tx, open_speak_input, waking.period, waking.news);
        ASSERT_TRUE(follower.has_value()) << follower.error().message;
        auto& f = **follower;
        EXPECT_EQ(f.status(), MicrophoneState{});
        EXPECT_EQ(f.send_command(std::nullopt).value(), 0u);

        log::Capture lines;
        const std::string key = "uid:" + sink.monitor();
        const auto id = f.send_command(key).value();
        EXPECT_EQ(id, 1u);
        EXPECT_EQ(f.send_command(key).value(), 1u);
        ASSERT_TRUE(wait_until([&] { return f.status().ready; }));
        EXPECT_EQ(test::lines_of(lines, "VOKARI_MIC"),
                  (std::vector<std::string>{"VOKARI_MIC_SELECT selection=1 selected=Some(\"" + key + "\")",
                                            "VOKARI_MIC_STATE selected=Some(\"" + key + "\") ready=true error=None"}));

        sink.unload();
        ASSERT_TRUE(wait_until([&] { return f.status().lost_count == 1 && !f.status().ready; }));
        ASSERT_TRUE(wait_until([&] { return audio::logged_message(f.status().error) == "speak input unavailable: " + sink.monitor(); }));
        ASSERT_TRUE(sink.load(48000));
        ASSERT_TRUE(wait_until([&] { return f.status().ready; }));
        EXPECT_EQ(f.status().lost_count, 1u);
        EXPECT_EQ(f.status().error, std::nullopt);
        // What follows counts passes, which only the period brings on their own.
        if (waking.news) continue;

        // Releasing the microphone: only the select line, the follower's own record equals it.
        const auto before = test::lines_of(lines, "VOKARI_MIC").size();
        EXPECT_EQ(f.send_command(std::nullopt).value(), 2u);
        ASSERT_TRUE(wait_until([&] { return f.status().selection == std::nullopt; }));
        // Two more passes: the one running now may have read the command, the next has seen it.
        const auto passes = f.passes();
        ASSERT_TRUE(wait_until([&] { return f.passes() >= passes + 2; }));
        const auto after = test::lines_of(lines, "VOKARI_MIC");
        ASSERT_EQ(after.size(), before + 1);
        EXPECT_EQ(after.back(), "VOKARI_MIC_SELECT selection=2 selected=None");
    }
}

TEST(MicrophoneFollowerOrder, AnOutdatedOpenIsNeverPublished) {
    std::atomic<int> opens{0};
    std::mutex gate;
    gate.lock();
    MicrophoneOpener slow = [&](const std::string& selection, MicrophoneCaptureConsumer) -> Result<AudioStream, Error> {
        opens.fetch_add(1);
        if (selection == "uid:first") std::lock_guard hold(gate);
        return Err(ErrorCode::Devices, "failed " + selection);
    };
    auto [tx, rx] = async::make_channel<audio::CaptureBlock>(8);
    auto follower = MicrophoneFollower::spawn(tx, slow);
    ASSERT_TRUE(follower.has_value());
    auto& f = **follower;
    log::Capture lines;
    EXPECT_EQ(f.send_command("uid:first").value(), 1u);
    ASSERT_TRUE(wait_until([&] { return opens.load() == 1; }));
    EXPECT_EQ(f.send_command("uid:second").value(), 2u);
    gate.unlock();
    ASSERT_TRUE(wait_until([&] { return audio::logged_message(f.status().error) == "failed uid:second"; }));
    for (const auto& line : test::lines_of(lines, "VOKARI_MIC_STATE")) {
        EXPECT_EQ(line.find("first"), std::string::npos) << line;
    }
}

TEST_F(SoundServer, ListenOutputFollowsItsDevice) {
    TestSink sink(admin, "out", 44100);
    ASSERT_TRUE(sink.loaded());
    auto queue = playback_queue_with_default_buffering(48000);
    EXPECT_EQ(ListenOutputControl::start("uid:", queue, nullptr).error().message, "invalid listen output preference");

    log::Capture lines;
    auto control = ListenOutputControl::start("uid:" + sink.name(), queue, nullptr);
    ASSERT_TRUE(control.has_value()) << control.error().message;
    auto& c = **control;
    // The first pass has run when the start returns.
    EXPECT_TRUE(c.status().ready);
    EXPECT_EQ(c.status().sample_rate, 44100u);
    EXPECT_EQ(c.status().revision, 1u);

    for (const char* bad : {"Default", "uid:", ""}) {
        EXPECT_EQ(c.set_preference(bad).error().message, "invalid listen output preference");
    }
    // The same preference again wakes the thread but changes nothing.
    const auto passes = c.passes();
    ASSERT_TRUE(c.set_preference("uid:" + sink.name()).has_value());
    ASSERT_TRUE(wait_until([&] { return c.passes() >= passes + 1; }));
    EXPECT_EQ(c.status().revision, 1u);

    sink.unload();
    // The stream may report its lost device first; the follower's own finding then replaces it.
    ASSERT_TRUE(wait_until([&] {
        const auto s = c.status();
        return !s.ready && audio::logged_message(s.error) == "selected physical output unavailable: " + sink.name();
    })) << audio::logged_message(c.status().error).value_or("(none)");
    EXPECT_EQ(c.status().label, "未找到");
    ASSERT_TRUE(sink.load(48000));
    ASSERT_TRUE(wait_until([&] { return c.status().ready; }));
    EXPECT_EQ(c.status().sample_rate, 48000u);

    ASSERT_TRUE(c.set_preference("uid:missing").has_value());
    ASSERT_TRUE(wait_until([&] { return audio::logged_message(c.status().error) == "selected physical output unavailable: missing"; }));
    EXPECT_EQ(audio::DeviceFault::of(c.status().error.value_or(Error())), audio::DeviceFault::missing("missing")) << "the window names it by its id";
    const auto states = test::lines_of(lines, "VOKARI_OUTPUT_STATE");
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), "VOKARI_OUTPUT_STATE ready=true device=\"Null Output\" rate=44100 error=None");
}

// Told by the sound server and by its stream, the follower sleeps between changes: with a period
// no test reaches, a device that comes, a stream killed under it and the device's going are
// each followed.
TEST_F(SoundServer, ListenOutputWakesOnTheServersNewsAndItsStreamsEnd) {
    TestSink sink(admin, "late", 48000);
    ASSERT_TRUE(sink.loaded());
    sink.unload();
    auto queue = playback_queue_with_default_buffering(48000);
    auto control = ListenOutputControl::start("uid:" + sink.name(), queue, nullptr, {}, std::chrono::hours(24));
    ASSERT_TRUE(control.has_value()) << control.error().message;
    auto& c = **control;
    EXPECT_FALSE(c.status().ready);

    ASSERT_TRUE(sink.load(44100));
    ASSERT_TRUE(wait_until([&] { return c.status().ready; }));
    EXPECT_EQ(c.status().sample_rate, 44100u);

    std::vector<std::uint32_t> inputs;
    ASSERT_TRUE(wait_until([&] { return (inputs = admin.sink_inputs_of(sink.name())).size() == 1; }));
    ASSERT_TRUE(admin.kill_sink_input(inputs[0]));
    // The same device is opened again: a new stream of the program's on it.
    ASSERT_TRUE(wait_until([&] {
        const auto now = admin.sink_inputs_of(sink.name());
        return now.size() == 1 && now[0] != inputs[0];
    }));
    EXPECT_TRUE(c.status().ready);

    sink.unload();
    ASSERT_TRUE(wait_until([&] {
        return audio::logged_message(c.status().error) == "selected physical output unavailable: " + sink.name();
    })) << audio::logged_message(c.status().error).value_or("(none)");
}

// The output's lines are written in the interface language; a device's own name stays as it is.
TEST_F(SoundServer, ListenOutputLinesFollowTheInterfaceLanguage) {
    TestSink sink(admin, "out", 44100);
    ASSERT_TRUE(sink.loaded());
    auto queue = playback_queue_with_default_buffering(48000);
    struct Case {
        bool english;
        std::string preference;
        std::string device;
    };
    for (const Case& c : {Case{true, "uid:missing", "\"Not found\""}, Case{false, "uid:missing", "\"未找到\""},
                          Case{true, "uid:" + sink.name(), "\"Null Output\""}}) {
        set_output_lines_english(c.english);
        log::Capture lines;
        auto control = ListenOutputControl::start(c.preference, queue, nullptr);
        ASSERT_TRUE(control.has_value()) << control.error().message;
        const auto states = test::lines_of(lines, "VOKARI_OUTPUT_STATE");
        ASSERT_FALSE(states.empty()) << c.preference;
        EXPECT_NE(states.front().find(" device=" + c.device + " "), std::string::npos) << states.front();
    }
    set_output_lines_english(false);
}

TEST_F(SoundServer, VirtualMicrophoneFollowsTheSpeakCable) {
    TestSink sink(admin, "speak", 48000);
    ASSERT_TRUE(sink.loaded());
    auto queue = playback_queue_with_default_buffering(48000);
    // As start-up spawns it: each pass asks the cable lookup installed at that moment, and a new
    // lookup wakes it (the interval is one no test reaches).
    auto follower = audio::VirtualMicFollower::spawn(speak_cable_opener(), queue, std::chrono::hours(24), follower_news());
    ASSERT_TRUE(follower.has_value()) << follower.error().message;
    EXPECT_FALSE(follower->status().ready);
    EXPECT_TRUE(follower->status().error.has_value());
    EXPECT_EQ(follower->status().version, 1u);

    // The cable appears: the next pass attaches it.
    CableLookup lookup;
    lookup.open_speak_cable_output = [name = sink.name()](const std::shared_ptr<audio::PlaybackQueue>& q)
        -> Result<audio::OpenedOutput, Error> {
        auto controller = shared_controller();
        if (!controller) return Err(std::move(controller).error());
        return audio::output_device_opener(*controller, audio::DeviceSelection::id(name))(q);
    };
    install_cable_lookup(lookup);
    ASSERT_TRUE(wait_until([&] { return follower->status().ready; }));
    sink.unload();
    ASSERT_TRUE(wait_until([&] { return follower->status().lost_count == 1; }));
    ASSERT_TRUE(sink.load(48000));
    ASSERT_TRUE(wait_until([&] { return follower->status().ready; }));
}

TEST_F(SoundServer, MeetingBusFollowerReportsLossAndRecovery) {
    TestSink sink(admin, "bus", 48000);
    ASSERT_TRUE(sink.loaded());
    auto sender = engine::CaptureSender::create();
    auto selection = audio::make_generation_cell(1);
    log::Capture lines;
    auto first_report = [&] {
        auto wake = std::make_shared<std::atomic<std::uint64_t>>(0);
        auto follower = MeetingBusFollower::spawn(wake, engine::BusForwardContext{selection, 1, sender});
        EXPECT_TRUE(follower.has_value());
        return follower->status();
    };
    // Only the speak cable configured: the listen cable is not ready.
    ASSERT_TRUE(cables::publish_routes({"vb_cable_input", "vb_cable_output", "", ""}).has_value());
    auto not_ready = first_report();
    EXPECT_FALSE(not_ready.ready);
    EXPECT_EQ(audio::logged_fault(not_ready.error), std::string(
        "Hi-Fi Cable is not ready. Open Settings > Audio devices > Setup guide, check both endpoint formats and "
        "detect again; or select system/app capture"));
    // The test server's Hi-Fi Cable as the listen route: the follower records its capture side.
    ASSERT_TRUE(cables::publish_routes({"", "", "hifi_cable_input", "hifi_cable_output"}).has_value());
    auto ready = first_report();
    EXPECT_TRUE(ready.ready) << audio::logged_fault(ready.error).value_or("");
    (void)cables::publish_routes({});

    // A sink of this test's own stands in for the cable, so that it can be unplugged.
    CableLookup lookup;
    lookup.resolve_listen_cable = [name = sink.name()]() -> Result<ListenCableEndpoints, Error> {
        auto capture = list_endpoints(true);
        if (!capture) return Err(std::move(capture).error());
        for (const auto& d : *capture) {
            if (d.id == name + ".monitor") return ListenCableEndpoints{d, d};
        }
        return Err(ErrorCode::Devices, "Hi-Fi Cable endpoints not found");
    };
    install_cable_lookup(lookup);
    auto wake = std::make_shared<std::atomic<std::uint64_t>>(0);
    auto follower = MeetingBusFollower::spawn(wake, engine::BusForwardContext{selection, 1, sender});
    ASSERT_TRUE(follower.has_value());
    EXPECT_TRUE(follower->status().ready);
    // Open but resting while no session reads; a session's channel gets the capture at once.
    {
        auto session = sender->reset_channel();
        ASSERT_TRUE(wait_until([&] { return session.size() > 0; }));
    }
    // Unplugged while resting again: the loss is still found and the capture opened again.
    sink.unload();
    ASSERT_TRUE(wait_until([&] { return follower->status().attempts == 1 && !follower->status().ready; }));
    ASSERT_TRUE(wait_until([&] { return audio::logged_fault(follower->status().error) == "Hi-Fi Cable endpoints not found"; }));
    ASSERT_TRUE(sink.load(48000));
    ASSERT_TRUE(wait_until([&] { return follower->status().ready; }));
    const auto before = wake->load();
    follower->stop();
    EXPECT_GT(wake->load(), before);
    EXPECT_FALSE(test::lines_of(lines, "VOKARI_MEETING_BUS ready=false error=Some(\"meeting bus endpoint lost; reconnecting\")").empty());
}

TEST_F(SoundServer, ReferencePreviewPlaysThroughAndRefusesMissingOutputs) {
    std::vector<std::int16_t> samples(2400, 1000);
    auto clip = audio::reference::encode_reference_wav(24000, samples);
    ASSERT_TRUE(clip.has_value());
    auto shared_clip = std::make_shared<const audio::ReferenceClip>(std::move(clip).value());
    auto missing = start_reference_preview(shared_clip, "uid:missing");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().code, ErrorCode::PreviewOutputUnavailable);

    // A loaded test server may hold a stream back for seconds; this is about playing through.
    PreviewTiming patient;
    patient.stall_limit = std::chrono::seconds(30);
    // A sink of its own: a shared speaker would carry this clip into another test's recording.
    TestSink sink(admin, "preview", 48000);
    ASSERT_TRUE(sink.loaded());
    auto preview = start_reference_preview(shared_clip, "uid:" + sink.name(), patient);
    ASSERT_TRUE(preview.has_value());
    ASSERT_TRUE(wait_until([&] { return !preview->snapshot().playing; }, std::chrono::seconds(60)));
    const auto done = preview->snapshot();
    EXPECT_EQ(done.end_reason, std::nullopt) << "ended as " << error_code_name(done.end_reason.value_or(ErrorCode::None));
    EXPECT_GT(done.pushed_samples, 0u);
}

}  // namespace
}  // namespace vokari::devices
