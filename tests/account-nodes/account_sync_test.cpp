// The recharge marker and the account poll's refresh rhythm.
#include "vokari/account/account_sync.hpp"

#include <gtest/gtest.h>

namespace vokari::account {
namespace {

using namespace std::chrono_literals;
using Time = std::chrono::steady_clock::time_point;

TEST(AccountSync, TheMarkerRefreshesEveryFiveSecondsForFifteenMinutes) {
    const Time t0{1000s};
    AccountSyncState state;
    state.last_refresh = t0 - 1s;
    set_pending_marker(state, "u-1", t0);
    EXPECT_FALSE(state.last_refresh);
    EXPECT_TRUE(poll_wants_refresh(state, "u-1", true, t0));  // at once, even during a session
    state.last_refresh = t0;
    EXPECT_FALSE(poll_wants_refresh(state, "u-1", true, t0 + 4999ms));
    EXPECT_TRUE(poll_wants_refresh(state, "u-1", true, t0 + 5s));
    state.last_refresh = t0 + 899s;
    // At the deadline the marker goes; during a session nothing is refreshed any more.
    EXPECT_FALSE(poll_wants_refresh(state, "u-1", true, t0 + 900s));
    EXPECT_FALSE(state.pending);
    EXPECT_FALSE(poll_wants_refresh(state, "u-1", false, t0 + 928s));
    EXPECT_TRUE(poll_wants_refresh(state, "u-1", false, t0 + 929s));
}

TEST(AccountSync, AnotherUserOrAnEmptyIdDropsTheMarker) {
    const Time t0{1000s};
    AccountSyncState state;
    set_pending_marker(state, "u-1", t0);
    state.last_refresh = t0;
    EXPECT_FALSE(poll_wants_refresh(state, "u-2", false, t0 + 6s));
    EXPECT_FALSE(state.pending);
    set_pending_marker(state, "", t0);
    EXPECT_FALSE(state.pending);
    EXPECT_FALSE(state.last_refresh);
    // A clock that reads earlier than the stamp counts as no time passed.
    state.last_refresh = t0 + 10s;
    EXPECT_FALSE(poll_wants_refresh(state, "", false, t0));
}

}  // namespace
}  // namespace vokari::account
