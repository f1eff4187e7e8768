/*
 * Holds a session's current audio sender and closed flag, and lets attach_writer swap both for a
 * new connection while other threads send or close. Each has its own lock, and the two are taken
 * in turn, not nested.
 */
#include "vokari/providers/session.hpp"

namespace vokari::providers {

void ProviderSession::attach_writer(PcmSender sender) {
    ClosedFlag flag = sender.flag();
    std::optional<PcmSender> previous;
    {
        std::lock_guard lock(pcm_lock_);
        previous = std::move(sender_);
        sender_ = std::move(sender);
    }
    // Destroyed after the lock is released, so its clean-up does not run under pcm_lock_.
    previous.reset();
    ClosedFlag old;
    {
        std::lock_guard lock(flag_lock_);
        old = closed_;
        closed_ = flag;
    }
    // The old connection stays closed for good; only the new one is opened.
    if (!old.same_as(flag)) old.set();
    flag.clear();
}

// Does not wait for room: a full queue is reported as a broken link, like a closed one.
ProviderStatus ProviderSession::send_pcm(PcmBuffer pcm) {
    if (closed_flag().is_set()) return Err(session_already_closed());
    std::lock_guard lock(pcm_lock_);
    if (!sender_) return Err(ProviderError::protocol("provider audio writer not started"));
    switch (sender_->try_send(std::move(pcm))) {
        case TrySend::Sent: return {};
        case TrySend::Closed: return Err(ProviderError::network("provider audio writer closed").broken_link());
        case TrySend::Full: break;
    }
    return Err(ProviderError::network("provider audio input backlog exceeded").broken_link());
}

void ProviderSession::close() { closed_flag().set(); }

bool ProviderSession::is_closed() const { return closed_flag().is_set(); }

ClosedFlag ProviderSession::closed_flag() const {
    std::lock_guard lock(flag_lock_);
    return closed_;
}

}  // namespace vokari::providers
