#include "vokari/audio/lease.hpp"

namespace vokari::audio {
namespace {

// Whether the lease is usable at `now` under generation `g`, read consistently: the words are
// read again at the end and must not have moved.
bool usable(const ClientLeaseState& s, std::uint64_t* generation_out, MonoClock::time_point now) {
    const std::uint64_t rev = s.revocation.load(std::memory_order_acquire);
    if (s.source) {
        if ((rev & 1) != 0) return false;
        const auto published = s.source->current_generation(now);
        if (!published || s.revocation.load(std::memory_order_acquire) != rev) return false;
        *generation_out = *published;
        return true;
    }
    const std::uint64_t gen = s.generation.load(std::memory_order_acquire);
    const std::int64_t granted = s.granted_at_ns.load(std::memory_order_acquire);
    const std::uint64_t duration = s.duration_ns.load(std::memory_order_acquire);
    if (s.generation.load(std::memory_order_acquire) != gen || s.revocation.load(std::memory_order_acquire) != rev) {
        return false;
    }
    if ((rev & 1) != 0 || (gen & 1) == 0) return false;
    const std::int64_t at = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    if (at < granted) return false;
    if (static_cast<std::uint64_t>(at - granted) >= duration) return false;
    *generation_out = gen;
    return true;
}

}  // namespace

void ClientLeaseState::grant(MonoClock::time_point now) {
    granted_at_ns.store(std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count(),
                        std::memory_order_release);
    std::uint64_t g = generation.load(std::memory_order_acquire);
    generation.store(g + ((g & 1) ? 2 : 1), std::memory_order_release);
}

void ClientLeaseState::revoke() {
    std::uint64_t r = revocation.load(std::memory_order_acquire);
    if ((r & 1) == 0) revocation.store(r + 1, std::memory_order_release);
}

std::optional<LeaseTicket> ticket_at(const ClientLease& lease, MonoClock::time_point now) {
    if (!lease) return std::nullopt;
    std::uint64_t gen = 0;
    if (!usable(*lease, &gen, now)) return std::nullopt;
    return LeaseTicket{lease, gen};
}

bool LeaseTicket::is_current(MonoClock::time_point now) const {
    if (!lease) return false;
    std::uint64_t gen = 0;
    return usable(*lease, &gen, now) && gen == generation;
}

}  // namespace vokari::audio
