/*
 * Checks how captured audio reaches a session's channel, when it is refused, and how demand, drops
 * and status changes are reported. A sender starts without a channel; resetting it makes a new one
 * and hands the receiver to the test, after which a send either queues the block or returns the
 * reason it did not. The bus tests push chunks through the forwarder with a state tied to one
 * opening and one capture generation, then break one condition at a time. Log capture shows which
 * events are written out.
 */
#include "vokari/engine/capture_sender.hpp"

#include <gtest/gtest.h>

#include "vokari/core/log.hpp"

namespace vokari::engine {
namespace {

using namespace std::chrono_literals;

// A block of 960 mono samples at 48000 per second, which is 20 ms of audio.
CaptureInput listen_block() {
    CaptureInput in;
    in.audio.samples.assign(960, 0.1f);
    in.audio.channels = 1;
    in.audio.rate = 48000;
    in.direction = kListen;
    return in;
}

// The demand is told at once, by each new channel, and once by the first send into a closed one.
TEST(CaptureSender, TellsWhetherASessionReads) {
    auto sender = CaptureSender::create();
    std::vector<bool> told;
    sender->on_demand([&told](bool reading) { told.push_back(reading); });
    EXPECT_EQ(told, std::vector<bool>{false});
    EXPECT_EQ(sender->try_send(listen_block(), std::nullopt, nullptr, 0), CaptureSend::Closed);
    auto rx = sender->reset_channel();
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
    EXPECT_EQ(sender->try_send(listen_block(), std::nullopt, nullptr, 0), CaptureSend::Sent);
    rx.close_and_drain();
    EXPECT_EQ(sender->try_send(listen_block(), std::nullopt, nullptr, 0), CaptureSend::Closed);
    EXPECT_EQ(sender->try_send(listen_block(), std::nullopt, nullptr, 0), CaptureSend::Closed);
    EXPECT_EQ(told, (std::vector<bool>{false, true, false}));
    // The callback refers to `told`, which is destroyed before `sender` because locals go in
    // reverse order, so it is removed while both are alive.
    sender->on_demand(nullptr);
}

TEST(CaptureSender, RefusesUntilASessionAndDropsStaleOrOverflowingAudio) {
    auto sender = CaptureSender::create();
    EXPECT_EQ(sender->try_send(listen_block(), std::nullopt, nullptr, 0), CaptureSend::Closed);
    // Taken ahead of the reset, so a block stamped 1 ms earlier is surely older than the channel
    // and counts as stale.
    const auto before = Clock::now();
    auto rx = sender->reset_channel();
    EXPECT_EQ(sender->try_send(listen_block(), before - 1ms, nullptr, 0), CaptureSend::Stale);
    auto generation = audio::make_generation_cell(4);
    // No capture time is given, so the mismatch alone decides: the cell holds 4 and the block
    // claims 3.
    EXPECT_EQ(sender->try_send(listen_block(), std::nullopt, generation, 3), CaptureSend::Stale);
    EXPECT_EQ(rx.size(), 0u) << "stale audio never reaches the channel";
    // The channel holds 128 blocks; the next one is refused as full and leaves the queue as it
    // was, as the drained count below confirms.
    for (int i = 0; i < 128; ++i) ASSERT_EQ(sender->try_send(listen_block(), Clock::now(), generation, 4), CaptureSend::Sent);
    EXPECT_EQ(sender->try_send(listen_block(), Clock::now(), generation, 4), CaptureSend::Full);

    // A new session gets a fresh channel; the old one ends once drained.
    auto next = sender->reset_channel();
    EXPECT_EQ(sender->try_send(listen_block(), std::nullopt, nullptr, 0), CaptureSend::Sent);
    EXPECT_EQ(next.size(), 1u);
    std::size_t drained = 0;
    std::optional<CaptureInput> item;
    while (rx.poll(item) == Poll::Item) ++drained;
    EXPECT_EQ(drained, 128u);
    // The old receiver ends here although nobody closed it, because the reset moved the sender on
    // to the new channel.
    EXPECT_EQ(rx.poll(item), Poll::Closed);
    next.close_and_drain();
    EXPECT_EQ(sender->try_send(listen_block(), std::nullopt, nullptr, 0), CaptureSend::Closed);
}

// Holds a forwarder state in which every condition for forwarding is met, so that a test can break
// a single one.
struct BusFixture : ::testing::Test {
    std::shared_ptr<CaptureSender> sender = CaptureSender::create();
    // Shared with the gate of each chunk, so storing false here closes the gate of chunks made
    // before or after.
    audio::RunningFlag running = std::make_shared<std::atomic<bool>>(true);
    BusForwarderState state;

    // The pairs must agree for a chunk to pass: `openings` and `opening` are both 1, the session
    // cell and the expected generation are both 7.
    void SetUp() override {
        state.stop = std::make_shared<std::atomic<bool>>(false);
        state.openings = std::make_shared<std::atomic<std::uint64_t>>(1);
        state.opening = 1;
        state.context.session = audio::make_generation_cell(7);
        state.context.expected_generation = 7;
        state.context.sender = sender;
    }
    // Stamped with the current time, so a test has to reset the channel first or the chunk would
    // be older than it. Only the running flag of the gate is set; session and generation are left
    // for the forwarder.
    audio::CaptureBlock chunk() {
        audio::CaptureBlock b;
        b.samples.assign(960, 0.2f);
        b.channels = 1;
        b.rate = 48000;
        b.captured_at = Clock::now();
        b.gate.running = running;
        return b;
    }
};

TEST_F(BusFixture, ForwardsOpenChunksBoundToTheCaptureSession) {
    auto rx = sender->reset_channel();
    drive::forward_bus_chunk(state, chunk());
    auto got = rx.try_receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->direction, kListen);
    EXPECT_TRUE(got->gated);
    // The chunk came without a session, so both gate values were filled in from the state's
    // context.
    EXPECT_EQ(got->audio.gate.session, state.context.session);
    EXPECT_EQ(got->audio.gate.generation, 7u);

    // `mend` undoes `spoil`, so each case runs with exactly one condition broken and a failure
    // points to that condition.
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::function<void()> mend;
    };
    const Case cases[] = {
        {"follower stopped", [&] { state.stop->store(true); }, [&] { state.stop->store(false); }},
        {"bus opened again", [&] { state.openings->store(2); }, [&] { state.openings->store(1); }},
        {"gate closed", [&] { running->store(false); }, [&] { running->store(true); }},
        {"new capture generation", [&] { state.context.session->store(8); }, [&] { state.context.session->store(7); }},
    };
    for (const auto& c : cases) {
        c.spoil();
        drive::forward_bus_chunk(state, chunk());
        // The first chunk was already received above, so anything in the queue would come from the
        // spoiled case.
        EXPECT_EQ(rx.size(), 0u) << c.name;
        c.mend();
    }
}

TEST_F(BusFixture, FullDropsAreCountedAndLoggedAtPowersOfTwo) {
    auto rx = sender->reset_channel();
    log::Capture captured;
    // Of 133 chunks 128 fill the channel and 5 are dropped. The counts 1, 2 and 4 are logged,
    // while 3 and 5 only raise the counter.
    for (int i = 0; i < 128 + 5; ++i) drive::forward_bus_chunk(state, chunk());
    EXPECT_EQ(state.context.dropped->load(), 5u);
    EXPECT_EQ(captured.texts(log::Stream::Err),
              (std::vector<std::string>{"VOKARI_BUS capture_queue_dropped_chunks=1",
                                        "VOKARI_BUS capture_queue_dropped_chunks=2",
                                        "VOKARI_BUS capture_queue_dropped_chunks=4"}));
}

TEST(CaptureStatus, OnlyChangesOrCountedAttemptsArePublished) {
    log::Capture captured;
    SharedCaptureStatus status;
    drive::publish_capture_status(status, CaptureStatus{Error(ErrorCode::AudioStream, "device \"gone\""), 0, 0, false}, 0);
    // Equal to the status before and with no attempt to count, so it neither raises the version
    // nor writes a line.
    drive::publish_capture_status(status, CaptureStatus{Error(ErrorCode::AudioStream, "device \"gone\""), 0, 0, false}, 0);
    // The same status again, but the one attempt is added to the total and is enough to publish
    // it.
    drive::publish_capture_status(status, CaptureStatus{Error(ErrorCode::AudioStream, "device \"gone\""), 0, 0, false}, 1);
    drive::publish_capture_status(status, CaptureStatus{std::nullopt, 0, 0, true}, 0);
    EXPECT_EQ(status.status.attempts, 1u);
    // Three of the four calls were published: the first error, the counted attempt and the change
    // to ready.
    EXPECT_EQ(status.status.version, 3u);
    EXPECT_TRUE(status.status.ready);
    EXPECT_EQ(captured.texts(log::Stream::Err),
              (std::vector<std::string>{"VOKARI_MEETING_BUS ready=false error=Some(\"device \\\"gone\\\"\")",
                                        "VOKARI_MEETING_BUS ready=false error=Some(\"device \\\"gone\\\"\")",
                                        "VOKARI_MEETING_BUS ready=true error=None"}));
    // A missing device is logged in its coded words, which name its id.
    drive::publish_capture_status(status, CaptureStatus{Error(ErrorCode::DeviceMissing, "not listed").about("cable"), 0, 0, false}, 0);
    // The error's own text, "not listed", does not appear; the line carries the code and the id
    // given to `about`.
    EXPECT_EQ(captured.texts(log::Stream::Err).back(), "VOKARI_MEETING_BUS ready=false error=Some(\"DEVICE_MISSING: cable\")");
}

}  // namespace
}  // namespace vokari::engine
