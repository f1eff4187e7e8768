#pragma once
// The client side of a managed RTC run's control lease. The service binds a ticket ("bound"),
// challenges the client ("challenge") and confirms each renewal ("renewed"); the run may play
// its output only while the lease is current. The lease never reads the clock: every operation
// takes the caller's monotonic reading, and a reading earlier than one already seen revokes
// the lease for good. Its validity is published in a record that readers test without locks.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "vokari/api/records.hpp"
#include "vokari/api/replies.hpp"
#include "vokari/api/requests.hpp"
#include "vokari/api/server_frame.hpp"
#include "vokari/core/result.hpp"

namespace vokari::engine::rtc {

using MonoTime = std::chrono::steady_clock::time_point;

// A refusal carries one of the Lease* codes; the same code always means the same thing.
template <class T>
using LeaseResult = Result<T>;

// The published validity. Readers take it without a lock: `seq` is odd while the deadline is
// being shortened, `gen` odd while the lease is published as current.
struct LeaseValidity {
    explicit LeaseValidity(MonoTime base_) : base(base_) {}
    std::atomic<std::uint64_t> deadline_ns{60'000'000'000ULL};
    std::atomic<std::uint64_t> seq{0};
    std::atomic<std::uint64_t> gen{0};
    const MonoTime base;
};

using SharedValidity = std::shared_ptr<const LeaseValidity>;

struct ValiditySnapshot {
    const LeaseValidity* record = nullptr;  // none: not current
    std::uint64_t gen = 0;
};

// A reader's hold on a validity at the generation it was acquired at.
class LeaseGuard {
public:
    LeaseGuard(SharedValidity validity, std::uint64_t gen) : validity_(std::move(validity)), gen_(gen) {}
    bool is_current(MonoTime now) const;
    const SharedValidity& validity() const { return validity_; }
    std::uint64_t generation() const { return gen_; }
    bool operator==(const LeaseGuard& o) const { return validity_ == o.validity_ && gen_ == o.gen_; }

private:
    SharedValidity validity_;
    std::uint64_t gen_;
};

ValiditySnapshot snapshot(const LeaseValidity& validity, MonoTime now);
std::optional<LeaseGuard> acquire(const SharedValidity& validity, MonoTime now);

struct LeaseToken {
    std::uint64_t lease_id = 0;
    std::uint64_t ticket_number = 0;
    std::uint64_t generation = 0;
    bool operator==(const LeaseToken&) const = default;
};

struct ReadyTicket {
    std::uint64_t lease_id = 0;
    std::uint64_t ticket_number = 0;
    api::Identity identity;
    std::uint64_t control_epoch = 0;
    std::uint16_t protocol_version = 1;
    bool operator==(const ReadyTicket&) const = default;
};

class ClientLease {
public:
    static constexpr std::size_t kMaxChallenges = 8;
    static constexpr std::chrono::seconds kChallengeLifetime{6};
    static constexpr std::chrono::seconds kInitialLease{60};

    ClientLease(api::Identity identity, MonoTime now);
    ClientLease(const ClientLease&) = delete;
    ClientLease& operator=(const ClientLease&) = delete;

    LeaseResult<ReadyTicket> issue_ticket(MonoTime now, std::uint64_t control_epoch);
    LeaseResult<ReadyTicket> reissue_ticket_if_current(MonoTime now, std::uint64_t control_epoch);
    Status release_ticket(MonoTime now, std::uint64_t lease_id, std::uint64_t ticket_number);
    // Applies a "bound" frame.
    Status renew(MonoTime now, std::uint64_t lease_id, std::uint64_t ticket_number, const api::ServerFrame& frame);
    // Applies a "challenge" frame; the renew request to send back.
    LeaseResult<api::ControlOperationRequest> admit_request_id(MonoTime now, std::uint64_t lease_id,
                                                               std::uint64_t ticket_number,
                                                               const api::ServerFrame& frame);
    // Applies a "renewed" frame.
    Status extend_for_request(MonoTime now, std::uint64_t lease_id, std::uint64_t ticket_number,
                              const api::ServerFrame& frame);
    Status match_bound_ticket(MonoTime now, std::uint64_t lease_id, std::uint64_t ticket_number,
                              const api::Scope& scope);
    // The local control epoch of a query status, when it has one.
    LeaseResult<std::optional<std::uint64_t>> check_query_ticket(MonoTime now, const api::QueryStatus& status);
    LeaseResult<LeaseToken> observe_watermark(MonoTime now);
    // Publishes the lease as current.
    Status activate(MonoTime now, const LeaseToken& token);
    // Revokes; the stop request's parts.
    api::StopRequest revoke(std::string stop_id);
    void invalidate();

    SharedValidity validity() const { return validity_; }
    // Re-checks a snapshot at the end of a read.
    static bool is_current(const LeaseValidity& validity, MonoTime now, const LeaseValidity* expected,
                           std::uint64_t expected_gen);

    const api::Identity& identity() const { return identity_; }
    std::uint64_t lease_id() const { return lease_id_; }
    std::uint64_t generation() const { return generation_; }
    bool revoked() const { return revoked_; }
    MonoTime deadline() const { return deadline_; }
    bool intent() const { return intent_; }
    bool foreground() const { return foreground_; }
    // The control epoch of the binding, while a ticket is bound.
    std::optional<std::uint64_t> bound_epoch() const {
        if (ticket_ != TicketState::Bound || !bound_scope_) return std::nullopt;
        return bound_scope_->control_epoch;
    }

private:
    enum class TicketState : std::uint8_t { None, Issued, Bound };
    struct Challenge {
        std::optional<MonoTime> renewal_deadline;
        MonoTime received_at;
    };

    Status prologue(MonoTime now);
    Status plain_check(MonoTime now) { return prologue(now); }
    void advance_published_gen();
    void bump_generation();
    Status set_deadline(MonoTime d);
    LeaseResult<ReadyTicket> issue(MonoTime now, std::uint64_t control_epoch, bool keep);
    bool holds_ticket(std::uint64_t lease_id, std::uint64_t ticket_number) const;
    void drop_ticket();

    api::Identity identity_;
    std::shared_ptr<LeaseValidity> validity_;
    TicketState ticket_ = TicketState::None;
    MonoTime issue_time_{};
    std::uint64_t ticket_number_ = 0;
    std::uint64_t ticket_epoch_ = 0;
    std::optional<api::Scope> bound_scope_;
    std::uint64_t last_admitted_challenge_ = 0;
    std::uint64_t last_renewed_challenge_ = 0;
    std::map<std::uint64_t, Challenge> challenges_;
    bool renewed_ = false;
    MonoTime observed_;
    MonoTime deadline_;
    std::uint64_t lease_id_ = 0;
    std::uint64_t ticket_counter_ = 0;
    std::uint64_t generation_ = 0;
    bool intent_ = true;
    bool foreground_ = true;
    bool revoked_ = false;
};

#ifdef VOKARI_TEST_SEAMS
namespace testing {
// Sets the process-wide lease id counter (the next id handed out).
void set_lease_id_counter(std::uint64_t value);
}  // namespace testing
#endif

}  // namespace vokari::engine::rtc
