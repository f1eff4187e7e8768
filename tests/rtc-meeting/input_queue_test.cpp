// The meeting's input path: which packets are admitted, the immediate send's backpressure, the
// waiting send's lines and limits; and the voice a managed meeting asks for.
#include <gtest/gtest.h>

#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "account_fixture.hpp"
#include "current_lease.hpp"
#include "rtc_meeting/input_queue.hpp"
#include "rtc_meeting/rtc_voice.hpp"
#include "vokari/api/server_frame.hpp"
#include "vokari/core/log.hpp"

namespace vokari::account::rtc::testing {
namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;

// Both the lease member and the binding made in make_ready use this identity, so the two always
// name the same run.
const api::Identity kInputRun{{"run-7", 1}, "rt-7", "client-7"};

// The defaults make one admissible block: 16000 samples a second for 10 ms is 160 samples, and at
// two bytes each in mono that is 320 bytes. The content is silence, since the tests look at the
// shape of a packet and not at its sound.
providers::PcmPacket packet(std::uint32_t rate = 16000, std::uint32_t channels = 1, std::size_t bytes = 320) {
    return {providers::make_pcm(std::vector<std::uint8_t>(bytes, 0)), rate, channels};
}

// Immediate sends run on the test's own thread, while waiting sends are coroutines on the separate
// io thread. That split lets a test block on a waiting send, or drain the queue while one is
// parked.
class InputQueueTest : public ::testing::Test {
public:
    InputQueueTest() {
        {
            // The inner scope gives the state lock back before the meeting is built from the same
            // client, so that construction cannot meet a lock this thread still holds.
            auto s = client.state().lock();
            s->profile.emplace();
            s->profile->user.id = "user-7";
        }
        meeting = std::make_shared<MeetingShared>(client, AccountIdentity{"user-7", 0});
        // Started last, when the members the thread uses exist. The work guard keeps run() from
        // returning while no coroutine has been spawned yet.
        thread = std::thread([this] { io.run(); });
    }
    // stop() makes run() return even if a send is still parked, and the join must come before the
    // members go: the thread uses io, and destroying a joinable std::thread ends the process.
    ~InputQueueTest() override {
        work.reset();
        io.stop();
        thread.join();
    }

    // The control link and a queue of `capacity` entries, as the preparation leaves them.
    async::Receiver<InputEntry> make_ready(std::size_t directions = 1) {
        meeting->directions.assign(directions, MeetingDirection{});
        // Until this binding the lease counts as not current, and sends are refused as revoked
        // even with the control link in place.
        testing::make_lease_current(lease, kInputRun);
        meeting->run.lock()->control = lease;
        // The capacity grows with the number of directions because they share one queue. With one
        // direction it is the 20 blocks that the waiting line reports.
        auto [tx, rx] = async::make_bounded<InputEntry>(kInputBlocksPerDirection * directions);
        *meeting->input.lock() = std::move(tx);
        // A structured binding is not moved implicitly on return, so the move is spelled out. The
        // caller keeps the receiver and decides when room appears in the queue.
        return std::move(rx);
    }

    // Blocks the calling thread until the coroutine has finished on the io thread, so it must not
    // be called from that thread. A test that has to act during the wait spawns send_input itself.
    InputStatus send(api::Direction direction = api::Direction::Speak) {
        return asio::co_spawn(io, send_input(meeting, direction, packet()), asio::use_future).get();
    }

    // Gives the captured error-stream lines that begin with the prefix, in their order. Passing
    // the prefix up to "state=..." separates the waiting, resumed and timeout lines from each
    // other.
    std::vector<std::string> lines(std::string_view prefix) const {
        std::vector<std::string> out;
        for (auto& text : capture.texts(log::Stream::Err))
            if (text.starts_with(prefix)) out.push_back(text);
        return out;
    }

    // Declared first, so it is in place before the client and the meeting are made and is
    // destroyed after them.
    log::Capture capture;
    AccountClient client = account::testing::make_client("https://127.0.0.1:9");
    std::shared_ptr<MeetingShared> meeting;
    // The meeting gets this same shared object as its control link, so revoking it here changes
    // what the meeting sees.
    ControlLink lease = std::make_shared<PoisonMutex<engine::rtc::ClientLease>>(kInputRun, std::chrono::steady_clock::now());
    asio::io_context io;
    // Has to follow io, from whose executor it is initialised.
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    std::thread thread;
};

TEST_F(InputQueueTest, OnlyTenMillisecondsOfSixteenKilohertzMonoAreAdmitted) {
    auto rx = make_ready();
    struct Case {
        providers::PcmPacket packet;
        const char* line;
    };
    // Each row breaks the 10 ms mono rule in one way: 320 bytes in stereo hold 5 ms, 640 bytes in
    // mono hold 20 ms, and the last has the right size at the wrong rate.
    const std::vector<Case> refused{
        {packet(16000, 2, 320), "VOKARI_RTC_INPUT_FORMAT rate=16000 channels=2 bytes=320"},
        {packet(16000, 1, 640), "VOKARI_RTC_INPUT_FORMAT rate=16000 channels=1 bytes=640"},
        {packet(48000, 1, 320), "VOKARI_RTC_INPUT_FORMAT rate=48000 channels=1 bytes=320"},
    };
    for (const auto& test : refused) {
        auto sent = try_send_input(*meeting, api::Direction::Speak, test.packet);
        ASSERT_FALSE(sent);
        EXPECT_EQ(sent.error().code, ErrorCode::RtcInputFormat);
        EXPECT_EQ(meeting_text(sent.error()), "RTC_INPUT_FORMAT");
        EXPECT_EQ(lines("VOKARI_RTC_INPUT_FORMAT").back(), test.line);
    }
    // One line per refusal: neither fewer nor repeated ones.
    EXPECT_EQ(lines("VOKARI_RTC_INPUT_FORMAT").size(), refused.size());
    EXPECT_TRUE(try_send_input(*meeting, api::Direction::Speak, packet()));
    auto entry = rx.try_receive();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->packet.data->size(), 320u);
    EXPECT_EQ(entry->direction, api::Direction::Speak);
}

// The steps build on each other, so their order matters: each changes one condition and leaves the
// earlier ones standing, which also shows which refusal wins when several apply.
TEST_F(InputQueueTest, ReadinessRefusals) {
    auto refusal = [&](api::Direction direction = api::Direction::Speak) {
        auto sent = try_send_input(*meeting, direction, packet());
        return sent ? std::string("sent") : meeting_text(sent.error());
    };
    // Nothing installed yet, then only the control link.
    EXPECT_EQ(refusal(), "RTC_NOT_READY");
    // No queue is installed yet, but the answer is already about the lease and no longer
    // RTC_NOT_READY, so the lease is looked at before the queue.
    meeting->run.lock()->control = lease;
    EXPECT_EQ(refusal(), "RTC_INPUT_REVOKED");  // the lease is not current before its binding
    auto rx = make_ready();
    EXPECT_EQ(refusal(), "sent");
    // One direction gone: only its packets are refused.
    meeting->unavailable->fetch_or(2);
    // The flags hold one bit per direction: 1 for speak and 2 for listen.
    EXPECT_EQ(refusal(api::Direction::Listen), "RTC_LISTEN_UNAVAILABLE");
    EXPECT_EQ(refusal(api::Direction::Speak), "sent");
    meeting->unavailable->fetch_or(1);
    EXPECT_EQ(refusal(api::Direction::Speak), "RTC_SPEAK_UNAVAILABLE");
    // Clears both bits, so that the next refusal can come from the lease alone.
    meeting->unavailable->store(0);
    // A revoked lease refuses new packets, immediate and waiting alike.
    (void)lease->lock()->revoke("stop-1");
    EXPECT_EQ(refusal(), "RTC_INPUT_REVOKED");
    // The queue holds two of its 20 blocks here, so this send has no reason to wait for room and
    // reports the revocation.
    auto waited = send();
    ASSERT_FALSE(waited);
    EXPECT_EQ(meeting_text(waited.error()), "RTC_INPUT_REVOKED");
    // The lease is still revoked, yet the text changes to closed: the closed flag takes
    // precedence.
    meeting->closed->store(true);
    EXPECT_EQ(refusal(), "RTC_INPUT_CLOSED");
}

TEST_F(InputQueueTest, AFullQueueIsBackpressureAndThatFailureOutlivesTheClose) {
    auto rx = make_ready();
    // Nothing reads from rx, so these sends take the whole capacity and the next one finds no
    // room.
    for (std::size_t i = 0; i < kInputBlocksPerDirection; ++i) ASSERT_TRUE(try_send_input(*meeting, api::Direction::Speak, packet()));
    auto refused = try_send_input(*meeting, api::Direction::Speak, packet());
    ASSERT_FALSE(refused);
    EXPECT_EQ(meeting_text(refused.error()), "RTC_INPUT_BACKPRESSURE");
    // The refusal also records itself as the meeting's failure, which is what the last step of
    // this test reads back.
    EXPECT_EQ(meeting->failure.get(), Error(ErrorCode::RtcInputBackpressure));
    // Not closed by it: room admits packets again.
    (void)rx.try_receive();
    EXPECT_TRUE(try_send_input(*meeting, api::Direction::Speak, packet()));
    meeting->closed->store(true);
    auto after = try_send_input(*meeting, api::Direction::Speak, packet());
    // With no failure recorded a closed meeting answers RTC_INPUT_CLOSED; here the recorded
    // backpressure is reported in its place.
    EXPECT_EQ(meeting_text(after.error()), "RTC_INPUT_BACKPRESSURE");
}

TEST_F(InputQueueTest, AWaitingSendReportsWaitingOncePerMeetingAndEveryTimeout) {
    auto rx = make_ready();
    for (std::size_t i = 0; i < kInputBlocksPerDirection; ++i) ASSERT_TRUE(try_send_input(*meeting, api::Direction::Speak, packet()));
    // Taken before the coroutine is spawned, so the measured time covers the whole wait and the
    // lower bound of two seconds holds.
    const auto started = std::chrono::steady_clock::now();
    auto timed_out = send();
    EXPECT_GE(std::chrono::steady_clock::now() - started, 2s);
    ASSERT_FALSE(timed_out);
    EXPECT_EQ(meeting_text(timed_out.error()), "RTC_INPUT_BACKPRESSURE");
    ASSERT_EQ(lines("VOKARI_RTC_INPUT_QUEUE state=waiting").size(), 1u);
    EXPECT_TRUE(lines("VOKARI_RTC_INPUT_QUEUE state=waiting")[0].ends_with(" capacity_blocks=20"));
    auto timeout_lines = lines("VOKARI_RTC_INPUT_QUEUE state=timeout");
    ASSERT_EQ(timeout_lines.size(), 1u);
    // The 10 is the length of "waited_ms=", and stoll reads the digits that follow up to the first
    // other character.
    const auto waited = std::stoll(timeout_lines[0].substr(timeout_lines[0].find("waited_ms=") + 10));
    EXPECT_GE(waited, 2000);

    // The next wait ends when the reader takes a packet: no second waiting line, no resumed line.
    auto waiting = asio::co_spawn(io, send_input(meeting, api::Direction::Speak, packet()), asio::use_future);
    // Still pending after 50 ms: the send that timed out left no room behind, so this one is
    // parked until the reader takes a packet.
    EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout);
    (void)rx.try_receive();
    EXPECT_TRUE(waiting.get());
    EXPECT_EQ(lines("VOKARI_RTC_INPUT_QUEUE state=waiting").size(), 1u);
    // A resumed line belongs to a wait that wrote the waiting line, and this wait did not.
    EXPECT_TRUE(lines("VOKARI_RTC_INPUT_QUEUE state=resumed").empty());
}

TEST_F(InputQueueTest, TheFirstWaitingSendWritesWaitingAndResumed) {
    auto rx = make_ready();
    for (std::size_t i = 0; i < kInputBlocksPerDirection; ++i) ASSERT_TRUE(try_send_input(*meeting, api::Direction::Speak, packet()));
    // The loop below uses the waiting line as the sign that this send is parked. Taking a packet
    // earlier could give it room at once, and then neither line would be written.
    auto waiting = asio::co_spawn(io, send_input(meeting, api::Direction::Speak, packet()), asio::use_future);
    while (lines("VOKARI_RTC_INPUT_QUEUE state=waiting").empty()) std::this_thread::sleep_for(1ms);
    (void)rx.try_receive();
    EXPECT_TRUE(waiting.get());
    EXPECT_EQ(lines("VOKARI_RTC_INPUT_QUEUE state=resumed").size(), 1u);
    // Full again: 20 blocks, less the one taken, plus the one that was waiting.
    EXPECT_EQ(rx.size(), kInputBlocksPerDirection);
    // A close while a send waits ends it with the meeting's failure.
    auto second = asio::co_spawn(io, send_input(meeting, api::Direction::Speak, packet()), asio::use_future);
    // The failure is set before the flag, because the waiting send reports it as soon as it sees
    // the meeting closed. In the other order it could wake and find no failure yet.
    meeting->failure.set_if_none(Error(ErrorCode::RtcMediaTimeout));
    meeting->closed->store(true);
    auto ended = second.get();
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error().code, ErrorCode::RtcMediaTimeout);
    EXPECT_EQ(meeting_text(ended.error()), "RTC_MEDIA_TIMEOUT");
}

TEST(RtcVoiceTest, VoicesAManagedMeetingCanAskFor) {
    using Voice = RtcVoice;
    struct Case {
        const char* name;
        api::ProviderKind provider;
        providers::ProviderSessionConfig voices;
        Result<Voice> expected;
    };
    providers::ProviderSessionConfig qwen_unset;
    providers::ProviderSessionConfig qwen_custom;
    qwen_custom.qwen_voice = "Cherry";
    providers::ProviderSessionConfig qwen_clone;
    qwen_clone.qwen_voice = "Cherry";
    qwen_clone.qwen_realtime_clone = true;
    providers::ProviderSessionConfig qwen_saved;
    // The saved voice has no content; that it is present is enough for the refusal.
    qwen_saved.qwen_saved_voice.emplace();
    providers::ProviderSessionConfig doubao_named;
    doubao_named.doubao_voice = "zh_female_vv_uranus_bigtts";
    providers::ProviderSessionConfig doubao_other;
    doubao_other.doubao_voice = "zh_female_other";
    providers::ProviderSessionConfig doubao_empty;
    doubao_empty.doubao_voice = "";
    providers::ProviderSessionConfig doubao_saved;
    doubao_saved.doubao_saved_voice.emplace();
    const std::vector<Case> cases{
        {"qwen unset is Tina", api::ProviderKind::Qwen, qwen_unset, Voice{Voice::Qwen{"Tina"}}},
        {"qwen not built in", api::ProviderKind::Qwen, qwen_custom, Err(Error(ErrorCode::RtcVoiceUnsupported))},
        {"qwen real-time clone ignores the voice", api::ProviderKind::Qwen, qwen_clone, Voice{Voice::Qwen{}}},
        {"qwen saved clone", api::ProviderKind::Qwen, qwen_saved, Err(Error(ErrorCode::RtcPersonalVoiceRequiresLocalApi))},
        {"doubao named", api::ProviderKind::Doubao, doubao_named, Voice{Voice::Doubao{"zh_female_vv_uranus_bigtts", true}}},
        {"doubao other", api::ProviderKind::Doubao, doubao_other, Err(Error(ErrorCode::RtcVoiceUnsupported))},
        {"doubao empty speaks in the input's voice", api::ProviderKind::Doubao, doubao_empty, Voice{Voice::Doubao{std::nullopt, true}}},
        {"doubao saved clone", api::ProviderKind::Doubao, doubao_saved, Err(Error(ErrorCode::RtcPersonalVoiceRequiresLocalApi))},
        {"openai", api::ProviderKind::OpenAI, qwen_unset, Err(Error(ErrorCode::RtcProviderUnsupported))},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto got = resolve_rtc_voice(test.provider, test.voices, true);
        // Compared first and fatally, so that below a value is read only where both sides have
        // one, and an error only where both failed.
        ASSERT_EQ(bool(got), bool(test.expected));
        if (got) {
            EXPECT_EQ(*got, *test.expected);
        } else {
            EXPECT_EQ(got.error().code, test.expected.error().code);
            EXPECT_EQ(meeting_text(got.error()), meeting_text(test.expected.error()));
        }
    }
}

}  // namespace
}  // namespace vokari::account::rtc::testing
