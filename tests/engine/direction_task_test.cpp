/*
 * Runs direction tasks against a fake provider and checks what each leaves in two places: a notice
 * on the notice channel and an event in the client event recorder. The fixture tests drive a whole
 * task, by a stop request, by an event pushed through the fake's sender, or by a start result that
 * is an error. The other tests call the classifying functions directly on hand-built ProviderError
 * values, and the last one checks language codes. Failures are told by kind, cause and carried
 * code, and the tables pair the same words with and without a code to hold that line.
 */
#include "vokari/engine/direction_task.hpp"

#include <gtest/gtest.h>

#include "fakes.hpp"
#include "vokari/providers/events.hpp"
#include "support.hpp"

namespace vokari::engine {

namespace {

using namespace std::chrono_literals;
using E = providers::ProviderEvent;

// Holds the far end of everything a task is given: the provider's state, the stop, the receivers
// of notices and usage, the event recorder and the capture sender. The task gets its own ends in
// start(), so a test can still look at these after the task has been joined.
struct TaskFixture : ::testing::Test {
    test::Runtime rt;
    std::shared_ptr<test::FakeProviderState> provider = std::make_shared<test::FakeProviderState>();
    StopSender stop{false};
    std::pair<Sender<DirectionNotice>, Receiver<DirectionNotice>> notices = make_channel<DirectionNotice>(8);
    std::pair<UsageSink, Receiver<UsageRecord>> usage = make_channel<UsageRecord>(0);
    std::shared_ptr<RecordingClientEvents> events = std::make_shared<RecordingClientEvents>();
    // Good for one start: start() moves the receiver out, so a test that starts several tasks must
    // assign a new pair before each further one.
    std::pair<Sender<CaptureInput>, Receiver<CaptureInput>> capture = make_channel<CaptureInput>(8);

    // Spawns the task on the runtime's strand and returns its handle; the task makes progress
    // while the test pumps the runtime with run or run_until. The stop, the notice channel and the
    // usage sink are shared by all tasks of one test, while provider, events and capture are read
    // afresh here, so a test can replace them between starts.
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
        // A recognisable number rather than a default, so that the disconnect test can tell that
        // the notice carries the generation the task was started with.
        in.generation = 9;
        in.timings = drive::DriveTimings{100ms, 100ms, 100ms};
        return spawn(rt.strand, direction == kSpeak ? speak_direction_task(std::move(in)) : listen_direction_task(std::move(in)));
    }
};

TEST_F(TaskFixture, ARequestedStopReportsNothing) {
    auto task = start(kSpeak);
    // Waits until the fake holds an event sender, which means the task has got as far as its
    // provider. A stop sent earlier could be seen before the provider was in use, and the test
    // would then cover a different path.
    ASSERT_TRUE(rt.run_until([&] { return provider->sender().has_value(); }));
    stop.send(true);
    auto joined = rt.run(task.join());
    // Two layers are checked: that the join gave a result at all, and that this result is a
    // success. A requested stop is a normal end, not an error.
    ASSERT_TRUE(joined.value && *joined.value);
    EXPECT_EQ(notices.second.size(), 0u);
    EXPECT_TRUE(events->events().empty());
}

TEST_F(TaskFixture, AProviderThatEndsTheDirectionIsAnUnexpectedDisconnect) {
    auto task = start(kSpeak);
    ASSERT_TRUE(rt.run_until([&] { return provider->sender().has_value(); }));
    // The send itself is asserted because the join below waits for the task to end: if the event
    // had not been taken, nothing else in this test would end the direction.
    ASSERT_EQ(provider->sender()->try_send(E::Closed{}), providers::TrySend::Sent);
    (void)rt.run(task.join());
    auto notice = notices.second.try_receive();
    // Asserted, not expected, because the lines below dereference the optional. The same goes for
    // the size check before events()[0] is read.
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->code, ErrorCode::TranslationDirectionEnded);
    EXPECT_EQ(notice->direction, kSpeak);
    // The provider closed the direction without an error of its own, and this still counts as a
    // broken link, unlike the refusals in the table of the next test.
    EXPECT_TRUE(notice->connection_failure);
    EXPECT_EQ(notice->generation, 9u);
    ASSERT_EQ(events->events().size(), 1u);
    // Notice and event differ on purpose here: the notice names TranslationDirectionEnded, while
    // the event has no code and tells the cause by its reason, PeerClosed. The phase is Runtime
    // although no TranslationReady was recorded, as the single event shows, so a peer's close is
    // not treated as a failed start.
    EXPECT_EQ(events->events()[0], (RecordingClientEvents::Event{ClientEventKind::UnexpectedDisconnect, ClientEventPhase::Runtime,
                                                                 ClientEventReason::PeerClosed, ErrorCode::None, kSpeak}));
}

TEST_F(TaskFixture, FailuresBecomeRedactedNoticesWithTheirConnectionFlag) {
    using R = ClientEventReason;
    // One row is one error returned from the provider's start, with what the notice must say and
    // what the event must say. The two can differ: the 1008 refusal gives a notice with the code
    // ProviderRefused and the service's own words, but an event with no code and the reason
    // Provider.
    struct Case {
        ProviderError error;
        const char* detail;  // the words the window is given beside the code, redacted
        bool connection_failure;
        std::optional<SessionErrorReport> reported;  // none: no event, the start was stopped
    };
    // Rows to read closely: in the Authorization row the token after Bearer is replaced while the
    // words on both sides stay. In the RTC_JOIN_TIMEOUT row the leading code name is cut, leaving
    // "slow", because the code travels beside the words. RTC_SERVER_STOPPED has nothing after its
    // name, so the name itself remains as the detail.
    const Case cases[] = {
        {ProviderError::timeout("provider write timed out").coded(ErrorCode::ProviderWriteTimeout),
         "provider write timed out", true, SessionErrorReport{ErrorCode::ProviderWriteTimeout, R::Timeout}},
        // the same words without their code report none
        {ProviderError::timeout("provider write timed out"), "provider write timed out", true,
         SessionErrorReport{ErrorCode::None, R::Network}},
        {ProviderError::missing_api_key(ProviderKind::Qwen), "missing api key for QwenLiveTranslate", false,
         SessionErrorReport{ErrorCode::MissingApiKey, R::Authentication}},
        {ProviderError::message_error("refused Authorization: Bearer tok-1 x"), "refused Authorization: Bearer <redacted> x",
         false, SessionErrorReport{ErrorCode::None, R::Protocol}},
        {ProviderError::sample_rate_mismatch(24000, 16000), "sample rate 24000 != 16000", false,
         SessionErrorReport{ErrorCode::None, R::Device}},
        // a refusal carries its code to the window and is no broken link, whatever its kind
        {ProviderError::timeout("HTTP error: 401 Unauthorized").refused(ErrorCode::ProviderKeyRejected),
         "HTTP error: 401 Unauthorized", false, SessionErrorReport{ErrorCode::ProviderKeyRejected, R::Authentication}},
        {ProviderError::timeout("翻译服务连接已关闭（代码 1008）").refused(ErrorCode::ProviderRefused, "quota exceeded"),
         "quota exceeded", false, SessionErrorReport{ErrorCode::None, R::Provider}},
        // the managed meeting's failures, as they enter the engine: their words with their codes
        {ProviderError::message_error("RTC_JOIN_TIMEOUT: slow").coded(ErrorCode::RtcJoinTimeout).coded_words(), "slow",
         false, SessionErrorReport{ErrorCode::RtcJoinTimeout, R::Timeout}},
        {ProviderError::message_error("RTC_SERVER_STOPPED").coded(ErrorCode::RtcServerStopped).coded_words(), "RTC_SERVER_STOPPED", false,
         SessionErrorReport{ErrorCode::RtcServerStopped, R::PeerClosed}},
        // a refusal passed on in its coded words names its code once
        {providers::passed_message(Error(ErrorCode::ProviderKeyRejected, "PROVIDER_KEY_REJECTED: HTTP 401").coded_words()),
         "HTTP 401", false, SessionErrorReport{ErrorCode::None, R::Protocol}},
        // a start the stop cancelled, and the session's own stop, are no failures
        {ProviderError::text_error("RTC_START_CANCELLED").coded(ErrorCode::StartCancelled), "RTC_START_CANCELLED", false,
         std::nullopt},
        {ProviderError::message_error("翻译已停止").coded(ErrorCode::SessionStopped), "翻译已停止", false, std::nullopt},
    };
    for (const auto& c : cases) {
        // Each row gets its own provider state, recorder and capture channel. Without a new
        // recorder the events of earlier rows would add up and break the size checks; without a
        // new channel the task would be handed a receiver that was already moved from.
        provider = std::make_shared<test::FakeProviderState>();
        provider->start_result = Err(c.error);
        events = std::make_shared<RecordingClientEvents>();
        capture = make_channel<CaptureInput>(8);
        (void)rt.run(start(kListen).join());
        // The notice channel is the one thing read here that rows share. Each row must take its
        // notice out, and a task that sent two would leave one behind, to show up as wrong words
        // in the next row.
        auto notice = notices.second.try_receive();
        ASSERT_TRUE(notice) << c.detail;
        EXPECT_EQ(notice->detail, c.detail);
        // The notice repeats the error's own code field, also where the event's expected code is
        // None.
        EXPECT_EQ(notice->code, c.error.code) << c.detail;
        EXPECT_EQ(notice->connection_failure, c.connection_failure) << c.detail;
        EXPECT_EQ(notice->direction, kListen);
        // A cancelled start or the session's own stop still sends a notice, checked above; only
        // the client event is left out. The size check below would fail for such a row, hence the
        // continue.
        if (!c.reported) {
            EXPECT_TRUE(events->events().empty()) << c.detail;
            continue;
        }
        ASSERT_EQ(events->events().size(), 1u) << c.detail;
        // The recorder is new and no phase was advanced on it, so the failure is placed in
        // Admission. The next test covers the later phases.
        EXPECT_EQ(events->events()[0], (RecordingClientEvents::Event{ClientEventKind::StartFailed, ClientEventPhase::Admission,
                                                                     c.reported->reason, c.reported->code, kListen}))
            << c.detail;
    }
}

// A failure before the direction was ready is a failed start, in the furthest phase the attempt
// reached; after it, a failed translation. The other direction's readiness does not count.
TEST_F(TaskFixture, AFailureIsAFailedStartUntilItsDirectionWasReady) {
    // The error is the same in all rows and the task is always the listening one; what varies is
    // the state of the recorder before the task starts.
    struct Case {
        const char* name;
        // The phase the attempt is said to have reached before it failed; empty leaves the
        // recorder as it was made.
        std::optional<ClientEventPhase> reached;
        // The direction for which a TranslationReady event is recorded beforehand; empty records
        // none.
        std::optional<Direction> ready;
        ClientEventKind kind;
        ClientEventPhase phase;
    };
    // The last two rows differ only in which direction was ready. With kSpeak ready, the listening
    // task's failure is still a StartFailed in Media; with kListen ready, it becomes a
    // TranslationFailed, and its phase is Runtime, not the Media that was reached.
    const Case cases[] = {
        {"nothing reached", std::nullopt, std::nullopt, ClientEventKind::StartFailed, ClientEventPhase::Admission},
        {"the meeting's creation reached", ClientEventPhase::Creation, std::nullopt, ClientEventKind::StartFailed,
         ClientEventPhase::Creation},
        {"the other direction ready", ClientEventPhase::Media, kSpeak, ClientEventKind::StartFailed, ClientEventPhase::Media},
        {"its direction ready", ClientEventPhase::Media, kListen, ClientEventKind::TranslationFailed, ClientEventPhase::Runtime},
    };
    for (const auto& c : cases) {
        provider = std::make_shared<test::FakeProviderState>();
        // The provider's start fails in every row, even in the one expected to be a failed
        // translation. Whether the direction was ready is therefore taken from the recorder, not
        // from how far this provider got.
        provider->start_result = Err(ProviderError::message_error("RTC_INPUT_BACKPRESSURE").coded(ErrorCode::RtcInputBackpressure));
        events = std::make_shared<RecordingClientEvents>();
        if (c.reached) events->advance_phase(*c.reached);
        if (c.ready) {
            // Recorded by the test itself in place of an earlier success, and so it counts as one
            // of the recorded events below.
            events->record(ClientEventKind::TranslationReady, ClientEventPhase::Runtime, std::nullopt, ErrorCode::None, *c.ready);
        }
        capture = make_channel<CaptureInput>(8);
        (void)rt.run(start(kListen).join());
        // Also empties the shared channel, so that the next row reads its own notice.
        ASSERT_TRUE(notices.second.try_receive()) << c.name;
        const auto recorded = events->events();
        // One event comes from the task. Where the test recorded readiness first there are two,
        // and the task's is the last, which is why back() is compared.
        ASSERT_EQ(recorded.size(), c.ready ? 2u : 1u) << c.name;
        EXPECT_EQ(recorded.back(), (RecordingClientEvents::Event{c.kind, c.phase, ClientEventReason::Buffer,
                                                                 ErrorCode::RtcInputBackpressure, kListen}))
            << c.name;
    }
}

// Decided by the cause the failure was made with, never by its words.
TEST(ConnectionFailure, BrokenLinksOnly) {
    // Each text is tried twice, with and without the broken_link mark. The words are the same in
    // both calls, so the differing answers can come only from the mark.
    for (const char* text : {"socket read failed", "provider write failed", "provider session already closed",
                             "翻译服务连接已中断", "RTC_LISTEN_UNAVAILABLE"}) {
        EXPECT_TRUE(is_connection_failure(ProviderError::message_error(text).broken_link())) << text;
        EXPECT_FALSE(is_connection_failure(ProviderError::message_error(text))) << text;
    }
    // A timeout counts as a broken link by its kind alone, with no mark and whatever its words.
    EXPECT_TRUE(is_connection_failure(ProviderError::timeout("anything")));
    // A refusal outweighs the kind: the same timeout that counts above no longer does once it is
    // marked as refused, because the service did answer.
    EXPECT_FALSE(is_connection_failure(ProviderError::timeout("HTTP error: 401 Unauthorized").refused(ErrorCode::ProviderKeyRejected)));
    EXPECT_FALSE(is_connection_failure(ProviderError::timeout("x").refused(ErrorCode::ProviderRefused, "quota")));
    EXPECT_FALSE(is_connection_failure(ProviderError::message_error("bad voice")));
    // These are the words of the first text in the loop above, yet a text error without the mark
    // is not a broken link.
    EXPECT_FALSE(is_connection_failure(ProviderError::text_error("socket read failed")));
}

// The code comes from the failure's kind or cause, or from the code it was raised with, by its
// producer or by the part that passed it on; words that merely hold a code's name carry none.
TEST(FailureCode, FromKindCauseOrTheRaisedCode) {
    // A code can arrive in three ways here: set with coded(), set by refused(), or implied by the
    // kind, as missing_api_key gives MissingApiKey with no further call. A sample rate mismatch
    // implies none. Unlike session_error_report, this function also gives back ProviderRefused and
    // QwenVoiceNotConfirmed, which the reports replace by None.
    const std::pair<ProviderError, ErrorCode> cases[] = {
        {ProviderError::message_error("RTC_SPEAK_UNAVAILABLE").broken_link().coded(ErrorCode::RtcSpeakUnavailable),
         ErrorCode::RtcSpeakUnavailable},
        {providers::passed_message(Error(ErrorCode::RtcJoinTimeout, "RTC_JOIN_TIMEOUT: slow").coded_words()), ErrorCode::RtcJoinTimeout},
        {providers::passed_message(Error(ErrorCode::NodeDraining, "NODE_DRAINING").coded_words()), ErrorCode::NodeDraining},
        {ProviderError::message_error("RTC_JOIN_TIMEOUT: slow"), ErrorCode::None},
        {ProviderError::timeout("provider write timed out").coded(ErrorCode::ProviderWriteTimeout), ErrorCode::ProviderWriteTimeout},
        {ProviderError::timeout("provider write timed out"), ErrorCode::None},
        {ProviderError::network("provider write failed").broken_link().coded(ErrorCode::ProviderWriteFailed),
         ErrorCode::ProviderWriteFailed},
        {ProviderError::network("provider write failed").broken_link(), ErrorCode::None},
        {ProviderError::missing_api_key(ProviderKind::Gemini), ErrorCode::MissingApiKey},
        {ProviderError::timeout("HTTP error: 401").refused(ErrorCode::ProviderKeyRejected), ErrorCode::ProviderKeyRejected},
        {ProviderError::message_error("RTC_JOIN: x").refused(ErrorCode::ProviderRefused, "no"), ErrorCode::ProviderRefused},
        {ProviderError::message_error("x").refused(ErrorCode::QwenVoiceNotConfirmed), ErrorCode::QwenVoiceNotConfirmed},
        {ProviderError::message_error("closed after RTC_SPEAK_UNAVAILABLE"), ErrorCode::None},
        {ProviderError::timeout("RTC_JOIN_TIMEOUT: slow"), ErrorCode::None},
        {ProviderError::message_error("翻译服务连接已中断"), ErrorCode::None},
        {ProviderError::sample_rate_mismatch(44100, 48000), ErrorCode::None},
    };
    // The error's text is printed on a mismatch, since the rows have no names of their own.
    for (const auto& [error, code] : cases) EXPECT_EQ(failure_code(error), code) << error.to_string();
}

// Nothing reads a failure's words for its code: a code's name in words passed on without their
// code decides nothing, and the notice's words are those after the name of the code carried.
TEST(FailureCode, DecidedOnlyByTheCarriedCode) {
    // The entered code is the one that accompanies the text; None stands for words that arrive
    // without any code, even if they begin with the name of one.
    struct Case {
        const char* text;
        ErrorCode entered;
        const char* detail;
    };
    // The cut is made at the first colon after the code's name: "RTC_SPEAK_UNAVAILABLE: gone:
    // twice" leaves "gone: twice", with the second colon kept. A bare "NODE_DRAINING" leaves
    // nothing to show after the name, so the name stays. "NODE_DRAINING: busy" with no code
    // carried keeps its prefix, as there is no code for it to repeat.
    const Case cases[] = {
        {"RTC_JOIN_TIMEOUT: slow", ErrorCode::RtcJoinTimeout, "slow"},
        {"NODE_DRAINING", ErrorCode::NodeDraining, "NODE_DRAINING"},
        {"RTC_SPEAK_UNAVAILABLE: gone: twice", ErrorCode::RtcSpeakUnavailable, "gone: twice"},
        {"PROVIDER_NO_RESPONSE", ErrorCode::ProviderNoResponse, "PROVIDER_NO_RESPONSE"},
        {"rtc_join: lower case", ErrorCode::None, "rtc_join: lower case"},
        {"NODE_DRAINING: busy", ErrorCode::None, "NODE_DRAINING: busy"},
    };
    for (const Case& c : cases) {
        // The same text made into an error directly, with no code given. It must yield None in
        // every row, including those whose text starts with a real code's name.
        const ProviderError raw = ProviderError::message_error(c.text);
        EXPECT_EQ(failure_code(raw), ErrorCode::None) << c.text;
        // The flag is false for the two rows that carry no code; those must come out with None and
        // with their words uncut.
        const ProviderError entered = providers::passed_message(Error(c.entered, c.text).coded_words(c.entered != ErrorCode::None));
        EXPECT_EQ(failure_code(entered), c.entered) << c.text;
        // Only detail() drops the code's name. The two checks below pin that the full text is
        // still there, so shortening what the window shows loses nothing for the records.
        EXPECT_EQ(entered.detail(), c.detail) << c.text;
        // The words the records and the window's log keep are the ones that came in.
        EXPECT_EQ(entered.coded_text(), c.text);
        EXPECT_EQ(entered.to_string(), c.text);
    }
}

// The code and reason a session error is reported with, as its cause, its kind and the code it
// was raised with tell them; the stops report nothing.
TEST(SessionErrorReport, CodesAndReasons) {
    using C = ErrorCode;
    using R = ClientEventReason;
    // An empty expectation means that nothing is to be reported, which is different from a report
    // whose code is None: that one still has a reason.
    struct Case {
        ProviderError error;
        std::optional<SessionErrorReport> expected;
    };
    auto report = [](ErrorCode code, R reason) { return SessionErrorReport{code, reason}; };
    // Code and reason are decided separately. NodeDiscoveryTimeout is left out of the report but
    // still gives the reason Timeout, and RtcAllDirectionsUnavailable is named although its reason
    // is Unknown. Where no code settles the reason, the kind does: the RtcSessionLimit message
    // error falls back to Protocol, while the RtcStartScopeChanged text error and an uncoded
    // timeout fall back to Network.
    const Case cases[] = {
        {ProviderError::sample_rate_mismatch(44100, 48000), report(C::None, R::Device)},
        {ProviderError::missing_api_key(ProviderKind::Qwen), report(C::MissingApiKey, R::Authentication)},
        {ProviderError::timeout("provider write timed out").coded(C::ProviderWriteTimeout), report(C::ProviderWriteTimeout, R::Timeout)},
        {ProviderError::timeout("WebSocket proxy connection timed out").coded(C::WebsocketProxyTimeout),
         report(C::WebsocketProxyTimeout, R::Timeout)},
        {ProviderError::text_error("provider setup write timed out").coded(C::ProviderSetupWriteTimeout),
         report(C::ProviderSetupWriteTimeout, R::Timeout)},
        // a timeout is told by the code it was raised with: its words alone are a plain network failure
        {ProviderError::timeout("provider write timed out"), report(C::None, R::Network)},
        {ProviderError::text_error("provider setup write timed out"), report(C::None, R::Network)},
        {ProviderError::timeout("slow").coded(C::ProviderConnectionTimeout), report(C::ProviderConnectionTimeout, R::Timeout)},
        {ProviderError::timeout("socket read failed"), report(C::None, R::Network)},
        {ProviderError::message_error("RTC_JOIN_TIMEOUT: slow").coded(C::RtcJoinTimeout), report(C::RtcJoinTimeout, R::Timeout)},
        {ProviderError::message_error("RTC_JOIN: failed").coded(C::RtcJoin), report(C::RtcJoin, R::RtcSdk)},
        {ProviderError::message_error("SESSION_REVOKED").coded(C::SessionRevoked), report(C::SessionRevoked, R::Authentication)},
        {ProviderError::message_error("RTC_SERVER_STOPPED: bye").coded(C::RtcServerStopped), report(C::RtcServerStopped, R::PeerClosed)},
        {ProviderError::message_error("INSUFFICIENT_BALANCE: 0").coded(C::InsufficientBalance),
         report(C::InsufficientBalance, R::Permission)},
        {ProviderError::message_error("RTC_INPUT_BACKPRESSURE").coded(C::RtcInputBackpressure), report(C::RtcInputBackpressure, R::Buffer)},
        {ProviderError::message_error("RTC_ALL_DIRECTIONS_UNAVAILABLE").coded(C::RtcAllDirectionsUnavailable),
         report(C::RtcAllDirectionsUnavailable, R::Unknown)},
        {ProviderError::message_error("RTC_MEDIA_CONNECT").coded(C::RtcMediaConnect), report(C::RtcMediaConnect, R::Network)},
        {ProviderError::message_error("RTC_OUTPUT_DEVICE_CHANGED").coded(C::RtcOutputDeviceChanged),
         report(C::RtcOutputDeviceChanged, R::Device)},
        // words that hold a code's name without it decide nothing
        {ProviderError::message_error("RTC_JOIN_TIMEOUT: slow"), report(C::None, R::Protocol)},
        // the service-node list's failures are told by their codes; their words alone decide nothing
        {ProviderError::message_error("翻译链路配置请求超时，请稍后重试").coded(C::NodeDiscoveryTimeout), report(C::None, R::Timeout)},
        {ProviderError::message_error("翻译链路配置连接失败，请稍后重试").coded(C::NodeDiscoveryUnreachable), report(C::None, R::Network)},
        {ProviderError::message_error("翻译链路配置请求超时，请稍后重试"), report(C::None, R::Protocol)},
        {ProviderError::message_error("rtc_join: lower case"), report(C::None, R::Protocol)},
        // a code the reports do not name is a protocol failure, reported without it
        {ProviderError::message_error("RTC_SESSION_LIMIT").coded(C::RtcSessionLimit), report(C::None, R::Protocol)},
        {ProviderError::message_error("TRANSLATION_DIRECTION_ENDED").coded(C::TranslationDirectionEnded), report(C::None, R::Protocol)},
        // a start's own checks and the managed meeting's own steps, text errors: told by a code the
        // reports name, else network trouble
        {ProviderError::text_error("RTC_OUTPUT_DEVICE_CHANGED").coded(C::RtcOutputDeviceChanged), report(C::RtcOutputDeviceChanged, R::Device)},
        {ProviderError::text_error("RTC_CREATE_TIMEOUT").coded(C::RtcCreateTimeout), report(C::RtcCreateTimeout, R::Timeout)},
        {ProviderError::text_error("RTC_START_SCOPE_CHANGED").coded(C::RtcStartScopeChanged), report(C::None, R::Network)},
        {ProviderError::text_error("qwen voice modes cannot be combined").coded(C::VoiceModesCombined), report(C::None, R::Network)},
        {ProviderError::text_error("RTC_SESSION_LIMIT"), report(C::None, R::Network)},
        {ProviderError::message_error("RTC_START_CANCELLED").coded(C::StartCancelled), std::nullopt},
        {ProviderError::text_error("RTC_START_CANCELLED").coded(C::StartCancelled), std::nullopt},
        {ProviderError::message_error("本场翻译已停止，请重试").coded(C::SessionStopped), std::nullopt},
        {ProviderError::text_error("翻译已停止").coded(C::SessionStopped), std::nullopt},
        {ProviderError::message_error("翻译已停止").coded(C::SessionStopped), std::nullopt},
        // a stop is known by its code, never by its words
        {ProviderError::message_error("翻译已停止"), report(C::None, R::Protocol)},
        {ProviderError::message_error("翻译已停止。"), report(C::None, R::Protocol)},
        {ProviderError::message_error("rtc_join: lower case").coded(C::RtcJoin), report(C::RtcJoin, R::RtcSdk)},
        // a refusal is the service's answer, not network trouble, whatever the kind of its error
        {ProviderError::timeout("HTTP error: 401 Unauthorized").refused(ErrorCode::ProviderKeyRejected), report(C::ProviderKeyRejected, R::Authentication)},
        {ProviderError::timeout("翻译服务连接已关闭（代码 1008）").refused(ErrorCode::ProviderRefused, "x"), report(C::None, R::Provider)},
        {ProviderError::message_error("qwen selected voice mode was not confirmed by server").refused(ErrorCode::QwenVoiceNotConfirmed),
         report(C::None, R::Provider)},
        {ProviderError::timeout("provider write timed out").broken_link().coded(C::ProviderWriteTimeout),
         report(C::ProviderWriteTimeout, R::Timeout)},
    };
    // Whole optionals are compared, so a stop row fails if any report comes back, and the other
    // rows fail if none does.
    for (const auto& c : cases) EXPECT_EQ(session_error_report(c.error), c.expected) << c.error.to_string();
}

// A refusal's code is the translation service's answer only where a provider raised it; the
// same code in another component's failure is that component's. Neither is told by the words it carries.
TEST(SessionErrorReport, ARefusalIsTheServicesAnswerByWhereItWasRaised) {
    using C = ErrorCode;
    using R = ClientEventReason;
    using providers::error_event;
    using providers::event_failure;
    // The rows set the two origins side by side. ProviderKeyRejected raised with refused() is
    // reported as itself with Authentication; the same code on an Error passed on by another
    // component is reported as None, with Network for passed_text and Protocol for passed_message.
    // The rows that go through error_event and event_failure show that the trip through an event
    // keeps this origin in both cases.
    const struct {
        const char* name;
        ProviderError error;
        SessionErrorReport expected;
    } cases[] = {
        {"the service's words lead with the code's name",
         ProviderError::message_error("PROVIDER_REFUSED: quota").refused(C::ProviderRefused, "PROVIDER_REFUSED: quota"),
         SessionErrorReport{C::None, R::Provider}},
        {"a refused key in the service's words", ProviderError::message_error("PROVIDER_KEY_REJECTED").refused(C::ProviderKeyRejected),
         SessionErrorReport{C::ProviderKeyRejected, R::Authentication}},
        {"a provider's refusal after an event carried it",
         event_failure(error_event(ProviderError::timeout("x").refused(C::ProviderKeyRejected))),
         SessionErrorReport{C::ProviderKeyRejected, R::Authentication}},
        {"the account's failure in bare words", providers::passed_text(Error(C::ProviderKeyRejected, "HTTP 401")),
         SessionErrorReport{C::None, R::Network}},
        {"the account's failure in coded words", providers::passed_message(Error(C::ProviderRefused, "PROVIDER_REFUSED: no")),
         SessionErrorReport{C::None, R::Protocol}},
        {"another component's failure after an event carried it",
         event_failure(error_event(providers::passed_message(Error(C::QwenVoiceNotConfirmed, "x")))),
         SessionErrorReport{C::None, R::Protocol}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected side is a plain report here, so an empty result simply fails the comparison
        // and nothing is dereferenced.
        EXPECT_EQ(session_error_report(c.error), c.expected);
    }
}

// The code the reports name comes from the failure's kind or from the code it was raised with,
// never from words that merely hold a code's name.
TEST(SessionErrorReport, CodeFromKindAndRaisedCode) {
    using providers::error_event;
    using providers::event_failure;
    // Only the code is looked at; the reasons that go with it are covered by the tables above.
    struct Case {
        ProviderError error;
        ErrorCode code;
    };
    // Most wordings of the timeouts appear both with their code and without it, and under several
    // kinds. "provider write timed out" gives ProviderWriteTimeout as a timeout and as a message
    // error when coded, and None under either when not, so neither the kind nor the words supply
    // the code.
    const Case cases[] = {
        {ProviderError::missing_api_key(ProviderKind::Gemini), ErrorCode::MissingApiKey},
        // the timeouts as their producers raise them
        {ProviderError::timeout("provider write timed out").coded(ErrorCode::ProviderWriteTimeout), ErrorCode::ProviderWriteTimeout},
        {ProviderError::network("provider connection timed out").coded(ErrorCode::ProviderConnectionTimeout),
         ErrorCode::ProviderConnectionTimeout},
        {ProviderError::timeout("provider setup write timed out").coded(ErrorCode::ProviderSetupWriteTimeout),
         ErrorCode::ProviderSetupWriteTimeout},
        {ProviderError::network("WebSocket proxy connection timed out").coded(ErrorCode::WebsocketProxyTimeout),
         ErrorCode::WebsocketProxyTimeout},
        {ProviderError::timeout("qwen session setup timed out"), ErrorCode::None},
        {ProviderError::timeout("PROVIDER_WRITE_TIMEOUT"), ErrorCode::None},
        {ProviderError::message_error("provider write timed out").coded(ErrorCode::ProviderWriteTimeout), ErrorCode::ProviderWriteTimeout},
        // a timeout's words without the code they are raised with name nothing, whatever the kind
        {ProviderError::timeout("provider write timed out"), ErrorCode::None},
        {ProviderError::network("provider connection timed out"), ErrorCode::None},
        {ProviderError::text_error("provider setup write timed out"), ErrorCode::None},
        {ProviderError::message_error("provider write timed out"), ErrorCode::None},
        {ProviderError::message_error("WebSocket proxy connection timed out"), ErrorCode::None},
        {ProviderError::message_error("provider connection timed out"), ErrorCode::None},
        {ProviderError::message_error("WEBSOCKET_PROXY_TIMEOUT").coded(ErrorCode::WebsocketProxyTimeout),
         ErrorCode::WebsocketProxyTimeout},
        {ProviderError::text_error("MISSING_API_KEY").coded(ErrorCode::MissingApiKey), ErrorCode::MissingApiKey},
        {ProviderError::message_error("WEBSOCKET_PROXY_TIMEOUT"), ErrorCode::None},
        {ProviderError::message_error("provider session already closed"), ErrorCode::None},
        {ProviderError::sample_rate_mismatch(48000, 16000), ErrorCode::None},
        // the code a producer raised it with is told whatever its words, also after an event carried it
        {ProviderError::network("write took too long").coded(ErrorCode::ProviderWriteTimeout), ErrorCode::ProviderWriteTimeout},
        {event_failure(error_event(ProviderError::network("x").coded(ErrorCode::WebsocketProxyTimeout))),
         ErrorCode::WebsocketProxyTimeout},
        {providers::session_already_closed(), ErrorCode::None},
    };
    for (const Case& c : cases) {
        const auto reported = session_error_report(c.error);
        // None of these rows is a stop, so each must give a report, even if its code is None. The
        // assertion also guards the dereference below and ends the test at the first row without a
        // report.
        ASSERT_TRUE(reported) << c.error.to_string();
        EXPECT_EQ(reported->code, c.code) << c.error.to_string();
    }
}

// The pair is read from the speaker's side: speaking translates from its first language to its
// second, listening the other way round. With en and pt, speaking targets pt and listening targets
// en.
TEST(LanguageCodes, GeminiGetsTheLongTargets) {
    const auto pair = *api::LanguageDirection::from_pair("en", "pt");
    // The long form is applied to whichever language is the target: pt becomes pt-BR when
    // speaking, zh becomes zh-Hans when listening, and en stays as it is.
    EXPECT_EQ(direction_language_codes(ProviderKind::Gemini, kSpeak, pair).target_language, "pt-BR");
    EXPECT_EQ(direction_language_codes(ProviderKind::Gemini, kListen, pair).target_language, "en");
    EXPECT_EQ(direction_language_codes(ProviderKind::Gemini, kListen, api::LanguageDirection::zh_en()).target_language,
              "zh-Hans");
    // The same pair and direction as the Gemini check above, so the plain "zh" shows that the long
    // form belongs to the provider and not to the language pair.
    const auto qwen = direction_language_codes(ProviderKind::Qwen, kListen, api::LanguageDirection::zh_en());
    EXPECT_EQ(qwen.target_language, "zh");
    EXPECT_EQ(qwen.source_language, "en");
    // Having Chinese and English as the two languages does not by itself turn the mixed mode on.
    EXPECT_FALSE(qwen.mixed_zh_en);
}

}  // namespace
}  // namespace vokari::engine
