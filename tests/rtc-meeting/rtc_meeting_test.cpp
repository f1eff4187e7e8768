// A managed meeting through the handle the engine drives: the creation on a fake node, the
// control lease, the meeting socket, the bridge slot joined and primed on the simulated SDK, the
// user's audio out and the far side's audio in, a token renewal and a caption, then the stop
// with its summary. A free slot of the same owner stands in for the service's gateway.
#include <algorithm>

#include <gtest/gtest.h>

#include "account_fixture.hpp"
#include "rtc_meeting/rtc_meeting.hpp"
#include "session/session_errors.hpp"
#include "vokari/engine/session_error.hpp"
#include "vokari/engine/direction_task.hpp"
#include "vokari/providers/redact.hpp"

namespace vokari::account::rtc::testing {
namespace {

TEST(RtcMeetingStart, TheDirectionScopeIsCheckedBeforeAnythingIsShared) {
    auto state = std::make_shared<RtcStartState>();
    auto speak = MeetingDirectionRequest{api::Direction::Speak, "en", "zh"};
    auto listen = MeetingDirectionRequest{api::Direction::Listen, "zh", "en"};
    struct Case {
        std::vector<MeetingDirectionRequest> wanted_directions;
        api::Direction requested;
        std::shared_ptr<RtcStartState> state;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{speak}, api::Direction::Speak, nullptr, "RTC_START_ADMISSION_MISSING"},
        {{}, api::Direction::Speak, state, "RTC_DIRECTION_SCOPE"},
        {{speak, speak}, api::Direction::Speak, state, "RTC_DIRECTION_SCOPE"},
        {{speak}, api::Direction::Listen, state, "RTC_DIRECTION_SCOPE"},
        {{speak, listen, speak}, api::Direction::Speak, state, "RTC_DIRECTION_SCOPE"},
    };
    for (const auto& c : cases) {
        MeetingStart start{.account = account::testing::make_client("https://127.0.0.1:9"),
                           .requested = c.requested,
                           .wanted_directions = c.wanted_directions,
                           .start_state = c.state};
        auto started = start_meeting(std::move(start), {});
        ASSERT_FALSE(started) << c.error;
        EXPECT_EQ(meeting_text(started.error()), c.error);
    }
    EXPECT_FALSE(*state->meeting.lock()) << "no meeting was made";
}

// A refused start reaches the session as the text error it travels as, and the session knows it
// by that text alone: a code whose name drifted would show the user the poor-network text, or
// report a plain stop to the service as a failure. The service hears of a failure by its code
// and reason, once, as a failed start.
TEST(RtcMeetingFailure, EachRefusedStartReachesTheUserAsTheSessionsText) {
    constexpr std::string_view kNetwork = "网络不佳或连接暂时异常，请重试";
    using R = engine::ClientEventReason;
    struct Case {
        Error failure;
        std::optional<engine::SessionErrorReport> reported;  // none: a stop, of which nothing is told
        std::string_view shown;                              // a stop: the text it travels as
    };
    const auto report = [](ErrorCode code, R reason) { return std::optional(engine::SessionErrorReport{code, reason}); };
    const Case cases[] = {
        {Error(ErrorCode::SessionStopped), std::nullopt, "翻译已停止"},
        {Error(ErrorCode::StartCancelled), std::nullopt, "RTC_START_CANCELLED"},
        {Error(ErrorCode::RtcSessionLimit), report(ErrorCode::None, R::Protocol), "本次翻译已达到时长上限，请重新开始"},
        {Error(ErrorCode::RtcOutputDeviceChanged), report(ErrorCode::RtcOutputDeviceChanged, R::Device),
         "音频设备已变化，请检查设备后重试"},
        {Error(ErrorCode::RtcInputFormat), report(ErrorCode::RtcInputFormat, R::Device), "音频设备已变化，请检查设备后重试"},
        {Error(ErrorCode::RtcInputBackpressure), report(ErrorCode::RtcInputBackpressure, R::Buffer),
         "音频处理暂时繁忙，请稍后重试"},
        {Error(ErrorCode::RtcSpeakUnavailable), report(ErrorCode::RtcSpeakUnavailable, R::Unknown),
         "本方向翻译服务已结束，可停止后重新开始"},
        {Error(ErrorCode::RtcControlTimeout), report(ErrorCode::RtcControlTimeout, R::Timeout), kNetwork},
        {Error(ErrorCode::RtcJoinTimeout), report(ErrorCode::RtcJoinTimeout, R::Timeout), kNetwork},
        {Error(ErrorCode::RtcServerStopped), report(ErrorCode::RtcServerStopped, R::PeerClosed), kNetwork},
        // a text that names no code of the reports' is network trouble
        {Error(ErrorCode::RtcStartScopeChanged), report(ErrorCode::None, R::Network), kNetwork},
        {Error(ErrorCode::ControlStopTimeout), report(ErrorCode::None, R::Protocol), kNetwork},
        // The node's refusal of the meeting's creation is the node's, never the network's.
        {service_refusal("NODE_CAPACITY", "HTTP 503"), report(ErrorCode::None, R::Protocol),
         "所选翻译节点暂不可用，请稍后重试或选择其他节点"},
        {service_refusal("SESSION_LIMIT"), report(ErrorCode::None, R::Protocol), "本次翻译已达到时长上限，请重新开始"},
        {service_refusal("SESSION_REVOKED"), report(ErrorCode::SessionRevoked, R::Authentication),
         "登录或使用授权已失效，请重新登录后重试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(meeting_text(c.failure));
        // As the engine takes the meeting's failure in.
        const providers::ProviderError entered = error_text(c.failure);
        engine::RecordingClientEvents events;
        engine::report_session_error(&events, entered, api::Direction::Listen);
        if (c.reported) {
            ASSERT_EQ(events.events().size(), 1u);
            EXPECT_EQ(events.events()[0],
                      (engine::RecordingClientEvents::Event{engine::ClientEventKind::StartFailed, engine::ClientEventPhase::Admission,
                                                            c.reported->reason, c.reported->code, api::Direction::Listen}));
        } else {
            EXPECT_TRUE(events.events().empty());
        }
        // A stop shows nothing of its own: its text is the engine's word for a stop.
        EXPECT_EQ(c.reported ? app::describe_session_error(meeting_text(c.failure)).text : meeting_text(c.failure), c.shown);
        // The window shows what the engine carries: the code the failure was raised with, and its words.
        if (c.reported) {
            const auto shown = app::describe_coded_failure(
                app::CodedFailure{{}, engine::failure_code(entered), providers::translate::redact_secrets(entered.detail())});
            EXPECT_EQ(shown.text, c.shown);
        }
    }
}

// A direction the meeting marked unavailable is a lost link however the engine meets it: its
// notice and a send refused for it both let the other direction go on. Other failures end both.
TEST(RtcMeetingFailure, AnUnavailableDirectionIsALostLinkAlsoWhenASendFindsIt) {
    const std::pair<Error, bool> cases[] = {
        {Error(ErrorCode::RtcSpeakUnavailable), true},
        {Error(ErrorCode::RtcListenUnavailable), true},
        {Error(ErrorCode::RtcInputRevoked), false},
        {Error(ErrorCode::RtcStartScopeChanged), false},
        {passed_on(Error(ErrorCode::InsufficientBalance, "balance too low"), "balance too low"), false},
    };
    for (const auto& [failure, lost_link] : cases) {
        SCOPED_TRACE(meeting_text(failure));
        EXPECT_EQ(engine::is_connection_failure(error_text(failure)), lost_link);
    }
    // As its notice reaches the engine.
    const providers::ProviderEvent::Error notice{"RTC_SPEAK_UNAVAILABLE", true, {}, ErrorCode::RtcSpeakUnavailable};
    EXPECT_TRUE(engine::is_connection_failure(providers::event_failure(notice)));
}

// Another part's failure that the meeting passes on keeps the code it was raised with: the
// session and the service know it by that code, whatever words it travels in.
TEST(RtcMeetingFailure, APassedFailureIsToldByTheCodeItWasRaisedWith) {
    struct Case {
        const char* name;
        Error failure;
        ErrorCode code;  // what the session knows it by
        engine::SessionErrorReport reported;
        std::string_view shown;
    };
    using R = engine::ClientEventReason;
    const Case cases[] = {
        {"the account's refusal in its own words",
         passed_on(Error(ErrorCode::InsufficientBalance, "balance too low"), "balance too low"),
         ErrorCode::InsufficientBalance, {ErrorCode::InsufficientBalance, R::Permission}, "余额不足，请充值后重试"},
        {"the RTC owner's code with the bridge's number", owner_error(rtc_desktop::bridge_failure(ErrorCode::RtcJoin, -2)).error,
         ErrorCode::RtcJoin, {ErrorCode::RtcJoin, R::RtcSdk}, "网络不佳或连接暂时异常，请重试"},
        // a failure only the account's screens tell apart is reported as the words it once came
        // in alone were: network trouble, naming no code
        {"the account's node list it could not read",
         passed_on(Error(ErrorCode::NodeListInvalid, "翻译节点响应无效"), "翻译节点响应无效"), ErrorCode::NodeListInvalid,
         {ErrorCode::None, R::Network}, "网络不佳或连接暂时异常，请重试"},
        {"words from outside with no code", passed_on("翻译节点响应无效"), ErrorCode::None, {ErrorCode::None, R::Network},
         "网络不佳或连接暂时异常，请重试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const providers::ProviderError entered = error_text(c.failure);
        EXPECT_EQ(engine::failure_code(entered), c.code);
        engine::RecordingClientEvents events;
        engine::report_session_error(&events, entered, api::Direction::Listen);
        ASSERT_EQ(events.events().size(), 1u);
        EXPECT_EQ(events.events()[0],
                  (engine::RecordingClientEvents::Event{engine::ClientEventKind::StartFailed, engine::ClientEventPhase::Admission,
                                                        c.reported.reason, c.reported.code, api::Direction::Listen}));
        const auto shown = app::describe_coded_failure(
            app::CodedFailure{{}, engine::failure_code(entered), providers::translate::redact_secrets(entered.detail())});
        EXPECT_EQ(shown.text, c.shown);
    }
}

}  // namespace
}  // namespace vokari::account::rtc::testing

#ifdef VOKARI_RTC_MEDIA_TESTS

#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "../rtc-desktop/rtc_fixture.hpp"
#include "account_fixture.hpp"
#include "fake_rtc_node.hpp"
#include "meeting_fixture.hpp"
#include "packets.hpp"
#include "rtc_meeting/stop_jobs.hpp"
#include "vokari/core/log.hpp"
#include "vokari/peers/account_peer.hpp"
#include "vokari/providers/runtime.hpp"

namespace vokari::account::rtc::testing {
namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;
using rtc_test::eventually;

constexpr std::uint32_t kMeetingClientUid = 11;
constexpr std::uint32_t kMeetingGatewayUid = 22;

providers::PcmPacket level_packet(std::int16_t value) {
    return input_packet([value](int) { return value; });
}

class RtcMeetingTest : public ::testing::Test {
protected:
    void SetUp() override {
        providers::runtime::set_builtin_roots(*providers::TlsConfig::from_pem_roots(peers::TestCa::shared().cert_pem()));
        auto started = world_.start_owner();
        ASSERT_TRUE(started.has_value()) << started.error().to_string();
        owner_.emplace(std::move(*started));
        sign_in_with_doubao_price(client_, peer_.issue_tokens().first);
        queue_->set_output_format(48000, 1);
        auto gateway = rtc_test::run(
            rtc_desktop::join_free_slot(*owner_, node_.channel(), "gateway-token", kMeetingGatewayUid, kMeetingClientUid));
        ASSERT_TRUE(gateway) << gateway.error().to_string();
        gateway_ = *gateway;
        thread_ = std::thread([this] { io_.run(); });
    }
    void TearDown() override {
        work_.reset();
        if (thread_.joinable()) thread_.join();
    }

    RtcInstallationAccess installation() {
        RtcInstallationAccess access;
        access.owner = [owner = *owner_]() -> Result<rtc_desktop::RtcOwner, Error> { return owner; };
        access.app_id = rtc_test::kAppId;
        access.node = *parse_url(node_.origin());
        return access;
    }

    std::vector<std::string> lines(std::string_view prefix) const { return err_lines_starting(capture_, prefix); }

    // The blocks the gateway received from the client, in order, as their stamps.
    std::vector<std::uint64_t> gateway_stamps() {
        std::vector<std::uint64_t> stamps;
        for (;;) {
            auto block = rtc_test::run(rtc_desktop::receive(*owner_, gateway_->slot()));
            if (!block || !*block) return stamps;
            stamps.push_back((*block)->timestamp_ms);
        }
    }

    log::Capture capture_;
    rtc_test::SimWorld world_;
    std::optional<rtc_desktop::RtcOwner> owner_;
    peers::AccountPeer peer_;
    AccountClient client_ = account::testing::make_client(peer_.base_url());
    FakeRtcNode node_{rtc_test::kAppId, kMeetingClientUid, kMeetingGatewayUid};
    std::shared_ptr<audio::PlaybackQueue> queue_ = audio::PlaybackQueue::create(48000, 100, 100);
    rtc_desktop::SharedSlot gateway_;
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_{io_.get_executor()};
    std::thread thread_;
};

TEST_F(RtcMeetingTest, ASpeakOnlyMeetingFromCreationToSummaryWithARenewalAndACaption) {
    auto state = std::make_shared<RtcStartState>();
    const MeetingDirectionRequest speak{api::Direction::Speak, "en", "zh", false, 0, queue_};
    MeetingStart start{.account = client_, .provider = api::ProviderKind::Doubao, .wanted_directions = {speak}, .start_state = state};
    auto started = start_meeting(std::move(start), installation());
    ASSERT_TRUE(started) << meeting_text(started.error());
    auto handle = std::move(*started);

    // Before the preparation installed the queue nothing is admitted.
    EXPECT_EQ(handle->try_send(level_packet(1)).error().to_string(), "RTC_NOT_READY");

    auto [engine_sender, engine] = async::make_channel<providers::ProviderEvent>(8);
    providers::ProviderStartRequest request{"en", "zh", false};
    auto direction = asio::co_spawn(io_, handle->start_direction(request, engine_sender), asio::use_future);
    ASSERT_EQ(direction.wait_for(60s), std::future_status::ready);
    auto format = direction.get();
    ASSERT_TRUE(format) << format.error().to_string() << ::testing::PrintToString(lines("VOKARI_RTC"));
    EXPECT_EQ(*format, (engine::SessionAudioFormat{10ms, 16000, 3000, false}));
    ASSERT_EQ(node_.creation_bodies().size(), 1u);
    EXPECT_NE(node_.creation_bodies()[0].find(R"("directions":[{"direction":"speak","source_language":"zh","target_language":"en"}])"),
              std::string::npos)
        << node_.creation_bodies()[0];

    // The priming came first, 1000 to 1090; the user's packets go on from 1100.
    for (std::int16_t value : {100, 200, 300}) ASSERT_TRUE(handle->try_send(level_packet(value))) << value;
    std::vector<std::uint64_t> stamps;
    ASSERT_TRUE(eventually([&] {
        for (auto stamp : gateway_stamps()) stamps.push_back(stamp);
        return !stamps.empty() && stamps.back() == 1120;
    })) << ::testing::PrintToString(stamps);
    for (std::size_t i = 1; i < stamps.size(); ++i) EXPECT_EQ(stamps[i], stamps[i - 1] + 10);

    // The far side's voice reaches the direction's output.
    std::vector<std::int16_t> voice(480, 1200);
    for (int i = 0; i < 5; ++i) {
        auto sent = rtc_test::run(rtc_desktop::send(*owner_, gateway_->slot(), voice, 48000, 2000 + 10 * i, nullptr));
        ASSERT_TRUE(sent) << sent.error().to_string();
    }
    // Pulled as the output device would, so it is decoded before the stop below however late a
    // loaded machine gets to it.
    ASSERT_TRUE(eventually([&] {
        std::vector<float> pulled(480);
        queue_->render_into(pulled.data(), pulled.size(), 1);
        return std::any_of(pulled.begin(), pulled.end(), [](float s) { return s != 0.0f; });
    }));

    // A token renewal goes to the bridge, a caption to the engine.
    ASSERT_TRUE(node_.send_meeting(api::Server{api::Server::RenewToken{api::Direction::Speak, "renewed-channel-token",
                                                                        FakeRtcNode::kExpiry + 300}}));
    ASSERT_TRUE(eventually([&] { return !lines("VOKARI_RTC_RENEW direction=0 accepted=true").empty(); }));
    api::OutputCaption caption;
    caption.source_id = "source-1";
    caption.segment_id = "segment-1";
    caption.side = api::CaptionSide::Translation;
    caption.phase = api::CaptionPhase::Final;
    caption.text = "hello there";
    ASSERT_TRUE(node_.send_meeting(
        api::Server{api::Server::Control{api::Direction::Speak, api::OutputControl{api::OutputControl::Caption{caption}}}}));
    std::optional<providers::ProviderEvent> told;
    ASSERT_TRUE(eventually([&] {
        told = engine.try_receive();
        return told.has_value();
    }));
    ASSERT_NE(told->get_if<providers::ProviderEvent::Transcript>(), nullptr)
        << told->value.index() << ::testing::PrintToString(lines("VOKARI_RTC"));
    EXPECT_EQ(*told->get_if<providers::ProviderEvent::Transcript>(),
              (providers::ProviderEvent::Transcript{"hello there", true, providers::TranscriptStage::Final}));

    // The stop: the running meeting ends with one summary, the service is told on the control
    // channel, and the joined slot is left once the stop is confirmed.
    handle->stop_now();
    EXPECT_EQ(handle->try_send(level_packet(1)).error().to_string(), "RTC_INPUT_CLOSED");
    ASSERT_TRUE(eventually([&] { return !lines("VOKARI_RTC_SUMMARY").empty(); }));
    const auto summaries = lines("VOKARI_RTC_SUMMARY");
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_TRUE(summaries[0].starts_with("VOKARI_RTC_SUMMARY target=en direction=0 decoded_frames=")) << summaries[0];
    EXPECT_EQ(summaries[0].find("decoded_frames=0 "), std::string::npos) << summaries[0];
    EXPECT_TRUE(lines("VOKARI_RTC_FAILURE").empty()) << ::testing::PrintToString(lines("VOKARI_RTC_FAILURE"));
    EXPECT_TRUE(eventually([&] { return node_.control_stops() == 1 && stops_in_flight() == 0; }));

    handle.reset();
    for (const auto& line : capture_.texts(log::Stream::Err)) {
        EXPECT_EQ(line.find("channel-token"), std::string::npos) << line;
        EXPECT_EQ(line.find(peer_.current_access_token()), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace vokari::account::rtc::testing

#endif
