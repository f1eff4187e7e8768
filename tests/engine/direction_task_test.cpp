#include "vokari/engine/direction_task.hpp"

#include <gtest/gtest.h>

#include "fakes.hpp"
#include "support.hpp"

namespace vokari::engine {
using vokari::providers::FailureCause;

namespace {

using namespace std::chrono_literals;
using E = providers::ProviderEvent;

struct TaskFixture : ::testing::Test {
    test::Runtime rt;
    std::shared_ptr<test::FakeProviderState> provider = std::make_shared<test::FakeProviderState>();
    StopSender stop{false};
    std::pair<Sender<DirectionNotice>, Receiver<DirectionNotice>> notices = make_channel<DirectionNotice>(8);
    std::pair<UsageSink, Receiver<UsageRecord>> usage = make_channel<UsageRecord>(0);
    std::shared_ptr<RecordingClientEvents> events = std::make_shared<RecordingClientEvents>();
    std::pair<Sender<CaptureInput>, Receiver<CaptureInput>> capture = make_channel<CaptureInput>(8);

    JoinHandle<drive::DriveResult> start(Direction direction) {
        DirectionTaskInputs in;
        in.direction = direction;
        in.kind = ProviderKind::Qwen;
        in.converter = InputConverter::for_provider(in.kind, direction);
        in.stop = stop.subscribe();
        in.capture = std::move(capture.second);
        in.provider = std::make_unique<test::FakeProvider>(provider);
        in.bill_id = "b";
        in.usage_sink = usage.first;
        in.notices = notices.first;
        in.client_events = events;
        in.generation = 9;
        in.timings = drive::DriveTimings{100ms, 100ms, 100ms};
        return spawn(rt.strand, direction == kSpeak ? speak_direction_task(std::move(in)) : listen_direction_task(std::move(in)));
    }
};

TEST_F(TaskFixture, ARequestedStopReportsNothing) {
    auto task = start(kSpeak);
    ASSERT_TRUE(rt.run_until([&] { return provider->sender().has_value(); }));
    stop.send(true);
    auto joined = rt.run(task.join());
    ASSERT_TRUE(joined.value && *joined.value);
    EXPECT_EQ(notices.second.size(), 0u);
    EXPECT_TRUE(events->events().empty());
}

TEST_F(TaskFixture, AProviderThatEndsTheDirectionIsAnUnexpectedDisconnect) {
    auto task = start(kSpeak);
    ASSERT_TRUE(rt.run_until([&] { return provider->sender().has_value(); }));
    ASSERT_EQ(provider->sender()->try_send(E::Closed{}), providers::TrySend::Sent);
    (void)rt.run(task.join());
    auto notice = notices.second.try_receive();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text, "我说：TRANSLATION_DIRECTION_ENDED");
    EXPECT_EQ(notice->code, ErrorCode::TranslationDirectionEnded);
    EXPECT_TRUE(notice->connection_failure);
    EXPECT_EQ(notice->generation, 9u);
    EXPECT_EQ(session_error_message(*notice), "本方向翻译服务已结束，可停止后重新开始");
    ASSERT_EQ(events->events().size(), 1u);
    EXPECT_EQ(events->events()[0], (RecordingClientEvents::Event{"unexpected_disconnect", "runtime", "peer_closed", std::nullopt, kSpeak}));
}

TEST_F(TaskFixture, FailuresBecomeRedactedNoticesWithTheirConnectionFlag) {
    struct Case {
        ProviderError error;
        const char* text;
        bool connection_failure;
        std::optional<std::string> code;
    };
    const Case cases[] = {
        {ProviderError::timeout("provider write timed out").coded(ErrorCode::ProviderWriteTimeout),
         "我听：provider write timed out", true, "PROVIDER_WRITE_TIMEOUT"},
        // the same words without their code report none
        {ProviderError::timeout("provider write timed out"), "我听：provider write timed out", true, std::nullopt},
        {ProviderError::missing_api_key(ProviderKind::Qwen), "我听：MISSING_API_KEY: missing api key for QwenLiveTranslate", false,
         "MISSING_API_KEY"},
        {ProviderError::message("refused Authorization: Bearer tok-1 x"), "我听：refused Authorization: Bearer <redacted> x",
         false, std::nullopt},
        {ProviderError::sample_rate_mismatch(24000, 16000), "我听：sample rate 24000 != 16000", false, std::nullopt},
        // a refusal carries its code to the window and is no broken link, whatever its kind
        {ProviderError::timeout("HTTP error: 401 Unauthorized").because(FailureCause::KeyRejected),
         "我听：PROVIDER_KEY_REJECTED: HTTP error: 401 Unauthorized", false, std::nullopt},
        {ProviderError::timeout("翻译服务连接已关闭（代码 1008）").because(FailureCause::ServiceRefused, "quota exceeded"),
         "我听：PROVIDER_REFUSED: quota exceeded", false, std::nullopt},
    };
    for (const auto& c : cases) {
        provider = std::make_shared<test::FakeProviderState>();
        provider->start_result = Err(c.error);
        events = std::make_shared<RecordingClientEvents>();
        capture = make_channel<CaptureInput>(8);
        (void)rt.run(start(kListen).join());
        auto notice = notices.second.try_receive();
        ASSERT_TRUE(notice) << c.text;
        EXPECT_EQ(notice->text, c.text);
        EXPECT_EQ(notice->connection_failure, c.connection_failure) << c.text;
        EXPECT_EQ(notice->direction, kListen);
        ASSERT_EQ(events->events().size(), 1u);
        EXPECT_EQ(events->events()[0].code, c.code) << c.text;
    }
}

// Decided by the cause the failure was made with, never by its words.
TEST(ConnectionFailure, BrokenLinksOnly) {
    for (const char* text : {"socket read failed", "provider write failed", "provider session already closed",
                             "翻译服务连接已中断", "RTC_LISTEN_UNAVAILABLE"}) {
        EXPECT_TRUE(is_connection_failure(ProviderError::message(text).because(FailureCause::BrokenLink))) << text;
        EXPECT_FALSE(is_connection_failure(ProviderError::message(text))) << text;
    }
    EXPECT_TRUE(is_connection_failure(ProviderError::timeout("anything")));
    EXPECT_FALSE(is_connection_failure(ProviderError::timeout("HTTP error: 401 Unauthorized").because(FailureCause::KeyRejected)));
    EXPECT_FALSE(is_connection_failure(ProviderError::timeout("x").because(FailureCause::ServiceRefused, "quota")));
    EXPECT_FALSE(is_connection_failure(ProviderError::message("bad voice")));
    EXPECT_FALSE(is_connection_failure(ProviderError::text_error("socket read failed")));
}

// The code comes from the failure's kind or cause, or from the code it was raised with, which a
// text passed on by another part has read where it enters; words that merely hold a code's name
// carry none.
TEST(FailureCode, FromKindCauseOrTheRaisedCode) {
    const std::pair<ProviderError, ErrorCode> cases[] = {
        {ProviderError::message("RTC_SPEAK_UNAVAILABLE").because(FailureCause::BrokenLink), ErrorCode::RtcSpeakUnavailable},
        {ProviderError::message("RTC_JOIN_TIMEOUT: slow"), ErrorCode::RtcJoinTimeout},
        {ProviderError::message("NODE_DRAINING"), ErrorCode::NodeDraining},
        {ProviderError::timeout("provider write timed out").coded(ErrorCode::ProviderWriteTimeout), ErrorCode::ProviderWriteTimeout},
        {ProviderError::timeout("provider write timed out"), ErrorCode::None},
        {ProviderError::network("provider write failed").because(FailureCause::BrokenLink).coded(ErrorCode::ProviderWriteFailed),
         ErrorCode::ProviderWriteFailed},
        {ProviderError::network("provider write failed").because(FailureCause::BrokenLink), ErrorCode::None},
        {ProviderError::missing_api_key(ProviderKind::Gemini), ErrorCode::MissingApiKey},
        {ProviderError::timeout("HTTP error: 401").because(FailureCause::KeyRejected), ErrorCode::ProviderKeyRejected},
        {ProviderError::message("RTC_JOIN: x").because(FailureCause::ServiceRefused, "no"), ErrorCode::ProviderRefused},
        {ProviderError::message("x").because(FailureCause::VoiceNotConfirmed), ErrorCode::QwenVoiceNotConfirmed},
        {ProviderError::message("closed after RTC_SPEAK_UNAVAILABLE"), ErrorCode::None},
        {ProviderError::timeout("RTC_JOIN_TIMEOUT: slow"), ErrorCode::None},
        {ProviderError::message("翻译服务连接已中断"), ErrorCode::None},
        {ProviderError::sample_rate_mismatch(44100, 48000), ErrorCode::None},
    };
    for (const auto& [error, code] : cases) EXPECT_EQ(failure_code(providers::passed_failure(error)), code) << error.to_string();
}

// Past where a failure enters nothing reads its text: a code's name in words not read on entry
// decides nothing, and the notice's words after the code are the ones read on entry.
TEST(FailureCode, DecidedOnlyByTheCodeAfterEntry) {
    struct Case {
        const char* text;
        ErrorCode entered;
        const char* detail;
    };
    const Case cases[] = {
        {"RTC_JOIN_TIMEOUT: slow", ErrorCode::RtcJoinTimeout, "slow"},
        {"NODE_DRAINING", ErrorCode::NodeDraining, "NODE_DRAINING"},
        {"RTC_SPEAK_UNAVAILABLE: gone: twice", ErrorCode::RtcSpeakUnavailable, "gone: twice"},
        {"PROVIDER_NO_RESPONSE", ErrorCode::ProviderNoResponse, "PROVIDER_NO_RESPONSE"},
        {"rtc_join: lower case", ErrorCode::None, "rtc_join: lower case"},
    };
    for (const Case& c : cases) {
        const ProviderError raw = ProviderError::message(c.text);
        EXPECT_EQ(failure_code(raw), ErrorCode::None) << c.text;
        const ProviderError entered = providers::passed_failure(raw);
        EXPECT_EQ(failure_code(entered), c.entered) << c.text;
        EXPECT_EQ(entered.detail(), c.detail) << c.text;
        // The words the records and the window's log keep are the ones that came in.
        EXPECT_EQ(entered.coded_text(), c.text);
        EXPECT_EQ(entered.to_string(), c.text);
    }
}

TEST(LanguageCodes, GeminiGetsTheLongTargets) {
    const auto pair = *api::LanguageDirection::from_pair("en", "pt");
    EXPECT_EQ(direction_language_codes(ProviderKind::Gemini, kSpeak, pair).target_language, "pt-BR");
    EXPECT_EQ(direction_language_codes(ProviderKind::Gemini, kListen, pair).target_language, "en");
    EXPECT_EQ(direction_language_codes(ProviderKind::Gemini, kListen, api::LanguageDirection::zh_en()).target_language,
              "zh-Hans");
    const auto qwen = direction_language_codes(ProviderKind::Qwen, kListen, api::LanguageDirection::zh_en());
    EXPECT_EQ(qwen.target_language, "zh");
    EXPECT_EQ(qwen.source_language, "en");
    EXPECT_FALSE(qwen.mixed_zh_en);
}

}  // namespace
}  // namespace vokari::engine
