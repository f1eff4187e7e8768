#include "vokari/archive/shared_history.hpp"

#include "vokari/core/log.hpp"

namespace vokari::archive {

SharedHistory make_shared_history(ArchiveHistory history) {
    return std::make_shared<HistoryMutex>(std::move(history));
}

HistoryGuard lock_history(HistoryMutex& history) {
    HistoryGuard guard = history.lock();
    if (guard.poisoned()) {
        log::err("VOKARI_ARCHIVE recovering shared history after a worker panic");
        guard.clear_poison();
    }
    return guard;
}

}  // namespace vokari::archive
