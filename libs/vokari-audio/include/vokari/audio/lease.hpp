#pragma once
// The client lease as the audio paths see it: a shared state that tickets refer to, and the
// two lock-free questions the capture queue and the playback buffers ask of it. On its own it is
// a small stand-in for the engine's lease; given a source, it reads the validity that a managed
// run's control lease publishes, which owns renewal and revocation.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace vokari::audio {

using MonoClock = std::chrono::steady_clock;

// A validity owned elsewhere. Called from audio callbacks: must neither block nor allocate.
class LeaseSource {
public:
    virtual ~LeaseSource() = default;
    // The published generation while the lease is current at `now`.
    virtual std::optional<std::uint64_t> current_generation(MonoClock::time_point now) const noexcept = 0;
};

struct ClientLeaseState {
    ClientLeaseState() = default;
    explicit ClientLeaseState(std::shared_ptr<const LeaseSource> source_) : source(std::move(source_)) {}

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

    // With a source, the source's validity takes the place of the grant, the duration and the
    // generation; a revoke here still ends the lease for its holders.
    const std::shared_ptr<const LeaseSource> source;
};

using ClientLease = std::shared_ptr<ClientLeaseState>;

inline ClientLease make_client_lease() { return std::make_shared<ClientLeaseState>(); }
inline ClientLease make_client_lease(std::shared_ptr<const LeaseSource> source) {
    return std::make_shared<ClientLeaseState>(std::move(source));
}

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
