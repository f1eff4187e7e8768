#pragma once
// A run's control lease as the control channel leaves it once the service renewed it: bound,
// renewed once and published as current.
#include <gtest/gtest.h>

#include <chrono>

#include "meeting/control_link.hpp"
#include "vokari/api/server_frame.hpp"

namespace vokari::account::rtc::testing {

// The longest the lease takes (under 6001 ms): the most room a loaded machine gets before the
// lease lapses in a test.
inline constexpr std::uint64_t kValidMs = 6000;

inline void make_lease_current(const ControlLink& lease, const api::Identity& run) {
    auto guard = lease->lock();
    const auto now = std::chrono::steady_clock::now();
    auto ticket = guard->issue_ticket(now, 4);
    ASSERT_TRUE(ticket);
    const api::Scope scope{run, 5};
    using Frame = api::ServerFrame;
    EXPECT_EQ(guard->renew(now, ticket->lease_id, ticket->ticket_number,
                           Frame{Frame::Bound{1, scope, api::ControlPhase::Active, kValidMs}}),
              engine::rtc::LeaseCode::Ok);
    EXPECT_TRUE(guard->admit_request_id(now, ticket->lease_id, ticket->ticket_number, Frame{Frame::Challenge{scope, 1}}));
    EXPECT_EQ(guard->extend_for_request(now, ticket->lease_id, ticket->ticket_number,
                                        Frame{Frame::Renewed{scope, 1, kValidMs}}),
              engine::rtc::LeaseCode::Ok);
    auto token = guard->observe_watermark(now);
    ASSERT_TRUE(token);
    EXPECT_EQ(guard->activate(now, *token), engine::rtc::LeaseCode::Ok);
}

}  // namespace vokari::account::rtc::testing
