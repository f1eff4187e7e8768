// The automatic node label: the cached node shown while signed in, one measurement at a time,
// at most every 30 s for an unchanged key, and a measurement cut off at its limit.
#include "shell/change_news.hpp"
#include "service/route_status.hpp"
#include "window_fixture.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickWindow>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <mutex>
#include <thread>

namespace {

using namespace vokari;
using namespace std::chrono_literals;

// Answers from public fields that the tests set directly. The mutex is there because one test
// changes the node from a second thread.
class FakeAccount final : public wiring::RouteAccount {
public:
    std::optional<Identity> current_user_id() override {
        std::lock_guard lock(mutex);
        return identity;
    }
    // Provider and mode are ignored, so a change of key changes what is measured but not the node
    // shown.
    std::optional<account::CachedNode> cached_node(api::ProviderKind, api::SessionMode) override {
        std::lock_guard lock(mutex);
        if (!node) return std::nullopt;
        return account::CachedNode{*node, remaining};
    }
    std::optional<account::CachedLatencies> cached_latencies(api::ProviderKind, api::SessionMode) override {
        std::lock_guard lock(mutex);
        // An empty list stands for no measurement at all, not for a measurement without nodes.
        if (latencies.empty()) return std::nullopt;
        return account::CachedLatencies{latencies, 60s};
    }
    boost::asio::awaitable<Result<void, Error>> refresh_node_probe(api::ProviderKind provider,
                                                                    api::SessionMode mode) override {
        {
            std::lock_guard lock(mutex);
            // Recorded before any waiting, so a measurement that is later cut off still counts.
            // The inner block releases the lock before the coroutine can suspend.
            probes.emplace_back(provider, mode);
        }
        if (hang) {
            // One hour is far beyond the limits the tests give, 50 ms and 0 ms, so a hanging probe
            // can end in time only by being cut off.
            boost::asio::steady_timer long_wait(co_await boost::asio::this_coro::executor, 1h);
            co_await long_wait.async_wait(boost::asio::use_awaitable);
        }
        co_return Result<void, Error>();
    }
    std::shared_ptr<void> follow_changes(std::function<void()> changed) override {
        return changes->follow(std::move(changed));
    }
    std::size_t probe_count() {
        std::lock_guard lock(mutex);
        return probes.size();
    }

    std::mutex mutex;
    std::optional<Identity> identity = Identity{1, "u1"};
    std::optional<std::string> node = "sg-1";
    // Empty means the cached choice never lapses.
    std::optional<std::chrono::steady_clock::duration> remaining;
    std::vector<account::NodeLatency> latencies;
    std::vector<std::pair<api::ProviderKind, api::SessionMode>> probes;
    // Read without the lock, so the tests set it before a probe starts.
    bool hang = false;
    std::shared_ptr<wiring::ChangeNews> changes = std::make_shared<wiring::ChangeNews>();
};

class RouteStatusTest : public test::WindowSuite {
protected:
    // Tests change the provider, the session state and the sign-in and may leave them so, hence
    // each one sets them anew.
    void SetUp() override {
        w().set_signed_in(true);
        w().set_session_active(false);
        w().set_venue_live(false);
        w().set_session_mode(ui::SessionMode::Meeting);
        w().set_service_provider(ui::ServiceProvider::Qwen);
        w().set_access_mode(ui::AccessMode::Managed);
    }
    void TearDown() override { w().set_signed_in(false); }

    // Runs posted updates until the probe has come back.
    static bool settle(wiring::RouteStatus& r) {
        // The deadline only bounds a hang: the loop ends as soon as the probe does, and a probe
        // still running then makes the result false.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (r.probe_running() && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(5ms);
        }
        // An update posted as the probe ended may still be queued when the loop stops.
        QCoreApplication::sendPostedEvents();
        return !r.probe_running();
    }

    // Shared with the RouteStatus under test, so a test can change the answers between ticks.
    std::shared_ptr<FakeAccount> account = std::make_shared<FakeAccount>();
};

TEST_F(RouteStatusTest, SignedOutShowsNoNodeAndMeasuresNothing) {
    // The window stays signed in from SetUp, so the missing account identity alone must empty the
    // label.
    account->identity.reset();
    wiring::RouteStatus route(w().as_weak(), account);
    route.tick(std::chrono::steady_clock::now());
    EXPECT_EQ(prop("region_choice").toInt(), 0);
    EXPECT_FALSE(route.probe_running());
    EXPECT_EQ(account->probe_count(), 0u);
}

TEST_F(RouteStatusTest, TheLatencyLineShowsTheMeasuredNodesWhileSignedIn) {
    wiring::RouteStatus route(w().as_weak(), account);
    route.tick(std::chrono::steady_clock::now());
    // A node is already cached here, but without latencies the line says that there are no results
    // yet.
    EXPECT_EQ(text("node_latency_text"), "尚无节点延迟测量结果");

    // Nodes outside the two regions have no name to show; a round trip is whole milliseconds.
    account->latencies = {{"sg-1", "", 180400us}, {"eu-9", "", 20ms}, {"cn-shanghai-1", "", 42ms}};
    route.tick(std::chrono::steady_clock::now());
    // 180400 us shows as 180 ms and eu-9 is dropped. Singapore stays first although it is slower:
    // the order is the account's, not by latency.
    EXPECT_EQ(text("node_latency_text"), "新加坡 180 ms · 上海 42 ms");
    w().set_english_ui(true);
    // The text follows the language at once, without another tick.
    EXPECT_EQ(text("node_latency_text"), "Singapore 180 ms · Shanghai 42 ms");
    w().set_english_ui(false);
    // A node next door is measured, however short its round trip.
    account->latencies = {{"cn-shanghai-1", "", 300us}, {"sg-1", "", 1600us}};
    route.tick(std::chrono::steady_clock::now());
    // 300 us is raised to 1 ms instead of showing 0, and 1600 us rounds to 2 ms.
    EXPECT_EQ(text("node_latency_text"), "上海 1 ms · 新加坡 2 ms");

    // The fake still holds its latencies, so the line must empty because of the identity.
    account->identity.reset();
    route.tick(std::chrono::steady_clock::now());
    EXPECT_EQ(text("node_latency_text"), "尚无节点延迟测量结果");
}

TEST_F(RouteStatusTest, AnUnchangedKeyIsMeasuredAtMostEveryThirtySeconds) {
    wiring::RouteStatus route(w().as_weak(), account);
    // The clock is passed to tick(), so half a minute is tested by adding to t0 instead of
    // sleeping.
    const auto t0 = std::chrono::steady_clock::now();
    route.tick(t0);
    // The choice is 2 for sg-1, 1 for cn-shanghai-1 and 0 for no node.
    EXPECT_EQ(prop("region_choice").toInt(), 2);
    // The probe must be back before the next tick, or that tick could be held off by the running
    // probe instead of the interval.
    ASSERT_TRUE(settle(route));
    ASSERT_EQ(account->probe_count(), 1u);
    EXPECT_EQ(account->probes[0], (std::pair<api::ProviderKind, api::SessionMode>{api::ProviderKind::Qwen, api::SessionMode::Meeting}));
    EXPECT_FALSE(route.probe_running());
    // A probe that succeeds leaves this false; one that runs past its limit sets it, as a later
    // test checks.
    EXPECT_FALSE(prop("region_measured").toBool());

    route.tick(t0 + 29s);
    EXPECT_EQ(account->probe_count(), 1u);
    // The bound is inclusive: 29 s after the first measurement is too soon, exactly 30 s is due.
    route.tick(t0 + 30s);
    ASSERT_TRUE(settle(route));
    EXPECT_EQ(account->probe_count(), 2u);

    // Another provider is another key: measured at once.
    w().set_service_provider(ui::ServiceProvider::Doubao);
    route.tick(t0 + 31s);
    ASSERT_TRUE(settle(route));
    ASSERT_EQ(account->probe_count(), 3u);
    EXPECT_EQ(account->probes[2].first, api::ProviderKind::Doubao);

    // A running session still shows the cached node but measures nothing.
    w().set_session_active(true);
    account->node = "cn-shanghai-1";
    // This is 69 s after the last measurement, so only the running session holds the next one
    // back.
    route.tick(t0 + 100s);
    EXPECT_EQ(prop("region_choice").toInt(), 1);
    EXPECT_EQ(account->probe_count(), 3u);
}

TEST_F(RouteStatusTest, ANodeChosenOnAnotherThreadReachesTheLabelWithTheNextPostedEvents) {
    // With a session running no probe starts, so a changed label can come only from the
    // announcement.
    w().set_session_active(true);
    wiring::RouteStatus route(w().as_weak(), account);
    route.tick(std::chrono::steady_clock::now());
    EXPECT_EQ(prop("region_choice").toInt(), 2);
    std::thread account_thread([this] {
        {
            std::lock_guard lock(account->mutex);
            account->node = "cn-shanghai-1";
        }
        // Announced after the lock is released: a listener reading the account from inside the
        // call would otherwise block on the same mutex.
        account->changes->announce();
    });
    // Joined first, so the announcement is complete before the posted events are sent.
    account_thread.join();
    // Posted events only: no timer runs here.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(prop("region_choice").toInt(), 1);
    EXPECT_EQ(account->probe_count(), 0u) << "a running session measures nothing";
}

TEST_F(RouteStatusTest, TheTimerWaitsOnlyForWhatFallsDue) {
    wiring::RouteStatus route(w().as_weak(), account);
    // A running session with a choice that never lapses: nothing falls due.
    w().set_session_active(true);
    route.tick(std::chrono::steady_clock::now());
    EXPECT_EQ(route.next_due(), std::nullopt);
    // A stored choice lapses by itself.
    account->remaining = 5s;
    route.tick(std::chrono::steady_clock::now());
    ASSERT_TRUE(route.next_due());
    EXPECT_LE(*route.next_due(), 5000ms);
    EXPECT_GT(*route.next_due(), 0ms);
    // Idle: the next measurement, or the lapse if sooner.
    w().set_session_active(false);
    account->remaining = 45s;
    route.tick(std::chrono::steady_clock::now());
    ASSERT_TRUE(settle(route));
    ASSERT_TRUE(route.next_due());
    // The lapse is 45 s away and the next measurement 30 s, so the nearer one bounds the wait. The
    // lower bound leaves 5 s for the time spent settling.
    EXPECT_LE(*route.next_due(), 30000ms);
    EXPECT_GT(*route.next_due(), 25000ms);
    // Signed out: nothing to show, nothing to wait for.
    w().set_signed_in(false);
    // Here the window is signed out while the account still has its identity; either one missing
    // is enough to stop the route.
    route.tick(std::chrono::steady_clock::now());
    EXPECT_EQ(route.next_due(), std::nullopt);
}

TEST_F(RouteStatusTest, AMeasurementPastItsLimitEndsWithTheTimeoutText) {
    account->hang = true;
    // The third argument is the limit for one measurement, well below the 20 s that settle()
    // allows.
    wiring::RouteStatus route(w().as_weak(), account, 50ms);
    route.tick(std::chrono::steady_clock::now());
    EXPECT_TRUE(route.probe_running());
    ASSERT_TRUE(settle(route));
    EXPECT_TRUE(prop("region_measured").toBool());
    EXPECT_FALSE(route.probe_running());
}

// Past its limit the measurement fails by its own code; the text stays the window's.
TEST_F(RouteStatusTest, AMeasurementPastItsLimitFailsByItsCode) {
    account->hang = true;
    boost::asio::io_context io;
    std::optional<Result<void, Error>> outcome;
    // The coroutine runs on its own loop, without a RouteStatus, so the error itself can be
    // examined. A limit of 0 ms is due at once.
    boost::asio::co_spawn(io, wiring::probe_route(account, api::ProviderKind::Qwen, api::SessionMode::Meeting, 0ms),
                          [&](std::exception_ptr, Result<void, Error> r) { outcome = std::move(r); });
    // Returns only when no work is left, so the hour-long wait must have been cancelled too, or
    // the test would sit here for that hour.
    io.run();
    // First that the coroutine completed at all, then that its result is an error.
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(*outcome);
    EXPECT_EQ(outcome->error().code, ErrorCode::RouteProbeTimeout);
    EXPECT_EQ(outcome->error().message, wiring::kRouteProbeTimeout);
}

}  // namespace
