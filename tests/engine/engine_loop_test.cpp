#include "vokari/engine/engine_loop.hpp"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "fakes.hpp"
#include "support.hpp"
#include "vokari/archive/caption_writer.hpp"
#include "vokari/core/log.hpp"
#include "vokari/engine/session_builder.hpp"

namespace vokari::engine {
namespace {

using namespace std::chrono_literals;
using E = providers::ProviderEvent;

class RecordingUi final : public EngineUi {
public:
    void refresh(RefreshUpdate) override {}
    void usage_saved(archive::SharedHistory) override { ++usage_saved_count; }
    void session_listed(archive::SharedHistory) override { ++session_listed_count; }
    void direction_live(Direction d, GenerationStamp) override { live.push_back(d); }
    void captions(CaptionsUpdate u) override { caption_updates.push_back(std::move(u)); }
    void microphone_level(MicLevelUpdate u) override { levels.push_back(u.text); }
    void partial_failure(FailureUpdate u) override { partial.push_back(std::move(u)); }
    void total_failure(FailureUpdate u, archive::SharedHistory) override { total.push_back(std::move(u)); }
    void access_check_failure(Direction, GenerationStamp, std::string text) override { access.push_back(text); }

    int usage_saved_count = 0;
    // Told from the caption writer's thread when one runs.
    std::atomic<int> session_listed_count{0};
    std::vector<Direction> live;
    std::vector<CaptionsUpdate> caption_updates;
    std::vector<std::string> levels;
    std::vector<FailureUpdate> partial;
    std::vector<FailureUpdate> total;
    std::vector<std::string> access;
};

// The engine loop with fake providers, driven through the session commands as the window does.
struct EngineRig : ::testing::Test {
    test::Runtime rt;
    SessionAssembly session{SessionOptions{
        .queues = {audio::PlaybackQueue::create(48000, 100, 50), audio::PlaybackQueue::create(48000, 100, 50)},
        .speak_monitor = false}};
    std::array<audio::GenerationCell, 2>& counters = session.counters;
    SessionCommands& commands = session.commands;
    std::shared_ptr<RecordingUi> ui = std::make_shared<RecordingUi>();
    std::shared_ptr<CaptureSender> capture_sender = session.capture_sender;
    std::shared_ptr<LocalAccount> account = std::make_shared<LocalAccount>();
    archive::SharedHistory history;
    std::filesystem::path folder;
    struct Built {
        ProviderKind kind;
        std::shared_ptr<test::FakeProviderState> state;
    };
    std::vector<Built> built;
    std::function<void(test::FakeProviderState&)> prepare = [](test::FakeProviderState&) {};
    std::optional<JoinHandle<Unit>> loop;
    EngineTimings timings;
    audio::RunningFlag running = std::make_shared<std::atomic<bool>>(true);

    EngineRig() {
        timings.retirement = 2s;
        timings.wind_down = 2s;
        timings.usage_deadline = 3s;
        timings.drive = drive::DriveTimings{200ms, 200ms, 200ms};
    }
    ~EngineRig() override {
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }

    // A history the engine keeps; no start is archived in it until use_history names its session.
    void open_history() {
        folder = std::filesystem::temp_directory_path() / ("vokari-engine-loop-" + std::to_string(std::random_device{}()));
        history = archive::make_shared_history(*archive::ArchiveHistory::load(folder));
    }
    void use_history() {
        open_history();
        auto guard = archive::lock_history(*history);
        ASSERT_TRUE(archive::begin_meeting_session(*guard, "doubao", "zh-en", "zh", "en"));
        commands.set_archive_context(guard->open_session_id);
    }

    void start_loop() {
        auto& in = session.inputs();
        in.account = account;
        in.ui = ui;
        in.history = history;
        in.timings = timings;
        in.provider_factory = [this](ProviderKind kind, const providers::ProviderKeys&,
                                     const providers::ProviderSessionConfig&)
            -> providers::ProviderResult<std::unique_ptr<providers::TranslationProvider>> {
            auto state = std::make_shared<test::FakeProviderState>();
            prepare(*state);
            built.push_back({kind, state});
            return std::unique_ptr<providers::TranslationProvider>(std::make_unique<test::FakeProvider>(state));
        };
        loop = spawn(rt.strand, engine_loop(session.take_inputs()));
    }
    void stop_loop() {
        session.shutdown.reset();
        ASSERT_TRUE(rt.run_until([&] { return loop->is_finished(); }, 20s));
    }
    std::uint64_t start(Direction d, ProviderKind kind) {
        auto g = commands.start(StartRequest{api::LanguageDirection::zh_en(), d, kind}, counters[index(d)]->load());
        EXPECT_TRUE(g);
        return g.value_or(0);
    }
    bool started(std::size_t index) {
        return rt.run_until([&] { return built.size() > index && built[index].state->sender().has_value(); });
    }
    audio::CaptureBlock mic_block(float value, Clock::time_point at) {
        audio::CaptureBlock b;
        b.samples.assign(1280, value);
        b.channels = 1;
        b.rate = 16000;
        b.captured_at = at;
        b.gate.running = running;
        return b;
    }
    void feed_mic(audio::CaptureBlock block) {
        ASSERT_TRUE(rt.run_until([&] { return session.microphone.try_send(block) == TrySend::Sent; }));
    }
    std::vector<std::int16_t> first_samples(test::FakeProviderState& state) {
        std::lock_guard lock(state.mutex);
        std::vector<std::int16_t> out;
        for (const auto& p : state.packets) out.push_back(drive::i16_from_le_bytes(*p.data)[0]);
        return out;
    }
};

TEST_F(EngineRig, ForwardsOnlyMicrophoneAudioCapturedSinceTheSpeakStart) {
    start_loop();
    const auto before = Clock::now() - 1s;
    start(kSpeak, ProviderKind::Doubao);
    ASSERT_TRUE(started(0));
    feed_mic(mic_block(0.5f, before));
    feed_mic(mic_block(0.25f, Clock::now()));
    ASSERT_TRUE(rt.run_until([&] {
        auto s = first_samples(*built[0].state);
        return std::find(s.begin(), s.end(), 8191) != s.end();
    }));
    auto s = first_samples(*built[0].state);
    EXPECT_EQ(std::find(s.begin(), s.end(), 16383), s.end()) << "audio from before the start is never sent";
    ASSERT_TRUE(rt.run_until([&] { return !ui->live.empty(); }));
    EXPECT_EQ(ui->live[0], kSpeak);
    stop_loop();
}

// Both services stop answering while both sides go on speaking: the direction found silent first
// leaves the other running, and the other is named too once it is found silent, ending the
// session, each with its own direction.
TEST_F(EngineRig, BothDirectionsThatStopAnsweringAreEachNamed) {
    timings.drive.unanswered_limit = 300ms;
    timings.drive.unanswered_speech = 200ms;
    start_loop();
    start(kSpeak, ProviderKind::Qwen);
    ASSERT_TRUE(started(0));
    const std::uint64_t listen_generation = start(kListen, ProviderKind::Qwen);
    ASSERT_TRUE(started(1));
    const auto both_named = [&] { return !ui->total.empty(); };
    for (int round = 0; round < 400 && !both_named(); ++round) {
        (void)session.microphone.try_send(mic_block(0.25f, Clock::now()));
        CaptureInput heard;
        heard.audio = mic_block(0.25f, Clock::now());
        heard.direction = kListen;
        (void)capture_sender->try_send(std::move(heard), Clock::now(), counters[1], listen_generation);
        (void)rt.run_until(both_named, 50ms);
    }
    ASSERT_EQ(ui->total.size(), 1u);
    ASSERT_EQ(ui->partial.size(), 1u) << "ended at once by " << error_code_name(ui->total[0].code) << ": "
                                      << ui->total[0].detail;
    EXPECT_EQ(ui->partial[0].code, ErrorCode::ProviderNoResponse);
    EXPECT_EQ(ui->total[0].code, ErrorCode::ProviderNoResponse);
    EXPECT_NE(ui->partial[0].direction, ui->total[0].direction) << "one direction was named twice, the other never";
    // The end names the first one's failure too: its own word may never reach the window.
    ASSERT_TRUE(ui->total[0].other_failure);
    EXPECT_EQ(ui->total[0].other_failure->code, ErrorCode::ProviderNoResponse);
    stop_loop();
}

TEST_F(EngineRig, AStaleStartStartsNothing) {
    commands.start(StartRequest{api::LanguageDirection::zh_en(), kSpeak, ProviderKind::Doubao}, 0);
    counters[0]->fetch_add(1);  // the window moved on before the engine read the command
    start_loop();
    start(kListen, ProviderKind::Qwen);
    ASSERT_TRUE(started(0));
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0].kind, ProviderKind::Qwen);
    stop_loop();
}

TEST_F(EngineRig, ASecondStartReplacesTheFirstSession) {
    start_loop();
    start(kSpeak, ProviderKind::Doubao);
    ASSERT_TRUE(started(0));
    start(kSpeak, ProviderKind::Doubao);
    ASSERT_TRUE(started(1));
    ASSERT_TRUE(rt.run_until([&] {
        std::lock_guard lock(built[0].state->mutex);
        return built[0].state->closes > 0;
    }));
    // Only the newest session gets microphone audio.
    feed_mic(mic_block(0.25f, Clock::now()));
    ASSERT_TRUE(rt.run_until([&] {
        auto s = first_samples(*built[1].state);
        return std::find(s.begin(), s.end(), 8191) != s.end();
    }));
    auto old = first_samples(*built[0].state);
    EXPECT_EQ(std::find(old.begin(), old.end(), 8191), old.end());
    stop_loop();
}

TEST_F(EngineRig, ABrokenListenConnectionLeavesSpeakRunning) {
    start_loop();
    start(kSpeak, ProviderKind::Doubao);
    ASSERT_TRUE(started(0));
    start(kListen, ProviderKind::Qwen);
    ASSERT_TRUE(started(1));
    {
        std::lock_guard lock(built[1].state->mutex);
        built[1].state->events.reset();  // the listen service drops the connection
    }
    ASSERT_TRUE(rt.run_until([&] { return !ui->partial.empty(); }));
    EXPECT_EQ(ui->partial[0].direction, kListen);
    EXPECT_EQ(ui->partial[0].detail, "翻译服务连接已中断");
    EXPECT_EQ(counters[0]->load(), 1u);
    EXPECT_EQ(counters[1]->load(), 2u);
    EXPECT_TRUE(ui->total.empty());
    {
        std::lock_guard lock(built[0].state->mutex);
        EXPECT_EQ(built[0].state->closes, 0) << "speak keeps running";
    }
    EXPECT_EQ(capture_sender->try_send(CaptureInput{}, std::nullopt, nullptr, 0), CaptureSend::Closed);
    stop_loop();
}

// A write that fails closes the provider's session; the drive's next send then only sees the
// session closed. Whether or not the writer's own cause was queued first, it is the broken link
// it is, and the other direction keeps running.
struct FailedWriteCase {
    const char* name;
    std::optional<std::string> queued_cause;
    std::string detail;
};

struct FailedWrite : EngineRig, ::testing::WithParamInterface<FailedWriteCase> {};

TEST_P(FailedWrite, LeavesTheOtherDirectionRunning) {
    const auto& c = GetParam();
    start_loop();
    start(kSpeak, ProviderKind::Qwen);
    ASSERT_TRUE(started(0));
    const std::uint64_t listen_generation = start(kListen, ProviderKind::Qwen);
    ASSERT_TRUE(started(1));
    {
        std::lock_guard lock(built[1].state->mutex);
        // As the provider's session and writer make them: marked as the broken link they are.
        built[1].state->send_error = providers::session_already_closed();
        if (c.queued_cause) {
            (void)built[1].state->events->try_send(E::Error{*c.queued_cause, true, {}});
        }
    }
    // The listen side's next packet (its keep-alive silence) meets the closed session.
    ASSERT_TRUE(rt.run_until([&] { return !ui->partial.empty() || !ui->total.empty(); }));
    ASSERT_TRUE(ui->total.empty()) << error_code_name(ui->total[0].code) << " " << ui->total[0].detail;
    EXPECT_EQ(ui->partial[0].direction, kListen);
    EXPECT_EQ(ui->partial[0].detail, c.detail);
    EXPECT_EQ(counters[1]->load(), listen_generation + 1);
    EXPECT_EQ(counters[0]->load(), 1u);
    {
        std::lock_guard lock(built[0].state->mutex);
        EXPECT_EQ(built[0].state->closes, 0) << "speak keeps running";
    }
    stop_loop();
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FailedWrite,
    ::testing::Values(FailedWriteCase{"ClosedSessionAlone", std::nullopt, "provider session already closed"},
                      FailedWriteCase{"WritersCauseQueued", std::string("provider write timed out"),
                                      "provider write timed out"}),
    [](const ::testing::TestParamInfo<FailedWriteCase>& info) { return std::string(info.param.name); });

// A direction the meeting gave up is marked unavailable by the code its failure event carries;
// words that only end like that code, raised without it, are a plain broken link.
struct GivenUpCase {
    const char* name;
    const char* error;
    bool unavailable;
    ErrorCode code;
    const char* detail;
};

struct GivenUpDirection : EngineRig, ::testing::WithParamInterface<GivenUpCase> {};

TEST_P(GivenUpDirection, IsMarkedByItsCode) {
    const auto& c = GetParam();
    start_loop();
    start(kSpeak, ProviderKind::Qwen);
    ASSERT_TRUE(started(0));
    start(kListen, ProviderKind::Qwen);
    ASSERT_TRUE(started(1));
    {
        std::lock_guard lock(built[1].state->mutex);
        // The meeting's events carry their words as coded with the code beside them.
        (void)built[1].state->events->try_send(E::Error{c.error, true, {}, c.code, false, c.code != ErrorCode::None});
    }
    ASSERT_TRUE(rt.run_until([&] { return !ui->partial.empty() || !ui->total.empty(); }));
    ASSERT_TRUE(ui->total.empty()) << error_code_name(ui->total[0].code) << " " << ui->total[0].detail;
    EXPECT_EQ(ui->partial[0].direction, kListen);
    EXPECT_EQ(ui->partial[0].rtc_unavailable, c.unavailable);
    // The window takes the code with the failure, and the words after it.
    EXPECT_EQ(ui->partial[0].code, c.code);
    EXPECT_EQ(ui->partial[0].detail, c.detail);
    stop_loop();
}

INSTANTIATE_TEST_SUITE_P(
    Codes, GivenUpDirection,
    ::testing::Values(GivenUpCase{"TheCode", "RTC_LISTEN_UNAVAILABLE", true, ErrorCode::RtcListenUnavailable,
                                  "RTC_LISTEN_UNAVAILABLE"},
                      GivenUpCase{"TheCodeWithWords", "RTC_LISTEN_UNAVAILABLE: 余额不足", true,
                                  ErrorCode::RtcListenUnavailable, "余额不足"},
                      GivenUpCase{"WordsEndingLikeIt", "relay closed after RTC_LISTEN_UNAVAILABLE", false,
                                  ErrorCode::None, "relay closed after RTC_LISTEN_UNAVAILABLE"}),
    [](const ::testing::TestParamInfo<GivenUpCase>& info) { return std::string(info.param.name); });

TEST_F(EngineRig, AFailureThatIsNotABrokenLinkStopsBothDirections) {
    use_history();
    start_loop();
    start(kListen, ProviderKind::Qwen);
    ASSERT_TRUE(started(0));
    prepare = [](test::FakeProviderState& s) { s.start_result = Err(ProviderError::missing_api_key(ProviderKind::Doubao)); };
    start(kSpeak, ProviderKind::Doubao);
    ASSERT_TRUE(rt.run_until([&] { return !ui->total.empty(); }));
    EXPECT_EQ(ui->total[0].code, ErrorCode::MissingApiKey);
    EXPECT_EQ(ui->total[0].detail, "missing api key for DoubaoAst");
    EXPECT_EQ(ui->total[0].direction, kSpeak);
    EXPECT_EQ(ui->total[0].code, ErrorCode::MissingApiKey);
    EXPECT_EQ(ui->total[0].detail, "missing api key for DoubaoAst");
    EXPECT_EQ(counters[0]->load(), 2u);
    EXPECT_EQ(counters[1]->load(), 2u);
    EXPECT_FALSE(archive::lock_history(*history)->open_session_id) << "the archive session is closed";
    ASSERT_TRUE(rt.run_until([&] {
        std::lock_guard lock(built[0].state->mutex);
        return built[0].state->closes > 0;
    }));
    stop_loop();
}

// Both directions' starts are refused (a key the service turns down), answered in either order:
// the session ends once, naming every direction refused; a start that goes live instead is not
// named, and ends with the session.
struct RefusedStartCase {
    const char* name;
    Direction first;
    bool second_refused;
};

struct RefusedStart : EngineRig, ::testing::WithParamInterface<RefusedStartCase> {};

TEST_P(RefusedStart, NamesEveryDirectionRefused) {
    const auto& c = GetParam();
    const auto refused = [] {
        return ProviderResult<SessionAudioFormat>(
            Err(ProviderError::message_error("HTTP error: 401 Unauthorized").refused(ErrorCode::ProviderKeyRejected)));
    };
    // Every start waits until the test lets it answer.
    prepare = [](test::FakeProviderState& s) { s.start_result.reset(); };
    start_loop();
    std::array<std::uint64_t, 2> generations{};
    generations[index(kSpeak)] = start(kSpeak, ProviderKind::Doubao);
    ASSERT_TRUE(rt.run_until([&] { return built.size() == 1; }));
    generations[index(kListen)] = start(kListen, ProviderKind::Doubao);
    ASSERT_TRUE(rt.run_until([&] {
        if (built.size() < 2) return false;
        for (const auto& b : built) {
            std::lock_guard lock(b.state->mutex);
            if (b.state->starts == 0) return false;
        }
        return true;
    }));
    auto& first = *built[index(c.first)].state;
    auto& second = *built[index(api::opposite(c.first))].state;
    {
        std::lock_guard lock(first.mutex);
        first.released_result = refused();
    }
    first.release_start->store(true);
    // Taken by the engine: its generation moves on.
    ASSERT_TRUE(rt.run_until([&] { return counters[index(c.first)]->load() > generations[index(c.first)]; }));
    // The first refusal alone ends nothing while the other start has no answer.
    EXPECT_TRUE(ui->total.empty()) << "ended before the other start answered";
    if (c.second_refused) {
        std::lock_guard lock(second.mutex);
        second.released_result = refused();
    }
    second.release_start->store(true);
    ASSERT_TRUE(rt.run_until([&] { return !ui->total.empty(); }));
    ASSERT_EQ(ui->total.size(), 1u);
    EXPECT_TRUE(ui->partial.empty());
    const FailureUpdate& end = ui->total[0];
    EXPECT_EQ(end.code, ErrorCode::ProviderKeyRejected);
    if (c.second_refused) {
        EXPECT_EQ(end.direction, api::opposite(c.first));
        ASSERT_TRUE(end.other_failure) << "the first refusal is not named";
        EXPECT_EQ(end.other_failure->code, ErrorCode::ProviderKeyRejected);
    } else {
        EXPECT_EQ(end.direction, c.first);
        EXPECT_FALSE(end.other_failure);
        // The start that went live is closed with the session.
        ASSERT_TRUE(rt.run_until([&] {
            std::lock_guard lock(second.mutex);
            return second.closes > 0;
        }));
    }
    stop_loop();
}

INSTANTIATE_TEST_SUITE_P(
    Orders, RefusedStart,
    ::testing::Values(RefusedStartCase{"SpeakAnswersFirstBothRefused", kSpeak, true},
                      RefusedStartCase{"ListenAnswersFirstBothRefused", kListen, true},
                      RefusedStartCase{"SpeakRefusedListenGoesLive", kSpeak, false},
                      RefusedStartCase{"ListenRefusedSpeakGoesLive", kListen, false}),
    [](const ::testing::TestParamInfo<RefusedStartCase>& info) { return std::string(info.param.name); });

// The window's stop may reach the engine one direction at a time, and the end of the first may
// break the second's link (a meeting the two share closes under it) before the second's stop
// comes. That failure is taken under the generation it happened in, and the window's stop, made
// while the engine is still on it (here: the window holds the session's record, as its stop
// does), outdates what the engine then tells it: a stop never shows as a failure.
TEST_F(EngineRig, AFailureTheWindowsStopOvertakesIsOutdatedByTheStop) {
    open_history();
    start_loop();
    start(kSpeak, ProviderKind::Doubao);
    ASSERT_TRUE(started(0));
    const std::uint64_t listen_generation = start(kListen, ProviderKind::Doubao);
    ASSERT_TRUE(started(1));
    (void)commands.stop(kSpeak);
    ASSERT_TRUE(rt.run_until([&] {
        std::lock_guard lock(built[0].state->mutex);
        return built[0].state->closes > 0;
    }));

    std::atomic<bool> holding{false};
    std::atomic<bool> done{false};
    std::thread window([&] {
        auto record = archive::lock_history(*history);
        holding = true;
        // The engine has taken listen's failure; the window's stop of listen comes now.
        while (counters[1]->load() == listen_generation && !done) std::this_thread::yield();
        (void)commands.stop(kListen);
    });
    while (!holding) std::this_thread::yield();
    {
        std::lock_guard lock(built[1].state->mutex);
        built[1].state->send_error = ProviderError::text_error("RTC_INPUT_CLOSED");
    }
    const bool told = rt.run_until([&] { return !ui->total.empty() || !ui->partial.empty(); });
    done = true;
    window.join();
    ASSERT_TRUE(told);
    ASSERT_EQ(ui->total.size(), 1u);
    EXPECT_EQ(ui->total[0].direction, kListen);
    EXPECT_EQ(ui->total[0].stamps[1].value, listen_generation + 1) << "stamped with the generation the failure took";
    EXPECT_FALSE(ui->total[0].stamps[0].current() && ui->total[0].stamps[1].current())
        << "the window would show the failure after its own stop";
    stop_loop();
}

TEST_F(EngineRig, ShutdownWaitsForAReplacedSessionStillWindingDown) {
    timings.drive.usage_wait = 1s;
    prepare = [](test::FakeProviderState& s) { s.keep_events_on_close = true; };
    start_loop();
    start(kSpeak, ProviderKind::Doubao);
    ASSERT_TRUE(started(0));
    (void)commands.stop(kSpeak);
    // Stopped: the session now waits for its final usage, and the program closes at once.
    ASSERT_TRUE(rt.run_until([&] {
        std::lock_guard lock(built[0].state->mutex);
        return built[0].state->closes >= 1;
    }));
    stop_loop();
    std::lock_guard lock(built[0].state->mutex);
    EXPECT_GE(built[0].state->closes, 2) << "the session was released before the loop ended";
}

TEST_F(EngineRig, CaptionsReachTheWindowAndTheArchiveAndUsageIsSettled) {
    use_history();
    auto writer = archive::CaptionWriter::start(history);
    ASSERT_TRUE(writer);
    start_loop();
    start(kSpeak, ProviderKind::Doubao);
    ASSERT_TRUE(started(0));
    auto sender = *built[0].state->sender();
    ASSERT_EQ(sender.try_send(E::Transcript{"你好", false, providers::TranscriptStage::Final}), providers::TrySend::Sent);
    ASSERT_EQ(sender.try_send(E::Transcript{"Hello", true, providers::TranscriptStage::Final}), providers::TrySend::Sent);
    ASSERT_EQ(sender.try_send(E::Usage{test::total_usage(11), "u", true}), providers::TrySend::Sent);
    ASSERT_TRUE(rt.run_until([&] { return ui->caption_updates.size() >= 2; }));
    writer->wait_idle();
    // The first archived caption puts the open session into the lists, once.
    EXPECT_EQ(ui->session_listed_count.load(), 1);
    const auto& last = ui->caption_updates.back();
    std::vector<chat::ChatRow> rows;
    for (const auto& update : ui->caption_updates) chat::apply_changes(rows, update.changes);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].original, "你好");
    EXPECT_EQ(rows[0].translation, "Hello");
    ASSERT_EQ(last.changes.rows.size(), 1u) << "the translation changes the one row";
    EXPECT_FALSE(last.changes.rows[0].added);
    EXPECT_EQ(last.preview, "你好");
    EXPECT_TRUE(last.stamp.current());
    {
        auto guard = archive::lock_history(*history);
        ASSERT_EQ(guard->open_session()->captions.size(), 1u);
        EXPECT_EQ(guard->open_session()->captions[0].translation, "Hello");
    }
    sender.reset();
    commands.stop(kSpeak);
    ASSERT_TRUE(rt.run_until([&] { return ui->usage_saved_count > 0; }));
    {
        auto guard = archive::lock_history(*history);
        const auto& bills = guard->open_session()->bills;
        ASSERT_EQ(bills.size(), 1u);
        EXPECT_EQ(bills[0].tokens->total_tokens, 11.0);
        EXPECT_TRUE(bills[0].personal_api);
        EXPECT_EQ(bills[0].direction, "speak");
    }
    stop_loop();
}

// Without a caption writer (none started yet, or one past its stop) the loop still never writes
// the history: the rows wait for the session's close, which applies them.
TEST_F(EngineRig, WithoutACaptionWriterTheRowsWaitForTheClose) {
    use_history();
    start_loop();
    start(kSpeak, ProviderKind::Doubao);
    ASSERT_TRUE(started(0));
    auto sender = *built[0].state->sender();
    ASSERT_EQ(sender.try_send(E::Transcript{"你好", false, providers::TranscriptStage::Final}), providers::TrySend::Sent);
    ASSERT_TRUE(rt.run_until([&] { return !ui->caption_updates.empty(); }));
    {
        auto guard = archive::lock_history(*history);
        EXPECT_TRUE(guard->open_session()->captions.empty()) << "written on the engine's loop";
    }
    EXPECT_EQ(ui->session_listed_count.load(), 0);
    sender.reset();
    commands.stop(kSpeak);
    stop_loop();
    auto guard = archive::lock_history(*history);
    const std::string id = *guard->open_session_id;
    ASSERT_TRUE(guard->close_open_session());
    const archive::Session* closed = guard->find(id);
    ASSERT_NE(closed, nullptr);
    ASSERT_EQ(closed->captions.size(), 1u);
    EXPECT_EQ(closed->captions[0].original, "你好");
}

// With the caption writer running, the loop hands the rows on: the writer applies them, says
// once that the session is listed, and the close of a stop writes them whole.
TEST_F(EngineRig, TheCaptionWriterTakesTheRowsOffTheLoop) {
    use_history();
    auto writer = archive::CaptionWriter::start(history);
    ASSERT_TRUE(writer);
    start_loop();
    start(kSpeak, ProviderKind::Doubao);
    ASSERT_TRUE(started(0));
    auto sender = *built[0].state->sender();
    ASSERT_EQ(sender.try_send(E::Transcript{"你好", false, providers::TranscriptStage::Final}), providers::TrySend::Sent);
    ASSERT_EQ(sender.try_send(E::Transcript{"Hello", true, providers::TranscriptStage::Final}), providers::TrySend::Sent);
    ASSERT_EQ(sender.try_send(E::Transcript{"再见", false, providers::TranscriptStage::Final}), providers::TrySend::Sent);
    ASSERT_TRUE(rt.run_until([&] { return ui->caption_updates.size() >= 3; }));
    writer->wait_idle();
    // The archive holds the rows the window was shown.
    std::vector<chat::ChatRow> shown;
    for (const auto& update : ui->caption_updates) chat::apply_changes(shown, update.changes);
    const auto same_rows = [&](const std::vector<archive::Caption>& captions) {
        ASSERT_EQ(captions.size(), shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(captions[i].original, shown[i].original) << i;
            EXPECT_EQ(captions[i].translation, shown[i].translation) << i;
        }
    };
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().original.find("再见"), std::string::npos);
    std::string id;
    {
        auto guard = archive::lock_history(*history);
        id = *guard->open_session_id;
        same_rows(guard->open_session()->captions);
    }
    EXPECT_EQ(ui->session_listed_count.load(), 1);

    sender.reset();
    commands.stop(kSpeak);
    stop_loop();
    {
        auto guard = archive::lock_history(*history);
        ASSERT_TRUE(guard->close_open_session());
    }
    writer->stop(std::chrono::steady_clock::now() + 30s);
    std::ifstream file(folder / (id + ".json"));
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto saved = archive::Session::from_json(text);
    ASSERT_TRUE(saved);
    same_rows(saved->captions);
    EXPECT_TRUE(saved->ended_at);
}

TEST_F(EngineRig, ShutdownAbortsSessionsThatDoNotEndAndStillSettlesTheirUsage) {
    use_history();
    timings.wind_down = 300ms;
    timings.drive.usage_wait = 60s;
    prepare = [](test::FakeProviderState& s) { s.keep_events_on_close = true; };
    start_loop();
    start(kSpeak, ProviderKind::Doubao);
    ASSERT_TRUE(started(0));
    const auto began = Clock::now();
    stop_loop();
    EXPECT_LT(Clock::now() - began, 20s) << "bounded by the wind-down, not by the usage wait";
    auto guard = archive::lock_history(*history);
    ASSERT_EQ(guard->open_session()->bills.size(), 1u) << "the aborted session's bill arrived";
    EXPECT_EQ(guard->open_session()->bills[0].error, "session_interrupted");
}

TEST_F(EngineRig, MicrophoneDropsAreCountedOnlyWhileASpeakSessionLags) {
    log::Capture captured;
    start_loop();
    for (int i = 0; i < 5; ++i) feed_mic(mic_block(0.1f, Clock::now()));
    prepare = [](test::FakeProviderState& s) { s.start_result.reset(); };  // the session never takes input
    start(kSpeak, ProviderKind::Doubao);
    ASSERT_TRUE(rt.run_until([&] { return built.size() == 1; }));
    for (int i = 0; i < 128 + 4; ++i) feed_mic(mic_block(0.1f, Clock::now()));
    ASSERT_TRUE(rt.run_until([&] {
        const auto lines = captured.texts(log::Stream::Err);
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("VOKARI_MIC"); }) == 3;
    }));
    std::vector<std::string> mic_lines;
    for (const auto& l : captured.texts(log::Stream::Err)) {
        if (l.starts_with("VOKARI_MIC")) mic_lines.push_back(l);
    }
    EXPECT_EQ(mic_lines, (std::vector<std::string>{"VOKARI_MIC forward_queue_dropped_chunks=1",
                                                   "VOKARI_MIC forward_queue_dropped_chunks=2",
                                                   "VOKARI_MIC forward_queue_dropped_chunks=4"}));
    built[0].state->release_start->store(true);
    stop_loop();
}

}  // namespace
}  // namespace vokari::engine
