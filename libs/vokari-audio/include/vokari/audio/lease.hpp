#pragma once
// The client lease as the capture path sees it: a shared state that tickets refer to, and the
// two lock-free questions the capture queue asks of it. A small stand-in for the engine's
// lease, which owns renewal and revocation.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace vokari::audio {

using MonoClock = std::chrono::steady_clock;

struct ClientLeaseState {
    std::atomic<std::uint64_t> duration_ns{60'000'000'000ULL};
    // Odd while the lease is revoked.
    std::atomic<std::uint64_t> revocation{0};
    // Odd while the lease is granted.
    std::atomic<std::uint64_t> generation{0};
    // Monotonic time of the last grant, in nanoseconds of MonoClock.
    std::atomic<std::int64_t> granted_at_ns{0};

    // Stand-in controls: grant moves the generation to the next odd value, revoke makes the
    // revocation word odd.
    void grant(MonoClock::time_point now);
    void revoke();
};

using ClientLease = std::shared_ptr<ClientLeaseState>;

inline ClientLease make_client_lease() { return std::make_shared<ClientLeaseState>(); }

struct LeaseTicket {
    ClientLease lease;
    std::uint64_t generation = 0;

    bool is_current(MonoClock::time_point now) const;
    // Same lease state and same generation.
    bool operator==(const LeaseTicket& o) const { return lease == o.lease && generation == o.generation; }
};

// A ticket while the lease is granted, not revoked and not expired at `now`; never blocks.
std::optional<LeaseTicket> ticket_at(const ClientLease& lease, MonoClock::time_point now);

}  // namespace vokari::audio
