#include "vokari/engine/client_lease.hpp"

#include <limits>
#include <variant>

namespace vokari::engine::rtc {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::atomic<std::uint64_t>& lease_id_counter() {
    static std::atomic<std::uint64_t> counter{1};
    return counter;
}

// A counter at its maximum stays there and yields 0, which marks a lease that cannot be used.
std::uint64_t next_lease_id() {
    auto& counter = lease_id_counter();
    std::uint64_t current = counter.load();
    for (;;) {
        if (current == kMax) return 0;
        if (counter.compare_exchange_weak(current, current + 1)) return current;
    }
}

std::chrono::nanoseconds millis(std::uint64_t ms) {
    return std::chrono::seconds(ms / 1000) + std::chrono::nanoseconds((ms % 1000) * 1'000'000);
}

struct ValidityRead {
    bool current = false;
    std::uint64_t seq = 0;
    std::uint64_t gen = 0;
};

// Steps 1 to 4 of the validity test; the callers add their own re-reads.
ValidityRead read_validity(const LeaseValidity& v, MonoTime now) {
    ValidityRead r;
    r.seq = v.seq.load();
    if (r.seq & 1) return r;
    r.gen = v.gen.load();
    if ((r.gen & 1) == 0) return r;
    if (now < v.base) return r;
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - v.base).count();
    if (static_cast<std::uint64_t>(elapsed) >= v.deadline_ns.load()) return r;
    if (v.gen.load() != r.gen) return r;
    r.current = true;
    return r;
}

}  // namespace

ValiditySnapshot snapshot(const LeaseValidity& validity, MonoTime now) {
    const ValidityRead r = read_validity(validity, now);
    if (!r.current || validity.seq.load() != r.seq) return ValiditySnapshot{nullptr, r.gen};
    return ValiditySnapshot{&validity, r.gen};
}

std::optional<LeaseGuard> acquire(const SharedValidity& validity, MonoTime now) {
    if (!validity) return std::nullopt;
    const ValidityRead r = read_validity(*validity, now);
    if (!r.current || validity->seq.load() != r.seq) return std::nullopt;
    return LeaseGuard(validity, r.gen);
}

bool LeaseGuard::is_current(MonoTime now) const {
    if (!validity_) return false;
    const ValidityRead r = read_validity(*validity_, now);
    return r.current && r.gen == gen_ && validity_->seq.load() == r.seq;
}

bool ClientLease::is_current(const LeaseValidity& validity, MonoTime now, const LeaseValidity* expected,
                             std::uint64_t expected_gen) {
    const ValidityRead r = read_validity(validity, now);
    return r.current && validity.seq.load() == r.seq && &validity == expected && r.gen == expected_gen;
}

ClientLease::ClientLease(api::Identity identity, MonoTime now)
    : identity_(std::move(identity)),
      validity_(std::make_shared<LeaseValidity>(now)),
      observed_(now),
      deadline_(now + kInitialLease),
      lease_id_(next_lease_id()) {
    if (lease_id_ == 0) revoked_ = true;
}

void ClientLease::advance_published_gen() {
    const std::uint64_t g = validity_->gen.load();
    if (g > kMax - 3) {
        validity_->gen.store(kMax - 1);
        revoked_ = true;
    } else {
        validity_->gen.store((g & ~std::uint64_t{1}) + 2);
    }
}

void ClientLease::invalidate() {
    revoked_ = true;
    if (generation_ != kMax) ++generation_;
    advance_published_gen();
}

void ClientLease::bump_generation() {
    if (generation_ == kMax) {
        revoked_ = true;
    } else {
        ++generation_;
    }
    advance_published_gen();
}

Status ClientLease::prologue(MonoTime now) {
    if (now < observed_) {
        invalidate();
        return Err(ErrorCode::LeaseClockBehind);
    }
    observed_ = now;
    if (now >= deadline_) {
        invalidate();
        return Err(ErrorCode::LeaseEnded);
    }
    if (revoked_) return Err(ErrorCode::LeaseEnded);
    return {};
}

Status ClientLease::set_deadline(MonoTime d) {
    if (d < validity_->base) return Err(ErrorCode::LeaseClockBehind);
    const auto offset = std::chrono::duration_cast<std::chrono::nanoseconds>(d - validity_->base).count();
    const auto value = static_cast<std::uint64_t>(offset);
    if (d < deadline_) {
        const std::uint64_t s = validity_->seq.load();
        if (s > kMax - 3) {
            invalidate();
            return Err(ErrorCode::LeaseOverflow);
        }
        validity_->seq.store(s + 1);
        validity_->deadline_ns.store(value);
        validity_->seq.store(s + 2);
    } else {
        validity_->deadline_ns.store(value);
    }
    deadline_ = d;
    return {};
}

bool ClientLease::holds_ticket(std::uint64_t lease_id, std::uint64_t ticket_number) const {
    return ticket_ != TicketState::None && lease_id == lease_id_ && ticket_number == ticket_number_;
}

void ClientLease::drop_ticket() {
    bound_scope_.reset();
    challenges_.clear();
    ticket_ = TicketState::None;
}

LeaseResult<ReadyTicket> ClientLease::issue(MonoTime now, std::uint64_t control_epoch, bool keep) {
    if (auto p = prologue(now); !p) return Err(std::move(p).error());
    if (ticket_counter_ == kMax || control_epoch == kMax) return Err(ErrorCode::LeaseOverflow);
    ++ticket_counter_;
    if (!keep) bump_generation();
    drop_ticket();
    ticket_ = TicketState::Issued;
    issue_time_ = now;
    ticket_number_ = ticket_counter_;
    ticket_epoch_ = control_epoch;
    last_admitted_challenge_ = 0;
    last_renewed_challenge_ = 0;
    renewed_ = false;
    return ReadyTicket{lease_id_, ticket_number_, identity_, control_epoch, 1};
}

LeaseResult<ReadyTicket> ClientLease::issue_ticket(MonoTime now, std::uint64_t control_epoch) {
    return issue(now, control_epoch, false);
}

LeaseResult<ReadyTicket> ClientLease::reissue_ticket_if_current(MonoTime now, std::uint64_t control_epoch) {
    if (!snapshot(*validity_, now).record) return Err(ErrorCode::LeaseNotReady);
    return issue(now, control_epoch, true);
}

Status ClientLease::release_ticket(MonoTime now, std::uint64_t lease_id, std::uint64_t ticket_number) {
    if (auto p = prologue(now); !p) return p;
    if (!holds_ticket(lease_id, ticket_number)) return Err(ErrorCode::LeaseNoSuchTicket);
    drop_ticket();
    bump_generation();
    return {};
}

Status ClientLease::renew(MonoTime now, std::uint64_t lease_id, std::uint64_t ticket_number,
                          const api::ServerFrame& frame) {
    if (auto p = prologue(now); !p) return p;
    const auto* bound = std::get_if<api::ServerFrame::Bound>(&frame.value);
    if (!bound || bound->protocol_version != 1 || bound->remaining_ms >= 6001) return Err(ErrorCode::LeaseFrameRefused);
    if (!(bound->scope.identity == identity_)) return Err(ErrorCode::LeaseScopeMismatch);
    if (!holds_ticket(lease_id, ticket_number)) return Err(ErrorCode::LeaseNoSuchTicket);
    if (ticket_ != TicketState::Issued) return Err(ErrorCode::LeaseFrameRefused);
    if (bound->scope.control_epoch != ticket_epoch_ + 1) return Err(ErrorCode::LeaseFrameRefused);
    const MonoTime candidate = issue_time_ + millis(bound->remaining_ms);
    bound_scope_ = bound->scope;
    ticket_ = TicketState::Bound;
    if (auto r = set_deadline(std::min(candidate, deadline_)); !r) return r;
    if (bound->phase != api::ControlPhase::Active) {
        bump_generation();
        if (bound->phase == api::ControlPhase::Stopped) invalidate();
    }
    return plain_check(now);
}

LeaseResult<api::ControlOperationRequest> ClientLease::admit_request_id(MonoTime now, std::uint64_t lease_id,
                                                                        std::uint64_t ticket_number,
                                                                        const api::ServerFrame& frame) {
    if (auto p = prologue(now); !p) return Err(std::move(p).error());
    const auto* challenge = std::get_if<api::ServerFrame::Challenge>(&frame.value);
    if (!challenge) return Err(ErrorCode::LeaseFrameRefused);
    if (!holds_ticket(lease_id, ticket_number)) return Err(ErrorCode::LeaseNoSuchTicket);
    if (ticket_ != TicketState::Bound || !bound_scope_ || !(challenge->scope == *bound_scope_)) {
        return Err(ErrorCode::LeaseScopeMismatch);
    }
    std::erase_if(challenges_, [&](const auto& entry) { return entry.second.received_at + kChallengeLifetime <= now; });
    const std::uint64_t seq = challenge->challenge_seq;
    if (!challenges_.contains(seq)) {
        if (seq <= last_admitted_challenge_) return Err(ErrorCode::LeaseStaleChallenge);
        if (challenges_.size() >= kMaxChallenges) return Err(ErrorCode::LeaseTooManyChallenges);
        challenges_.emplace(seq, Challenge{std::nullopt, now});
        last_admitted_challenge_ = seq;
    }
    api::ControlOperationRequest request;
    request.protocol_version = 1;
    request.scope = api::Scope{challenge->scope.identity, bound_scope_->control_epoch};
    request.operation.value = api::ControlOperation::Renew{seq, intent_, foreground_};
    return request;
}

Status ClientLease::extend_for_request(MonoTime now, std::uint64_t lease_id, std::uint64_t ticket_number,
                                       const api::ServerFrame& frame) {
    if (auto p = prologue(now); !p) return p;
    const auto* renewed = std::get_if<api::ServerFrame::Renewed>(&frame.value);
    if (!renewed || renewed->remaining_ms > 6000) return Err(ErrorCode::LeaseFrameRefused);
    if (!holds_ticket(lease_id, ticket_number)) return Err(ErrorCode::LeaseNoSuchTicket);
    if (ticket_ != TicketState::Bound || !bound_scope_ || !(renewed->scope == *bound_scope_)) {
        return Err(ErrorCode::LeaseScopeMismatch);
    }
    auto entry = challenges_.find(renewed->challenge_seq);
    if (entry == challenges_.end()) return Err(ErrorCode::LeaseChallengeNotOutstanding);
    // A late renewal of an older challenge changes nothing.
    if (renewed->challenge_seq < last_renewed_challenge_) return {};
    MonoTime deadline = entry->second.received_at + millis(renewed->remaining_ms);
    if (entry->second.renewal_deadline) deadline = std::min(deadline, *entry->second.renewal_deadline);
    entry->second.renewal_deadline = deadline;
    last_renewed_challenge_ = renewed->challenge_seq;
    renewed_ = true;
    if (auto r = set_deadline(deadline); !r) return r;
    return plain_check(now);
}

Status ClientLease::match_bound_ticket(MonoTime now, std::uint64_t lease_id, std::uint64_t ticket_number,
                                       const api::Scope& scope) {
    if (auto p = prologue(now); !p) return p;
    if (!holds_ticket(lease_id, ticket_number)) return Err(ErrorCode::LeaseNoSuchTicket);
    if (ticket_ != TicketState::Bound || !bound_scope_ || !(scope == *bound_scope_)) return Err(ErrorCode::LeaseScopeMismatch);
    return {};
}

LeaseResult<std::optional<std::uint64_t>> ClientLease::check_query_ticket(MonoTime now, const api::QueryStatus& status) {
    if (auto p = prologue(now); !p) return Err(std::move(p).error());
    if (!(status.identity == identity_)) return Err(ErrorCode::LeaseScopeMismatch);
    if (status.stop_recorded || status.stop_applied || status.usage_finalized ||
        (status.local_control && status.local_control->phase == api::ControlPhase::Stopped)) {
        invalidate();
        return Err(ErrorCode::LeaseEnded);
    }
    if (!status.local_control) return std::optional<std::uint64_t>{};
    return std::optional<std::uint64_t>{status.local_control->control_epoch};
}

LeaseResult<LeaseToken> ClientLease::observe_watermark(MonoTime now) {
    if (auto p = prologue(now); !p) return Err(std::move(p).error());
    if (ticket_ != TicketState::Bound || !renewed_) return Err(ErrorCode::LeaseNotReady);
    return LeaseToken{lease_id_, ticket_number_, generation_};
}

Status ClientLease::activate(MonoTime now, const LeaseToken& token) {
    if (auto p = prologue(now); !p) return p;
    if (ticket_ != TicketState::Bound || !renewed_ || token.generation != generation_ || token.lease_id != lease_id_ ||
        token.ticket_number != ticket_number_) {
        return Err(ErrorCode::LeaseNotReady);
    }
    const std::uint64_t g = validity_->gen.load();
    if ((g & 1) == 0) validity_->gen.store(g | 1);
    return {};
}

api::StopRequest ClientLease::revoke(std::string stop_id) {
    invalidate();
    api::StopRequest request;
    request.protocol_version = 1;
    request.identity = identity_;
    request.stop_id = std::move(stop_id);
    return request;
}

#ifdef VOKARI_TEST_SEAMS
namespace testing {
void set_lease_id_counter(std::uint64_t value) { lease_id_counter().store(value); }
}  // namespace testing
#endif

}  // namespace vokari::engine::rtc
