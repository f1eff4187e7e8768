/*
 * Carries captured samples from the thread that delivers them to a worker thread, which hands them
 * to a sink in blocks of 20 ms. CaptureWriter splits each buffer into timed, numbered chunks in a
 * lock-free ring, and run_capture_worker pops them through CaptureReader into CaptureChunker,
 * which joins them into blocks. Both ends share the ring and a running flag, and the writer also
 * fills counters that the worker logs. Lost audio shows as a jump in position or gap number, and a
 * lease ticket is checked again at each stage, so audio whose lease has ended is dropped.
 * CaptureWorker owns the thread and ends it.
 */
#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

#ifdef __linux__
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "log_line.hpp"
#include "locks.hpp"
#include "thread_start.hpp"
#include "vokari/audio/error.hpp"
#include "vokari/audio/capture.hpp"

namespace vokari::audio {

namespace detail {

// Single-producer, single-consumer ring of whole chunks; a push into a full ring fails.
struct ChunkRing {
    // The slot index is a remainder by the capacity, so it must not be 0; capture_channel refuses
    // that.
    explicit ChunkRing(std::size_t capacity) : slots(capacity) {}
    std::vector<CaptureChunk> slots;
    // `head` counts chunks taken and `tail` chunks published. Both only grow, so their difference
    // is the fill level and the slot is the count modulo the size. Each has one writing thread and
    // a cache line of its own, so the two sides don't slow each other.
    alignas(64) std::atomic<std::uint64_t> head{0};
    alignas(64) std::atomic<std::uint64_t> tail{0};

    // The producer's free slot, or null when the ring is full.
    CaptureChunk* claim() {
        const std::uint64_t t = tail.load(std::memory_order_relaxed);
        // The acquire pairs with the release in pop: a slot counts as free only after the reader
        // has finished copying it. With 4 slots, tail 9 and head 5 the ring is full; once head is
        // 6, slot 9 % 4 = 1 is handed out.
        if (t - head.load(std::memory_order_acquire) >= slots.size()) return nullptr;
        return &slots[t % slots.size()];
    }
    // The release makes the slot's contents visible to the reader before the new tail is, so call
    // it only after the claimed slot is completely filled.
    void publish() { tail.store(tail.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    // Raised after chunks were published and on a stop, so the reader sleeps until there is
    // something to do instead of polling; a notify costs nothing while nobody waits.
    alignas(64) std::atomic<std::uint32_t> wake{0};
    // Whether the reader sleeps (or is about to) on `wake`.
    std::atomic<std::uint32_t> sleeping{0};
    // How many more samples the reader needs before it can hand on a block; the writer wakes it
    // only then, since fewer would only be stored and slept on again.
    std::atomic<std::uint64_t> wanted{0};
    void wake_reader() {
        // The count changes before anyone is woken, so a reader still on its way to sleep with the
        // old count finds a different value and does not sleep.
        wake.fetch_add(1, std::memory_order_seq_cst);
#ifdef __linux__
        // Pairs with the reader's raise of `sleeping` before it looks at `wake` once more.
        if (sleeping.load(std::memory_order_seq_cst) != 0) futex(FUTEX_WAKE_PRIVATE, 1);
#else
        wake.notify_one();
#endif
    }
    void wait_past(std::uint32_t seen) {
#ifdef __linux__
        // Straight to the kernel: the standard wait first spins and yields the core a few times,
        // four system calls a block for a writer that comes only every 20 ms.
        sleeping.store(1, std::memory_order_seq_cst);
        while (wake.load(std::memory_order_seq_cst) == seen) futex(FUTEX_WAIT_PRIVATE, seen);
        // Relaxed is enough: a writer that still reads 1 only makes one needless wake call.
        sleeping.store(0, std::memory_order_relaxed);
#else
        wake.wait(seen, std::memory_order_seq_cst);
#endif
    }

private:
#ifdef __linux__
    // A wait returns early on a signal or a changed word; the caller looks again.
    void futex(int op, std::uint32_t value) {
        static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
        (void)syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&wake), op, value, nullptr, nullptr, 0);
    }
#endif
};

}  // namespace detail

namespace {

bool now_is_current_or_absent(const std::optional<LeaseTicket>& ticket) {
    return !ticket || ticket->is_current(MonoClock::now());
}

}  // namespace

// Read this before looking for work and pass it to wait_past. Read afterwards, it could already
// include the wake for a chunk that pop did not see, and the reader would sleep on it.
std::uint32_t CaptureReader::wake_count() const { return ring_ ? ring_->wake.load(std::memory_order_seq_cst) : 0; }

void CaptureReader::want(std::uint64_t samples) const {
    if (!ring_) return;
    ring_->wanted.store(samples, std::memory_order_seq_cst);
    // Pairs with the writer's fence: either the next pop sees its chunk or the writer sees this.
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void CaptureReader::wait_past(std::uint32_t seen) const {
    if (ring_) ring_->wait_past(seen);
}

// Takes the oldest chunk without waiting; false means the ring is empty or absent. Only the
// reading thread may call it, since `head` is advanced without a compare-and-swap.
bool CaptureReader::pop(CaptureChunk& out) {
    if (!ring_) return false;
    detail::ChunkRing& r = *ring_;
    const std::uint64_t h = r.head.load(std::memory_order_relaxed);
    if (h == r.tail.load(std::memory_order_acquire)) return false;
    CaptureChunk& slot = r.slots[h % r.slots.size()];
    out.exact_position = slot.exact_position;
    out.captured_at = slot.captured_at;
    out.ticket = std::move(slot.ticket);
    // The slot may stay unused for a while, so it must not go on holding the ticket.
    slot.ticket.reset();
    out.gap_sequence = slot.gap_sequence;
    out.sample_count = slot.sample_count;
    out.position = slot.position;
    std::memcpy(out.samples.data(), slot.samples.data(), sizeof(float) * kChunkSamples);
    // Has to come last: from here on the writer may overwrite the slot.
    r.head.store(h + 1, std::memory_order_release);
    return true;
}

namespace capture {

Result<std::pair<CaptureWriter, CaptureReader>, Error> capture_channel(std::uint16_t channels, std::uint32_t rate,
                                                                       std::size_t capacity, ClientLease lease) {
    // A chunk holds whole frames only, so more channels than a chunk has samples would leave
    // write_block with a chunk size of 0, which is fatal there.
    if (channels == 0 || channels > 1024 || rate == 0 || capacity == 0) {
        return Err(ErrorCode::AudioFormat, "invalid capture format or capacity");
    }
    auto ring = std::make_shared<detail::ChunkRing>(capacity);
    CaptureWriter writer;
    writer.lease_ = std::move(lease);
    writer.channels_ = channels;
    writer.ring_ = ring;
    writer.running_ = std::make_shared<std::atomic<bool>>(true);
    writer.stats_ = std::make_shared<CaptureStats>();
    return std::pair<CaptureWriter, CaptureReader>(std::move(writer), CaptureReader(std::move(ring)));
}

}  // namespace capture

void CaptureWriter::record_gap() {
    if (!lease_) return;
    // Wrapping round would repeat old gap numbers and could make separate stretches look
    // continuous, so the capture is stopped instead.
    if (gap_sequence_ == std::numeric_limits<std::uint64_t>::max()) {
        running_->store(false, std::memory_order_release);
    } else {
        ++gap_sequence_;
    }
}

// Marks a break of unknown length as one frame. The step in position lets the chunker see the
// break even without a lease, when record_gap does nothing.
void CaptureWriter::record_gap_frame() {
    if (!running_) return;
    record_gap();
    stats_->discontinuities.fetch_add(1, std::memory_order_relaxed);
    const std::uint64_t next = next_position_ + 1;
    if (next < next_position_) position_exact_ = false;
    next_position_ = next;
}

// Queues one interleaved buffer and returns the frames accepted, not samples. It never waits for
// the reader: what finds no free slot is dropped and counted.
std::uint64_t CaptureWriter::write_block(const float* samples, std::uint64_t count) {
    if (!running_ || !running_->load(std::memory_order_acquire)) return 0;
    const std::uint64_t frames = count / channels_;
    // A buffer that ends inside a frame is refused whole: 5 samples of 2 channels count as 2
    // dropped frames, and positions are inexact from then on.
    if (count % channels_ != 0) {
        record_gap();
        stats_->dropped_frames.fetch_add(frames, std::memory_order_relaxed);
        next_position_ += frames;
        position_exact_ = false;
        return 0;
    }
    const auto now = MonoClock::now();
    std::optional<LeaseTicket> ticket;
    if (lease_) {
        ticket = ticket_at(lease_, now);
        if (!ticket) {
            // The position moves on while the lease is closed, so the missing stretch stays
            // visible in the numbering. The gap is recorded once per closed spell, not once per
            // buffer.
            const std::uint64_t next = next_position_ + frames;
            if (next < next_position_) position_exact_ = false;
            next_position_ = next;
            if (!lease_closed_) {
                record_gap();
                stats_->discontinuities.fetch_add(1, std::memory_order_relaxed);
            }
            lease_closed_ = true;
            return 0;
        }
    }
    lease_closed_ = false;
    // Rounded down to whole frames so that a frame is never split between chunks: with 1024
    // samples and 6 channels a chunk takes 1020, or 170 frames.
    const std::uint64_t chunk_max = kChunkSamples - (kChunkSamples % channels_);
    if (chunk_max == 0) detail::fatal("chunk size must be non-zero");

    std::uint64_t queued = 0;
    for (std::uint64_t offset = 0; offset < count;) {
        const std::uint64_t n = std::min(chunk_max, count - offset);
        const std::uint64_t chunk_frames = n / channels_;
        const std::uint64_t position = next_position_;
        const bool exact = position_exact_;
        const std::uint64_t gap = gap_sequence_;
        const std::uint64_t next = next_position_ + chunk_frames;
        if (next < next_position_) position_exact_ = false;
        // Advanced before it is known whether the chunk gets in, so a dropped one leaves a hole
        // that the next queued chunk reveals.
        next_position_ = next;
        // Asked again for each chunk, because the lease can end while a buffer is being split.
        if (!now_is_current_or_absent(ticket)) {
            stats_->discontinuities.fetch_add(1, std::memory_order_relaxed);
            record_gap();
        } else if (CaptureChunk* slot = ring_->claim(); slot == nullptr) {
            record_gap();
            stats_->dropped_frames.fetch_add(chunk_frames, std::memory_order_relaxed);
        } else {
            slot->exact_position = exact ? std::optional<std::uint64_t>(position) : std::nullopt;
            slot->captured_at = now;
            slot->ticket = ticket;
            slot->gap_sequence = gap;
            std::memcpy(slot->samples.data(), samples + offset, n * sizeof(float));
            // The reader copies the whole array, so the rest is cleared of samples from the slot's
            // previous use.
            std::fill(slot->samples.begin() + static_cast<std::ptrdiff_t>(n), slot->samples.end(), 0.0f);
            slot->sample_count = n;
            slot->position = position;
            ring_->publish();
            queued += chunk_frames;
        }
        offset += n;
    }
    stats_->accepted_frames.fetch_add(queued, std::memory_order_relaxed);
    if (queued > 0) {
        // Counts samples queued since the last wake. At 48000 Hz stereo a block is 1920 samples,
        // so with nothing pending, buffers of 480 frames (960 samples) wake the reader at every
        // second one.
        unwoken_samples_ += queued * channels_;
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (unwoken_samples_ >= ring_->wanted.load(std::memory_order_seq_cst)) {
            unwoken_samples_ = 0;
            ring_->wake_reader();
        }
    }
    return queued;
}

// A block is a fiftieth of a second: 44100 Hz stereo gives 882 frames, 1764 samples. The minimum
// of one frame keeps the length above 0 for rates below 50; otherwise the loop in push would not
// end. Less than a block is left between pushes, so the reserved room also fits the next chunk.
CaptureChunker::CaptureChunker(std::uint16_t channels, std::uint32_t rate)
    : block_len_(static_cast<std::uint64_t>(channels) * std::max<std::uint64_t>(1, rate / 50)),
      rate_(rate),
      channels_(channels) {
    pending_.reserve(block_len_ + kChunkSamples);
}

// Appends a chunk and hands every complete block to `sink`, on the calling thread. The remainder
// waits for the next chunk.
void CaptureChunker::push(const CaptureChunk& chunk, const RunningFlag& running, const CaptureSink& sink) {
    if (chunk.ticket && !chunk.ticket->is_current(MonoClock::now())) {
        pending_.clear();
        pending_time_.reset();
        expected_position_.reset();
        held_ticket_.reset();
        return;
    }
    // Ticket, position and gap number must all carry on from the previous chunk. If one differs
    // the partial block is thrown away, so no block joins audio from both sides of a break.
    const bool continues = held_ticket_ == chunk.ticket &&
                           (!expected_position_ || *expected_position_ == chunk.position) &&
                           held_gap_sequence_ == chunk.gap_sequence;
    if (!continues) {
        pending_.clear();
        pending_time_.reset();
    }
    held_ticket_ = chunk.ticket;
    held_gap_sequence_ = chunk.gap_sequence;
    const std::uint64_t channels = std::max<std::uint64_t>(channels_, 1);
    // A stereo chunk of 960 samples at position 4800 makes 5280 the next expected position.
    expected_position_ = chunk.position + chunk.sample_count / channels;
    if (pending_.empty()) {
        block_position_ = chunk.exact_position;
    } else if (!chunk.exact_position) {
        // One inexact chunk makes the position of the whole joined block unknown.
        block_position_.reset();
    }
    if (!pending_time_) pending_time_ = chunk.captured_at;
    if (chunk.sample_count > kChunkSamples) detail::fatal("capture chunk holds more than 1024 samples");
    pending_.insert(pending_.end(), chunk.samples.begin(),
                    chunk.samples.begin() + static_cast<std::ptrdiff_t>(chunk.sample_count));
    // One chunk can complete several blocks: mono at 8000 Hz has blocks of 160 samples, so 1024
    // samples give 6 and leave 64. The flag and the ticket are checked before each, as either can
    // change while the sink runs.
    while (pending_.size() >= block_len_) {
        if (!running || !running->load(std::memory_order_acquire)) {
            pending_.clear();
            return;
        }
        if (held_ticket_ && !held_ticket_->is_current(MonoClock::now())) {
            pending_.clear();
            return;
        }
        CaptureBlock block;
        block.position = block_position_;
        block.samples.assign(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(block_len_));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(block_len_));
        block.captured_at = *pending_time_;
        block.gate = CaptureGate{running, held_ticket_, held_gap_sequence_, nullptr, 0};
        block.rate = rate_;
        block.channels = channels_;
        sink(std::move(block));
        if (block_position_) {
            const std::uint64_t next = *block_position_ + block_len_ / channels;
            if (next < *block_position_) {
                block_position_.reset();
            } else {
                block_position_ = next;
            }
        }
        // Less than a block was pending before this chunk, so whatever remains after a block came
        // from this chunk and takes its time.
        pending_time_ = chunk.captured_at;
    }
    if (pending_.empty()) pending_time_.reset();
}

namespace gate {

// Tells whether a block may still be used at this moment; the answer can turn false while the
// block waits in a queue. A missing session or ticket skips that check, but a missing running flag
// counts as closed.
bool is_open(const CaptureBlock& block) {
    const CaptureGate& g = block.gate;
    if (!g.running || !g.running->load(std::memory_order_acquire)) return false;
    if (g.session && g.session->load(std::memory_order_acquire) != g.generation) return false;
    if (g.ticket && !g.ticket->is_current(MonoClock::now())) return false;
    return true;
}

// Ties the block to a session: once the shared cell holds another number than `generation`,
// is_open refuses it. The running flag and ticket are kept.
CaptureBlock rebind(CaptureBlock block, GenerationCell session, std::uint64_t generation) {
    block.gate.session = std::move(session);
    block.gate.generation = generation;
    return block;
}

}  // namespace gate

namespace capture {

// Runs until the flag is cleared. Chunks still in the ring and a partial block are then discarded,
// not flushed.
void run_capture_worker(CaptureReader reader, RunningFlag running, CaptureSink sink, std::shared_ptr<CaptureStats> stats,
                        std::uint32_t rate, std::uint16_t channels, bool diagnostics) {
    CaptureChunker chunker(channels, rate);
    auto last_report = std::chrono::steady_clock::now();
    std::uint64_t last_dropped = 0;
    auto chunk = std::make_unique<CaptureChunk>();
    for (;;) {
        reader.want(chunker.samples_wanted());
        // Taken before the checks: a chunk or a stop that comes after them changes it, so the
        // wait below cannot miss either.
        const std::uint32_t seen = reader.wake_count();
        if (!running->load(std::memory_order_seq_cst)) break;
        const std::uint64_t dropped = stats->dropped_frames.load(std::memory_order_relaxed);
        // Without diagnostics, a line is logged only when frames were dropped since the last
        // report, at most once a second.
        const bool report_due = diagnostics || dropped != last_dropped;
        if (reader.pop(*chunk)) {
            chunker.push(*chunk, running, sink);
            // The chunk is reused, so its ticket is let go before the worker may sleep.
            chunk->ticket.reset();
        } else if (report_due) {
            // A report waits for its second even when no chunk comes to wake the worker.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } else {
            reader.wait_past(seen);
        }
        if (!report_due) continue;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_report < std::chrono::seconds(1)) continue;
        detail::log_line("VOKARI_CAPTURE rate=" + std::to_string(rate) + " channels=" + std::to_string(channels) +
                         " accepted_frames=" + std::to_string(stats->accepted_frames.load(std::memory_order_relaxed)) +
                         " dropped_frames=" + std::to_string(dropped) +
                         " discontinuities=" + std::to_string(stats->discontinuities.load(std::memory_order_relaxed)));
        last_report = now;
        last_dropped = dropped;
    }
}

}  // namespace capture

namespace cubeb_backend {

Result<CaptureWorker, Error> spawn_capture_thread(std::uint16_t channels, std::uint32_t rate, std::size_t capacity,
                                                  ClientLease lease, CaptureSink sink) {
    auto made = capture::capture_channel(channels, rate, capacity, std::move(lease));
    if (!made) return Err(std::move(made).error());
    auto [writer, reader] = std::move(made).value();
    const bool diagnostics = detail::diagnostics_requested();
    RunningFlag running = writer.running();
    std::shared_ptr<CaptureStats> stats = writer.stats();
    auto thread = detail::start_thread(
        "vokari-capture", [reader = std::move(reader), running, sink = std::move(sink), stats, rate, channels,
                           diagnostics]() mutable {
            capture::run_capture_worker(std::move(reader), std::move(running), std::move(sink), std::move(stats), rate,
                                        channels, diagnostics);
        });
    if (!thread) return Err(with_context("capture worker: ", std::move(thread).error()));
    return CaptureWorker(std::move(writer), std::move(running), std::move(stats), std::move(thread).value());
}

}  // namespace cubeb_backend

CaptureWorker::CaptureWorker(CaptureWriter writer, RunningFlag running, std::shared_ptr<CaptureStats> stats,
                             std::thread thread)
    : writer_(std::move(writer)),
      ring_(writer_.ring_),
      running_(std::move(running)),
      stats_(std::move(stats)),
      thread_(std::move(thread)) {}

CaptureWorker::CaptureWorker(CaptureWorker&&) noexcept = default;

CaptureWorker& CaptureWorker::operator=(CaptureWorker&& o) noexcept {
    if (this != &o) {
        // The old thread must be finished first: assigning to a std::thread that is still joinable
        // terminates the program.
        stop();
        writer_ = std::move(o.writer_);
        ring_ = std::move(o.ring_);
        running_ = std::move(o.running_);
        stats_ = std::move(o.stats_);
        thread_ = std::move(o.thread_);
    }
    return *this;
}

CaptureWorker::~CaptureWorker() { stop(); }

// Can be called repeatedly, and on a moved-from worker, whose pointers are null and whose thread
// is not joinable. Called from another thread, it returns after the sink's last call has ended.
void CaptureWorker::stop() {
    if (running_) running_->store(false, std::memory_order_seq_cst);
    // The flag has to be cleared before the wake. The other way round, the worker could read the
    // new count, still find the flag set and go to sleep with nobody left to wake it.
    if (ring_) ring_->wake_reader();
    if (!thread_.joinable()) return;
    // The sink runs on the worker thread and may itself release the worker. A thread cannot join
    // itself, so it is detached and leaves its loop at the next look at the flag.
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

}  // namespace vokari::audio
