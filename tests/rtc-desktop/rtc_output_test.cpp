// The RTC output: what a received block must be, the pending queue and its drops, the flush into
// a full buffer, and the buffer as the renderer of a 48 kHz output queue.
#include <gtest/gtest.h>

#include "vokari/core/log.hpp"
#include "vokari/rtc_desktop/rtc_output.hpp"

namespace {

using namespace vokari::rtc_desktop;
using vokari::ErrorCode;
using vokari::audio::MonoClock;

// Pairs a lease that is granted on construction with the playback behind the output made last.
// Tests change the lease directly to make tickets go stale, and reach the buffer through
// `playback`.
struct LeasedRun {
    LeasedRun() { lease->grant(MonoClock::now()); }
    // The ticket belongs to the lease as it stands at this moment. The dereference needs a granted
    // lease, so a test that wants a stale ticket takes it before it calls revoke().
    vokari::audio::LeaseTicket permit() const { return *vokari::audio::ticket_at(lease, MonoClock::now()); }
    // Each call creates a new playback and overwrites `playback`. After two calls the member
    // points at the second output's buffer, not the first one's.
    RtcOutput output(OutputDirection direction = OutputDirection::Listen) {
        auto made = RtcOutput::create_playback(lease);
        EXPECT_TRUE(made.has_value());
        playback = *made;
        return RtcOutput("run-1", 1, playback, direction);
    }
    vokari::audio::ClientLease lease = vokari::audio::make_client_lease();
    std::shared_ptr<RtcPlayback> playback;
};

// The defaults give the one shape the output takes here: 480 mono frames at 48 kHz, which is 10
// ms.
VokariRtcBlock block_of(std::int16_t value, std::uint32_t rate = 48000, std::uint32_t channels = 1,
                        std::uint32_t frames = 480) {
    VokariRtcBlock b{};
    b.sample_rate = rate;
    b.channels = channels;
    b.frames = frames;
    // The fill covers 480 samples whatever `frames` or `channels` say, and the rest stays zero
    // from the initialiser. The odd-shaped blocks are refused for their header, so their samples
    // don't matter.
    std::fill(b.pcm, b.pcm + 480, value);
    return b;
}

// Shape and permit are tested apart: the odd shapes come with a fresh permit, and the stale permit
// comes with a well-shaped block. Each refusal therefore has a single possible cause.
TEST(RtcOutput, BlocksOfAnotherShapeOrUnderAStalePermitAreRefusedAndNotCounted) {
    LeasedRun run;
    auto out = run.output();
    struct Case {
        VokariRtcBlock block;
        ErrorCode expected;
    };
    // Each row departs from the accepted 48000/1/480 in one field: the rate, the channel count,
    // then the frame count.
    const Case cases[] = {
        {block_of(1, 16000), ErrorCode::RtcDecodeFormat},
        {block_of(1, 48000, 2), ErrorCode::RtcDecodeFormat},
        {block_of(1, 48000, 1, 960), ErrorCode::RtcDecodeFormat},
    };
    for (const auto& c : cases) EXPECT_EQ(out.push_block(c.block, run.permit()).error().code, c.expected);
    // Taken while the lease is still granted, so that the revoke on the next line is what makes it
    // stale.
    const auto permit = run.permit();
    run.lease->revoke();
    EXPECT_EQ(out.push_block(block_of(1), permit).error().code, ErrorCode::RtcOutputRevoked);
    // Four refused pushes have left no trace: nothing is queued, and the decoded total hasn't
    // moved.
    EXPECT_EQ(out.pending_blocks(), 0u);
    EXPECT_EQ(out.playback_status().decoded_frames, 0u);
}

// The pending queue holds 20 blocks, so pushes 21 to 25 each cost one block of 480 frames. The
// drops are logged at the first, second and fourth (480, 960 and 1920 frames); the third and
// fifth, at 1440 and 2400, add no line.
TEST(RtcOutput, TwentyFiveBlocksWithoutAFlushDropFiveAndLogAtPowersOfTwo) {
    // Created before the pushes, since the drop lines are written while they run.
    vokari::log::Capture lines;
    LeasedRun run;
    auto out = run.output(OutputDirection::Speak);
    // A push that leads to a drop still succeeds, so the caller learns of the loss from the
    // counters and the log.
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(out.push_block(block_of(i == 0 ? 0 : 100), run.permit()).has_value());
    EXPECT_EQ(out.dropped_blocks(), 5u);
    EXPECT_EQ(out.dropped_output_frames(), 2400u);
    EXPECT_EQ(out.pending_blocks(), 20u);
    EXPECT_EQ(lines.texts(vokari::log::Stream::Err),
              (std::vector<std::string>{"VOKARI_RTC_QUALITY direction=Speak dropped_output_frames=480",
                                        "VOKARI_RTC_QUALITY direction=Speak dropped_output_frames=960",
                                        "VOKARI_RTC_QUALITY direction=Speak dropped_output_frames=1920"}));
    // The first block was silent: decoded but not counted as carrying sound.
    EXPECT_EQ(out.playback_status().decoded_frames, 25u * 480);
    // Dropped blocks stay in both totals: 25 blocks were decoded, and 24 of them had sound,
    // although 20 are left in the queue.
    EXPECT_EQ(out.playback_status().nonzero_frames, 24u * 480);
}

TEST(RtcOutput, AFlushIntoAFullBufferKeepsItsPlaceAndGoesOnLater) {
    LeasedRun run;
    auto out = run.output();
    // The 200 ms buffer holds 9600 samples: 20 blocks; the 21st is written in part.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(out.push_block(block_of(10), run.permit()).has_value());
    // 20 blocks of 480 samples are exactly the 9600 that fit, so this flush empties the queue and
    // leaves the buffer full.
    ASSERT_TRUE(out.flush_pending().has_value());
    EXPECT_EQ(out.pending_blocks(), 0u);
    ASSERT_TRUE(out.push_block(block_of(20), run.permit()).has_value());
    ASSERT_TRUE(out.flush_pending().has_value());
    // A full buffer is no error for the flush. The block counts as pending until the last of its
    // samples is written.
    EXPECT_EQ(out.pending_blocks(), 1u);

    // Reading a block's worth makes room; the next flush finishes the block.
    std::int16_t frames[960];
    std::uint32_t delivered = 0;
    // Takes 480 frames out of the buffer, as much room as the waiting block can need.
    ASSERT_EQ(rtc_playback::playback_read(run.playback->buffer(), frames, 480, &delivered), rtc_playback::kDone);
    ASSERT_TRUE(out.flush_pending().has_value());
    EXPECT_EQ(out.pending_blocks(), 0u);
    rtc_playback::PlaybackStats stats;
    rtc_playback::playback_stats(run.playback->buffer(), &stats);
    // 21 times 480 is 10080, more than the buffer's 9600, so this counts samples written over time
    // and not the present fill. The exact match shows that the resumed block lost no sample and
    // repeated none.
    EXPECT_EQ(stats.written_samples, 21u * 480);

    // A lease change ends the writes of blocks received before it.
    ASSERT_TRUE(out.push_block(block_of(30), run.permit()).has_value());
    // A second grant, with no revoke before it, is enough. The lease is live again, but the queued
    // block carries the ticket of the earlier grant, and the flush refuses it for that.
    run.lease->grant(MonoClock::now());
    EXPECT_EQ(out.flush_pending().error().code, ErrorCode::RtcOutputRevoked);
}

TEST(RtcOutput, TheBufferPlaysThroughTheOutputQueueAtFortyEightKilohertzOnly) {
    LeasedRun run;
    auto out = run.output();
    // The queue's own rate is 48 kHz in all three queues of this test. What decides is the output
    // format set afterwards, here 44.1 kHz.
    auto at_44 = vokari::audio::PlaybackQueue::create(48000, 0, 0);
    at_44->set_output_format(44100, 2);
    EXPECT_EQ(RtcOutput::attach_renderer(run.playback, at_44).error().code, ErrorCode::RtcOutputRequires48k);
    // No output format is set on this queue, which gives a different error from a wrong rate.
    auto detached = vokari::audio::PlaybackQueue::create(48000, 0, 0);
    EXPECT_EQ(RtcOutput::attach_renderer(run.playback, detached).error().code, ErrorCode::RtcOutputUnavailable);

    auto device = vokari::audio::PlaybackQueue::create(48000, 0, 0);
    device->set_output_format(48000, 2);
    auto handle = RtcOutput::attach_renderer(run.playback, device);
    ASSERT_TRUE(handle.has_value()) << reply_text(handle.error());
    // The first handle is still held, so a second attach of the same playback to the same queue is
    // refused.
    EXPECT_EQ(RtcOutput::attach_renderer(run.playback, device).error().code, ErrorCode::RtcRendererAttach);
    EXPECT_EQ(reply_text(RtcOutput::attach_renderer(run.playback, device).error()), "playback renderer already attached");

    // Start and restart levels are 100 ms: ten blocks buffered before the first sound.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(out.push_block(block_of(16384), run.permit()).has_value());
    // Ten blocks are 4800 samples, exactly the 100 ms start level. With one block fewer the render
    // below would still be waiting.
    ASSERT_TRUE(out.flush_pending().has_value());
    std::vector<float> rendered(960);
    // 960 floats over two channels are 480 frames. The mono value 16384 becomes 16384 / 32768 =
    // 0.5 in both channels, so the first and the last float are checked.
    EXPECT_EQ(device->render_into(rendered.data(), rendered.size(), 2), 480u);
    EXPECT_FLOAT_EQ(rendered[0], 0.5f);
    EXPECT_FLOAT_EQ(rendered[959], 0.5f);
    EXPECT_EQ(run.playback->rendered_frames(), 480u);
    EXPECT_EQ(out.playback_status().rendered_frames, 480u);

    // The lease ends: the device gets silence and the buffer plays nothing more.
    run.lease->revoke();
    // `rendered` still holds 0.5 from the render before, so the zero found in it next was written
    // by this call.
    EXPECT_EQ(device->render_into(rendered.data(), rendered.size(), 2), 0u);
    EXPECT_FLOAT_EQ(rendered[0], 0.0f);
    handle->reset();
}

}  // namespace

namespace {

// The default policy epoch is 1, the one the scope test expects an output to accept.
vokari::api::OutputDelivery delivery(const std::string& run, std::uint64_t generation,
                                     vokari::api::Direction direction, std::uint64_t policy_epoch = 1) {
    vokari::api::OutputDelivery d;
    d.run = {run, generation};
    d.direction = direction;
    d.policy_epoch = policy_epoch;
    return d;
}

// The speak output feeds the ear monitor while it is live: its own buffer renders the monitor's
// queue and its frames count in the monitor totals; a silent monitor gets nothing, and one whose
// output does not run at 48 kHz ends the output's writes with the reason.
TEST(RtcOutput, TheSpeakOutputFeedsALiveEarMonitorAtFortyEightKilohertz) {
    LeasedRun run;
    auto listen = run.output(OutputDirection::Listen);
    auto monitor = vokari::audio::SpeakMonitor::create(vokari::audio::make_generation_cell(3), true, 80);
    // A listen output can't feed the ear monitor; the refusal comes at the attach, before any
    // block.
    EXPECT_EQ(listen.attach_monitor(monitor, run.lease).error().code, ErrorCode::RtcMonitorDirection);

    struct Case {
        std::uint32_t rate;
        std::uint8_t volume;
        bool fed;
        std::optional<ErrorCode> error;  // of the first block, or none
    };
    // The rate matters only while the monitor can be heard. At 44.1 kHz volume 80 is an error,
    // while volume 0 passes and simply feeds nothing.
    for (const Case c : {Case{48000, 80, true, std::nullopt}, Case{48000, 0, false, std::nullopt},
                         Case{44100, 80, false, ErrorCode::RtcMonitorRequires48k}, Case{44100, 0, false, std::nullopt}}) {
        // The sums 48080, 48000, 44180 and 44100 differ, so the trace tells which row failed.
        SCOPED_TRACE(c.rate + c.volume);
        auto speak = run.output(OutputDirection::Speak);
        monitor->set_output_format(c.rate, 1);
        monitor->set_volume(c.volume);
        monitor->set_running(true);
        // The attach succeeds even at 44.1 kHz. The wrong rate shows up with the first block
        // pushed.
        ASSERT_TRUE(speak.attach_monitor(monitor, run.lease).has_value());
        if (c.error) {
            const auto pushed = speak.push_block(block_of(1000), run.permit());
            ASSERT_FALSE(pushed.has_value());
            EXPECT_EQ(pushed.error().code, *c.error);
            EXPECT_EQ(speak.monitor_handed_frames(), 0u);
            continue;
        }
        // More than the buffer's 100 ms start level.
        for (int i = 0; i < 12; ++i) ASSERT_TRUE(speak.push_block(block_of(1000), run.permit()).has_value());
        // The 12 blocks are 5760 samples, 960 above the 4800 of the start level, so a pull of 480
        // can be served.
        std::vector<float> pulled(480, 0.0f);
        monitor->queue()->render_into(pulled.data(), pulled.size(), 1);
        EXPECT_EQ(speak.monitor_handed_frames() > 0, c.fed);
        EXPECT_EQ(speak.monitor_nonzero_handed_frames(), speak.monitor_handed_frames());
        // The monitor is shared by all rows. Expecting 0 in the second row, after 3 in the first,
        // also shows that the generation doesn't carry over from one output to the next.
        EXPECT_EQ(monitor->last_generation(), c.fed ? 3u : 0u);
        EXPECT_EQ(speak.playback_status().decoded_frames, 12u * 480u) << "the blocks play on the output all the same";
    }
}

TEST(RtcOutputScope, SpansAndEventsOfAnotherRunGenerationDirectionOrEpochAreOutOfScope) {
    using vokari::api::Direction;
    // No playback is given: the scope checks rest on the run, generation, direction and epochs
    // alone.
    RtcOutput out("run-1", 3, nullptr, OutputDirection::Listen);
    struct Case {
        const char* name;
        vokari::api::OutputDelivery delivery;
        std::uint64_t transport_epoch;
        bool in_scope;
    };
    // Each refused row differs from the first in one field, so a check that goes missing fails the
    // row named after it.
    const Case cases[] = {
        {"the output's own", delivery("run-1", 3, Direction::Listen), 1, true},
        {"another run", delivery("run-2", 3, Direction::Listen), 1, false},
        {"another generation", delivery("run-1", 4, Direction::Listen), 1, false},
        {"another direction", delivery("run-1", 3, Direction::Speak), 1, false},
        {"policy epoch 2", delivery("run-1", 3, Direction::Listen, 2), 1, false},
        {"transport epoch 2", delivery("run-1", 3, Direction::Listen), 2, false},
    };
    for (const auto& c : cases) {
        vokari::api::Span span;
        span.delivery = c.delivery;
        span.transport_epoch = c.transport_epoch;
        const auto checked = out.check_scope(span);
        EXPECT_EQ(checked.has_value(), c.in_scope) << c.name;
        if (!checked) {
            EXPECT_EQ(checked.error().code, ErrorCode::RtcOutputScope) << c.name;
        }
        // A begin has no transport epoch of its own.
        const auto begin = out.take_if_same_scope({vokari::api::OutputControl::Begin{c.delivery}});
        // The second half of the condition is for the last row: its delivery matches and only the
        // transport epoch is 2, so the span is refused but the begin is taken. In the other
        // refused rows the epoch is 1, and the begin is refused as well.
        EXPECT_EQ(begin.has_value(), c.in_scope || c.transport_epoch != 1) << c.name;
    }
    vokari::api::OutputCaption caption;
    caption.text = "hello";
    caption.side = vokari::api::CaptionSide::Translation;
    caption.phase = vokari::api::CaptionPhase::Final;
    auto taken = out.take_if_same_scope({vokari::api::OutputControl::Caption{caption}});
    // The outer value says the event was in scope, the inner one that it carried a caption.
    ASSERT_TRUE(taken.has_value() && taken->has_value());
    EXPECT_EQ((*taken)->text, "hello");
    EXPECT_EQ((*taken)->side, vokari::api::CaptionSide::Translation);
    EXPECT_EQ((*taken)->phase, vokari::api::CaptionPhase::Final);
    auto end = out.take_if_same_scope({vokari::api::OutputControl::SenderEnd{"d", 0, 2}});
    ASSERT_TRUE(end.has_value());
    // A sender end is accepted but has no caption to hand on, so the inner value is empty.
    EXPECT_FALSE(end->has_value());
}

}  // namespace
