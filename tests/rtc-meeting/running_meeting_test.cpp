// The running meeting against the real bridge, the simulated SDK and the media hub: a free slot
// of the same owner stands in for the service's gateway in the speak channel.
#include <gtest/gtest.h>

#include "rtc_meeting/media_preparation.hpp"
#include "rtc_meeting/running_meeting.hpp"

TEST(ControlToken, OnlyOneToSixteenKilobytesWithoutLineBreaksReplaceTheChannelsToken) {
    using namespace vokari::account::rtc;
    auto cell = std::make_shared<vokari::PoisonMutex<std::string>>("old");
    const std::vector<std::pair<std::string, bool>> cases = {
        {"t", true},           {std::string(16384, 'x'), true}, {"", false},
        {std::string(16385, 'x'), false}, {"a\nb", false},            {"a\rb", false},
    };
    for (const auto& [token, taken] : cases) {
        *cell->lock() = "old";
        auto replaced = replace_token(cell, token);
        EXPECT_EQ(replaced.has_value(), taken) << token.size();
        if (!taken) {
            EXPECT_EQ(error_code_name(replaced.error().code), "CONTROL_CREDENTIAL");
        }
        EXPECT_EQ(*cell->lock(), taken ? token : "old");
    }
}

#ifdef VOKARI_RTC_MEDIA_TESTS

#include <future>
#include <stdexcept>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "../rtc-desktop/rtc_fixture.hpp"
#include "account_fixture.hpp"
#include "current_lease.hpp"
#include "packets.hpp"
#include "rtc_meeting/media_preparation.hpp"
#include "rtc_meeting/running_meeting.hpp"
#include "vokari/core/log.hpp"

namespace vokari::account::rtc::testing {
namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;
using rtc_test::eventually;

const api::Identity kRun{{"run-9", 1}, "rt-9", "client-9"};
constexpr std::uint32_t kClientUid = 11;
constexpr std::uint32_t kGatewayUid = 22;
// The set-up's silent blocks are stamped below the meeting's first stamp.
constexpr std::int64_t kProbeStampMs = 100;
constexpr std::uint64_t kFirstMeetingStampMs = 1100;

providers::PcmPacket ramp_packet(std::int16_t first) {
    return input_packet([first](int i) { return std::int16_t(first + i); });
}

class RunningMeetingTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = world_.start_owner();
        ASSERT_TRUE(started.has_value()) << started.error().to_string();
        owner_.emplace(std::move(*started));
        {
            auto s = client_.state().lock();
            s->profile.emplace();
            s->profile->user.id = "user-9";
            s->access_token = "fresh-token";
            s->access_expires_at = client_.now() + 1h;
        }
        meeting_ = std::make_shared<MeetingShared>(client_, AccountIdentity{"user-9", 0});
        meeting_->directions = {MeetingDirection{api::Direction::Speak, "en", "zh"}};
        queue_->set_output_format(48000, 1);

        auto client_slot = rtc_test::run(rtc_desktop::join_slot(*owner_, 0, "speak", "c", kClientUid, kGatewayUid));
        auto gateway = rtc_test::run(rtc_desktop::join_free_slot(*owner_, "speak", "g", kGatewayUid, kClientUid));
        ASSERT_TRUE(client_slot && gateway);
        meeting_->run.lock()->slots.push_back(*client_slot);
        gateway_ = *gateway;
        ASSERT_TRUE(eventually([&] {
            auto up = rtc_test::run(rtc_desktop::status(*owner_, 0));
            auto other = rtc_test::run(rtc_desktop::status(*owner_, gateway_->slot()));
            return up && *up && other && *other;
        }));
        // Both ends being up does not mean the hub has linked them yet: send silent blocks
        // until the gateway hears one, so the test's first packet cannot fall in that gap.
        std::int64_t probe = kProbeStampMs;
        ASSERT_TRUE(eventually([&] {
            (void)rtc_test::run(rtc_desktop::send_block(*owner_, (*client_slot)->slot(),
                                                        std::vector<std::int16_t>(160, 0), 16000, probe));
            ++probe;
            auto heard = rtc_test::run(rtc_desktop::receive(*owner_, gateway_->slot()));
            return heard && *heard;
        }));
        // Last: a lease stays current only for a few seconds from its making.
        lease_ = std::make_shared<PoisonMutex<engine::rtc::ClientLease>>(kRun, std::chrono::steady_clock::now());
        keeper_.emplace(lease_, kRun, make_lease_current(lease_, kRun));
        meeting_->run.lock()->control = lease_;
        playback_lease_ = playback_lease_of(lease_->lock()->validity());
        thread_ = std::thread([this] { io_.run(); });
    }
    void TearDown() override {
        work_.reset();
        if (thread_.joinable()) thread_.join();
        keeper_.reset();
    }

    RunningMeeting inputs(async::Receiver<InputEntry> input, async::Receiver<MeetingEvent> events) {
        auto playback = rtc_desktop::RtcOutput::create_playback(playback_lease_);
        EXPECT_TRUE(playback.has_value());
        auto attached = rtc_desktop::RtcOutput::attach_renderer(*playback, queue_);
        EXPECT_TRUE(attached.has_value());
        DirectionOutput speak;
        speak.output = std::make_unique<rtc_desktop::RtcOutput>("run-9", 1, *playback, rtc_desktop::OutputDirection::Speak);
        speak.playback = std::move(*attached);
        speak.direction = api::Direction::Speak;
        speak.events = engine_events_;
        RunningMeeting in{meeting_, {}, {"en", ""}, std::chrono::steady_clock::now() + 1h, std::move(input),
                          std::move(events), *owner_, {0, 1}, lease_->lock()->validity(), playback_lease_,
                          bearer_, control_token_, std::nullopt, [this] { ++stops_; }};
        in.outputs.push_back(std::move(speak));
        return in;
    }

    // A run whose captions and failures go to an engine queue of `capacity` that only the test
    // holds the other end of.
    struct RunWithEngine {
        providers::EventReceiver engine;
        async::Sender<InputEntry> input;
        async::Sender<MeetingEvent> events;
        std::future<void> done;
    };
    RunWithEngine run_with_engine(std::size_t capacity) {
        auto [engine_sender, engine] = async::make_channel<providers::ProviderEvent>(capacity);
        engine_events_ = std::move(engine_sender);
        auto [input_sender, input] = async::make_bounded<InputEntry>(kInputBlocksPerDirection);
        auto [events_sender, events] = async::make_channel<MeetingEvent>(kMeetingEventCapacity);
        auto done = asio::co_spawn(io_, run_meeting(inputs(std::move(input), std::move(events))), asio::use_future);
        engine_events_.reset();
        return {std::move(engine), std::move(input_sender), std::move(events_sender), std::move(done)};
    }

    // The stamp of the next block the gateway hears from the meeting, the set-up's silent
    // blocks left out.
    std::optional<std::uint64_t> next_heard_stamp() {
        auto block = rtc_test::run(rtc_desktop::receive(*owner_, gateway_->slot()));
        if (!block || !*block || (*block)->timestamp_ms < kFirstMeetingStampMs) return std::nullopt;
        return (*block)->timestamp_ms;
    }

    InputEntry entry(std::int16_t first) {
        auto permit = engine::rtc::acquire(lease_->lock()->validity(), std::chrono::steady_clock::now());
        if (!permit) throw std::runtime_error("the control lease is not current");
        return InputEntry{ramp_packet(first), *permit, api::Direction::Speak};
    }

    // The meeting's first failure as it travels; empty when none is stored.
    std::optional<std::string> failure_text() const {
        const auto failure = meeting_->failure.get();
        return failure ? std::optional(meeting_text(*failure)) : std::nullopt;
    }
    std::vector<std::string> lines(std::string_view prefix) const {
        std::vector<std::string> out;
        for (auto& text : capture_.texts(log::Stream::Err))
            if (text.starts_with(prefix)) out.push_back(text);
        return out;
    }

    log::Capture capture_;
    rtc_test::SimWorld world_;
    std::optional<rtc_desktop::RtcOwner> owner_;
    AccountClient client_ = account::testing::make_client("https://127.0.0.1:9");
    std::shared_ptr<MeetingShared> meeting_;
    ControlLink lease_;
    std::optional<LeaseKeeper> keeper_;
    audio::ClientLease playback_lease_;
    std::shared_ptr<audio::PlaybackQueue> queue_ = audio::PlaybackQueue::create(48000, 100, 100);
    TokenCell bearer_ = std::make_shared<PoisonMutex<std::string>>("first-token");
    TokenCell control_token_ = std::make_shared<PoisonMutex<std::string>>("first-token");
    providers::EventSender engine_events_;
    std::atomic<int> stops_{0};
    rtc_desktop::SharedSlot gateway_;
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_{io_.get_executor()};
    std::thread thread_;
};

TEST_F(RunningMeetingTest, SendsFromElevenHundredHandsTheTokenOverAndEndsWithItsSummaryWhenTheInputCloses) {
    auto [input_sender, input] = async::make_bounded<InputEntry>(kInputBlocksPerDirection);
    auto [events_sender, events] = async::make_channel<MeetingEvent>(kMeetingEventCapacity);
    auto done = asio::co_spawn(io_, run_meeting(inputs(std::move(input), std::move(events))), asio::use_future);

    EXPECT_TRUE(eventually([&] { return *bearer_->lock() == "fresh-token"; })) << "the first tick hands the token over";
    EXPECT_EQ(*control_token_->lock(), "fresh-token");
    EXPECT_EQ(meeting_->run.lock()->access_token, "fresh-token");

    // Sent one after another: the gateway sees each packet once, stamped 10 ms after the last.
    std::vector<std::uint64_t> stamps;
    for (std::int16_t first : {100, 300, 500}) {
        ASSERT_EQ(input_sender.try_send(entry(first)), async::TrySend::Sent);
        EXPECT_TRUE(eventually([&] {
            if (auto stamp = next_heard_stamp()) stamps.push_back(*stamp);
            return stamps.size() == std::size_t((first - 100) / 200 + 1);
        })) << ::testing::PrintToString(lines("VOKARI_RTC"));
    }
    EXPECT_EQ(stamps, (std::vector<std::uint64_t>{1100, 1110, 1120}));

    input_sender.reset();
    ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
    done.get();
    EXPECT_EQ(stops_.load(), 1);
    EXPECT_TRUE(lines("VOKARI_RTC_FAILURE").empty());
    EXPECT_FALSE(meeting_->failure.get().has_value());
    const auto summaries = lines("VOKARI_RTC_SUMMARY");
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_TRUE(summaries[0].starts_with("VOKARI_RTC_SUMMARY target=en direction=0 decoded_frames=")) << summaries[0];
    for (const auto& line : capture_.texts(log::Stream::Err)) EXPECT_EQ(line.find("fresh-token"), std::string::npos);
}

TEST_F(RunningMeetingTest, AnOutageWritesOneRecoveringAndOneRecoveredLineAndTheStampsGoOn) {
    // One entry at a time: once an entry fits, the one before it was taken out, so the one
    // before that has been sent.
    auto [input_sender, input] = async::make_bounded<InputEntry>(1);
    auto [events_sender, events] = async::make_channel<MeetingEvent>(kMeetingEventCapacity);
    auto done = asio::co_spawn(io_, run_meeting(inputs(std::move(input), std::move(events))), asio::use_future);
    auto queue_next = [&](std::int16_t first) {
        auto next = entry(first);
        return eventually([&] { return input_sender.try_send(InputEntry(next)) == async::TrySend::Sent; });
    };

    ASSERT_TRUE(world_.hub().set_reconnecting("speak", kClientUid, true));
    ASSERT_TRUE(eventually([&] {
        auto up = rtc_test::run(rtc_desktop::status(*owner_, 0));
        return up && !*up;
    }));
    for (std::int16_t first : {1, 2, 3, 4}) ASSERT_TRUE(queue_next(first));
    ASSERT_TRUE(world_.hub().set_reconnecting("speak", kClientUid, false));
    ASSERT_TRUE(eventually([&] {
        auto up = rtc_test::run(rtc_desktop::status(*owner_, 0));
        return up && *up;
    }));
    std::optional<std::uint64_t> stamp;
    std::int16_t first = 10;
    ASSERT_TRUE(eventually([&] {
        if (!queue_next(first++)) return false;
        if (auto heard = next_heard_stamp()) stamp = heard;
        return stamp.has_value() && !lines("VOKARI_RTC_NETWORK direction=0 state=recovered").empty();
    }));

    EXPECT_EQ(lines("VOKARI_RTC_NETWORK direction=0 state=recovering"),
              (std::vector<std::string>{"VOKARI_RTC_NETWORK direction=0 state=recovering"}));
    const auto recovered = lines("VOKARI_RTC_NETWORK direction=0 state=recovered");
    ASSERT_EQ(recovered.size(), 1u);
    const auto frames = std::stoull(recovered[0].substr(recovered[0].rfind('=') + 1));
    EXPECT_GE(frames, 2u * 160u) << "the first two entries were sent while re-connecting";
    EXPECT_EQ(frames % 160, 0u);
    // Blocks not taken still used their stamps: the first block through comes after them.
    EXPECT_GE(*stamp, 1100 + 10 * (frames / 160));
    input_sender.reset();
    ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
}

TEST_F(RunningMeetingTest, AFailureIsKeptLoggedAndToldToTheEngineBeforeTheStop) {
    auto [engine, input_sender, events_sender, done] = run_with_engine(4);

    queue_->set_output_format(44100, 2);  // the output device changed under the attached output
    ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
    done.get();
    EXPECT_EQ(failure_text(), "RTC_OUTPUT_DEVICE_CHANGED");
    const auto failures = lines("VOKARI_RTC_FAILURE");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0].ends_with(" cause=RTC_OUTPUT_DEVICE_CHANGED")) << failures[0];
    EXPECT_EQ(stops_.load(), 1);
    auto told = engine.try_receive();
    ASSERT_TRUE(told.has_value());
    ASSERT_NE(told->get_if<providers::ProviderEvent::Error>(), nullptr);
    EXPECT_EQ(told->get_if<providers::ProviderEvent::Error>()->text, "RTC_OUTPUT_DEVICE_CHANGED");
    // The engine is told the code beside the words: it reads nothing from them.
    EXPECT_EQ(told->get_if<providers::ProviderEvent::Error>()->code, ErrorCode::RtcOutputDeviceChanged);
}

// The user's stop while captions wait for a full engine queue, and the control channel closes
// under it: the run ends as stopped, with its summary, and no failure reaches the engine.
TEST_F(RunningMeetingTest, AStopEndsTheRunWhileACaptionWaitsForTheEngineAndTheControlChannelCloses) {
    auto [engine, input_sender, events_sender, done] = run_with_engine(1);

    for (const char* words : {"one", "two", "three"}) {
        api::OutputCaption caption;
        caption.source_id = "source-1";
        caption.segment_id = words;
        caption.side = api::CaptionSide::Translation;
        caption.phase = api::CaptionPhase::Final;
        caption.text = words;
        ASSERT_EQ(events_sender.try_send(api::Server{api::Server::Control{
                      api::Direction::Speak, api::OutputControl{api::OutputControl::Caption{caption}}}}),
                  async::TrySend::Sent);
    }
    // The first caption taken, the second fills the queue and the third waits for room.
    ASSERT_TRUE(eventually([&] { return engine.try_receive().has_value(); }));

    meeting_->closed->store(true);
    events_sender.reset();
    ASSERT_EQ(done.wait_for(30s), std::future_status::ready) << "the run waits for the engine after the stop";
    done.get();
    EXPECT_EQ(stops_.load(), 1);
    EXPECT_TRUE(lines("VOKARI_RTC_FAILURE").empty()) << ::testing::PrintToString(lines("VOKARI_RTC_FAILURE"));
    EXPECT_FALSE(meeting_->failure.get().has_value());
    EXPECT_EQ(lines("VOKARI_RTC_SUMMARY").size(), 1u);
    while (auto told = engine.try_receive()) EXPECT_EQ(told->get_if<providers::ProviderEvent::Error>(), nullptr);
}

// What the service says while the meeting runs, one case per fresh run of the task: the
// outcome that ends it, or none when the run goes on.
TEST_F(RunningMeetingTest, ServiceMessagesTable) {
    using S = api::Server;
    auto renewal = [](std::string token, std::uint32_t expires) {
        return S{S::RenewToken{api::Direction::Speak, std::move(token), expires}};
    };
    auto page = [](std::uint64_t after, std::uint64_t through, bool snapshot) {
        api::OutputEventPage p;
        p.identity = kRun;
        p.after_sequence = after;
        p.through = through;
        p.snapshot_required = snapshot;
        return S{S::OutputPage{p}};
    };
    api::Span foreign;
    foreign.delivery.run = kRun.run;
    foreign.transport_epoch = 2;
    struct Case {
        std::string name;
        std::vector<S> messages;
        std::optional<std::string> outcome;
        bool recovery = false;
        std::string line = {};  // a line the case writes
    };
    const std::vector<Case> cases = {
        {"a buffer report of 60 s is kept", {S{S::OutputBuffer{api::Direction::Speak, 60000}}}, std::nullopt},
        {"one above is out of scope", {S{S::OutputBuffer{api::Direction::Speak, 60001}}}, "RTC_BUFFER_SCOPE"},
        {"a report for a direction without output", {S{S::OutputBuffer{api::Direction::Listen, 5}}}, std::nullopt},
        {"a renewal 300 s on", {renewal("renewed", 1300)}, std::nullopt, false, "VOKARI_RTC_RENEW direction=0 accepted=true"},
        {"a renewal 301 s on", {renewal("renewed", 1301)}, "RTC_RENEW_SCOPE"},
        {"a renewal that does not move on", {renewal("renewed", 1000)}, "RTC_RENEW_SCOPE"},
        {"a token of 4097 bytes", {renewal(std::string(4097, 't'), 1001)}, "RTC_RENEW_SCOPE"},
        {"a token of 4096 bytes", {renewal(std::string(4096, 't'), 1001)}, std::nullopt},
        {"a page without recovery", {page(40, 45, false)}, "RTC_EVENT_GAP"},
        {"a page that brings nothing new", {page(30, 40, false)}, std::nullopt, true},
        {"a page after a gap", {page(38, 45, false)}, "RTC_EVENT_GAP", true},
        {"a snapshot page moves the cursor", {page(40, 52, true), page(52, 53, false)}, std::nullopt, true,
         "VOKARI_RTC_QUALITY caption_gap_after=40 through=52"},
        {"the last direction unavailable", {S{S::Error{"RTC_SPEAK_UNAVAILABLE"}}}, "RTC_ALL_DIRECTIONS_UNAVAILABLE"},
        {"the service's own code", {S{S::Error{"SESSION_LIMIT"}}}, "SESSION_LIMIT"},
        {"a code that is not one", {S{S::Error{"session-limit"}}}, "RTC_CONTROL_STATE"},
        {"a second active", {S{S::Active{}}}, "RTC_CONTROL_STATE"},
        {"the service stopped", {S{S::Stopped{}}}, "RTC_SERVER_STOPPED"},
        {"a span of another transport", {S{S::Span{foreign}}}, "RTC_OUTPUT_SCOPE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_shared<MeetingShared>(client_, AccountIdentity{"user-9", 0});
        fresh->directions = meeting_->directions;
        // A lease of its own: one stays current only for a few seconds from its making.
        lease_ = std::make_shared<PoisonMutex<engine::rtc::ClientLease>>(kRun, std::chrono::steady_clock::now());
        make_lease_current(lease_, kRun);
        fresh->run.lock()->control = lease_;
        fresh->run.lock()->slots = meeting_->run.lock()->slots;  // the last reference would leave it
        meeting_ = fresh;
        // The outputs play under the run's lease, which the run's end revokes.
        playback_lease_ = playback_lease_of(lease_->lock()->validity());
        const auto lines_before = c.line.empty() ? 0 : lines(c.line).size();
        auto [input_sender, input] = async::make_bounded<InputEntry>(kInputBlocksPerDirection);
        auto [events_sender, events] = async::make_channel<MeetingEvent>(kMeetingEventCapacity);
        auto in = inputs(std::move(input), std::move(events));
        in.run_identity = kRun;
        in.last_expiry = {1000, 0};
        in.recovery_enabled = c.recovery;
        in.output_cursor->store(40);
        auto done = asio::co_spawn(io_, run_meeting(std::move(in)), asio::use_future);
        for (const auto& message : c.messages) ASSERT_EQ(events_sender.try_send(message), async::TrySend::Sent);
        // Messages are handled in order: a run that goes on is ended by the service's next word.
        // A run the case's message already ended may have let go of its events by now.
        const async::TrySend end_sent = events_sender.try_send(S{S::Error{"END_OF_CASE"}});
        ASSERT_TRUE(end_sent == async::TrySend::Sent || (c.outcome && end_sent == async::TrySend::Closed))
            << static_cast<int>(end_sent);
        ASSERT_EQ(done.wait_for(30s), std::future_status::ready);
        done.get();
        EXPECT_EQ(failure_text(), c.outcome.value_or("END_OF_CASE")) << ::testing::PrintToString(lines("VOKARI_RTC"));
        if (!c.line.empty()) EXPECT_EQ(lines(c.line).size(), lines_before + 1);
    }
}

}  // namespace
}  // namespace vokari::account::rtc::testing

#endif
