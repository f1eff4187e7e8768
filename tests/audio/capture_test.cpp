/*
 * Tests the path of captured sound from a writer through a bounded ring of chunks to a reader,
 * then through a chunker that rebuilds 20 ms blocks, and on to a sink. The queue and chunker tests
 * empty the ring by hand on the test's own thread; the worker tests let a capture thread do the
 * reading and wait for it with a deadline. Positions count frames while sizes count samples, and a
 * position moves on over lost sound, which is how a gap shows. A block carries a gate that a stop,
 * a revoked lease or a newer session can close after the block was made.
 */
#include "vokari/audio/capture.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>

#include "vokari/core/log.hpp"

namespace vokari::audio {
namespace {

using namespace std::chrono_literals;

std::pair<CaptureWriter, CaptureReader> channel(std::uint16_t channels, std::size_t capacity = 32,
                                                ClientLease lease = nullptr) {
    auto made = capture::capture_channel(channels, 48000, capacity, std::move(lease));
    EXPECT_TRUE(made.has_value());
    return std::move(made).value();
}

// Pops until the ring is empty and copies each chunk out, so one heap chunk serves as the buffer
// for every pop. It never waits: what is written after it returns needs another call.
std::vector<CaptureChunk> drain(CaptureReader& reader) {
    std::vector<CaptureChunk> out;
    auto chunk = std::make_unique<CaptureChunk>();
    while (reader.pop(*chunk)) out.push_back(*chunk);
    return out;
}

TEST(CaptureQueue, RefusesBadFormatsAndCapacities) {
    struct Case {
        std::uint16_t channels;
        std::uint32_t rate;
        std::size_t capacity;
        bool ok;
    };
    // The accepted range is closed at both ends: 1 to 1024 channels pass and 0 or 1025 do not,
    // since one frame of 1024 samples still fills exactly one chunk. A rate or a capacity of zero
    // is refused, and a capacity of one chunk is enough.
    for (const Case c : {Case{0, 48000, 32, false}, Case{1025, 48000, 32, false}, Case{2, 0, 32, false},
                         Case{2, 48000, 0, false}, Case{1, 48000, 32, true}, Case{1024, 48000, 1, true}}) {
        auto made = capture::capture_channel(c.channels, c.rate, c.capacity, nullptr);
        EXPECT_EQ(made.has_value(), c.ok) << c.channels << " " << c.rate << " " << c.capacity;
        if (!made) {
            EXPECT_EQ(made.error().message, "invalid capture format or capacity");
        }
    }
}

// A chunk holds as many whole frames as fit in 1024 samples, so no frame is ever split between two
// chunks. With 6 channels that is 170 frames or 1020 samples, with 24 channels 42 frames or 1008
// samples.
TEST(CaptureQueue, CutsBlocksIntoWholeFrameChunks) {
    struct Case {
        std::uint16_t channels;
        std::size_t samples;
        std::vector<std::uint64_t> chunk_samples;
    };
    const Case cases[] = {
        {2, 2048, {1024, 1024}},
        {6, 2040, {1020, 1020}},
        {3, 2046, {1023, 1023}},
        {24, 2016, {1008, 1008}},
        {1, 1500, {1024, 476}},
        {2, 0, {}},
    };
    for (const Case& c : cases) {
        auto [writer, reader] = channel(c.channels);
        std::vector<float> block(c.samples);
        // Each sample holds its own index, so the first sample of a chunk tells where in the block
        // the chunk was cut.
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<float>(i);
        EXPECT_EQ(writer.write_block(block.data(), block.size()), c.samples / c.channels);
        const auto chunks = drain(reader);
        ASSERT_EQ(chunks.size(), c.chunk_samples.size()) << c.channels;
        std::uint64_t position = 0;
        std::size_t offset = 0;
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            EXPECT_EQ(chunks[i].sample_count, c.chunk_samples[i]);
            EXPECT_EQ(chunks[i].position, position);
            EXPECT_EQ(chunks[i].exact_position, std::optional<std::uint64_t>(position));
            EXPECT_EQ(chunks[i].samples[0], static_cast<float>(offset));
            // The last slot is read even in a short chunk, where it must be zero: the unused tail
            // is cleared and keeps nothing of an earlier chunk. For 1500 mono samples the second
            // chunk has 476, and slot 1023 is 0.
            EXPECT_EQ(chunks[i].samples[kChunkSamples - 1], c.chunk_samples[i] == kChunkSamples
                                                                 ? static_cast<float>(offset + kChunkSamples - 1)
                                                                 : 0.0f);
            // The position moves by frames and the offset by samples. After the first stereo chunk
            // of 1024 samples they stand at 512 and 1024.
            position += chunks[i].sample_count / c.channels;
            offset += chunks[i].sample_count;
        }
        EXPECT_EQ(writer.stats()->accepted_frames.load(), c.samples / c.channels);
    }
}

TEST(CaptureQueue, MisalignedBlockIsDroppedWholeAndPositionsStopBeingExact) {
    auto [writer, reader] = channel(2);
    // 1921 samples are 960 stereo frames and one stray sample. Nothing of the block is queued,
    // because a single odd sample would swap left and right in all that follows; the 960 whole
    // frames count as dropped and still move the position.
    std::vector<float> odd(1921, 0.1f);
    EXPECT_EQ(writer.write_block(odd.data(), odd.size()), 0u);
    EXPECT_EQ(writer.stats()->dropped_frames.load(), 960u);
    EXPECT_EQ(writer.next_position(), 960u);
    std::vector<float> good(4, 0.1f);
    writer.write_block(good.data(), good.size());
    const auto chunks = drain(reader);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].position, 960u);
    // Once a misaligned block has passed, the true frame count is no longer known, so a later good
    // block has a position but no exact one.
    EXPECT_FALSE(chunks[0].exact_position.has_value());
}

TEST(CaptureQueue, FullRingDropsTheChunkAndTheChunkerDiscardsItsPartialBlock) {
    auto [writer, reader] = channel(2, 32);
    std::vector<float> block(1024, 0.25f);
    // Each write is 512 stereo frames, exactly one chunk, so 32 writes fill the 32 slots and the
    // next one finds no room. The refused write still moves the position, to 33 x 512 = 16896.
    for (int i = 0; i < 32; ++i) writer.write_block(block.data(), block.size());
    EXPECT_EQ(writer.write_block(block.data(), block.size()), 0u);
    EXPECT_EQ(writer.stats()->dropped_frames.load(), 512u);
    EXPECT_EQ(writer.next_position(), 33u * 512);

    // 48 kHz stereo blocks are 1920 samples: chunks at 0..31 fill blocks; the chunk after the
    // gap starts 512 frames late, so the pending partial block is discarded.
    auto running = std::make_shared<std::atomic<bool>>(true);
    CaptureChunker chunker(2, 48000);
    std::vector<CaptureBlock> blocks;
    const CaptureSink sink = [&](CaptureBlock b) { blocks.push_back(std::move(b)); };
    for (const auto& chunk : drain(reader)) chunker.push(chunk, running, sink);
    // 32768 samples give 17 blocks of 1920 and leave 128 samples pending in the chunker.
    EXPECT_EQ(blocks.size(), 32u * 1024 / 1920);
    const std::size_t before = blocks.size();
    writer.write_block(block.data(), block.size());  // position 33 * 512, after the lost chunk
    writer.write_block(block.data(), block.size());
    for (const auto& chunk : drain(reader)) chunker.push(chunk, running, sink);
    ASSERT_EQ(blocks.size(), before + 1);
    // The count alone would not prove the discard: 128 pending samples and 2048 new ones would
    // also give one block, but at position 17 x 960 = 16320. Position 16896 shows that the block
    // begins with the first sample after the gap.
    EXPECT_EQ(blocks.back().position, std::optional<std::uint64_t>(33u * 512));
}

TEST(CaptureChunker, TenMillisecondChunksMakeTwentyMillisecondBlocks) {
    auto [writer, reader] = channel(1);
    auto running = std::make_shared<std::atomic<bool>>(true);
    CaptureChunker chunker(1, 48000);
    EXPECT_EQ(chunker.block_len(), 960u);
    std::vector<CaptureBlock> blocks;
    const CaptureSink sink = [&](CaptureBlock b) { blocks.push_back(std::move(b)); };
    // Collects the capture time of each chunk as it leaves the ring. The 480-sample pieces fit in
    // one chunk and are drained at once, so entry i belongs to piece i.
    std::vector<MonoClock::time_point> written;
    std::vector<float> piece(480);
    for (int i = 0; i < 5; ++i) {
        for (std::size_t k = 0; k < piece.size(); ++k) piece[k] = static_cast<float>(i * 480 + k);
        writer.write_block(piece.data(), piece.size());
        for (const auto& chunk : drain(reader)) {
            written.push_back(chunk.captured_at);
            chunker.push(chunk, running, sink);
        }
    }
    // Five pieces are 2400 samples: two blocks of 960, with 480 samples still pending and not
    // handed on.
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].samples.size(), 960u);
    EXPECT_EQ(blocks[0].position, std::optional<std::uint64_t>(0));
    EXPECT_EQ(blocks[1].position, std::optional<std::uint64_t>(960));
    EXPECT_EQ(blocks[1].samples[0], 960.0f);
    EXPECT_EQ(blocks[0].captured_at, written[0]);
    // A block takes the time of the chunk that holds its first sample. Block 1 is made of pieces 2
    // and 3, so its time is that of piece 2.
    EXPECT_EQ(blocks[1].captured_at, written[2]);
    EXPECT_EQ(blocks[0].rate, 48000u);
    EXPECT_EQ(blocks[0].channels, 1);

    struct Len {
        std::uint16_t channels;
        std::uint32_t rate;
        std::uint64_t len;
    };
    // The length is rate / 50 rounded down to whole frames, then multiplied by the channels. 11025
    // Hz gives 220 frames, and 99 Hz with three channels gives 1 frame or 3 samples, where
    // rounding last would give 5 and split a frame.
    for (const Len l : {Len{2, 48000, 1920}, Len{1, 44100, 882}, Len{1, 8000, 160}, Len{1, 11025, 220}, Len{3, 99, 3}}) {
        EXPECT_EQ(CaptureChunker(l.channels, l.rate).block_len(), l.len);
    }
}

// A gate is open only while every condition it carries holds: the running flag, the session's
// generation and the lease ticket. A condition that was never set does not close it, so the plain
// block depends on the flag alone.
TEST(CaptureGate, AdmitsRunningCurrentBlocksOnly) {
    auto running = std::make_shared<std::atomic<bool>>(true);
    auto session = make_generation_cell(3);
    auto lease = make_client_lease();
    lease->grant(MonoClock::now());
    const auto ticket = ticket_at(lease, MonoClock::now());
    ASSERT_TRUE(ticket.has_value());

    CaptureBlock plain;
    plain.gate.running = running;
    EXPECT_TRUE(gate::is_open(plain));

    CaptureBlock bound = gate::rebind(plain, session, 3);
    bound.gate.ticket = ticket;
    EXPECT_TRUE(gate::is_open(bound));
    // The session has moved on to generation 4 while the block is bound to 3, so the block goes
    // stale without being touched. Binding it again to 4 opens it.
    session->store(4);
    EXPECT_FALSE(gate::is_open(bound));
    EXPECT_TRUE(gate::is_open(gate::rebind(bound, session, 4)));

    lease->revoke();
    // Rebinding changes only the session part. The block keeps its ticket, so the right generation
    // does not help once the lease is revoked.
    EXPECT_FALSE(gate::is_open(gate::rebind(bound, session, 4)));

    running->store(false);
    EXPECT_FALSE(gate::is_open(plain));
}

// A closed lease is not an overflow: its frames are not counted as dropped, and a whole stretch of
// refused blocks is one discontinuity however many blocks it spans.
TEST(CaptureQueue, ClosedLeaseStretchCountsOneDiscontinuity) {
    auto lease = make_client_lease();
    auto [writer, reader] = channel(1, 32, lease);
    std::vector<float> block(100, 0.5f);
    EXPECT_EQ(writer.write_block(block.data(), block.size()), 0u);  // never granted
    EXPECT_EQ(writer.write_block(block.data(), block.size()), 0u);
    EXPECT_EQ(writer.stats()->discontinuities.load(), 1u);
    EXPECT_EQ(writer.stats()->dropped_frames.load(), 0u);
    lease->grant(MonoClock::now());
    EXPECT_EQ(writer.write_block(block.data(), block.size()), 100u);
    const auto chunks = drain(reader);
    ASSERT_EQ(chunks.size(), 1u);
    // The first chunk after the stretch carries the gap's number and starts at frame 200, after
    // the two refused blocks of 100, so a reader can tell both that sound is missing and how much.
    EXPECT_EQ(chunks[0].gap_sequence, 1u);
    EXPECT_EQ(chunks[0].position, 200u);
    ASSERT_TRUE(chunks[0].ticket.has_value());
    EXPECT_TRUE(chunks[0].ticket->is_current(MonoClock::now()));
}

TEST(CaptureWorker, HandsBlocksToItsSinkAndStops) {
    // The mutex, the condition and the list are declared before the worker whose sink refers to
    // them, so they are destroyed after it.
    std::mutex m;
    std::condition_variable cv;
    std::vector<CaptureBlock> blocks;
    auto worker = cubeb_backend::spawn_capture_thread(1, 48000, 32, nullptr, [&](CaptureBlock b) {
        std::lock_guard lock(m);
        blocks.push_back(std::move(b));
        cv.notify_all();
    });
    ASSERT_TRUE(worker.has_value());
    CaptureWriter writer = worker->take_writer();
    std::vector<float> piece(480, 0.5f);
    for (int i = 0; i < 6; ++i) writer.write_block(piece.data(), piece.size());
    {
        std::unique_lock lock(m);
        // Six pieces of 480 samples make exactly three blocks and leave nothing pending, so the
        // list no longer changes once the wait ends and can be read without the lock.
        ASSERT_TRUE(cv.wait_for(lock, 30s, [&] { return blocks.size() == 3; }));
    }
    EXPECT_TRUE(gate::is_open(blocks[0]));
    worker->stop();
    EXPECT_FALSE(gate::is_open(blocks[0]));  // a stopped capture closes every gate
    EXPECT_EQ(writer.write_block(piece.data(), piece.size()), 0u);
    worker->stop();  // a second stop returns at once
}

// A 48 kHz worker whose sink counts blocks; `write` hands it samples, then waits until the sink
// has seen `blocks` in all.
class CountingWorker {
public:
    // The sink keeps a pointer to this object, so the object must stay where it was built; its
    // mutex already prevents copying and moving.
    explicit CountingWorker(std::uint16_t channels) {
        auto spawned = cubeb_backend::spawn_capture_thread(channels, 48000, 32, nullptr, [this](CaptureBlock) {
            std::lock_guard lock(mutex_);
            ++delivered_;
            changed_.notify_all();
        });
        EXPECT_TRUE(spawned.has_value());
        if (spawned) worker_.emplace(std::move(spawned).value());
        if (worker_) writer_ = worker_->take_writer();
    }
    // The second argument is the total since construction, not the number this write adds. The
    // wait asks for equality, so a surplus block fails the call just as a missing one does, after
    // 30 seconds.
    bool write(std::size_t samples, std::size_t blocks) {
        std::vector<float> piece(samples, 0.5f);
        writer_.write_block(piece.data(), piece.size());
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 30s, [&] { return delivered_ == blocks; });
    }
    CaptureWorker& worker() { return *worker_; }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t delivered_ = 0;
    // Declared after the mutex, the condition and the counter, so the worker is destroyed before
    // the things its sink uses.
    std::optional<CaptureWorker> worker_;
    CaptureWriter writer_;
};

// The worker sleeps between deliveries: every round written after it went idle wakes it again,
// and a stop wakes it from an empty queue.
TEST(CaptureWorker, WakesForEachRoundOfChunksAndForItsStop) {
    CountingWorker counting(2);
    for (std::size_t round = 1; round <= 5; ++round) {
        // The 1920 samples travel as two chunks of 1024 and 896, and the block is complete only
        // with the second.
        ASSERT_TRUE(counting.write(2 * 960, round)) << "round " << round;  // one 20 ms stereo block
    }
    counting.worker().stop();
    EXPECT_FALSE(counting.worker().running()->load());
}

// The writer wakes the worker only once a block can be complete; whatever the pieces' sizes, each
// block still reaches the sink as soon as its last sample is written (nothing more is written
// while the test waits for it).
TEST(CaptureWorker, HandsOnEachBlockOnceItsLastSampleIsWritten) {
    // The expected totals follow from the running sum divided by 960. The third case runs through
    // 1000, 1900, 1920 and 2920 samples and so expects 1, 1, 2 and 3 blocks; the last one expects
    // 0, 0 and 1.
    const std::vector<std::vector<std::size_t>> cases = {
        {120, 120, 120, 120, 120, 120, 120, 120},  // eight 2.5 ms pieces make one 20 ms block
        {300, 300, 300, 300, 300, 420},           // a block, then a piece that completes the next
        {1000, 900, 20, 1000},                    // pieces over a full chunk, and a tiny one
        {1, 958, 1},
    };
    for (const auto& pieces : cases) {
        CountingWorker counting(1);
        std::size_t written = 0;
        for (const std::size_t n : pieces) {
            written += n;
            ASSERT_TRUE(counting.write(n, written / 960)) << pieces.size() << " pieces, after " << written << " samples";
        }
    }
}

TEST(CaptureWorker, ReportsDropsOncePerSecond) {
    log::Capture lines;
    // With a ring of one chunk, and 1024 mono samples filling that chunk, a write that comes
    // before the worker has emptied the slot is dropped.
    auto worker = cubeb_backend::spawn_capture_thread(1, 48000, 1, nullptr, [](CaptureBlock) {});
    ASSERT_TRUE(worker.has_value());
    CaptureWriter writer = worker->take_writer();
    std::vector<float> piece(1024, 0.5f);
    writer.write_block(piece.data(), piece.size());
    writer.write_block(piece.data(), piece.size());  // may find the one slot still taken
    writer.write_block(piece.data(), piece.size());
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // Whether a given write is dropped depends on how fast the worker runs, so the writes go on
    // until one is. The same deadline also bounds the wait for the report.
    while (writer.stats()->dropped_frames.load() == 0 && std::chrono::steady_clock::now() < deadline) {
        writer.write_block(piece.data(), piece.size());
    }
    ASSERT_GT(writer.stats()->dropped_frames.load(), 0u);
    auto reported = [&] {
        for (const auto& t : lines.texts(log::Stream::Err)) {
            // Only the start of the line is compared, as the counts after it differ from run to
            // run.
            if (t.rfind("VOKARI_CAPTURE rate=48000 channels=1 accepted_frames=", 0) == 0) return true;
        }
        return false;
    };
    while (!reported() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(reported());
    worker->stop();
}

}  // namespace
}  // namespace vokari::audio
