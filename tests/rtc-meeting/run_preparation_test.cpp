// The run half of a meeting's preparation: waiting for the meeting's directions and the body
// every creation attempt sends.
#include <gtest/gtest.h>

#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "account_fixture.hpp"
#include "rtc_meeting/run_preparation.hpp"

namespace vokari::account::rtc::testing {
namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;

// Checks the two steps that come before a meeting's creation: wait_directions, run as a coroutine
// on the fixture's own thread, and build_create_request, called directly. The waiting tests change
// the shared meeting from the test thread while the coroutine is pending and read its result
// through a future. The request test reuses one meeting and one RunPreparation, changing a field
// at a time, so each later check builds on the values left by the earlier ones.
MeetingDirection meeting_direction(api::Direction direction, std::optional<std::string> source = "zh") {
    return {direction, "en", std::move(source), false, 0};
}

class RunPreparationTest : public ::testing::Test {
public:
    // Started in the body, when io and work are already constructed, since the thread uses io
    // immediately.
    RunPreparationTest() { thread = std::thread([this] { io.run(); }); }
    ~RunPreparationTest() override {
        work.reset();
        // Dropping the guard alone would leave join waiting for any coroutine still pending; stop
        // makes run() return regardless.
        io.stop();
        thread.join();
    }
    std::future<Result<void, Error>> wait() { return asio::co_spawn(io, wait_directions(meeting), asio::use_future); }

    MeetingShared meeting{account::testing::make_client("https://127.0.0.1:9"), AccountIdentity{"user-1", 0}};
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    std::thread thread;
};

TEST_F(RunPreparationTest, WaitsUntilEveryDirectionOfTheMeetingWasStarted) {
    meeting.directions = {meeting_direction(api::Direction::Speak)};
    // A bit for each direction started: 1 is speak and 2 is listen, so the |= 2 below gives 3 and
    // completes the pair.
    meeting.requested = 1;
    EXPECT_TRUE(wait().get());

    meeting.directions.push_back(meeting_direction(api::Direction::Listen));
    auto waiting = wait();
    // Shows that the wait really blocks with listen missing; without this an early return would
    // pass unnoticed.
    EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
    meeting.requested |= 2;
    EXPECT_TRUE(waiting.get());
}

TEST_F(RunPreparationTest, TheOtherDirectionHasEightSecondsAndAClosedMeetingCancels) {
    meeting.directions = {meeting_direction(api::Direction::Speak), meeting_direction(api::Direction::Listen)};
    meeting.requested = 1;
    // Taken before the coroutine is spawned, so the measured time covers the whole wait. Only the
    // lower bound is checked, as a loaded machine may take longer.
    const auto started = std::chrono::steady_clock::now();
    auto late = wait().get();
    EXPECT_GE(std::chrono::steady_clock::now() - started, 8s);
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().code, ErrorCode::RtcOtherDirectionNotReady);
    EXPECT_EQ(meeting_text(late.error()), "RTC_OTHER_DIRECTION_NOT_READY");

    auto waiting = wait();
    // requested is still 1, so this second wait would run into the same timeout; closing must end
    // it with the cancel error instead, whether the flag is set before or after the coroutine
    // first looks.
    meeting.closed->store(true);
    auto cancelled = waiting.get();
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(meeting_text(cancelled.error()), "RTC_START_CANCELLED");
}

TEST_F(RunPreparationTest, TheCreationRequest) {
    // The listen source differs from the default "zh", so the check on directions[1] shows that
    // each direction keeps its own language.
    meeting.directions = {meeting_direction(api::Direction::Speak), meeting_direction(api::Direction::Listen, "ja")};
    RunPreparation run;
    run.provider = api::ProviderKind::Qwen;
    run.voice = {RtcVoice::Qwen{"Tina"}};
    auto request = build_create_request(meeting, run, "p-7");
    ASSERT_TRUE(request) << meeting_text(request.error());
    EXPECT_EQ(request->provider, "qwen");
    EXPECT_EQ(request->price_version, "p-7");
    EXPECT_EQ(request->platform, "windows");
    EXPECT_NE(request->create_id, request->client_instance_id);
    EXPECT_TRUE(api::validate_opaque_id(request->create_id));
    EXPECT_FALSE(request->venue_session_id);
    EXPECT_EQ(request->options, (api::ProviderOptions{api::ProviderOptions::Qwen{{api::VoiceChoice::Builtin{"Tina"}}}}));
    ASSERT_EQ(request->directions.size(), 2u);
    EXPECT_EQ(request->directions[1], (api::DirectionRequest{api::Direction::Listen, "ja", "en"}));

    run.provider = api::ProviderKind::Doubao;
    // With no voice named, the request must carry the Input choice rather than a Builtin one, and
    // the true flag must come through unchanged.
    run.voice = {RtcVoice::Doubao{std::nullopt, true}};
    EXPECT_EQ(build_create_request(meeting, run, "p-7")->options,
              (api::ProviderOptions{api::ProviderOptions::Doubao{{api::VoiceChoice::Input{}}, true}}));

    // A direction without a source language: "auto" in a venue meeting, refused in any other.
    meeting.directions = {meeting_direction(api::Direction::Speak, std::nullopt)};
    EXPECT_EQ(meeting_text(build_create_request(meeting, run, "p-7").error()), "RTC_SOURCE_LANGUAGE");
    run.venue_session_id = "venue-1";
    auto venue = build_create_request(meeting, run, "p-7");
    ASSERT_TRUE(venue) << meeting_text(venue.error());
    EXPECT_EQ(venue->directions[0].source_language, "auto");
    EXPECT_EQ(venue->venue_session_id, "venue-1");
    // The direction still has no source language, yet the error must name the venue id.
    run.venue_session_id = "not an id";
    EXPECT_EQ(meeting_text(build_create_request(meeting, run, "p-7").error()), "RTC_VENUE_SESSION_ID");
    // The bad venue id is still set, so this also fixes the order: an unsupported provider is
    // reported ahead of it.
    run.provider = api::ProviderKind::OpenAI;
    EXPECT_EQ(build_create_request(meeting, run, "p-7").error().code, ErrorCode::RtcProviderUnsupported);
    EXPECT_EQ(meeting_text(build_create_request(meeting, run, "p-7").error()), "RTC_PROVIDER_UNSUPPORTED");
}

}  // namespace
}  // namespace vokari::account::rtc::testing
