#pragma once
// The one history of the process, shared by the UI thread, the engine loop and the venue
// controller. A program whose history failed to load holds an empty handle and skips its
// archive work.
#include <chrono>
#include <memory>
#include <optional>

#include "vokari/archive/history.hpp"
#include "vokari/core/poison_mutex.hpp"

namespace vokari::archive {

using HistoryMutex = PoisonMutex<ArchiveHistory>;
using SharedHistory = std::shared_ptr<HistoryMutex>;
using HistoryGuard = HistoryMutex::Guard;

SharedHistory make_shared_history(ArchiveHistory history);

// Locks the history. A holder that failed while holding it is taken over: the line
// "VOKARI_ARCHIVE recovering shared history after a worker panic" goes to standard error, the
// mark is cleared and the data is used as it stands.
HistoryGuard lock_history(HistoryMutex& history);
// The same, waiting only until `deadline`: nothing when the history was still held then.
std::optional<HistoryGuard> lock_history_until(HistoryMutex& history, std::chrono::steady_clock::time_point deadline);
// The same without waiting at all, for the window's thread: a search on a worker holds a long
// history for longer than a frame.
std::optional<HistoryGuard> try_lock_history(HistoryMutex& history);

}  // namespace vokari::archive
