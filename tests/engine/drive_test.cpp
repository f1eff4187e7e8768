#include "vokari/engine/drive.hpp"

#include <gtest/gtest.h>

#include "fakes.hpp"
#include "support.hpp"
#include "vokari/engine/direction_task.hpp"

namespace vokari::engine::drive {

namespace {

using namespace std::chrono_literals;
using E = providers::ProviderEvent;

struct DriveFixture : ::testing::Test {
    test::Runtime rt;
    std::shared_ptr<test::FakeProviderState> provider = std::make_shared<test::FakeProviderState>();
    StopSender stop{false};
    std::pair<Sender<CaptureInput>, Receiver<CaptureInput>> capture = make_channel<CaptureInput>(128);
    std::pair<UsageSink, Receiver<UsageRecord>> usage = make_channel<UsageRecord>(0);
    std::pair<providers::EventSender, providers::EventReceiver> placeholder = providers::make_event_channel(1);
    std::optional<JoinHandle<DriveResult>> task;
    DriveTimings timings{300ms, 300ms, 300ms};

    DriveInputs inputs(ProviderKind kind = ProviderKind::Doubao) {
        DriveInputs in;
        in.converter = InputConverter::for_provider(kind, kSpeak);
        in.capture = std::move(capture.second);
        in.placeholder_events = std::move(placeholder.second);
        in.stop = stop.subscribe();
        in.request.target_language = "en";
        in.provider = std::make_unique<test::FakeProvider>(provider);
        in.timings = timings;
        return in;
    }
    void start(DriveInputs in) { task = spawn(rt.strand, drive_session(std::move(in), "bill", usage.first)); }
    void start(ProviderKind kind = ProviderKind::Doubao) { start(inputs(kind)); }
    bool started() { return rt.run_until([&] { return provider->sender().has_value(); }); }
    void send(E event) {
        auto sender = provider->sender();
        ASSERT_TRUE(sender);
        ASSERT_EQ(sender->try_send(std::move(event)), providers::TrySend::Sent);
    }
    DriveResult finish() {
        auto joined = rt.run(task->join());
        EXPECT_EQ(joined.outcome, JoinOutcome::Finished);
        return std::move(*joined.value);
    }
    UsageRecord bill() {
        auto b = usage.second.try_receive();
        EXPECT_TRUE(b);
        return b ? *b : UsageRecord{};
    }
    // Stops and waits for the end, bounded far below a usage wait of 60 s.
    void stop_ends_without_usage_wait() {
        const auto stopped_at = Clock::now();
        stop.send(true);
        auto r = finish();
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->closed);
        EXPECT_LT(Clock::now() - stopped_at, 30s) << "no usage wait";
    }
    // Three 80 ms packets of a steady level at 16 kHz.
    static CaptureInput three_packets_of_capture() {
        CaptureInput block;
        block.audio.samples.assign(1280 * 3, 0.25f);
        block.audio.channels = 1;
        block.audio.rate = 16000;
        return block;
    }
    std::size_t closes() {
        std::lock_guard lock(provider->mutex);
        return provider->closes;
    }
};

TEST_F(DriveFixture, AStopBeforeTheStartNeverStartsTheProvider) {
    stop.send(true);
    start();
    auto r = finish();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->closed);
    EXPECT_EQ(provider->starts, 0);
    EXPECT_GE(closes(), 1u) << "closed once more when released";
    EXPECT_EQ(bill().error, "session_interrupted");
}

TEST_F(DriveFixture, AStopWhileConnectingAbandonsTheStart) {
    provider->start_result.reset();
    timings.usage_wait = 60s;  // far past the bound below, however slow the machine
    start();
    ASSERT_TRUE(rt.run_until([&] { return provider->starts == 1; }));
    stop_ends_without_usage_wait();
    EXPECT_EQ(bill().connected_ms, 0u);
}

TEST_F(DriveFixture, CapturedAudioBecomesPacketsAndSilenceKeepsTheInputAlive) {
    start();
    ASSERT_TRUE(started());
    ASSERT_EQ(capture.first.try_send(three_packets_of_capture()), TrySend::Sent);
    ASSERT_TRUE(rt.run_until([&] { return provider->packet_count() >= 3; }));
    // The capture side goes away: ticks keep sending silence.
    capture.first.reset();
    ASSERT_TRUE(rt.run_until([&] { return provider->packet_count() >= 5; }));
    {
        std::lock_guard lock(provider->mutex);
        EXPECT_EQ(provider->packets[0].sample_rate, 16000u);
        EXPECT_EQ(provider->packets[0].data->size(), 2560u);
        EXPECT_EQ(drive::i16_from_le_bytes(*provider->packets[0].data)[0], 8191);
        EXPECT_EQ(drive::i16_from_le_bytes(*provider->packets.back().data)[0], 0);
    }
    stop.send(true);
    EXPECT_TRUE(finish()->closed);
}

// Capture that cannot complete a packet waits in its queue; the session asks for exactly what
// the packet lacks and wakes when it is there.
TEST_F(DriveFixture, CaptureWaitsInItsQueueUntilItCompletesAPacket) {
    start();
    ASSERT_TRUE(started());
    auto twenty_ms = [] {
        CaptureInput block;
        block.audio.samples.assign(320, 0.25f);
        block.audio.channels = 1;
        block.audio.rate = 16000;
        return block;
    };
    ASSERT_EQ(capture.first.try_send(twenty_ms()), TrySend::Sent);
    ASSERT_TRUE(rt.run_until([&] { return capture.first.wake_shortfall() == 60ms; }));
    ASSERT_EQ(capture.first.try_send(twenty_ms()), TrySend::Sent);
    ASSERT_EQ(capture.first.try_send(twenty_ms()), TrySend::Sent);
    EXPECT_EQ(capture.first.wake_shortfall(), 20ms);
    ASSERT_EQ(capture.first.try_send(twenty_ms()), TrySend::Sent);
    ASSERT_TRUE(rt.run_until([&] {
        std::lock_guard lock(provider->mutex);
        return std::any_of(provider->packets.begin(), provider->packets.end(),
                           [](const PcmPacket& p) { return drive::i16_from_le_bytes(*p.data)[0] == 8191; });
    }));
    ASSERT_TRUE(rt.run_until([&] { return capture.first.wake_shortfall() == 80ms; }));
    stop.send(true);
    EXPECT_TRUE(finish()->closed);
}

TEST_F(DriveFixture, EventsReachTheirSinksAndAFinishedProviderEndsTheSession) {
    auto in = inputs(ProviderKind::OpenAI);
    auto [playback_tx, playback_rx] = make_channel<audio::TranslatedAudio>(64);
    auto [caption_tx, caption_rx] = make_channel<CaptionEvent>(64);
    in.playback = playback_tx;
    in.caption_target = caption_tx;
    start(std::move(in));
    ASSERT_TRUE(started());
    send(E::Audio{providers::make_pcm({0x01, 0x00, 0xff, 0x7f, 0x09}), 24000, 1});
    send(E::Transcript{"hello", true, providers::TranscriptStage::Final});
    send(E::Status{E::Status::Notice::GoingAway});
    send(E::Usage{test::total_usage(42), "u", true});
    send(E::Closed{});
    auto r = finish();
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->closed) << "the provider ended it";
    auto played = rt.run(playback_rx.receive());
    ASSERT_TRUE(played);
    EXPECT_EQ(played->rate, 24000u);
    EXPECT_EQ(played->samples, (std::vector<std::int16_t>{1, 32767}));
    auto caption = caption_rx.try_receive();
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text, "hello");
    EXPECT_TRUE(caption->is_output);
    const auto b = bill();
    EXPECT_TRUE(b.finalized);
    EXPECT_FALSE(b.error);
    EXPECT_EQ(b.tokens->total_tokens, 42.0);
}

// The audio worker's queue full: the session holds the speech that has no room and the events
// after it until the worker takes a block, then goes on in order; a stop ends such a wait. Events
// that come while the session sleeps are taken inside the provider's send (speech reaches the
// worker with no turn of the runtime), and the speech without room is kept for the session.
struct SpeechWithoutRoom : DriveFixture, ::testing::WithParamInterface<bool> {};

TEST_P(SpeechWithoutRoom, WaitsForTheAudioWorkerInOrder) {
    const bool asleep = GetParam();
    auto in = inputs(ProviderKind::OpenAI);
    auto [playback_tx, playback_rx] = make_channel<audio::TranslatedAudio>(1);
    auto [caption_tx, caption_rx] = make_channel<CaptionEvent>(64);
    in.playback = playback_tx;
    in.caption_target = caption_tx;
    start(std::move(in));
    ASSERT_TRUE(started());
    if (asleep) rt.poll();
    send(E::Audio{providers::make_pcm({0x01, 0x00}), 24000, 1});
    if (asleep) EXPECT_EQ(playback_rx.size(), 1u) << "taken inside the send";
    send(E::Audio{providers::make_pcm({0x02, 0x00}), 24000, 1});
    send(E::Transcript{"after", true, providers::TranscriptStage::Final});
    ASSERT_TRUE(rt.run_until([&] { return playback_rx.size() == 1; }));
    EXPECT_FALSE(caption_rx.try_receive()) << "the caption waits behind the speech";
    for (const std::int16_t expected : {1, 2}) {
        auto played = rt.run(playback_rx.receive());
        ASSERT_TRUE(played);
        EXPECT_EQ(played->samples, std::vector<std::int16_t>{expected});
    }
    auto caption = rt.run(caption_rx.receive());
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text, "after");

    send(E::Audio{providers::make_pcm({0x03, 0x00}), 24000, 1});
    send(E::Audio{providers::make_pcm({0x04, 0x00}), 24000, 1});
    ASSERT_TRUE(rt.run_until([&] { return playback_rx.size() == 1; }));
    stop.send(true);
    auto r = finish();
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_TRUE(r->closed) << "the stop ended the wait";
    auto held = playback_rx.try_receive();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->samples, std::vector<std::int16_t>{3});
    EXPECT_FALSE(playback_rx.try_receive()) << "the block without room went with the stop";
}

INSTANTIATE_TEST_SUITE_P(Session, SpeechWithoutRoom, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "asleep" : "busy"; });

TEST_F(DriveFixture, AnAudioWorkerThatIsGoneEndsTheSession) {
    auto in = inputs(ProviderKind::OpenAI);
    auto [playback_tx, playback_rx] = make_channel<audio::TranslatedAudio>(1);
    in.playback = playback_tx;
    playback_rx.reset();
    start(std::move(in));
    ASSERT_TRUE(started());
    send(E::Audio{providers::make_pcm({0x01, 0x00}), 24000, 1});
    auto r = finish();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "playback worker closed");
}

TEST_F(DriveFixture, TheEventChannelClosingIsAnErrorOnlyWithoutAStop) {
    start();
    ASSERT_TRUE(started());
    {
        std::lock_guard lock(provider->mutex);
        provider->events.reset();
    }
    auto r = finish();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "翻译服务连接已中断");
    EXPECT_TRUE(is_connection_failure(r.error()));
    EXPECT_EQ(bill().error, "翻译服务连接已中断");
}

// `packets` 80 ms packets of capture at 16 kHz at a steady level.
CaptureInput capture_at(float level, std::size_t packets) {
    CaptureInput block;
    block.audio.samples.assign(1280 * packets, level);
    block.audio.channels = 1;
    block.audio.rate = 16000;
    return block;
}

TEST_F(DriveFixture, AServiceThatAnswersNoSpeechEndsTheSessionWithAWord) {
    timings.unanswered_limit = 200ms;
    timings.unanswered_speech = 1s;
    auto in = inputs();
    auto [caption_tx, caption_rx] = make_channel<CaptionEvent>(64);
    in.caption_target = caption_tx;
    start(std::move(in));
    ASSERT_TRUE(started());

    // Too little speech, then quiet: not the service's silence, however long it lasts.
    ASSERT_EQ(capture.first.try_send(capture_at(0.25f, 6)), TrySend::Sent);
    ASSERT_EQ(capture.first.try_send(capture_at(0.001f, 25)), TrySend::Sent);
    // Five further ticks of silence: well past the limit.
    ASSERT_TRUE(rt.run_until([&] { return provider->packet_count() >= 31 + 5; }));
    EXPECT_FALSE(task->is_finished());

    // An answer starts the count afresh; then two seconds of speech go unanswered.
    send(E::Transcript{"hello", false, providers::TranscriptStage::Final});
    ASSERT_TRUE(rt.run(caption_rx.receive()));
    ASSERT_EQ(capture.first.try_send(capture_at(-0.25f, 25)), TrySend::Sent);
    auto r = finish();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), kNoResponse);
    EXPECT_TRUE(is_connection_failure(r.error())) << "the other direction may go on";
    EXPECT_GE(closes(), 1u);
    EXPECT_EQ(bill().error, std::string(kNoResponse));
}

// The service's time to answer runs from the speech it owes an answer to: sounds that a quiet as
// long as the limit followed (a cough, a click) never add up to speech, however many a long
// session holds, and never shorten the wait for the sentence after them.
TEST_F(DriveFixture, TheWaitForAnAnswerStartsWithTheSpeechNotWithAnEarlierSound) {
    timings.unanswered_limit = 400ms;
    timings.unanswered_speech = 1s;
    start();
    ASSERT_TRUE(started());
    // Twice the limit has passed and the loop has sent two ticks since: it has looked again.
    auto quiet_past_the_limit = [&](Clock::time_point since) {
        std::size_t packets_then = provider->packet_count();
        return rt.run_until([&] {
            if (Clock::now() < since + 2 * timings.unanswered_limit) {
                packets_then = provider->packet_count();
                return false;
            }
            return provider->packet_count() >= packets_then + 2 || task->is_finished();
        });
    };
    for (int sound = 1; sound <= 3; ++sound) {
        ASSERT_EQ(capture.first.try_send(capture_at(0.25f, 5)), TrySend::Sent);
        ASSERT_TRUE(quiet_past_the_limit(Clock::now()));
        ASSERT_FALSE(task->is_finished()) << "sounds of 0.4 s, each followed by a quiet, ended the session at " << sound;
    }

    const auto spoke = Clock::now();
    ASSERT_EQ(capture.first.try_send(capture_at(0.25f, 13)), TrySend::Sent);
    auto r = finish();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), kNoResponse);
    EXPECT_GE(Clock::now() - spoke, timings.unanswered_limit) << "the sentence was not given the limit to be answered";
}

TEST_F(DriveFixture, UsageIsAwaitedAfterAStopUntilItsDeadline) {
    start();
    ASSERT_TRUE(started());
    auto kept = *provider->sender();  // the reader keeps delivering after the close
    stop.send(true);
    ASSERT_TRUE(rt.run_until([&] { return closes() >= 1; }));
    ASSERT_EQ(kept.try_send(E::Usage{test::total_usage(7), "a", true}), providers::TrySend::Sent);
    auto r = finish();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->closed);
    const auto b = bill();
    EXPECT_EQ(b.tokens->total_tokens, 7.0);
    EXPECT_EQ(b.error, "usage_confirmation_timeout");
    EXPECT_EQ(b.usage_note, archive::UsageNote::ConfirmationTimeout);
}

// Gemini and OpenAI never report usage: a stop ends at once, and the bill is final without an error.
struct NoUsageReports : DriveFixture, ::testing::WithParamInterface<ProviderKind> {};

TEST_P(NoUsageReports, AStopEndsWithoutWaitingForUsage) {
    timings.usage_wait = 60s;  // far past the bound below, however slow the machine
    start(GetParam());
    ASSERT_TRUE(started());
    auto kept = *provider->sender();  // the reader is still open, as after a real close
    stop_ends_without_usage_wait();
    const auto b = bill();
    EXPECT_TRUE(b.finalized);
    EXPECT_FALSE(b.error) << b.error.value_or("");
}

INSTANTIATE_TEST_SUITE_P(Services, NoUsageReports, ::testing::Values(ProviderKind::Gemini, ProviderKind::OpenAI));

TEST_F(DriveFixture, UsageWaitEndsWhenTheStreamCloses) {
    start();
    ASSERT_TRUE(started());
    stop.send(true);
    ASSERT_TRUE(finish());
    const auto b = bill();
    EXPECT_EQ(b.error, "usage_stream_closed");
    EXPECT_EQ(b.usage_note, archive::UsageNote::StreamClosed);
}

TEST(DriveEventAction, GeminiRenewsOnceOtherProvidersNever) {
    struct Case {
        const char* name;
        ProviderKind kind;
        std::vector<E> events;
        std::vector<EventAction> actions;
    };
    const E error{E::Error{"boom"}};
    const E finished{E::Closed{}};
    const E goaway{E::Status{E::Status::Notice::GoingAway}};
    const Case cases[] = {
        {"gemini error then error", ProviderKind::Gemini, {error, error}, {EventAction::Reconnect, EventAction::Fail}},
        {"gemini goAway then finished", ProviderKind::Gemini, {goaway, finished},
         {EventAction::Continue, EventAction::Reconnect}},
        {"gemini finished without goAway", ProviderKind::Gemini, {finished}, {EventAction::End}},
        {"gemini finished after its renewal", ProviderKind::Gemini, {error, finished},
         {EventAction::Reconnect, EventAction::Fail}},
        {"qwen goAway changes nothing", ProviderKind::Qwen, {goaway, finished}, {EventAction::Continue, EventAction::End}},
        {"openai error", ProviderKind::OpenAI, {error}, {EventAction::Fail}},
    };
    for (const auto& c : cases) {
        auto conv = InputConverter::for_provider(c.kind, kSpeak);
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            EXPECT_EQ(event_action(conv, c.events[i]).action, c.actions[i]) << c.name << " #" << i;
        }
    }
    auto conv = InputConverter::for_provider(ProviderKind::Gemini, kSpeak);
    conv.reconnect_used = true;
    EXPECT_EQ(event_action(conv, finished).text, "gemini reconnect ended");
    conv.closed = true;
    EXPECT_EQ(event_action(conv, error).action, EventAction::End) << "after a requested stop";
}

TEST_F(DriveFixture, GeminiReconnectsOnItsFirstErrorAndFailsOnItsSecond) {
    start(ProviderKind::Gemini);
    ASSERT_TRUE(started());
    send(E::Error{"first"});
    ASSERT_TRUE(rt.run_until([&] { return provider->reconnects == 1 && provider->sender().has_value(); }));
    send(E::Error{"second"});
    auto r = finish();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "second");
}

TEST_F(DriveFixture, AReconnectThatHangsTimesOut) {
    provider->reconnect_result.reset();
    start(ProviderKind::Gemini);
    ASSERT_TRUE(started());
    {
        std::lock_guard lock(provider->mutex);
        provider->start_result.reset();  // the renewed start never completes
    }
    send(E::Error{"first"});
    auto r = finish();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().form, ProviderError::Form::Timeout);
    EXPECT_EQ(r.error().to_string(), "provider reconnect timed out");
}

TEST_F(DriveFixture, ARefusedSendPrefersTheQueuedCauseOfAClosedSession) {
    start();
    ASSERT_TRUE(started());
    {
        std::lock_guard lock(provider->mutex);
        provider->send_error = providers::session_already_closed();
    }
    send(E::Error{"provider write failed", true, {}});
    auto r = finish();
    ASSERT_FALSE(r);
    EXPECT_TRUE(is_connection_failure(r.error()));
    EXPECT_EQ(r.error().to_string(), "provider write failed");
}

// A failure the provider's session reported as an event ends the drive with the code it was
// raised with, so that the reports and the window are told by the code, not by its words: a
// relay's known close reason reaches the window led by its code. The bill keeps the coded text
// and, beside it, the code and the words after it, which the history reads.
TEST_F(DriveFixture, AReportedFailureKeepsItsCode) {
    struct Case {
        E::Error event;
        const char* coded_text;
        bool broken_link;
        const char* stored;  // the bill's text, secrets redacted
        const char* words;
    };
    const Case cases[] = {
        {{"provider write timed out", true, {}, vokari::ErrorCode::ProviderWriteTimeout},
         "provider write timed out", true, "provider write timed out", "provider write timed out"},
        {{"翻译节点已停止服务，请重新开始翻译", false, {}, vokari::ErrorCode::NodeStopped},
         "NODE_STOPPED: 翻译节点已停止服务，请重新开始翻译", false, "NODE_STOPPED: 翻译节点已停止服务，请重新开始翻译",
         "翻译节点已停止服务，请重新开始翻译"},
        {{"HTTP error: 400", false, "bad url ?key=abc", vokari::ErrorCode::ProviderRefused},
         "PROVIDER_REFUSED: bad url ?key=abc", false, "PROVIDER_REFUSED: bad url ?key=<redacted>", "bad url ?key=<redacted>"},
    };
    for (const auto& c : cases) {
        provider = std::make_shared<test::FakeProviderState>();
        capture = make_channel<CaptureInput>(128);
        placeholder = providers::make_event_channel(1);
        start();
        ASSERT_TRUE(started());
        send(c.event);
        auto r = finish();
        ASSERT_FALSE(r) << c.coded_text;
        EXPECT_EQ(r.error().code, c.event.code) << c.coded_text;
        EXPECT_EQ(r.error().coded_text(), c.coded_text);
        EXPECT_EQ(is_connection_failure(r.error()), c.broken_link) << c.coded_text;
        const auto b = bill();
        EXPECT_EQ(b.error, c.stored);
        EXPECT_EQ(b.error_code, c.event.code) << c.coded_text;
        EXPECT_EQ(b.error_detail, c.words) << c.coded_text;
    }
}

// A transport whose queue lets its reader catch up (a managed meeting's input) is waited on: a
// moment without room is not a failure, and a stop still ends the wait.
TEST_F(DriveFixture, ASendThatMayWaitWaitsForRoomAndYieldsToAStop) {
    provider->send_may_wait = true;
    provider->room->store(false);
    start();
    ASSERT_TRUE(started());
    ASSERT_EQ(capture.first.try_send(three_packets_of_capture()), TrySend::Sent);
    ASSERT_TRUE(rt.run_until([&] { return provider->waiting_sends.load() == 1; })) << "the send waits for room";
    provider->room->store(true);
    ASSERT_TRUE(rt.run_until([&] { return provider->packet_count() >= 3; }));

    provider->room->store(false);
    ASSERT_TRUE(rt.run_until([&] { return provider->waiting_sends.load() == 1; })) << "a silence packet waits too";
    stop.send(true);
    auto r = finish();
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_TRUE(r->closed);
    EXPECT_EQ(provider->waiting_sends.load(), 0) << "the waiting send was abandoned";
}

TEST_F(DriveFixture, AVenueStopAbandonsTheOutputWhereverItStands) {
    provider->start_result.reset();
    StopSender venue(false);
    auto in = inputs();
    auto output = spawn(rt.strand, poll_venue_output(venue.subscribe(), std::move(in)));
    ASSERT_TRUE(rt.run_until([&] { return provider->starts == 1; }));
    venue.send(true);
    auto joined = rt.run(output.join());
    ASSERT_TRUE(joined.value);
    EXPECT_FALSE(joined.value->has_value());
    EXPECT_EQ(usage.second.size(), 0u) << "a venue output keeps no bill";
}

}  // namespace
}  // namespace vokari::engine::drive
