// The media steps between the joins and the running meeting: against the real bridge, the
// simulated SDK and the media hub, with a free slot of the same owner standing in for the
// service's gateway in the run's channel.
#include <gtest/gtest.h>

#ifdef VOKARI_RTC_MEDIA_TESTS

#include <atomic>
#include <chrono>

#include "../rtc-desktop/rtc_fixture.hpp"
#include "rtc_meeting/media_steps.hpp"
#include "vokari/core/log.hpp"

namespace vokari::account::rtc {
namespace {

using namespace std::chrono_literals;
using rtc_test::eventually;
using rtc_test::run;
using SteadyClock = std::chrono::steady_clock;

// Each side joins under its own uid and names the other as its peer, so the two appear in opposite
// order in the two joins of join_pair.
constexpr std::uint32_t kClientUid = 11;
constexpr std::uint32_t kGatewayUid = 22;

// Wraps a service message as the meeting's event. The other kind of event the tests send is a
// plain error, which stands for the control socket's own failure.
MeetingEvent item(decltype(api::Server::value) value) { return api::Server{std::move(value)}; }

// A check for guarded_step that passes every time; an empty result means success.
StepResult no_problem() { return {}; }

// Sets its flag when the body begins to run, not when the task is made, so a test can tell whether
// the step was started. The hour's pause leaves it to the deadline or the check to end the step.
Task<StepResult> never_ends(std::shared_ptr<std::atomic<bool>> started) {
    started->store(true);
    const auto until = SteadyClock::now() + 1h;
    co_await pause_until(until);
    co_return StepResult{};
}

// The counterpart that finishes at once, without suspending, with the result it was given. Its
// parameters are values, so they live in the coroutine's frame and not in the caller's.
Task<StepResult> ends_with(StepResult result, std::shared_ptr<std::atomic<bool>> started) {
    started->store(true);
    co_return result;
}

// Holds the state a meeting would share with its media steps. The tests change the flags after the
// steps are built, and the steps see the change.
class MediaStepsTest : public ::testing::Test {
protected:
    // Done here and not in a constructor because the fatal assertion needs a function that returns
    // nothing. If it fails, the test body is skipped.
    void SetUp() override {
        auto started = world_.start_owner();
        ASSERT_TRUE(started.has_value()) << started.error().to_string();
        owner_.emplace(std::move(*started));
        auto [sender, receiver] = async::make_channel<MeetingEvent>(kMeetingEventCapacity);
        events_sender_ = std::move(sender);
        events_ = std::move(receiver);
    }

    // The flags are shared, the hold is passed by address and the lease check reads through this
    // fixture, so the returned steps must not outlive the test.
    MediaSteps steps(std::vector<api::Direction> directions = {api::Direction::Speak}) {
        return MediaSteps{*owner_, std::move(directions), closed_, unavailable_, &run_hold_, {0, 1}, false,
                          [this] { return lease_current_.load(); }};
    }

    // The client's slot of a direction and the gateway's free slot, in one channel per direction.
    rtc_desktop::SharedSlot join_pair(api::Direction direction) {
        // Speak uses "run-0" and listen "run-1", so the two pairs do not meet in one channel.
        const std::string channel = "run-" + std::to_string(api::index(direction));
        auto client = run(rtc_desktop::join_slot(*owner_, std::uint32_t(api::index(direction)), channel, "client-token",
                                                 kClientUid, kGatewayUid));
        auto gateway = run(rtc_desktop::join_free_slot(*owner_, channel, "gateway-token", kGatewayUid, kClientUid));
        // Non-fatal checks, since a function that returns a value cannot use the fatal ones. A
        // failed gateway join shows up as a null result.
        EXPECT_TRUE(client.has_value());
        EXPECT_TRUE(gateway.has_value());
        // The client's slot goes into the hold that the steps were given; the gateway's slot goes
        // to the caller alone.
        if (client) run_hold_.lock()->slots.push_back(*client);
        return gateway ? *gateway : nullptr;
    }

    // First of the members, so the simulated world is destroyed after the owner and the slots that
    // use it.
    rtc_test::SimWorld world_;
    // Empty until SetUp has started the owner, because starting it can fail.
    std::optional<rtc_desktop::RtcOwner> owner_;
    std::shared_ptr<std::atomic<bool>> closed_ = std::make_shared<std::atomic<bool>>(false);
    UnavailableFlags unavailable_ = std::make_shared<std::atomic<std::uint8_t>>(0);
    // Declared after the owner, so the slots kept here are let go before it.
    PoisonMutex<MeetingRunHold> run_hold_;
    std::atomic<bool> lease_current_{true};
    async::Sender<MeetingEvent> events_sender_;
    async::Receiver<MeetingEvent> events_;
    log::Capture capture_;
};

TEST_F(MediaStepsTest, ConnectsPrimesWithTenStampedSilentBlocksAndWaitsForActive) {
    auto gateway = join_pair(api::Direction::Speak);
    ASSERT_TRUE(gateway);
    auto meeting = steps();
    auto connected = run(wait_connected(events_, meeting));
    ASSERT_TRUE(connected.has_value()) << meeting_text(connected.error());

    // Far enough away that it plays no part: the priming has to end because its blocks are sent.
    const Instant deadline = SteadyClock::now() + 60s;
    auto primed = run(prime_directions(events_, meeting, deadline, no_problem));
    ASSERT_TRUE(primed.has_value()) << meeting_text(primed.error());

    // What reached the gateway is the tail of 1000, 1010, ... 1090, without gaps.
    std::vector<std::uint64_t> stamps;
    // Each pass takes at most one block, and the loop ends with the last stamp: ten blocks 10 ms
    // apart from 1000 end at 1000 + 9 * 10 = 1090. The first stamp is not checked, because the
    // gateway may miss the earliest blocks.
    EXPECT_TRUE(eventually([&] {
        auto block = run(rtc_desktop::receive(*owner_, gateway->slot()));
        if (block && *block) {
            stamps.push_back((*block)->timestamp_ms);
            EXPECT_EQ((*block)->uid, kClientUid);
            EXPECT_TRUE(std::all_of((*block)->pcm, (*block)->pcm + 960, [](std::int16_t s) { return s == 0; }));
        }
        return !stamps.empty() && stamps.back() == 1090;
    }));
    for (std::size_t i = 1; i < stamps.size(); ++i) EXPECT_EQ(stamps[i], stamps[i - 1] + 10);
    // One step after the last priming stamp, 1090 + 10, so the running meeting goes on without a
    // gap or a repeated stamp.
    EXPECT_EQ(kFirstRunningStampMs, 1100);

    std::vector<DirectionOutput> outputs(1);
    // Both events are queued before the wait begins. Preparing has to be passed over, and Active
    // is what ends the wait with success.
    ASSERT_EQ(events_sender_.try_send(item(api::Server::Preparing{})), async::TrySend::Sent);
    ASSERT_EQ(events_sender_.try_send(item(api::Server::Active{})), async::TrySend::Sent);
    auto active = run(wait_first_media(events_, outputs, meeting));
    EXPECT_TRUE(active.has_value()) << meeting_text(active.error());
}

TEST_F(MediaStepsTest, TheConnectionWaitSkipsUnavailableDirectionsAndEndsAtTheDeadline) {
    // Nothing is joined, so no slot ever reports its connection up.
    unavailable_->store(3);
    auto connected = run(wait_connected(events_, steps({api::Direction::Speak, api::Direction::Listen})));
    EXPECT_TRUE(connected.has_value());
    // Now only listen is skipped. Speak is still awaited and never connects.
    unavailable_->store(2);
    auto meeting = steps({api::Direction::Speak, api::Direction::Listen});
    // The connection wait takes no deadline itself; guarded_step supplies it, along with the error
    // to report when it passes.
    auto waited = run(guarded_step(SteadyClock::now() + 200ms, ErrorCode::RtcJoinTimeout, no_problem,
                                   wait_connected(events_, meeting)));
    EXPECT_EQ(meeting_text(waited.error()), "RTC_JOIN_TIMEOUT");
}

TEST_F(MediaStepsTest, ThePrimingStopsOnARevokedLeaseOrAClosedMeeting) {
    join_pair(api::Direction::Speak);
    auto meeting = steps();
    lease_current_ = false;
    EXPECT_EQ(meeting_text(run(prime_directions(events_, meeting, SteadyClock::now() + 60s, no_problem)).error()),
              "RTC_PREPARATION_REVOKED");
    // Made current again, so that the next refusal can come from the closed flag alone.
    lease_current_ = true;
    closed_->store(true);
    EXPECT_EQ(meeting_text(run(prime(events_, meeting, api::Direction::Speak, 3)).error()), "RTC_START_CANCELLED");
    // The meeting is still closed here, yet the call succeeds: the direction's own flag is looked
    // at before the closed one.
    unavailable_->store(1);
    EXPECT_TRUE(run(prime(events_, meeting, api::Direction::Speak, 3)).has_value()) << "an unavailable direction sends nothing";
}

TEST_F(MediaStepsTest, TheEventDrainTakesSixteenAndAcceptsOnlyPreparing) {
    // One more than a single pass takes, to show that the drain is bounded and a flood of events
    // cannot hold it.
    for (int i = 0; i < 17; ++i) ASSERT_EQ(events_sender_.try_send(item(api::Server::Preparing{})), async::TrySend::Sent);
    EXPECT_TRUE(drain_meeting_events(events_).has_value());
    std::optional<MeetingEvent> left;
    // This poll also removes the seventeenth event, which leaves the channel empty for the cases
    // below.
    ASSERT_EQ(events_.poll(left), async::Poll::Item) << "the seventeenth waits for the next pass";

    struct Case {
        MeetingEvent event;
        std::string failure;
    };
    // The two Error rows differ only in letter case: the upper-case code is passed on, the
    // lower-case one becomes the general failure.
    const std::vector<Case> cases = {
        {item(api::Server::Active{}), "RTC_PREPARATION_FAILED"},
        {item(api::Server::OutputBuffer{}), "RTC_PREPARATION_FAILED"},
        {item(api::Server::Stopped{}), "RTC_PREPARATION_STOPPED"},
        {item(api::Server::Error{"SESSION_LIMIT"}), "SESSION_LIMIT"},
        {item(api::Server::Error{"session_limit"}), "RTC_PREPARATION_FAILED"},
        {MeetingEvent{meeting_error(ErrorCode::RtcControlTimeout)}, "RTC_CONTROL_TIMEOUT"},
    };
    // A copy, because the event is moved into the channel and the table is const.
    for (auto c : cases) {
        ASSERT_EQ(events_sender_.try_send(std::move(c.event)), async::TrySend::Sent);
        auto drained = drain_meeting_events(events_);
        ASSERT_FALSE(drained.has_value()) << c.failure;
        EXPECT_EQ(meeting_text(drained.error()), c.failure);
    }
    // Drops the last sender, which closes the channel. An empty channel that is still open lets
    // the drain succeed; a closed one is an error.
    events_sender_.reset();
    EXPECT_EQ(meeting_text(drain_meeting_events(events_).error()), "RTC_CONTROL_CLOSED");
}

TEST(ServiceFailure, OnlyAShortUpperCaseCodeBecomesTheError) {
    // 64 characters is the longest code that is passed on; one more "A" makes it 65 and turns it
    // into the general failure.
    const std::string longest(64, 'A');
    // The service's own code is passed on, as our code of its name where we have one; anything
    // else is the preparation's own failure.
    EXPECT_EQ(service_failure("SESSION_LIMIT").code, ErrorCode::SessionLimit);
    // Digits and underscores are allowed, so this text is kept although no error code of ours has
    // that name; the code stays None and the table below checks the text.
    EXPECT_EQ(service_failure("E_42").code, ErrorCode::None);
    EXPECT_EQ(service_failure("Session").code, ErrorCode::RtcPreparationFailed);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SESSION_LIMIT", "SESSION_LIMIT"}, {"E_42", "E_42"},          {longest, longest},
        {longest + "A", "RTC_PREPARATION_FAILED"}, {"SESSION-LIMIT", "RTC_PREPARATION_FAILED"},
        {"Session", "RTC_PREPARATION_FAILED"},     {"", "RTC_PREPARATION_FAILED"},
    };
    for (const auto& [code, failure] : cases) EXPECT_EQ(meeting_text(service_failure(code)), failure) << code;
}

TEST_F(MediaStepsTest, FirstMediaEndsOnTheServiceWordOrTheSocketsEnd) {
    struct Case {
        MeetingEvent event;
        std::string failure;
    };
    // Heartbeat ends this wait as a failure, so an event the wait does not expect is not skipped.
    // The 65-letter code is one over the limit and is not passed on.
    const std::vector<Case> cases = {
        {item(api::Server::Stopped{}), "RTC_PREPARATION_STOPPED"},
        {item(api::Server::Error{"SESSION_LIMIT"}), "SESSION_LIMIT"},
        {item(api::Server::Error{std::string(65, 'A')}), "RTC_PREPARATION_FAILED"},
        {item(api::Server::Heartbeat{}), "RTC_PREPARATION_FAILED"},
        {MeetingEvent{meeting_error(ErrorCode::RtcControlClosed)}, "RTC_CONTROL_CLOSED"},
    };
    std::vector<DirectionOutput> outputs(1);
    unavailable_->store(0);
    auto meeting = steps();
    for (auto c : cases) {
        // Each wait consumes the one event queued for it, so the cases do not affect each other.
        ASSERT_EQ(events_sender_.try_send(std::move(c.event)), async::TrySend::Sent);
        auto waited = run(wait_first_media(events_, outputs, meeting));
        ASSERT_FALSE(waited.has_value()) << c.failure;
        EXPECT_EQ(meeting_text(waited.error()), c.failure);
    }
    events_sender_.reset();
    EXPECT_EQ(meeting_text(run(wait_first_media(events_, outputs, meeting)).error()), "RTC_CONTROL_CLOSED");
}

TEST_F(MediaStepsTest, TheGuardedStepBoundsItsStepByTheDeadlineAndTheCheck) {
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto past = run(guarded_step(SteadyClock::now() - 1ms, ErrorCode::RtcPrimeTimeout, no_problem, never_ends(started)));
    EXPECT_EQ(meeting_text(past.error()), "RTC_PRIME_TIMEOUT");
    // This relies on the task being lazy: calling never_ends makes the task, but its body runs
    // only once the task is awaited.
    EXPECT_FALSE(started->load()) << "a step past its deadline is not started";

    // The same step with time left: it is started, and then given up when the 100 ms are over.
    auto late = run(guarded_step(SteadyClock::now() + 100ms, ErrorCode::RtcJoinTimeout, no_problem, never_ends(started)));
    EXPECT_EQ(meeting_text(late.error()), "RTC_JOIN_TIMEOUT");
    EXPECT_TRUE(started->load());

    // The check turns bad while the step waits: its error, and the step is dropped.
    std::atomic<int> checks{0};
    // Passes twice and fails from the third call on, so the failure arrives while the step is
    // already waiting. The deadline is an hour away, so only the repeated check can end it.
    auto revoked = [&]() -> StepResult {
        if (++checks > 2) return meeting_error(ErrorCode::RtcPreparationRevoked);
        return {};
    };
    auto dropped = run(guarded_step(SteadyClock::now() + 1h, ErrorCode::RtcReadyTimeout, revoked, never_ends(started)));
    EXPECT_EQ(meeting_text(dropped.error()), "RTC_PREPARATION_REVOKED");

    // A step that succeeds is followed by one more check.
    checks = 0;
    // The first call comes before the step and the second after it. The step itself succeeds at
    // once, so the error can only come from that second check.
    auto once_more = [&]() -> StepResult {
        if (++checks == 2) return meeting_error(ErrorCode::StartCancelled);
        return {};
    };
    EXPECT_EQ(meeting_text(run(guarded_step(SteadyClock::now() + 1h, ErrorCode::RtcReadyTimeout, once_more, ends_with({}, started))).error()),
              "RTC_START_CANCELLED");
    // The step's own error comes back unchanged and is not replaced by the timeout error given to
    // the guard.
    EXPECT_EQ(meeting_text(run(guarded_step(SteadyClock::now() + 1h, ErrorCode::RtcReadyTimeout, no_problem,
                                            ends_with(meeting_error(ErrorCode::RtcPrime), started)))
                               .error()),
              "RTC_PRIME");
}

TEST_F(MediaStepsTest, LeavingADirectionDropsItsOutputLeavesItsSlotAndTellsTheEngine) {
    join_pair(api::Direction::Speak);
    join_pair(api::Direction::Listen);
    auto [speak_events, speak_engine] = async::make_channel<providers::ProviderEvent>(4);
    auto [listen_events, listen_engine] = async::make_channel<providers::ProviderEvent>(4);
    std::vector<DirectionOutput> outputs(2);
    outputs[0].direction = api::Direction::Speak;
    // The output gets its own copy of the sender. The local ones are reset below, so that the
    // outputs hold the last senders, as they would in a meeting.
    outputs[0].events = speak_events;
    outputs[1].direction = api::Direction::Listen;
    outputs[1].events = listen_events;
    speak_events.reset();
    listen_events.reset();
    auto meeting = steps({api::Direction::Speak, api::Direction::Listen});

    // 2 names neither direction, so the call is refused, and both outputs must still be there for
    // the steps below.
    EXPECT_EQ(meeting_text(run(leave_direction(outputs, meeting, static_cast<api::Direction>(2))).error()), "RTC_OUTPUT_SCOPE");
    unavailable_->store(1);  // the service reported speak gone
    std::optional<providers::ProviderEvent> told;
    {
        // One context runs the leaving and then the receive, so the notice is read after the step
        // has finished. The lambda's references stay valid because run() returns only when the
        // coroutine is done.
        boost::asio::io_context io;
        std::optional<StepResult> left;
        boost::asio::co_spawn(
            io,
            [&]() -> Task<void> {
                left = co_await leave_unavailable_directions(outputs, meeting);
                told = co_await speak_engine.receive();
            },
            boost::asio::detached);
        io.run();
        ASSERT_TRUE(left && left->has_value());
    }
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].direction, api::Direction::Listen);
    ASSERT_TRUE(told.has_value());
    const auto* notice = told->get_if<providers::ProviderEvent::Error>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text, "RTC_SPEAK_UNAVAILABLE");
    // Polled, because the slot may take a moment to leave. Both an error and "not connected" count
    // as gone. Slot 0 is speak's and slot 1 listen's.
    EXPECT_TRUE(eventually([&] {
        auto up = run(rtc_desktop::status(*owner_, 0));
        return !up.has_value() || !*up;
    })) << "speak's slot left the bridge";
    EXPECT_TRUE(eventually([&] {
        auto up = run(rtc_desktop::status(*owner_, 1));
        return up && *up;
    })) << "listen goes on";

    // Leaving twice is harmless: with no output left for the direction, the call succeeds and
    // changes nothing.
    EXPECT_TRUE(run(leave_direction(outputs, meeting, api::Direction::Speak)).has_value()) << "a direction already left";
    EXPECT_EQ(outputs.size(), 1u);
    // Adds listen's bit to speak's, so the flags become 3. Listen's output is dropped as well, and
    // having no direction left is reported as an error, not as success.
    unavailable_->fetch_or(2);
    EXPECT_EQ(meeting_text(run(leave_unavailable_directions(outputs, meeting)).error()), "RTC_ALL_DIRECTIONS_UNAVAILABLE");
    EXPECT_TRUE(outputs.empty());
}

}  // namespace
}  // namespace vokari::account::rtc

#endif
