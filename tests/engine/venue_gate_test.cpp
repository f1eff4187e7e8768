/*
 * Checks the gate that decides by capture time which venue input is let through, and two wrappers
 * around a transport. The gate tests pass explicit time points, so they need no waiting. The
 * transport tests wrap a fake whose shared state lets them inject a start error and count stops.
 */
#include "vokari/engine/venue_gate.hpp"

#include <gtest/gtest.h>

#include "fakes.hpp"
#include "support.hpp"

namespace vokari::engine::venue {
namespace {

using namespace std::chrono_literals;
const Clock::time_point T1 = Clock::time_point(10s);

TEST(VenueInputGate, AdmitsOnlyBlocksCapturedSinceTheFirstOpenOutput) {
    EXPECT_EQ(VenueInputGate::create(0).error().code, ErrorCode::VenueNoOutputs);
    EXPECT_EQ(VenueInputGate::create(0).error().message, "venue input gate requires an output");
    auto gate = *VenueInputGate::create(2);
    EXPECT_FALSE(gate->admits(T1));
    EXPECT_EQ(gate->open_output(0, T1), 1u);
    // Reopening neither raises the count nor moves the opening time: a block captured at T1 is
    // still admitted below.
    EXPECT_EQ(gate->open_output(0, T1 + 1s), 1u) << "the same output counts once";
    EXPECT_TRUE(gate->admits(T1));
    EXPECT_FALSE(gate->admits(T1 - 1ns));
    EXPECT_EQ(gate->open_output(1, T1 + 2s), 2u);
    gate->close_output(0);
    EXPECT_TRUE(gate->admits(T1)) << "the opening time stays while output 1 is open";
    gate->close_output(1);
    EXPECT_FALSE(gate->admits(T1 + 100s));
    // Closing the last output forgot the old opening time. The gate now starts at T1 + 3s, so a
    // block from T1 + 2s, captured while it was shut, stays out.
    gate->open_output(1, T1 + 3s);
    EXPECT_FALSE(gate->admits(T1 + 2s));
    EXPECT_TRUE(gate->admits(T1 + 3s));
}

TEST(VenueTransports, ReadyStampOnlyAfterASuccessfulStart) {
    test::Runtime rt;
    auto state = std::make_shared<test::FakeTransportState>();
    auto stamp = std::make_shared<Shared<std::optional<Clock::time_point>>>();
    ReadyStampTransport transport(std::make_unique<test::FakeTransport>(state), stamp);
    EXPECT_TRUE(rt.run(transport.start_direction({}, {})));
    EXPECT_TRUE(stamp->get().has_value());
    // The stamp from the successful start is still set here, so the failed start must clear it as
    // well as not write a new one.
    state->start_error = ProviderError::message_error("refused");
    EXPECT_FALSE(rt.run(transport.start_direction({}, {})));
    EXPECT_FALSE(stamp->get().has_value());
    EXPECT_TRUE(transport.query()) << "answers without asking the wrapped transport";
}

TEST(VenueTransports, ReleaseOnceStopsTheWrappedTransportOncePerStart) {
    test::Runtime rt;
    auto state = std::make_shared<test::FakeTransportState>();
    ReleaseOnceTransport transport(std::make_unique<test::FakeTransport>(state));
    transport.release_once();
    transport.stop_now();
    EXPECT_EQ(state->stop_nows, 1);
    // A new start arms the release again. The two stops after it add one call to the wrapped
    // transport, taking the count from 1 to 2.
    EXPECT_TRUE(rt.run(transport.start_direction({}, {})));
    transport.stop_now();
    transport.stop_now();
    EXPECT_EQ(state->stop_nows, 2);
}

}  // namespace
}  // namespace vokari::engine::venue
