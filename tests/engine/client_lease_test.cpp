/*
 * Drives a client lease through its life on times passed in by hand. The path is one chain:
 * issue_ticket gives a lease id and ticket number that the later calls hand back, renew takes the
 * bound frame, admit_request_id takes a challenge, extend_for_request takes its renewal, and
 * observe_watermark yields the token for activate. From then on, readers who share the validity
 * record see the lease as current until its deadline, a new generation or a revocation. Refusals
 * come back as error codes, and a revoked lease does not recover.
 */
#include "vokari/engine/client_lease.hpp"

#include <limits>
#include <set>
#include <string_view>

#include <gtest/gtest.h>

namespace vokari::engine::rtc {
namespace {

using namespace std::chrono_literals;

api::Identity identity() {
    api::Identity id;
    id.run.run_id = "run-1";
    id.run.generation = 3;
    id.runtime_instance_id = "runtime-1";
    id.client_instance_id = "client-1";
    return id;
}

// What a lease call answered: None when it took the frame, else the code of its refusal.
template <class T>
ErrorCode code_of(const Result<T>& answer) {
    return answer ? ErrorCode::None : answer.error().code;
}

api::Scope scope(std::uint64_t epoch) { return api::Scope{identity(), epoch}; }

api::ServerFrame bound(std::uint64_t epoch, std::uint64_t remaining_ms,
                       api::ControlPhase phase = api::ControlPhase::Active, std::uint16_t version = 1) {
    return api::ServerFrame{api::ServerFrame::Bound{version, scope(epoch), phase, remaining_ms}};
}
api::ServerFrame challenge(std::uint64_t epoch, std::uint64_t seq) {
    return api::ServerFrame{api::ServerFrame::Challenge{scope(epoch), seq}};
}
api::ServerFrame renewed(std::uint64_t epoch, std::uint64_t seq, std::uint64_t remaining_ms) {
    return api::ServerFrame{api::ServerFrame::Renewed{scope(epoch), seq, remaining_ms}};
}

// A lease with a ticket issued at T0 under epoch 4, on a clock the test moves by hand.
struct LeaseFixture : ::testing::Test {
    MonoTime t0 = MonoTime(std::chrono::hours(1));
    ClientLease lease{identity(), t0};
    ReadyTicket ticket;

    void SetUp() override {
        auto t = lease.issue_ticket(t0, 4);
        ASSERT_TRUE(t);
        ticket = *t;
    }
    // Epoch 5 lies above the ticket's 4; a bound frame at the ticket's own epoch is refused.
    ErrorCode bind(MonoTime at, std::uint64_t remaining_ms = 5000) {
        return code_of(lease.renew(at, ticket.lease_id, ticket.ticket_number, bound(5, remaining_ms)));
    }
    ErrorCode admit(MonoTime at, std::uint64_t seq) {
        return code_of(lease.admit_request_id(at, ticket.lease_id, ticket.ticket_number, challenge(5, seq)));
    }
    ErrorCode extend(MonoTime at, std::uint64_t seq, std::uint64_t remaining_ms = 5000) {
        return code_of(lease.extend_for_request(at, ticket.lease_id, ticket.ticket_number, renewed(5, seq, remaining_ms)));
    }
    // Bound, one renewal applied and activated.
    void publish(MonoTime at) {
        ASSERT_EQ(bind(at), ErrorCode::None);
        ASSERT_EQ(admit(at, 1), ErrorCode::None);
        ASSERT_EQ(extend(at, 1), ErrorCode::None);
        auto token = lease.observe_watermark(at);
        ASSERT_TRUE(token);
        ASSERT_EQ(code_of(lease.activate(at, *token)), ErrorCode::None);
    }
    bool current(MonoTime at) { return snapshot(*lease.validity(), at).record != nullptr; }
};

TEST_F(LeaseFixture, NewLeaseIsNotCurrentUntilActivatedAfterARenewal) {
    EXPECT_FALSE(current(t0 + 1s));
    ASSERT_EQ(bind(t0 + 1s), ErrorCode::None);
    auto early = lease.observe_watermark(t0 + 1s);
    ASSERT_FALSE(early);
    EXPECT_EQ(early.error().code, ErrorCode::LeaseNotReady);
    // A token made by hand, with the right ids and generation, is refused as well: activate checks
    // for the renewal itself and does not lean on observe_watermark.
    EXPECT_EQ(code_of(lease.activate(t0 + 1s, LeaseToken{ticket.lease_id, ticket.ticket_number, lease.generation()})),
              ErrorCode::LeaseNotReady);
    ASSERT_EQ(admit(t0 + 1s, 1), ErrorCode::None);
    ASSERT_EQ(extend(t0 + 1s, 1), ErrorCode::None);
    auto token = lease.observe_watermark(t0 + 1s);
    ASSERT_TRUE(token);
    EXPECT_EQ(code_of(lease.activate(t0 + 1s, *token)), ErrorCode::None);
    EXPECT_TRUE(current(t0 + 2s));
    // The renewal ran from the challenge's arrival: 1 s + 5 s.
    EXPECT_FALSE(current(t0 + 6s));
}

TEST_F(LeaseFixture, BoundFramesAreCheckedInOrder) {
    struct Case {
        const char* name;
        api::ServerFrame frame;
        ErrorCode expected;
    };
    api::Identity other = identity();
    other.client_instance_id = "someone-else";
    // The limits are tested at their edge: 6000 ms passes and 6001 does not, and an epoch must lie
    // above the ticket's 4, not equal it. A foreign identity has a refusal of its own, apart from
    // that of a bad frame.
    const Case cases[] = {
        {"6000 ms is the longest lease", bound(5, 6000), ErrorCode::None},
        {"6001 ms is refused", bound(5, 6001), ErrorCode::LeaseFrameRefused},
        {"protocol version 2", bound(5, 1000, api::ControlPhase::Active, 2), ErrorCode::LeaseFrameRefused},
        {"epoch equal to the ticket's", bound(4, 1000), ErrorCode::LeaseFrameRefused},
        {"another identity", api::ServerFrame{api::ServerFrame::Bound{1, api::Scope{other, 5}, api::ControlPhase::Active, 1000}},
         ErrorCode::LeaseScopeMismatch},
        {"a challenge frame", challenge(5, 1), ErrorCode::LeaseFrameRefused},
    };
    for (const auto& c : cases) {
        // A ticket takes one bound frame, so each case needs a new lease to be judged on its frame
        // alone.
        ClientLease fresh(identity(), t0);
        auto t = fresh.issue_ticket(t0, 4);
        ASSERT_TRUE(t);
        EXPECT_EQ(code_of(fresh.renew(t0 + 1s, t->lease_id, t->ticket_number, c.frame)), c.expected) << c.name;
    }
    EXPECT_EQ(code_of(lease.renew(t0, ticket.lease_id, ticket.ticket_number + 1, bound(5, 1000))), ErrorCode::LeaseNoSuchTicket);
    ASSERT_EQ(bind(t0), ErrorCode::None);
    EXPECT_EQ(bind(t0), ErrorCode::LeaseFrameRefused) << "a second bound frame for a bound ticket";
}

TEST(LeaseRefusals, EachHasANameOfItsOwn) {
    std::set<std::string_view> names;
    // Walks the numeric range, so the lease refusals must stay in one run from LeaseEnded to
    // LeaseOverflow. A new one between them changes the count of 10 below.
    for (auto n = static_cast<int>(ErrorCode::LeaseEnded); n <= static_cast<int>(ErrorCode::LeaseOverflow); ++n) {
        const auto name = error_code_name(static_cast<ErrorCode>(n));
        EXPECT_TRUE(name.starts_with("LEASE_")) << n;
        EXPECT_TRUE(names.insert(name).second) << name;
    }
    EXPECT_EQ(names.size(), 10u);
}

TEST_F(LeaseFixture, BindingNeverExtendsTheLease) {
    ASSERT_EQ(bind(t0 + 3s, 5000), ErrorCode::None);
    // The 5000 ms count from the ticket's issue at t0, not from the frame's arrival at 3 s, which
    // would give t0 + 8 s. A slow answer thus uses up its own lease time.
    EXPECT_EQ(lease.deadline(), t0 + 5s);
    EXPECT_EQ(code_of(lease.match_bound_ticket(t0 + 4s, ticket.lease_id, ticket.ticket_number, scope(5))), ErrorCode::None);
    // The deadline is exclusive: a call at that very instant finds the lease ended and revokes it.
    EXPECT_EQ(code_of(lease.match_bound_ticket(t0 + 5s, ticket.lease_id, ticket.ticket_number, scope(5))), ErrorCode::LeaseEnded);
    EXPECT_TRUE(lease.revoked());
}

TEST_F(LeaseFixture, ChallengesAreAdmittedInOrderAndRepeatsAreAnsweredAgain) {
    ASSERT_EQ(bind(t0), ErrorCode::None);
    EXPECT_EQ(admit(t0, 5), ErrorCode::None);
    EXPECT_EQ(admit(t0, 6), ErrorCode::None);
    EXPECT_EQ(admit(t0, 7), ErrorCode::None);
    // Challenge 6 gets its answer again although 7 is newer, because it is still outstanding; 4
    // lies below all that were admitted and is stale.
    auto again = lease.admit_request_id(t0, ticket.lease_id, ticket.ticket_number, challenge(5, 6));
    ASSERT_TRUE(again);
    const auto& renew = std::get<api::ControlOperation::Renew>(again->operation.value);
    EXPECT_EQ(renew.challenge_seq, 6u);
    EXPECT_TRUE(renew.intent);
    EXPECT_TRUE(renew.foreground);
    EXPECT_EQ(again->scope, scope(5));
    EXPECT_EQ(admit(t0, 4), ErrorCode::LeaseStaleChallenge);
    EXPECT_EQ(lease.admit_request_id(t0, ticket.lease_id, ticket.ticket_number, challenge(6, 8)).error().code,
              ErrorCode::LeaseScopeMismatch);
}

TEST_F(LeaseFixture, AtMostEightChallengesUntilTheOldestIsSixSecondsOld) {
    ASSERT_EQ(bind(t0, 6000), ErrorCode::None);
    for (std::uint64_t seq = 1; seq <= 8; ++seq) {
        ASSERT_EQ(admit(t0 + std::chrono::milliseconds(100 * seq), seq), ErrorCode::None) << seq;
    }
    // Keep the lease alive past 6 s with a renewal of the last challenge.
    ASSERT_EQ(extend(t0 + 900ms, 8, 6000), ErrorCode::None);
    // Challenge 8 came at 800 ms, so its renewal runs to 6.8 s and the lease outlives the checks
    // at 6.1 s; the binding alone would end at 6 s. Being renewed frees no place among the eight,
    // as this refusal shows.
    EXPECT_EQ(admit(t0 + 1s, 9), ErrorCode::LeaseTooManyChallenges);
    EXPECT_EQ(admit(t0 + 6100ms - 1ns, 9), ErrorCode::LeaseTooManyChallenges);
    EXPECT_EQ(admit(t0 + 6100ms, 9), ErrorCode::None) << "challenge 1 arrived at 100 ms and is pruned at 6.1 s";
}

TEST_F(LeaseFixture, RenewalsOfUnknownOrOlderChallenges) {
    ASSERT_EQ(bind(t0), ErrorCode::None);
    EXPECT_EQ(extend(t0, 1), ErrorCode::LeaseChallengeNotOutstanding);
    ASSERT_EQ(admit(t0 + 100ms, 3), ErrorCode::None);
    ASSERT_EQ(admit(t0 + 200ms, 5), ErrorCode::None);
    // The deadline is 200 ms + 4000 ms: it counts from the arrival of challenge 5, not from 300
    // ms, when the renewal was applied.
    ASSERT_EQ(extend(t0 + 300ms, 5, 4000), ErrorCode::None);
    EXPECT_EQ(lease.deadline(), t0 + 4200ms);
    // From challenge 3 this would run to 100 + 6000 = 6100 ms, but the newer challenge 5 has been
    // renewed already. The call still answers None, so a reply out of order is no error.
    EXPECT_EQ(extend(t0 + 400ms, 3, 6000), ErrorCode::None);
    EXPECT_EQ(lease.deadline(), t0 + 4200ms) << "a late renewal changes nothing";
    // The same challenge again never moves its deadline later.
    EXPECT_EQ(extend(t0 + 500ms, 5, 6000), ErrorCode::None);
    EXPECT_EQ(lease.deadline(), t0 + 4200ms);
    EXPECT_EQ(code_of(lease.extend_for_request(t0 + 600ms, ticket.lease_id, ticket.ticket_number, renewed(5, 5, 6001))),
              ErrorCode::LeaseFrameRefused);
}

TEST_F(LeaseFixture, AClockGoingBackwardsRevokesForGood) {
    publish(t0 + 1s);
    ASSERT_TRUE(current(t0 + 2s));
    EXPECT_EQ(code_of(lease.match_bound_ticket(t0 + 2s, ticket.lease_id, ticket.ticket_number, scope(5))), ErrorCode::None);
    // The lease remembers the latest time it was given, 2 s, so 1.5 s counts as a clock running
    // back. A later time does not repair it: the published record is gone and new tickets are
    // refused.
    EXPECT_EQ(code_of(lease.match_bound_ticket(t0 + 1500ms, ticket.lease_id, ticket.ticket_number, scope(5))),
              ErrorCode::LeaseClockBehind);
    EXPECT_TRUE(lease.revoked());
    EXPECT_FALSE(current(t0 + 2s));
    EXPECT_EQ(code_of(lease.match_bound_ticket(t0 + 3s, ticket.lease_id, ticket.ticket_number, scope(5))), ErrorCode::LeaseEnded);
    EXPECT_FALSE(lease.issue_ticket(t0 + 3s, 5));
}

TEST_F(LeaseFixture, QueryStatusesThatReportAStopRevoke) {
    api::QueryStatus status;
    status.identity = identity();
    auto none = lease.check_query_ticket(t0, status);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
    status.local_control = api::LeaseView{9, api::ControlPhase::Active, true, 3000};
    auto epoch = lease.check_query_ticket(t0, status);
    ASSERT_TRUE(epoch);
    EXPECT_EQ(**epoch, 9u);
    // A status of another run is refused and leaves the lease alone; one of this run that reports
    // a stop revokes it. The identity is put right before the stop is set, so that the second
    // refusal comes from the stop.
    status.identity.run.generation = 4;
    EXPECT_EQ(lease.check_query_ticket(t0, status).error().code, ErrorCode::LeaseScopeMismatch);
    EXPECT_FALSE(lease.revoked());
    status.identity = identity();
    status.stop_applied = true;
    EXPECT_EQ(lease.check_query_ticket(t0, status).error().code, ErrorCode::LeaseEnded);
    EXPECT_TRUE(lease.revoked());
}

TEST_F(LeaseFixture, AStoppedPhaseRevokesAndOtherPhasesUnpublish) {
    publish(t0);
    ASSERT_TRUE(current(t0 + 1s));
    // A fresh ticket bumps the generation: what was published stops being current.
    auto second = lease.issue_ticket(t0 + 1s, 5);
    ASSERT_TRUE(second);
    EXPECT_FALSE(current(t0 + 1s));
    // The second ticket was issued under epoch 5, so epoch 6 and 5000 ms would be accepted; the
    // Stopped phase alone ends the lease.
    EXPECT_EQ(code_of(lease.renew(t0 + 1s, second->lease_id, second->ticket_number, bound(6, 5000, api::ControlPhase::Stopped))),
              ErrorCode::LeaseEnded);
    EXPECT_TRUE(lease.revoked());
}

TEST_F(LeaseFixture, ReissueKeepsThePublishedGeneration) {
    EXPECT_EQ(lease.reissue_ticket_if_current(t0, 5).error().code, ErrorCode::LeaseNotReady) << "never activated";
    publish(t0);
    const auto gen = lease.generation();
    // Unlike issue_ticket, this gives a new ticket under the same generation, so readers keep a
    // current lease in the meantime. It therefore needs a lease that has been activated.
    auto again = lease.reissue_ticket_if_current(t0 + 1s, 5);
    ASSERT_TRUE(again);
    EXPECT_EQ(lease.generation(), gen);
    EXPECT_TRUE(current(t0 + 2s));
    EXPECT_EQ(code_of(lease.release_ticket(t0 + 2s, again->lease_id, again->ticket_number + 1)), ErrorCode::LeaseNoSuchTicket);
    EXPECT_EQ(code_of(lease.release_ticket(t0 + 2s, again->lease_id, again->ticket_number)), ErrorCode::None);
    EXPECT_FALSE(current(t0 + 2s));
}

TEST_F(LeaseFixture, ReadersSeeShorteningAndRepublicationAsNotCovered) {
    publish(t0);
    const auto validity = lease.validity();
    // A reader keeps the record and generation it began with and checks them again later;
    // is_current holds while both still match and the deadline lies ahead.
    const auto begin = snapshot(*validity, t0 + 1s);
    ASSERT_NE(begin.record, nullptr);
    auto guard = acquire(validity, t0 + 1s);
    ASSERT_TRUE(guard);
    EXPECT_TRUE(ClientLease::is_current(*validity, t0 + 1s, begin.record, begin.gen));
    // A renewal that shortens the deadline happens during the read.
    ASSERT_EQ(admit(t0 + 1s, 2), ErrorCode::None);
    // A newer challenge may shorten the deadline: 1 s + 2 s = 3 s, where challenge 1 gave 5 s.
    // Record and generation stay, so a reader already at work is covered until the new deadline.
    ASSERT_EQ(extend(t0 + 1s, 2, 2000), ErrorCode::None);
    EXPECT_TRUE(ClientLease::is_current(*validity, t0 + 2s, begin.record, begin.gen));
    EXPECT_FALSE(ClientLease::is_current(*validity, t0 + 3s, begin.record, begin.gen)) << "past the shorter deadline";
    EXPECT_TRUE(guard->is_current(t0 + 2s));
    ASSERT_TRUE(lease.issue_ticket(t0 + 2s, 5));
    EXPECT_FALSE(guard->is_current(t0 + 2s)) << "a fresh issue unpublishes";
    EXPECT_FALSE(ClientLease::is_current(*validity, t0 + 2s, begin.record, begin.gen));
}

TEST(ClientLeaseIds, AnExhaustedCounterYieldsARevokedLease) {
    // Leases draw their ids from one shared counter, which is why the test sets it back below. At
    // its maximum no further id can be handed out: the lease gets id 0 and starts revoked.
    testing::set_lease_id_counter(std::numeric_limits<std::uint64_t>::max());
    ClientLease spent(identity(), MonoTime(1h));
    EXPECT_EQ(spent.lease_id(), 0u);
    EXPECT_TRUE(spent.revoked());
    EXPECT_FALSE(spent.issue_ticket(MonoTime(1h), 1));
    testing::set_lease_id_counter(100);
    ClientLease next(identity(), MonoTime(1h));
    EXPECT_EQ(next.lease_id(), 100u);
    EXPECT_FALSE(next.revoked());
    const auto stop = next.revoke("stop-1");
    EXPECT_EQ(stop.identity, identity());
    EXPECT_EQ(stop.stop_id, "stop-1");
    EXPECT_TRUE(next.revoked());
}

}  // namespace
}  // namespace vokari::engine::rtc
