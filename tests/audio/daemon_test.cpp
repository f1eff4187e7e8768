// The audio engine against the test sound server: real streams on null sinks, measured on their
// monitors.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <boost/asio/io_context.hpp>

#include "daemon_support.hpp"
#include "thread_names.hpp"
#include "vokari/audio/forwarders.hpp"
#include "vokari/audio/playback.hpp"

namespace vokari::audio::test {
namespace {

std::vector<float> tone(std::size_t n, double freq, double amplitude) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * freq * i / 48000));
    return v;
}

// The first and one past the last sample louder than `threshold`.
std::pair<std::size_t, std::size_t> loud_span(const std::vector<float>& x, float threshold) {
    std::size_t first = x.size(), last = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) > threshold) {
            first = std::min(first, i);
            last = i + 1;
        }
    }
    return {first, last};
}

// Samples louder than `threshold`, their energy and the peak. A loaded machine may stall the
// device callbacks, and the server then plays silence or skips what came late; the peak and the
// energy per loud sample do not depend on that, the count of loud samples only a little.
struct Loudness {
    std::size_t loud = 0;
    double energy = 0;
    float peak = 0;
    double power() const { return loud ? energy / double(loud) : 0.0; }
};
Loudness loudness(const std::vector<float>& x, std::size_t begin, std::size_t end, float threshold) {
    Loudness l;
    for (std::size_t i = begin; i < end; ++i) {
        if (std::fabs(x[i]) <= threshold) continue;
        ++l.loud;
        l.energy += double(x[i]) * x[i];
        l.peak = std::max(l.peak, std::fabs(x[i]));
    }
    return l;
}


using Daemon = SoundServerTest;

TEST_F(Daemon, ControllersAreIndependentAndListTheServersDevices) {
    log::Capture lines;
    auto second = AudioController::start();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->backend(), "pulse");
    EXPECT_EQ(threads_named("vokari-audio-co"), 2u);
    EXPECT_EQ(lines_starting(lines, "VOKARI_AUDIO backend="), std::vector<std::string>{"VOKARI_AUDIO backend=pulse binding=0.38.0"});

    auto outputs = controller->list_devices(DeviceDirection::Output);
    ASSERT_TRUE(outputs.has_value()) << outputs.error().message;
    auto find = [](const std::vector<AudioDevice>& list, const std::string& id) -> const AudioDevice* {
        for (const auto& d : list) {
            if (d.id == id) return &d;
        }
        return nullptr;
    };
    const AudioDevice* cable = find(*outputs, "vb_cable_input");
    ASSERT_NE(cable, nullptr);
    EXPECT_EQ(cable->name, "CABLE Input (VB-Audio Virtual Cable)");
    EXPECT_EQ(cable->rate, 48000u);
    EXPECT_EQ(cable->channels, 2);
    EXPECT_EQ(cable->direction, DeviceDirection::Output);
    ASSERT_NE(find(*outputs, "headset_a"), nullptr);
    EXPECT_TRUE(find(*outputs, "headset_a")->is_default);

    auto inputs = second->list_devices(DeviceDirection::Input);
    ASSERT_TRUE(inputs.has_value());
    ASSERT_NE(find(*inputs, "vb_cable_output"), nullptr);
    EXPECT_EQ(find(*inputs, "vb_cable_output")->direction, DeviceDirection::Input);
    EXPECT_EQ(controller->request_output(DeviceSelection::id("no_such_sink"), PlaybackQueue::create(10, 0, 0)).error().message,
              "selected device unavailable: Id(\"no_such_sink\")");
}

// A tone through a playback queue arrives on the sink's monitor at the queue's linear volume,
// sample for sample; a burst shorter than the start target waits out the target first.
TEST_F(Daemon, PlaybackReachesTheSinkAtLevelAndLength) {
    TestSink sink(admin, "play", 48000);
    ASSERT_TRUE(sink.loaded());
    log::Capture lines;
    Recording recording;
    auto capture = controller->request(DeviceSelection::id(sink.monitor()), DeviceDirection::Input, recording.sink(), nullptr, nullptr);
    ASSERT_TRUE(capture.has_value()) << capture.error().message;
    ASSERT_TRUE(wait_until([&] { return recording.blocks() > 0; }));

    auto queue = PlaybackQueue::create(480000, 200, 200);
    queue->set_volume_percent(50);
    auto output = controller->request_output(DeviceSelection::id(sink.name()), queue);
    ASSERT_TRUE(output.has_value()) << output.error().message;
    EXPECT_EQ(output->rate(), 48000u);
    EXPECT_EQ(lines_starting(lines, "VOKARI_AUDIO_OPEN").back(),
              "VOKARI_AUDIO_OPEN backend=pulse id=" + sink.name() + " rate=48000 channels=2 float32=true");
    ASSERT_TRUE(AudioController::output_latency(*output).has_value());

    // A burst of 50 ms against a start target of 200 ms (9600 frames).
    const std::size_t before_burst = recording.frames();
    const std::uint64_t asked_before = output->status()->requested_frames.load();
    queue->push(tone(2400, 1000, 0.8));
    std::uint64_t asked_at_start = 0;
    ASSERT_TRUE(wait_until([&] {
        asked_at_start = output->status()->requested_frames.load();
        return queue->consumed_total() > 0;
    }));
    EXPECT_GE(asked_at_start - asked_before, 9600u);

    // Measured on the monitor: wait until the burst and 100 ms of the silence after it are in.
    auto recorded_after = [&](std::size_t from) {
        const std::vector<float> all = recording.samples();
        return std::vector<float>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    };
    std::pair<std::size_t, std::size_t> burst{0, 0};
    // Under load the stream may fall behind and the monitor hear a gap inside the sound: judge the
    // recording only once the output has handed over all of it.
    ASSERT_TRUE(wait_until([&] {
        if (output->status()->played_frames.load() < 2400u) return false;
        const auto got = recorded_after(before_burst);
        burst = loud_span(got, 0.01f);
        return burst.first < burst.second && got.size() >= burst.second + 4800;
    }));
    EXPECT_EQ(output->status()->played_frames.load(), 2400u);
    EXPECT_NEAR(loudness(recorded_after(before_burst), burst.first, burst.second, 0.01f).peak, 0.4f, 0.004f);

    // Then half a second of tone, above the re-buffer target: it plays at once.
    const std::vector<float> sent = tone(24000, 1000, 0.4);
    const Loudness want = loudness(sent, 0, sent.size(), 0.01f);
    std::pair<std::size_t, std::size_t> span{0, 0};
    std::vector<float> after;
    std::uint64_t played_before = 2400;
    // A stall of a loaded machine can make the recorder itself lose blocks, which says nothing
    // of the output: a take heard short is played again, up to three times. An output that cuts
    // the sound cuts it every time.
    for (int take = 0; take < 3; ++take) {
        const std::size_t mark = recording.frames();
        queue->push(tone(24000, 1000, 0.8));
        // Handed over is not yet heard: a starved server may hold part of the tone for a while
        // and play it after a gap. Judge once nearly all of it is in, or after a second of silence.
        ASSERT_TRUE(wait_until([&] {
            if (output->status()->played_frames.load() < played_before + 24000u) return false;
            after = recorded_after(mark);
            span = loud_span(after, 0.01f);
            if (span.first >= span.second) return false;
            const std::size_t quiet_after = after.size() - span.second;
            const bool nearly_all = loudness(after, span.first, span.second, 0.01f).loud >= want.loud * 9 / 10;
            return (nearly_all && quiet_after >= 4800) || quiet_after >= 48000;
        }));
        EXPECT_EQ(output->status()->played_frames.load(), played_before + 24000u);
        played_before += 24000;
        if (loudness(after, span.first, span.second, 0.01f).loud >= want.loud * 9 / 10) break;
    }
    // Volume 50 % is linear: 0.8 is heard as 0.4.
    const Loudness heard = loudness(after, span.first, span.second, 0.01f);
    EXPECT_NEAR(heard.peak, 0.4f, 0.004f);
    EXPECT_NEAR(heard.power(), want.power(), want.power() * 0.02);
    EXPECT_LE(heard.loud, want.loud + 8);
    EXPECT_GE(heard.loud, want.loud * 9 / 10);
    output->release();
    EXPECT_EQ(AudioController::output_latency(*output).error().message, "native output latency unavailable");
}

// An output with nothing to play pauses; the first push starts it again and the whole block is
// heard, the first sample too. A take heard short under load is played again, as above.
TEST_F(Daemon, APausedOutputPlaysTheWholeFirstBlock) {
    TestSink sink(admin, "rest", 48000);
    ASSERT_TRUE(sink.loaded());
    Recording recording;
    auto capture = controller->request(DeviceSelection::id(sink.monitor()), DeviceDirection::Input, recording.sink(), nullptr, nullptr);
    ASSERT_TRUE(capture.has_value()) << capture.error().message;
    auto queue = PlaybackQueue::create(480000, 20, 20);
    auto output = controller->request_output(DeviceSelection::id(sink.name()), queue);
    ASSERT_TRUE(output.has_value()) << output.error().message;

    const std::vector<float> sent = tone(4800, 1000, 0.5);
    const Loudness want = loudness(sent, 0, sent.size(), 0.01f);
    Loudness heard;
    std::uint64_t played_before = 0;
    for (int take = 0; take < 3; ++take) {
        ASSERT_TRUE(wait_until([&] { return output->status()->paused.load(); }));
        const std::size_t mark = recording.frames();
        queue->push(sent);
        std::vector<float> after;
        ASSERT_TRUE(wait_until([&] {
            if (output->status()->played_frames.load() < played_before + sent.size()) return false;
            const std::vector<float> all = recording.samples();
            after.assign(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end());
            const auto span = loud_span(after, 0.01f);
            return span.first < span.second && after.size() >= span.second + 4800;
        }));
        EXPECT_FALSE(output->has_ended());
        EXPECT_EQ(output->status()->played_frames.load(), played_before + sent.size());
        played_before += sent.size();
        const auto span = loud_span(after, 0.01f);
        heard = loudness(after, span.first, span.second, 0.01f);
        if (heard.loud >= want.loud * 9 / 10) break;
    }
    EXPECT_NEAR(heard.peak, 0.5f, 0.005f);
    EXPECT_GE(heard.loud, want.loud * 9 / 10);
    EXPECT_LE(heard.loud, want.loud + 8);
}

// Each stream is woken about once a capture block (960 frames at 48 kHz), not every 300 frames
// as at libcubeb's minimum latency: the averages leave room for a server that splits a block.
TEST_F(Daemon, StreamsAreWokenAboutOnceACaptureBlock) {
    TestSink sink(admin, "beat", 48000);
    ASSERT_TRUE(sink.loaded());
    Recording recording;
    auto capture = controller->request(DeviceSelection::id(sink.monitor()), DeviceDirection::Input, recording.sink(), nullptr, nullptr);
    ASSERT_TRUE(capture.has_value()) << capture.error().message;
    auto queue = PlaybackQueue::create(480000, 0, 0);
    auto output = controller->request_output(DeviceSelection::id(sink.name()), queue);
    ASSERT_TRUE(output.has_value()) << output.error().message;
    queue->push(tone(96000, 440, 0.3));
    auto per_callback = [](const StreamStatus& s) {
        return s.requested_frames.load() / std::max<std::uint64_t>(s.callback_count.load(), 1);
    };
    ASSERT_TRUE(wait_until([&] {
        return capture->status()->requested_frames.load() >= 48000 && output->status()->played_frames.load() >= 48000;
    }));
    EXPECT_GE(per_callback(*capture->status()), 600u);
    EXPECT_GE(per_callback(*output->status()), 600u);
    EXPECT_EQ(capture->capture_stats()->dropped_frames.load(), 0u);
}

// Blocks from a monitor pass the gate into a small channel that nobody drains: the drops are
// logged at 1, 2, 4 and 8. A new microphone generation then closes the gate silently.
TEST_F(Daemon, CaptureForwarderLogsDropsAtPowersOfTwo) {
    TestSink sink(admin, "mic", 48000);
    ASSERT_TRUE(sink.loaded());
    boost::asio::io_context io;
    auto [sender, receiver] = async::make_channel<CaptureBlock>(1);
    auto microphone = make_generation_cell(3);
    log::Capture lines;
    auto forwarder = std::make_shared<MicForwarder>(sender, microphone, 3);
    auto stream = controller->request(
        DeviceSelection::id(sink.monitor()), DeviceDirection::Input, [forwarder](CaptureBlock b) { forwarder->forward(std::move(b)); },
        nullptr, nullptr);
    ASSERT_TRUE(stream.has_value()) << stream.error().message;
    ASSERT_TRUE(stream->capture_stats());
    ASSERT_TRUE(wait_until([&] { return forwarder->dropped() >= 9; }));
    const auto drops = lines_starting(lines, "VOKARI_MIC capture_queue_dropped_chunks=");
    ASSERT_GE(drops.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(drops.begin(), drops.begin() + 4),
              (std::vector<std::string>{"VOKARI_MIC capture_queue_dropped_chunks=1",
                                        "VOKARI_MIC capture_queue_dropped_chunks=2",
                                        "VOKARI_MIC capture_queue_dropped_chunks=4",
                                        "VOKARI_MIC capture_queue_dropped_chunks=8"}));
    microphone->store(4);
    const std::uint64_t frozen = forwarder->dropped();
    const std::uint64_t accepted = stream->capture_stats()->accepted_frames.load();
    ASSERT_TRUE(wait_until([&] { return stream->capture_stats()->accepted_frames.load() > accepted + 9600; }));
    EXPECT_LE(forwarder->dropped(), frozen + 1);  // at most one block was already past the gate
    EXPECT_EQ(stream->capture_stats()->dropped_frames.load(), 0u);
}

}  // namespace
}  // namespace vokari::audio::test
