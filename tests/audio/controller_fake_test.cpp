// The controller against a fake libcubeb, for the cases a real sound server cannot produce.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "daemon_support.hpp"
#include "fake_cubeb.hpp"
#include "vokari/audio/controller.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/audio/monitor.hpp"
#include "vokari/audio/playback.hpp"

namespace vokari::audio::test {
namespace {

constexpr DeviceDirection kIn = DeviceDirection::Input;
constexpr DeviceDirection kOut = DeviceDirection::Output;

// Runs a real controller on a table of fake libcubeb functions. The fake is one object for the
// whole process, so its state is reset before each test; a test then sets the device list and the
// result codes, and plays libcubeb's part by calling the stream's callbacks itself.
class FakeController : public ::testing::Test {
protected:
    void SetUp() override {
        fake().reset();
        fake().devices = {{"out-a", "Speakers"}, {"out-b", "Speakers"}, {"six", "Surround", 6},
                          {"gone", "Unplugged", 2, 48000, CUBEB_DEVICE_STATE_UNPLUGGED}};
    }
    static FakeCubeb& fake() { return FakeCubeb::get(); }
    AudioController start() {
        auto c = AudioController::start_with(fake_functions());
        EXPECT_TRUE(c.has_value());
        return std::move(c).value();
    }
    static std::shared_ptr<PlaybackQueue> queue() { return PlaybackQueue::create(48000, 100, 100); }
    // An output on a 48 kHz device, started, whose queue plays from the first sample.
    struct StartedOutput {
        // Members are destroyed in reverse order, so the stream handle goes before the queue and
        // the controller. The last member is a copy of the fake's record of the stream: its
        // callbacks and the user pointer to call them with.
        AudioController controller;
        std::shared_ptr<PlaybackQueue> q;
        std::optional<AudioStream> stream;
        FakeStream s;
    };
    StartedOutput started_output() {
        StartedOutput o{start(), queue(), std::nullopt, {}};
        // Replaces the fixture's device list with a single stereo device at 48000 Hz, so that one
        // frame of the device corresponds to one sample of the queue.
        fake().devices = {{"dev", "Device", 2, 48000}};
        auto stream = o.controller.request_output(DeviceSelection::id("dev"), o.q);
        EXPECT_TRUE(stream.has_value());
        if (stream) o.stream.emplace(std::move(stream).value());
        o.q->override_buffer_target(0);
        o.s = fake().last_stream();
        // The test reports the start in libcubeb's place. The stream argument can be null because
        // the callbacks find their stream through the user pointer.
        o.s.state(nullptr, o.s.user, CUBEB_STATE_STARTED);
        return o;
    }
};

// Each case breaks one condition for opening a stream and expects the message of exactly that
// check. The controller stays the same throughout, so a refused request must not spoil the next
// one.
TEST_F(FakeController, OpenAnswersEachCheckInOrder) {
    struct Case {
        const char* what;
        std::vector<FakeDevice> devices;
        DeviceSelection selection;
        DeviceDirection direction;
        std::string answer;
    };
    auto with = [](FakeDevice d) { return std::vector<FakeDevice>{std::move(d)}; };
    // This device is listed next to a good one, and the request for the good one fails too: a
    // device without an identifier makes the whole list unusable.
    FakeDevice no_id{"x", "No id"};
    no_id.has_id = false;
    // In libcubeb a null device handle means the default device. Opening it would play on whatever
    // is the default instead of the device that was chosen, so the request is refused even though
    // the id matches.
    FakeDevice null_handle{"default", "Default"};
    null_handle.null_handle = true;
    // The rate limits are 8000 and 768000 Hz, both included, so the cases sit one step outside. No
    // channels on an output fail the channel check, on an input the capture format check. 70000
    // channels do not fit in 16 bits and get a message of their own.
    const Case cases[] = {
        {"no match", with({"a", "A"}), DeviceSelection::id("b"), kOut, "selected device unavailable: Id(\"b\")"},
        {"disabled device", with({"a", "A", 2, 48000, CUBEB_DEVICE_STATE_DISABLED}), DeviceSelection::name("A"), kOut,
         "selected device unavailable: Name(\"A\")"},
        {"ambiguous name", {{"a", "Speakers"}, {"b", "Speakers"}}, DeviceSelection::name("Speakers"), kOut,
         "ambiguous device selection: Name(\"Speakers\"); choose a stable device id"},
        {"quotes escaped", with({"a", "A"}), DeviceSelection::name("say \"hi\""), kOut,
         "selected device unavailable: Name(\"say \\\"hi\\\"\")"},
        {"unusable device", {{"a", "A"}, no_id}, DeviceSelection::id("a"), kOut, "device has no stable identifier"},
        {"default sentinel", with(null_handle), DeviceSelection::id("default"), kOut,
         "explicit device resolved to default-device sentinel"},
        {"7999 Hz", with({"a", "A", 2, 7999}), DeviceSelection::id("a"), kOut, "unsupported device rate 7999"},
        {"768001 Hz", with({"a", "A", 2, 768001}), DeviceSelection::id("a"), kOut, "unsupported device rate 768001"},
        {"17 channels", with({"a", "A", 17}), DeviceSelection::id("a"), kOut,
         "unsupported client channel count 17; refusing to reinterpret audio"},
        {"48 channels", with({"a", "A", 48}), DeviceSelection::id("a"), kOut,
         "unsupported client channel count 48; refusing to reinterpret audio"},
        {"0 channels out", with({"a", "A", 0}), DeviceSelection::id("a"), kOut,
         "unsupported client channel count 0; refusing to reinterpret audio"},
        {"0 channels in", with({"a", "A", 0}), DeviceSelection::id("a"), kIn, "invalid capture format or capacity"},
        {"70000 channels", with({"a", "A", 70000}), DeviceSelection::id("a"), kOut, "invalid channel count"},
    };
    AudioController controller = start();
    for (const Case& c : cases) {
        // The list changes while the controller runs, so each request has to look at the devices
        // anew.
        fake().devices = c.devices;
        // An input gets only a sink and an output only a queue, so that no case fails for a
        // missing partner before it reaches the check it is meant for.
        auto opened = controller.request(c.selection, c.direction, c.direction == kIn ? CaptureSink([](CaptureBlock) {}) : nullptr,
                                         c.direction == kOut ? queue() : nullptr, nullptr);
        ASSERT_FALSE(opened.has_value()) << c.what;
        EXPECT_EQ(opened.error().message, c.answer) << c.what;
    }

    fake().devices = with({"a", "A"});
    // The fake keeps a result code until it is changed. This one has to go back to CUBEB_OK before
    // the next step, or the request would fail at the listing and never reach the opening of the
    // stream.
    fake().enumerate_result = CUBEB_ERROR_NOT_SUPPORTED;
    EXPECT_EQ(controller.request_output(DeviceSelection::id("a"), queue()).error().message, "cubeb enumerate: NotSupported");
    EXPECT_EQ(controller.list_devices(DeviceDirection::Output).error().message, "cubeb enumerate: NotSupported");
    fake().enumerate_result = CUBEB_OK;
    fake().stream_init_result = CUBEB_ERROR_DEVICE_UNAVAILABLE;
    EXPECT_EQ(controller.request_output(DeviceSelection::id("a"), queue()).error().message,
              "cubeb stream A at 48000 Hz / 2 channels: DeviceUnavailable");
    fake().stream_init_result = CUBEB_OK;
    // The device is valid here, so the refusal comes from the missing queue, and in the next
    // request from the missing sink.
    EXPECT_EQ(controller.request_output(DeviceSelection::id("a"), nullptr).error().message, "output queue missing");
    EXPECT_EQ(controller.request(DeviceSelection::id("a"), kIn, nullptr, nullptr, nullptr).error().message,
              "capture writer missing");
}

// Callers tell failures apart by code, kind and libcubeb number, never by the message.
TEST_F(FakeController, FailuresCarryTheirKindAndCubebCode) {
    struct Case {
        const char* what;
        std::vector<FakeDevice> devices;
        DeviceSelection selection;
        int enumerate_result;
        int stream_init_result;
        const char* kind;
        // Holds libcubeb's own return value when a libcubeb call failed, and stays empty when the
        // controller itself refused the device.
        std::optional<std::int64_t> number;
        ErrorCode code = ErrorCode::None;
    };
    // Each row sets both result codes, so none is left over from the row before. The same missing
    // device gives two different answers: DEVICE_MISSING when asked for by id,
    // AUDIO_DEVICE_UNAVAILABLE when asked for by name.
    const Case cases[] = {
        // A device asked for by its id and not there says so by its own code.
        {"no match", {{"a", "A"}}, DeviceSelection::id("b"), CUBEB_OK, CUBEB_OK, "DEVICE_MISSING", {},
         ErrorCode::DeviceMissing},
        {"no match by name", {{"a", "A"}}, DeviceSelection::name("B"), CUBEB_OK, CUBEB_OK, "AUDIO_DEVICE_UNAVAILABLE", {},
         ErrorCode::AudioDeviceUnavailable},
        {"ambiguous", {{"a", "S"}, {"b", "S"}}, DeviceSelection::name("S"), CUBEB_OK, CUBEB_OK, "AUDIO_DEVICE_AMBIGUOUS", {},
         ErrorCode::AudioDeviceAmbiguous},
        {"bad rate", {{"a", "A", 2, 7999}}, DeviceSelection::id("a"), CUBEB_OK, CUBEB_OK, "AUDIO_DEVICE_UNUSABLE", {},
         ErrorCode::AudioDeviceUnusable},
        {"enumerate", {{"a", "A"}}, DeviceSelection::id("a"), CUBEB_ERROR_NOT_SUPPORTED, CUBEB_OK, "AUDIO_ENUMERATE",
         CUBEB_ERROR_NOT_SUPPORTED, ErrorCode::AudioEnumerate},
        {"stream init", {{"a", "A"}}, DeviceSelection::id("a"), CUBEB_OK, CUBEB_ERROR_DEVICE_UNAVAILABLE, "AUDIO_STREAM",
         CUBEB_ERROR_DEVICE_UNAVAILABLE, ErrorCode::AudioStream},
    };
    AudioController controller = start();
    for (const Case& c : cases) {
        fake().devices = c.devices;
        fake().enumerate_result = c.enumerate_result;
        fake().stream_init_result = c.stream_init_result;
        auto opened = controller.request_output(c.selection, queue());
        ASSERT_FALSE(opened.has_value()) << c.what;
        EXPECT_EQ(opened.error().kind, c.kind) << c.what;
        EXPECT_EQ(opened.error().number, c.number) << c.what;
        EXPECT_EQ(opened.error().code, c.code) << c.what;
    }
    fake().enumerate_result = CUBEB_OK;
    fake().stream_init_result = CUBEB_OK;
}

TEST_F(FakeController, RatesAndChannelCountsOfTheSupportedSet) {
    AudioController controller = start();
    struct Case {
        std::uint32_t device_rate, channels;
        std::uint32_t rate;
        cubeb_channel_layout layout;
    };
    // The first two cases are the lowest and the highest rate allowed. One and two channels get a
    // named layout and larger counts an undefined one, so that no speaker order is assumed. A
    // device rate of 0 means unknown, and the preferred rate, here 44100, takes its place.
    for (const Case c : {Case{8000, 1, 8000, CUBEB_LAYOUT_MONO}, Case{768000, 2, 768000, CUBEB_LAYOUT_STEREO},
                         Case{48000, 6, 48000, CUBEB_LAYOUT_UNDEFINED}, Case{48000, 64, 48000, CUBEB_LAYOUT_UNDEFINED},
                         Case{0, 24, 44100, CUBEB_LAYOUT_UNDEFINED}}) {
        fake().devices = {{"dev", "Device", c.channels, c.device_rate}};
        auto q = queue();
        auto stream = controller.request_output(DeviceSelection::id("dev"), q);
        ASSERT_TRUE(stream.has_value()) << stream.error().message;
        EXPECT_EQ(stream->rate(), c.rate);
        EXPECT_EQ(stream->device().rate, c.rate);
        EXPECT_EQ(stream->channels(), c.channels);
        const FakeStream s = fake().last_stream();
        EXPECT_EQ(s.params.format, CUBEB_SAMPLE_FLOAT32LE);
        EXPECT_EQ(s.params.rate, c.rate);
        EXPECT_EQ(s.params.channels, c.channels);
        EXPECT_EQ(s.params.layout, c.layout);
        // The stream must stay on the chosen device; without this flag libcubeb may move it when
        // the system's default device changes.
        EXPECT_EQ(s.params.prefs, CUBEB_STREAM_PREF_DISABLE_DEVICE_SWITCHING);
        EXPECT_TRUE(s.output);
        // Opening the stream tells the queue the device's rate and channel count, so the queue can
        // produce frames in that format.
        auto format = q->output_format();
        ASSERT_TRUE(format.has_value());
        EXPECT_EQ(format->rate, c.rate);
        EXPECT_EQ(format->channels, c.channels);
    }
    // With a device rate of 0 the preferred rate is the only source left, so the request fails
    // when that query fails too.
    fake().devices = {{"dev", "Device", 2, 0}};
    fake().preferred_result = CUBEB_ERROR_NOT_SUPPORTED;
    EXPECT_EQ(controller.request_output(DeviceSelection::id("dev"), queue()).error().message,
              "device client rate unavailable: NotSupported");
}

// The reported minimum is raised to at least rate / 100 frames and cut to at most 96000. When the
// query fails, rate / 50 is used instead.
TEST_F(FakeController, LatencyIsTheMinimumWithinTenMillisecondsAnd96000Frames) {
    AudioController controller = start();
    struct Case {
        std::uint32_t rate;
        int result;
        std::uint32_t minimum, latency;
    };
    // At 44100 Hz a minimum of 256 is raised to 441, and 200000 is cut to 96000. A failed query
    // gives 20 ms: 960 frames at 48000 Hz and 882 at 44100 Hz.
    for (const Case c : {Case{48000, CUBEB_OK, 480, 480}, Case{48000, CUBEB_ERROR, 0, 960}, Case{44100, CUBEB_ERROR, 0, 882},
                         Case{44100, CUBEB_OK, 256, 441}, Case{44100, CUBEB_OK, 200000, 96000}}) {
        fake().devices = {{"dev", "Device", 2, c.rate}};
        fake().min_latency_result = c.result;
        fake().min_latency = c.minimum;
        auto stream = controller.request_output(DeviceSelection::id("dev"), queue());
        ASSERT_TRUE(stream.has_value());
        EXPECT_EQ(fake().last_stream().latency, c.latency) << c.rate << " " << c.minimum;
    }
}

// PulseAudio's back ends wake a stream every quarter of its latency: they are asked for four
// capture blocks, an input no more than four times half its capture queue, never below the
// latency above.
TEST_F(FakeController, PulseAudioStreamsAreAskedForFourCaptureBlocks) {
    fake().backend = "pulse";
    fake().min_latency = 1200;
    AudioController controller = start();
    struct Case {
        DeviceDirection direction;
        std::uint32_t rate, channels, minimum, latency;
    };
    // Four blocks of 20 ms are 3840 frames at 48000 Hz. An input with 24 channels is limited to 4
    // x 16 x 42 = 2688, while an output with 64 channels has no capture queue and keeps 3840. For
    // a 64-channel input the limit of 1024 lies below the minimum, so 1200 is used. A minimum of
    // 5000 already exceeds 3840 and stays.
    const Case cases[] = {
        {DeviceDirection::Output, 48000, 2, 1200, 3840},   {DeviceDirection::Input, 48000, 2, 1200, 3840},
        {DeviceDirection::Output, 44100, 6, 1102, 3528},   {DeviceDirection::Input, 48000, 16, 1200, 3840},
        {DeviceDirection::Input, 48000, 24, 1200, 2688},   // 42 frames a chunk, 16 chunks a quarter
        {DeviceDirection::Input, 48000, 64, 1200, 1200},   // 256 frames a quarter: the minimum holds
        {DeviceDirection::Output, 48000, 64, 1200, 3840},  {DeviceDirection::Output, 768000, 2, 19200, 61440},
        {DeviceDirection::Output, 48000, 2, 5000, 5000},   {DeviceDirection::Output, 48000, 2, 200000, 96000},
    };
    for (const Case& c : cases) {
        fake().devices = {{"dev", "Device", c.channels, c.rate}};
        fake().min_latency = c.minimum;
        auto stream = c.direction == DeviceDirection::Output
                          ? controller.request_output(DeviceSelection::id("dev"), queue())
                          : controller.request(DeviceSelection::id("dev"), DeviceDirection::Input, [](CaptureBlock) {}, nullptr, nullptr);
        ASSERT_TRUE(stream.has_value()) << stream.error().message;
        EXPECT_EQ(fake().last_stream().latency, c.latency) << c.rate << " Hz, " << c.channels << " channels";
    }
}

TEST_F(FakeController, TheFirstTerminalStateStaysAndEndsTheOutput) {
    StartedOutput output = started_output();
    const std::shared_ptr<PlaybackQueue>& q = output.q;
    std::optional<AudioStream>& stream = output.stream;
    const FakeStream& s = output.s;
    ASSERT_TRUE(stream.has_value());
    EXPECT_FALSE(stream->has_ended());
    q->push(std::vector<float>(100, 0.5f));
    // The buffer starts at -1, a value the queue does not hold here, so a sample that the callback
    // left unwritten would show.
    std::vector<float> out(2 * 10, -1.0f);
    EXPECT_EQ(s.data(nullptr, s.user, nullptr, out.data(), 10), 10);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(stream->status()->played_frames.load(), 10u);

    // The second notice must not overwrite the first: an error followed by a stop remains an
    // error, so the cause of the end is kept.
    s.state(nullptr, s.user, CUBEB_STATE_ERROR);
    s.state(nullptr, s.user, CUBEB_STATE_STOPPED);
    EXPECT_EQ(stream->status()->state.load(), StreamState::Error);
    EXPECT_TRUE(stream->has_ended());
    std::fill(out.begin(), out.end(), -1.0f);
    // The callback still returns the full count after the end, since libcubeb takes a smaller one
    // as a request to drain the stream.
    EXPECT_EQ(s.data(nullptr, s.user, nullptr, out.data(), 10), 10);
    // The queue still has 90 of its 100 samples, so the silence comes from the ended state and not
    // from an empty queue. The call raises the requested frames to 20 and the callbacks to 2, but
    // the played frames stay at 10.
    EXPECT_EQ(out, std::vector<float>(20, 0.0f));
    EXPECT_EQ(stream->status()->played_frames.load(), 10u);
    EXPECT_EQ(stream->status()->requested_frames.load(), 20u);
    EXPECT_EQ(stream->status()->callback_count.load(), 2u);
}

// An output with nothing to play is stopped after half a second of silence, and that stop is no
// end; the first push starts it again and the whole block plays. A stop after that is an end.
TEST_F(FakeController, AQuietOutputPausesUntilItsFirstPush) {
    StartedOutput output = started_output();
    const std::shared_ptr<PlaybackQueue>& q = output.q;
    std::optional<AudioStream>& stream = output.stream;
    const FakeStream& s = output.s;
    ASSERT_TRUE(stream.has_value());
    auto count = [](const std::string& call) {
        const auto calls = fake().calls_snapshot();
        return std::count(calls.begin(), calls.end(), call);
    };
    // The count is read under the fake's mutex because the controller's thread can change it at
    // the same time.
    auto starts = [] {
        std::lock_guard lock(fake().mutex);
        return fake().starts;
    };
    const int started = starts();
    std::vector<float> out(2 * 480);
    // Plays the part of one libcubeb callback: the buffer is filled with -1 first, so real silence
    // can be told from samples nobody wrote.
    auto render = [&](long frames) {
        out.assign(static_cast<std::size_t>(2 * frames), -1.0f);
        return s.data(nullptr, s.user, nullptr, out.data(), frames);
    };
    // 50 callbacks of 480 frames are 24000 frames, half a second at 48000 Hz. The pause follows on
    // another thread, so the test waits for it instead of expecting it when the last callback
    // returns.
    for (int i = 0; i < 50; ++i) render(480);
    ASSERT_TRUE(wait_until([&] { return stream->status()->paused.load(); }));
    EXPECT_EQ(count("stream_stop"), 1);
    // The stop's own notice.
    s.state(nullptr, s.user, CUBEB_STATE_STOPPED);
    EXPECT_FALSE(stream->has_ended());

    std::vector<float> block(1000);
    // The values rise from 0.25 to just under 0.5 and none of them repeats or is zero, so a sample
    // that is lost, doubled or replaced by silence at the restart changes the comparison.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = 0.25f + static_cast<float>(i) / 4000.0f;
    EXPECT_EQ(q->push(block), 0u);
    ASSERT_TRUE(wait_until([&] { return !stream->status()->paused.load(); }));
    // Exactly one more start: the push wakes the stream once, not once for each sample or
    // callback.
    EXPECT_EQ(starts(), started + 1);
    s.state(nullptr, s.user, CUBEB_STATE_STARTED);
    std::vector<float> heard;
    for (int i = 0; i < 3; ++i) {
        render(480);
        // The output is stereo and the queue mono, so every second value, the left channel, gives
        // back the queue's samples.
        for (std::size_t f = 0; f < 480; ++f) heard.push_back(out[2 * f]);
    }
    // Three callbacks give 1440 frames for a block of 1000. One frame beyond the block is kept, to
    // show that silence follows directly after the last sample.
    heard.resize(block.size() + 1);
    EXPECT_EQ(std::vector<float>(heard.begin(), heard.end() - 1), block);
    EXPECT_EQ(heard.back(), 0.0f);
    // Only frames that came from the queue count as played; the silence before the pause and after
    // the block does not.
    EXPECT_EQ(stream->status()->played_frames.load(), block.size());

    // The same notice that was harmless during the pause is an end now, because the controller did
    // not ask for this stop.
    s.state(nullptr, s.user, CUBEB_STATE_STOPPED);
    EXPECT_TRUE(stream->has_ended());
}

// A live ear monitor with nothing to mix is silence too; a push into the monitor's own queue
// starts the output again.
TEST_F(FakeController, AnOutputWithALiveEarMonitorPausesUntilTheMonitorIsFed) {
    AudioController controller = start();
    fake().devices = {{"dev", "Device", 2, 48000}};
    auto monitor = SpeakMonitor::create(make_generation_cell(), true, 50);
    auto stream = controller.request_output(DeviceSelection::id("dev"), queue(), monitor);
    ASSERT_TRUE(stream.has_value());
    // The monitor has to be audible here, or the pause below would prove nothing about a monitor
    // that is switched on and merely has nothing to mix.
    ASSERT_TRUE(monitor->is_audible().audible);
    const FakeStream s = fake().last_stream();
    std::vector<float> out(2 * 480);
    for (int i = 0; i < 50; ++i) s.data(nullptr, s.user, nullptr, out.data(), 480);
    ASSERT_TRUE(wait_until([&] { return stream->status()->paused.load(); }));
    EXPECT_TRUE(monitor->running()) << "a paused output still carries the monitor";
    // The block goes into the monitor's queue while the output's own queue stays empty, so the
    // restart can only come from the monitor's side.
    monitor->queue()->push(std::vector<float>(480, 0.5f));
    ASSERT_TRUE(wait_until([&] { return !stream->status()->paused.load(); }));
    EXPECT_FALSE(stream->has_ended());
}

// An input held while nothing reads it stays open: its stop is no end, and it runs again when
// let go. A stop after that is an end.
TEST_F(FakeController, AnInputHeldWhileUnreadStaysOpenAndRunsAgain) {
    AudioController controller = start();
    fake().devices = {{"mic", "Mic", 1, 48000}};
    auto stream = controller.request(DeviceSelection::id("mic"), kIn, [](CaptureBlock) {}, nullptr, nullptr);
    ASSERT_TRUE(stream.has_value());
    const FakeStream s = fake().last_stream();
    s.state(nullptr, s.user, CUBEB_STATE_STARTED);
    // The lambda drops the fake's mutex as soon as the count is read. Holding it any longer could
    // block the controller's thread, which needs the fake for the stop and start that follow.
    const int started = [] {
        std::lock_guard lock(fake().mutex);
        return fake().starts;
    }();
    controller.hold_input(stream->id(), true);
    ASSERT_TRUE(wait_until([&] { return stream->status()->paused.load(); }));
    // The pause is already marked when the stop is reported, so the notice is taken as the hold's
    // own and the stream does not count as ended.
    s.state(nullptr, s.user, CUBEB_STATE_STOPPED);
    EXPECT_FALSE(stream->has_ended());
    controller.hold_input(stream->id(), false);
    ASSERT_TRUE(wait_until([&] { return !stream->status()->paused.load(); }));
    {
        std::lock_guard lock(fake().mutex);
        // Letting go starts the existing stream once more; the same handle stays valid and no
        // second request is needed.
        EXPECT_EQ(fake().starts, started + 1);
    }
    s.state(nullptr, s.user, CUBEB_STATE_STOPPED);
    EXPECT_TRUE(stream->has_ended());
}

TEST_F(FakeController, AnInputThatEndsStopsItsCaptureGate) {
    AudioController controller = start();
    fake().devices = {{"mic", "Mic", 1, 48000}};
    // The sink runs on the capture thread and refers to these three, so they are declared before
    // the stream and outlive it. The first block is kept under the mutex, to test its gate later.
    std::atomic<int> blocks{0};
    std::optional<CaptureBlock> first;
    std::mutex m;
    auto stream = controller.request(DeviceSelection::id("mic"), kIn,
                                     [&](CaptureBlock b) {
                                         std::lock_guard lock(m);
                                         if (!first) first = std::move(b);
                                         ++blocks;
                                     },
                                     nullptr, nullptr);
    ASSERT_TRUE(stream.has_value());
    ASSERT_TRUE(stream->capture_stats());
    const FakeStream s = fake().last_stream();
    EXPECT_FALSE(s.output);
    std::vector<float> in(960, 0.1f);
    // 960 mono frames at 48000 Hz are exactly one 20 ms block, so one callback is enough for the
    // sink to be called. For an input the samples come in the third argument and the output buffer
    // is null.
    EXPECT_EQ(s.data(nullptr, s.user, in.data(), nullptr, 960), 960);
    ASSERT_TRUE(wait_until([&] { return blocks.load() == 1; }));
    {
        std::lock_guard lock(m);
        EXPECT_TRUE(gate::is_open(*first));
    }
    // The error closes the gate of a block that was delivered long before. The gate is checked
    // right after the notice, without waiting, so it must be closed by the time the state callback
    // returns.
    s.state(nullptr, s.user, CUBEB_STATE_ERROR);
    std::lock_guard lock(m);
    EXPECT_FALSE(gate::is_open(*first));
}

TEST_F(FakeController, AFailedStartLeavesTheEarMonitorResetAndStopped) {
    AudioController controller = start();
    fake().devices = {{"dev", "Device", 2, 48000}};
    fake().start_result = CUBEB_ERROR_INVALID_PARAMETER;
    auto monitor = SpeakMonitor::create(make_generation_cell(), true, 50);
    // The state is noted before the failing request. The larger value afterwards shows that the
    // monitor was reset and not merely left as it was.
    const std::uint64_t state = monitor->state();
    auto stream = controller.request_output(DeviceSelection::id("dev"), queue(), monitor);
    ASSERT_FALSE(stream.has_value());
    EXPECT_EQ(stream.error().message, "cubeb start: InvalidParameter");
    EXPECT_FALSE(monitor->running());
    EXPECT_GT(monitor->state(), state);

    fake().start_result = CUBEB_OK;
    // The same monitor is used again: a failed start must leave it fit for the next output, which
    // sets it running until its handle is released.
    auto ok = controller.request_output(DeviceSelection::id("dev"), queue(), monitor);
    ASSERT_TRUE(ok.has_value());
    EXPECT_TRUE(monitor->running());
    ok->release();
    EXPECT_FALSE(monitor->running());
}

TEST_F(FakeController, StreamIdsCountFromOneAndReleaseIsQuiet) {
    AudioController controller = start();
    fake().devices = {{"dev", "Device", 2, 48000}};
    auto a = controller.request_output(DeviceSelection::id("dev"), queue());
    auto b = controller.request_output(DeviceSelection::id("dev"), queue());
    ASSERT_TRUE(a.has_value() && b.has_value());
    EXPECT_EQ(a->id(), 1u);
    EXPECT_EQ(b->id(), 2u);
    EXPECT_EQ(AudioController::output_latency(*a).value(), 512u);

    // A handle whose stream is no longer registered.
    AudioStream orphan(a->device(), a->status(), 99, controller, nullptr, 48000, 2, nullptr);
    // The controller has no stream 99, so it answers that the stream is closed. Releasing such a
    // handle finds nothing to close and must not disturb the other streams.
    EXPECT_EQ(AudioController::output_latency(orphan).error().message, "audio stream closed");
    orphan.release();
    // This handle bears the id of an open stream but has no controller to ask, so the answer is a
    // different error and not that stream's latency.
    AudioStream without(a->device(), a->status(), 1, std::nullopt, nullptr, 48000, 2, nullptr);
    EXPECT_EQ(AudioController::output_latency(without).error().message, "native output latency unavailable");
    a->release();
    // The second release of the same handle does nothing, so a caller need not remember whether it
    // has already let go.
    a->release();
}

// Releasing the last handle closes every open stream, then the context, then ends the thread.
TEST_F(FakeController, ShutdownClosesStreamsBeforeTheContext) {
    fake().devices = {{"dev", "Device", 2, 48000}};
    std::optional<AudioStream> kept;
    {
        AudioController controller = start();
        auto stream = controller.request_output(DeviceSelection::id("dev"), queue());
        ASSERT_TRUE(stream.has_value());
        // The handle outlives the controller object but still holds the controller.
        kept.emplace(std::move(stream).value());
    }
    // The last call is still the release of the device list, so neither the stream nor the context
    // has been closed although the controller object is gone.
    EXPECT_EQ(fake().calls_snapshot().back(), "collection_destroy");
    kept.reset();
    // The calls are read without waiting, so dropping the last handle has to return only after the
    // shutdown is complete. The order matters because libcubeb requires a context's streams to be
    // destroyed before the context itself.
    const auto calls = fake().calls_snapshot();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 2], "stream_destroy");
    EXPECT_EQ(calls.back(), "destroy");
}

TEST_F(FakeController, DiagnosticsOnWithAnEmptyValueReportEveryStream) {
    // Unsets the variable when the test ends, also when an assertion leaves it early, so later
    // tests in the process run without diagnostics. It is declared before the controller and
    // therefore outlives it.
    struct Diagnostics {
        Diagnostics() { ::setenv("VOKARI_AUDIO_DIAGNOSTICS", "", 1); }
        ~Diagnostics() { ::unsetenv("VOKARI_AUDIO_DIAGNOSTICS"); }
    } diagnostics;
    log::Capture lines;
    fake().devices = {{"dev", "Device", 2, 48000}};
    AudioController controller = start();
    auto stream = controller.request_output(DeviceSelection::id("dev"), queue());
    ASSERT_TRUE(stream.has_value());
    // Two lines are awaited, which shows that the report is repeated and not written only once
    // when the stream opens.
    ASSERT_TRUE(wait_until([&] { return lines_starting(lines, "VOKARI_CUBEB device=").size() >= 2; }));
    // The test never calls the stream's callbacks, so the first report shows the state as created
    // and each counter at zero.
    EXPECT_EQ(lines_starting(lines, "VOKARI_CUBEB device=").front(),
              "VOKARI_CUBEB device=Device rate=48000 channels=2 state=created requested_frames=0 played_frames=0 "
              "queued_ms=0 max_callback_us=0");
    EXPECT_EQ(lines_starting(lines, "VOKARI_AUDIO_OPEN").front(),
              "VOKARI_AUDIO_OPEN backend=fake id=dev rate=48000 channels=2 float32=true");
}

}  // namespace
}  // namespace vokari::audio::test
