/*
 * Wraps the history in a mutex and hands out guards for it. Each way of locking passes through the
 * same recovery, so a poisoned mutex is logged, cleared and used again.
 */
#include "vokari/archive/shared_history.hpp"

#include <thread>

#include "vokari/core/log.hpp"

namespace vokari::archive {

SharedHistory make_shared_history(ArchiveHistory history) {
    return std::make_shared<HistoryMutex>(std::move(history));
}

namespace {

void recover(HistoryGuard& guard) {
    if (guard.poisoned()) {
        log::err("VOKARI_ARCHIVE recovering shared history after a worker panic");
        guard.clear_poison();
    }
}

}  // namespace

HistoryGuard lock_history(HistoryMutex& history) {
    HistoryGuard guard = history.lock();
    recover(guard);
    return guard;
}

// Tries before looking at the clock, so even a past deadline gets one attempt. The pause between
// tries can overrun the deadline slightly.
std::optional<HistoryGuard> lock_history_until(HistoryMutex& history, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (auto taken = history.try_lock()) {
            recover(*taken);
            return taken;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::optional<HistoryGuard> try_lock_history(HistoryMutex& history) {
    // The earliest possible deadline has always passed: one attempt, no sleep.
    return lock_history_until(history, std::chrono::steady_clock::time_point::min());
}

}  // namespace vokari::archive
