#pragma once
// Writes the open session's captions from a thread of its own, so that a caption reaches the file
// within 2 s even when no later caption comes to carry it, and the engine loop never waits for
// the disk. While it runs, the engine's caption batches (CaptionInbox) are applied to the history
// here, in the order they came, as many at once as have come; a caption sync only updates the
// history and wakes it; the other saves (begin, close, bills, deletion) stay where they are.
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "vokari/archive/shared_history.hpp"

namespace vokari::archive {

class CaptionWriter {
public:
    // Nothing when no thread can be started: the syncs then keep writing the file themselves, and
    // the engine's batches wait in the inbox for the history's periodic look
    // (ArchiveHistory::take_in_waiting_captions).
    static std::unique_ptr<CaptionWriter> start(SharedHistory history);
    ~CaptionWriter();
    CaptionWriter(const CaptionWriter&) = delete;
    CaptionWriter& operator=(const CaptionWriter&) = delete;

    // Hands the caption saves back to the syncs and ends the thread. A thread still stuck at
    // `deadline` (a holder that never lets the history go) is left to end with the process.
    void stop(std::chrono::steady_clock::time_point deadline);
    // Makes the thread look at the history again.
    void wake();
    // Returns once the thread has looked at the history after every wake made before the call.
    void wait_idle();
    // Session files written so far.
    std::uint64_t writes() const;

    struct State;

private:
    CaptionWriter(std::shared_ptr<State> state, std::thread thread);
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace vokari::archive
