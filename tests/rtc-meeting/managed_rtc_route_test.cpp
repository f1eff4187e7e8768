// The managed account's RTC route: a node that chose RTC gets a meeting handle per direction,
// both directions of one start on one meeting, and nothing without an RTC installation.
#include <gtest/gtest.h>

#include "account_fixture.hpp"
#include "rtc_meeting/rtc_meeting.hpp"
#include "session/managed_account.hpp"
#ifdef VOKARI_RTC_MEDIA_TESTS
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "../rtc-desktop/rtc_fixture.hpp"
#endif

namespace vokari::account::rtc::testing {
namespace {

// Builds the requests of one managed start. Two requests made with the same admission describe the
// two directions of one start, and a new admission stands for a new start.
class ManagedRtcRouteTest : public ::testing::Test {
protected:
    ManagedRtcRouteTest() {
        auto s = client_.state().lock();
        s->profile.emplace();
        s->profile->user.id = "user-7";
    }

    // The plan covers both directions whichever one is asked for, so the speak and the listen
    // request of a start differ in their direction alone.
    engine::AccountServices::ManagedRequest request(engine::Direction direction,
                                                    std::shared_ptr<engine::StartAdmission> admission) {
        engine::AccountServices::ManagedRequest r;
        r.node = engine::NodeChoice{"cn-shanghai-1", "https://node.example/", true};
        r.kind = engine::ProviderKind::Doubao;
        r.direction = direction;
        // The queues are shared pointers, so the plan refers to the fixture's own queues and a
        // test can recognise them later in the meeting.
        r.plan = engine::ManagedPlan{{true, true}, queues_, {}};
        r.plan->requests[0] = {"en", "zh", false};
        r.plan->requests[1] = {"zh", "en", false};
        // Taken by value and moved on: the caller's pointer stays valid and can be used for the
        // next request of the same start.
        r.admission = std::move(admission);
        return r;
    }

    // Gives null for a failed result and for a transport that is not an RtcMeeting. Check for null
    // before comparing two meetings, since two nulls would compare equal.
    template <class E>
    static std::shared_ptr<MeetingShared> meeting_of(const Result<engine::TransportPtr, E>& transport) {
        auto* handle = transport ? dynamic_cast<RtcMeeting*>(transport->get()) : nullptr;
        return handle ? handle->shared() : nullptr;
    }

    AccountClient client_ = account::testing::make_client("https://127.0.0.1:9");
    std::array<std::shared_ptr<audio::PlaybackQueue>, 2> queues_{audio::PlaybackQueue::create(4800, 100, 100),
                                                                 audio::PlaybackQueue::create(4800, 100, 100)};
};

// Two ways to be refused before any meeting exists: an installation whose owner cannot be had, and
// an account built with no installation at all.
TEST_F(ManagedRtcRouteTest, WithoutAnOwnerOrAnInstallationNoMeetingIsMade) {
    RtcInstallationAccess installation;
    // The owner is not reached before a direction starts; none is running here.
    installation.owner = []() -> Result<rtc_desktop::RtcOwner, Error> { return Err(Error(ErrorCode::Rtc, "RTC_NO_OWNER")); };
    // The account gets a copy of the installation, so later changes to the local one would not
    // reach it.
    ManagedAccount without_owner{client_, std::make_shared<RtcInstallationAccess>(installation)};
    auto first = std::make_shared<engine::StartAdmission>();
    // The refusal comes from creating the transport; no direction has been started at this point.
    auto refused = account::testing::run(without_owner.create_managed_transport(request(engine::kSpeak, first)));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "RTC_NO_OWNER") << "the owner's text comes back unchanged";
    EXPECT_EQ(refused.error().code, ErrorCode::Rtc);

    // The same admission serves again below, but the outcome differs because this account has no
    // owner function to ask.
    ManagedAccount no_rtc{client_};
    auto relay_only = account::testing::run(no_rtc.create_managed_transport(request(engine::kSpeak, first)));
    ASSERT_FALSE(relay_only);
    EXPECT_EQ(relay_only.error().message, "RTC_STATE");
    EXPECT_EQ(relay_only.error().code, ErrorCode::RtcState) << "a step of the meeting's own keeps its code";
}

#ifdef VOKARI_RTC_MEDIA_TESTS
TEST_F(ManagedRtcRouteTest, OneMeetingPerStartAdmission) {
    // Declared before the owner and the account, so the simulated world outlives both.
    rtc_test::SimWorld world;
    auto owner = world.start_owner();
    ASSERT_TRUE(owner) << owner.error().to_string();
    RtcInstallationAccess installation;
    // The function keeps its own copy of the owner and hands it out on each call, so asking for
    // the owner succeeds however often it is done.
    installation.owner = [owner = *owner]() -> Result<rtc_desktop::RtcOwner, Error> { return owner; };
    installation.app_id = rtc_test::kAppId;
    ManagedAccount account{client_, std::make_shared<RtcInstallationAccess>(installation)};

    auto first = std::make_shared<engine::StartAdmission>();
    auto speak = account::testing::run(account.create_managed_transport(request(engine::kSpeak, first)));
    auto listen = account::testing::run(account.create_managed_transport(request(engine::kListen, first)));
    ASSERT_TRUE(speak) << speak.error().to_string();
    ASSERT_TRUE(listen) << listen.error().to_string();
    // Both lookups give null for a foreign transport, so the equality below means something only
    // after this check.
    ASSERT_NE(meeting_of(speak), nullptr);
    EXPECT_EQ(meeting_of(speak), meeting_of(listen));
    // A reference into the meeting that the speak transport keeps alive; it must not be used after
    // that transport is gone.
    const auto& directions = meeting_of(speak)->directions;
    ASSERT_EQ(directions.size(), 2u);
    EXPECT_EQ(directions[1].source_language, "en");
    // Compares pointers: the meeting plays into the very queue the plan named for listen, at the
    // same index.
    EXPECT_EQ(directions[1].link, queues_[1]);

    // The languages and the account are as before and only the admission object is new, which is
    // enough for a separate meeting.
    auto second = std::make_shared<engine::StartAdmission>();
    auto next = account::testing::run(account.create_managed_transport(request(engine::kSpeak, second)));
    ASSERT_TRUE(next) << next.error().to_string();
    EXPECT_NE(meeting_of(next), meeting_of(speak));

    // Another language on the same start asks for another meeting than the one in the slot.
    auto changed = request(engine::kListen, first);
    // Only the listen target differs. The plan describes the whole meeting, so a change in one
    // direction makes it a different request.
    changed.plan->requests[1].target_language = "ja";
    auto refused = account::testing::run(account.create_managed_transport(changed));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "RTC_START_SCOPE_CHANGED");
    EXPECT_EQ(refused.error().code, ErrorCode::RtcStartScopeChanged);
}

// Two directions on one meeting: a second start of a direction is refused at once, the first
// start's preparation gives up when the other direction never starts, which closes the meeting
// for every handle and gives its admission back.
TEST_F(ManagedRtcRouteTest, TheDirectionStartsOfOneMeeting) {
    rtc_test::SimWorld world;
    auto owner = world.start_owner();
    ASSERT_TRUE(owner) << owner.error().to_string();
    RtcInstallationAccess installation;
    installation.owner = [owner = *owner]() -> Result<rtc_desktop::RtcOwner, Error> { return owner; };
    installation.app_id = rtc_test::kAppId;
    // Passed to each start below, this state is what ties them to one meeting, as the shared
    // admission does in the test above.
    auto state = std::make_shared<RtcStartState>();
    // Both directions are listed whichever one is requested, so the starts differ only in the
    // requested direction and in the voice.
    auto start = [&](api::Direction requested, std::optional<std::string> qwen_voice) {
        MeetingStart s{.account = client_,
                       .provider = api::ProviderKind::Qwen,
                       .requested = requested,
                       .wanted_directions = {{api::Direction::Speak, "en", "zh", false, 0, queues_[0]},
                                 {api::Direction::Listen, "zh", "en", false, 0, queues_[1]}},
                       .start_state = state};
        s.voices.qwen_voice = std::move(qwen_voice);
        return start_meeting(std::move(s), installation);
    };
    auto first = start(api::Direction::Speak, std::nullopt);
    auto again = start(api::Direction::Speak, "Tina");  // unset is "Tina": the same voice
    ASSERT_TRUE(first && again);
    EXPECT_EQ(meeting_of(first), meeting_of(again));
    // The languages match and the voice alone differs: "Ethan" is not the "Tina" the meeting was
    // made with, so the voice is part of what a start must keep.
    EXPECT_EQ(meeting_text(start(api::Direction::Listen, "Ethan").error()), "RTC_START_SCOPE_CHANGED");
    // Kept apart from the meeting, so that the count can still be read after the preparation has
    // failed.
    auto admission = meeting_of(first)->admission->admission();
    // Two handles exist but there is one holder: the meeting holds the admission, not its handles.
    EXPECT_EQ(admission->holders.load(), 1u);

    boost::asio::io_context io;
    const providers::ProviderStartRequest speak{"en", "zh", false};
    auto [sender, receiver] = async::make_channel<providers::ProviderEvent>(4);
    // Nothing runs before io.run(), and that runs on this single thread. The start spawned first
    // therefore claims the direction, and the second one finds it taken.
    auto preparing = boost::asio::co_spawn(io, (*first)->start_direction(speak, sender), boost::asio::use_future);
    auto second = boost::asio::co_spawn(io, (*again)->start_direction(speak, sender), boost::asio::use_future);
    const auto started = std::chrono::steady_clock::now();
    // Returns when both coroutines have ended, so the get() calls below do not block.
    io.run();
    EXPECT_EQ(second.get().error().to_string(), "RTC_DIRECTION_ALREADY_STARTED");
    EXPECT_EQ(preparing.get().error().to_string(), "RTC_OTHER_DIRECTION_NOT_READY");
    // The wait for the other direction is real time, so this test takes at least eight seconds.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
    EXPECT_TRUE(meeting_of(first)->closed->load());
    EXPECT_EQ(admission->holders.load(), 0u) << "the failed preparation gave the admission back";

    // A context whose run() has ended for lack of work must be restarted, or the next run() would
    // return at once and leave the new start undone.
    io.restart();
    auto late = boost::asio::co_spawn(io, (*again)->start_direction(speak, sender), boost::asio::use_future);
    io.run();
    // The closed meeting answers with the cancellation and not with RTC_DIRECTION_ALREADY_STARTED,
    // although speak had been started before.
    EXPECT_EQ(late.get().error().to_string(), "RTC_START_CANCELLED");
}
#endif

}  // namespace
}  // namespace vokari::account::rtc::testing
