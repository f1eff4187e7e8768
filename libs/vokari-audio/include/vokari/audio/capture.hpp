#pragma once
// The capture road shared by every input: a lock-free queue of fixed 1024-sample chunks that
// the device callback fills, a "vokari-capture" worker that re-cuts them into 20 ms blocks with
// exact frame positions, and the gate every block carries to the translation side.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "vokari/audio/generation.hpp"
#include "vokari/audio/lease.hpp"
#include "vokari/core/result.hpp"

namespace vokari::audio {

constexpr std::size_t kChunkSamples = 1024;

struct CaptureChunk {
    std::optional<std::uint64_t> exact_position;
    MonoClock::time_point captured_at{};
    std::optional<LeaseTicket> ticket;
    std::uint64_t gap_sequence = 0;
    std::array<float, kChunkSamples> samples{};
    std::uint64_t sample_count = 0;
    std::uint64_t position = 0;
};

struct CaptureStats {
    std::atomic<std::uint64_t> accepted_frames{0};
    std::atomic<std::uint64_t> dropped_frames{0};
    std::atomic<std::uint64_t> discontinuities{0};
};

using RunningFlag = std::shared_ptr<std::atomic<bool>>;

struct CaptureGate {
    RunningFlag running;
    std::optional<LeaseTicket> ticket;
    std::uint64_t gap_sequence = 0;
    GenerationCell session;
    std::uint64_t generation = 0;
};

struct CaptureBlock {
    std::optional<std::uint64_t> position;
    std::vector<float> samples;
    MonoClock::time_point captured_at{};
    CaptureGate gate;
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
};

// How long the block sounds, rounded up: a channel of blocks can hold its receiver's wake-up
// back until enough audio is queued (async::Receiver::wake_when_queued).
inline std::chrono::nanoseconds audio_length(const CaptureBlock& block) {
    if (block.rate == 0) return {};
    const std::uint64_t frames = block.samples.size() / (block.channels == 0 ? 1u : block.channels);
    return std::chrono::nanoseconds((frames * 1'000'000'000u + block.rate - 1) / block.rate);
}

namespace gate {
// Running, still at its bound generation, and its lease ticket (if any) current; in that order.
bool is_open(const CaptureBlock& block);
// The block bound to another session counter and generation.
CaptureBlock rebind(CaptureBlock block, GenerationCell session, std::uint64_t generation);
}  // namespace gate

// What a capture worker hands each 20 ms block to; called on the worker thread only.
using CaptureSink = std::function<void(CaptureBlock)>;

namespace detail {
struct ChunkRing;
}

class CaptureWriter;
class CaptureReader;

namespace capture {
// channels 1..1024, rate and capacity non-zero, else "invalid capture format or capacity".
Result<std::pair<CaptureWriter, CaptureReader>, Error> capture_channel(std::uint16_t channels, std::uint32_t rate,
                                                                       std::size_t capacity, ClientLease lease);
}  // namespace capture

// The reading end of a capture queue, owned by the worker.
class CaptureReader {
public:
    CaptureReader() = default;
    explicit CaptureReader(std::shared_ptr<detail::ChunkRing> ring) : ring_(std::move(ring)) {}
    // Moves the oldest chunk into `out`; false when the queue is empty.
    bool pop(CaptureChunk& out);
    // A count that moves on whenever chunks arrive or the worker is stopped; `wait_past` sleeps
    // until it differs from `seen`.
    std::uint32_t wake_count() const;
    void wait_past(std::uint32_t seen) const;
    // Chunks wake the reader only once this many samples arrived since its last wake.
    void want(std::uint64_t samples) const;

private:
    std::shared_ptr<detail::ChunkRing> ring_;
};

// The producing end of a capture queue, owned by exactly one producer thread.
class CaptureWriter {
public:
    CaptureWriter() = default;
    CaptureWriter(CaptureWriter&&) noexcept = default;
    CaptureWriter& operator=(CaptureWriter&&) noexcept = default;

    // Interleaved samples in; gives the frames that entered the queue. Never allocates.
    std::uint64_t write_block(const float* samples, std::uint64_t count);
    // Records a gap of one frame (the RTC owner's missing blocks).
    void record_gap_frame();

    const RunningFlag& running() const { return running_; }
    const std::shared_ptr<CaptureStats>& stats() const { return stats_; }
    std::uint64_t next_position() const { return next_position_; }

private:
    friend Result<std::pair<CaptureWriter, CaptureReader>, Error> capture::capture_channel(
        std::uint16_t, std::uint32_t, std::size_t, ClientLease);
    friend class CaptureWorker;
    void record_gap();

    ClientLease lease_;
    std::uint64_t gap_sequence_ = 0;
    std::uint64_t channels_ = 1;
    std::uint64_t next_position_ = 0;
    std::uint64_t unwoken_samples_ = 0;
    std::shared_ptr<detail::ChunkRing> ring_;
    RunningFlag running_;
    std::shared_ptr<CaptureStats> stats_;
    bool lease_closed_ = false;
    bool position_exact_ = true;
};

// Re-cuts chunks into blocks of channels * max(1, rate / 50) samples; a block never spans a gap.
class CaptureChunker {
public:
    CaptureChunker(std::uint16_t channels, std::uint32_t rate);
    void push(const CaptureChunk& chunk, const RunningFlag& running, const CaptureSink& sink);
    std::uint64_t block_len() const { return block_len_; }
    // The samples still missing from the next block.
    std::uint64_t samples_wanted() const {
        return pending_.size() < block_len_ ? block_len_ - pending_.size() : 1;
    }

private:
    std::optional<std::uint64_t> expected_position_;
    std::optional<std::uint64_t> block_position_;
    std::vector<float> pending_;
    std::optional<MonoClock::time_point> pending_time_;
    std::optional<LeaseTicket> held_ticket_;
    std::uint64_t held_gap_sequence_ = 0;
    std::uint64_t block_len_;
    std::uint32_t rate_;
    std::uint16_t channels_;
};

// The handle of a running capture worker; releasing it stops and joins the worker.
class CaptureWorker {
public:
    CaptureWorker() = default;
    CaptureWorker(CaptureWriter writer, RunningFlag running, std::shared_ptr<CaptureStats> stats, std::thread thread);
    CaptureWorker(CaptureWorker&&) noexcept;
    CaptureWorker& operator=(CaptureWorker&&) noexcept;
    ~CaptureWorker();

    // The producer end; its holder moves it into the producer.
    CaptureWriter take_writer() { return std::move(writer_); }
    const RunningFlag& running() const { return running_; }
    const std::shared_ptr<CaptureStats>& stats() const { return stats_; }
    // Clears the running flag and waits for the worker thread.
    void stop();

private:
    CaptureWriter writer_;
    // The queue, to wake its reader on a stop.
    std::shared_ptr<detail::ChunkRing> ring_;
    RunningFlag running_;
    std::shared_ptr<CaptureStats> stats_;
    std::thread thread_;
};

namespace capture {

// The body of a "vokari-capture" worker: sleeps until chunks arrive, re-cuts them for the sink,
// and ends once running is cleared and the worker is woken (CaptureWorker::stop does both).
void run_capture_worker(CaptureReader reader, RunningFlag running, CaptureSink sink, std::shared_ptr<CaptureStats> stats,
                        std::uint32_t rate, std::uint16_t channels, bool diagnostics);

}  // namespace capture

namespace cubeb_backend {

// A capture queue with its "vokari-capture" worker calling `sink`.
Result<CaptureWorker, Error> spawn_capture_thread(std::uint16_t channels, std::uint32_t rate, std::size_t capacity,
                                                  ClientLease lease, CaptureSink sink);

}  // namespace cubeb_backend

}  // namespace vokari::audio
