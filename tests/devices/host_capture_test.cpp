/*
 * Runs a capture control and its reader functions against a fake host process, whose behaviour is
 * set through environment variables before each launch. A start request carries a generation taken
 * from a shared counter, and only a request or reader whose generation still equals that counter
 * takes effect. Audio bytes travel from the child's stdout through the reader into a bounded
 * channel, while event lines on stderr become renewals and losses on a recording link. Pure
 * helpers for sample conversion, rate parsing and path lookup are checked directly, without a
 * child.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <mutex>

#include "devices/host_capture.hpp"
#include "host_support.hpp"
#include "vokari/core/log.hpp"
#include "vokari/platform/child_process.hpp"

namespace vokari::devices {
namespace {

using test::FakeHostEnv;
using test::wait_until;

// Records renewals and runs posted effects at once, as a running event loop would.
class RecordingLink : public ListenSessionLink {
public:
    // Counts a renewal only while the generation is still selected, so a zero count alone does not
    // prove that the reader stayed quiet. The loss methods have no such filter.
    void renew_listen_if_current(const audio::GenerationCell& selection, std::uint64_t capture_generation) override {
        if (audio::holds(selection, capture_generation)) renewals.fetch_add(1);
    }
    // Running the effect inline means that whatever a reader posts has already happened when the
    // reader returns, so tests that call a reader directly can check results without waiting.
    void post_to_ui(std::function<void()> effect) override { effect(); }
    void show_capture_loss(CaptureLoss loss) override {
        std::lock_guard lock(mutex);
        losses.push_back(loss);
    }
    void listen_source_lost() override {
        std::lock_guard lock(mutex);
        ready_flags.push_back(false);
    }
    std::vector<CaptureLoss> capture_losses() {
        std::lock_guard lock(mutex);
        return losses;
    }
    std::atomic<int> renewals{0};
    // Guards both vectors below, because a loss can be recorded while a test is polling for it.
    // The counter above is atomic and needs no lock.
    std::mutex mutex;
    std::vector<CaptureLoss> losses;
    std::vector<bool> ready_flags;
};

// Samples are little-endian, and an odd trailing byte waits in the carry for the next read. Here
// 0x01 yields nothing, then 0x00 completes 0x0001 and leaves 0x02, and the last 0x00 completes
// 0x0002. Dividing by 32768 maps 0x8000 to exactly -1, while 0x7fff stays just below 1.
TEST(HostAudio, CarryKeepsSamplesWholeAcrossReads) {
    audio_sources::Carry carry;
    const std::uint8_t a[] = {0x01};
    const std::uint8_t b[] = {0x00, 0x02};
    const std::uint8_t c[] = {0x00};
    EXPECT_TRUE(audio_sources::pcm16_to_f32_with_carry(a, carry).empty());
    EXPECT_EQ(audio_sources::pcm16_to_f32_with_carry(b, carry), std::vector<float>{1.0f / 32768});
    EXPECT_EQ(audio_sources::pcm16_to_f32_with_carry(c, carry), std::vector<float>{2.0f / 32768});
    EXPECT_FALSE(carry.has_byte);
    EXPECT_TRUE(audio_sources::pcm16_to_f32_with_carry({}, carry).empty());
    const std::uint8_t extremes[] = {0x00, 0x80, 0xff, 0x7f};
    EXPECT_EQ(audio_sources::pcm16_to_f32_with_carry(extremes, carry), (std::vector<float>{-1.0f, 32767.0f / 32768}));
}

// The match is strict: a space after the colon gives no rate. 4294967295 is the largest value that
// fits 32 bits, so one more gives no rate instead of wrapping to 0. A literal 0 is returned as
// parsed, which leaves its rejection to the caller.
TEST(HostAudio, SampleRateRun) {
    const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> cases = {
        {R"({"event":"format","sampleRate":44100,"channels":1})", 44100},
        {R"({"sampleRate": 44100})", std::nullopt},
        {R"({"sampleRate":})", std::nullopt},
        {R"({"sampleRate":4294967296})", std::nullopt},
        {R"({"sampleRate":4294967295})", 4294967295u},
        {R"({"sampleRate":0})", 0u},
    };
    for (const auto& [line, want] : cases) EXPECT_EQ(audio_sources::sample_rate_in_line(line), want) << line;
}

class HostCapture : public ::testing::Test {
protected:
    std::shared_ptr<engine::CaptureSender> sender = engine::CaptureSender::create(4);
    std::shared_ptr<RecordingLink> link = std::make_shared<RecordingLink>();
    audio::GenerationCell selection = audio::make_generation_cell(0);
    FakeHostEnv env;

    ListenSourceControl control(std::uint32_t own_pid = 777) {
        return ListenSourceControl(test::fake_host(), own_pid, selection, sender, link);
    }
    // Advances the selection and returns the new value, since fetch_add yields the old one: the
    // first call returns 1. Every generation handed out earlier becomes stale at that moment.
    std::uint64_t next_generation() { return selection->fetch_add(1) + 1; }
};

TEST_F(HostCapture, ProcessCaptureArgumentsInOrder) {
    // Must be set before the start, as a child receives its environment when it is launched.
    env.set("FAKE_HOST_MODE", "capture");
    ListenSourceControl c(test::fake_host(), 777, selection, sender, link);
    auto started = c.start_source(next_generation(), ListenSource::process(1700000000123, "/apps/My Player", "Player", 4242));
    ASSERT_TRUE(started.has_value()) << started.error().message;
    EXPECT_TRUE(*started);
    // The child runs alongside the test, so its arguments are polled for instead of being read
    // once.
    ASSERT_TRUE(wait_until([&] { return env.argv().size() == 8; }));
    EXPECT_EQ(env.argv(), (std::vector<std::string>{"--target", "pid:4242", "--exclude-pids", "777", "--expected-exe",
                                                    "/apps/My Player", "--expected-start", "1700000000123"}));

    log::Capture lines;
    // The pid has to be saved before the stop, because the control no longer reports one
    // afterwards and the expected log line needs it.
    const auto pid = c.child_pid();
    ASSERT_TRUE(pid.has_value());
    auto off = c.start_source(next_generation(), ListenSource::off());
    ASSERT_TRUE(off.has_value());
    // The returned flag tells whether a capture was started, so a successful switch to off gives
    // false and not an error.
    EXPECT_FALSE(*off);
    EXPECT_FALSE(c.child_pid().has_value());
    EXPECT_EQ(lines.texts(log::Stream::Err),
              std::vector<std::string>{"VOKARI_TAP_CHILD reaped pid=" + std::to_string(*pid) + " status=signal: 9"});
}

TEST_F(HostCapture, SystemTargetAndRefusals) {
    env.set("FAKE_HOST_MODE", "capture");
    auto c = control();
    ASSERT_TRUE(c.start_source(next_generation(), ListenSource::system()).value());
    ASSERT_TRUE(wait_until([&] { return env.argv().size() == 4; }));
    EXPECT_EQ(env.argv(), (std::vector<std::string>{"--target", "system", "--exclude-pids", "777"}));
    const auto running = c.child_pid();

    // A stale request leaves the running capture alone.
    auto stale = c.start_source(selection->load() - 1, ListenSource::off());
    // The counter is 1 here, so the request carried 0. Being stale is not an error: the call
    // succeeds with false.
    ASSERT_TRUE(stale.has_value());
    EXPECT_FALSE(*stale);
    EXPECT_EQ(c.child_pid(), running);

    // No identity: refused, after the previous capture was stopped.
    auto no_identity = c.start_source(next_generation(), ListenSource::process(std::nullopt, "/p", "P", 5));
    ASSERT_FALSE(no_identity.has_value());
    EXPECT_EQ(no_identity.error().message, "Windows process identity is missing; refresh the list");
    EXPECT_FALSE(c.child_pid().has_value());

    env.set("FAKE_HOST_MODE", "exit:0");
    auto early = c.start_source(next_generation(), ListenSource::system());
    // The child may still be running at the check; when it is not, the exit status is named.
    if (!early) {
        EXPECT_EQ(early.error().message, "capture helper exited during startup: exit code: 0");
    }
}

TEST_F(HostCapture, MissingProgramGivesTheSystemText) {
    ListenSourceControl c("/nonexistent/host", 1, selection, sender, link);
    auto r = c.start_source(next_generation(), ListenSource::system());
    ASSERT_FALSE(r.has_value());
    // Error 2 is ENOENT. Only this part is matched, so the wording around it may change freely.
    EXPECT_NE(r.error().message.find("(os error 2)"), std::string::npos);
}

// The PCM string is given its length of 6 explicitly, because a plain C string would stop at the
// first zero byte. The channel is opened before the start so that a receiver exists when audio
// arrives.
TEST_F(HostCapture, AudioArrivesAtTheReportedRateAndItsEndIsReported) {
    auto receiver = sender->reset_channel();
    // Three samples, the first split from its partner by nothing: the reader's carry joins them.
    env.set("FAKE_HOST_PCM_FILE", env.write("pcm", std::string("\x01\x00\x02\x00\x03\x00", 6)).string());
    env.set("FAKE_HOST_STDERR", R"({"backend":"x","channels":1,"event":"format","sampleFormat":"s16le","sampleRate":44100})");
    env.set("FAKE_HOST_MODE", "capture");
    auto c = control();
    const auto generation = next_generation();
    auto started = c.start_source(generation, ListenSource::system());
    ASSERT_TRUE(started.has_value()) << started.error().message;
    std::vector<float> samples;
    std::uint32_t rate = 0;
    // Each attempt drains whatever is queued and keeps it in the outer vector, so the samples may
    // arrive in one chunk or several.
    ASSERT_TRUE(wait_until([&] {
        std::optional<engine::CaptureInput> got;
        while (receiver.poll(got) == async::Poll::Item) {
            samples.insert(samples.end(), got->audio.samples.begin(), got->audio.samples.end());
            rate = got->audio.rate;
            got.reset();
        }
        return samples.size() == 3;
    }));
    EXPECT_EQ(samples, (std::vector<float>{1.0f / 32768, 2.0f / 32768, 3.0f / 32768}));
    // The rate line may arrive after the audio; either way it is never 0 or 1.
    EXPECT_TRUE(rate == 44100 || rate == 48000) << rate;
    // The host dies on its own: its output ends while it is still the selection.
    ::kill(static_cast<pid_t>(*c.child_pid()), SIGKILL);
    // Both conditions are awaited because the flag and the recorded loss need not appear at the
    // same instant, and back() below needs a non-empty list.
    ASSERT_TRUE(wait_until([&] { return c.capture_ended()->load() && !link->capture_losses().empty(); }));
    EXPECT_EQ(link->capture_losses().back(), CaptureLoss::Ended);
    EXPECT_GE(link->renewals.load(), 1);
}

// The readers on their own, fed through a pipe of a child that prints the given lines.
class HostEvents : public HostCapture {
protected:
    // Gives the reader its own ended flag and a starting rate of 48000, which stays in place until
    // a usable rate line replaces it.
    audio_sources::ReaderContext context(std::uint64_t generation) {
        return {selection, generation, std::make_shared<std::atomic<bool>>(false), link,
                std::make_shared<std::atomic<std::uint32_t>>(48000)};
    }
    // Lines are separated by '|' in the argument. The child is waited for before anything reads
    // the pipe, so the text must fit in the pipe's buffer or the wait would never finish. Once the
    // child is gone the reader meets end of file and returns.
    platform::PipeReader stderr_of(const std::string& lines) {
        env.set("FAKE_HOST_STDERR", lines);
        env.set("FAKE_HOST_THEN_EXIT", "1");
        env.set("FAKE_HOST_MODE", "capture");
        platform::ChildLaunch launch;
        launch.program = test::fake_host();
        launch.stderr_to = platform::ChildOutput::Pipe;
        launch.stdout_to = platform::ChildOutput::Null;
        auto child = platform::ChildProcess::spawn(launch);
        EXPECT_TRUE(child.has_value());
        auto pipe = child->take_stderr();
        (void)child->wait();
        return std::move(*pipe);
    }
};

TEST_F(HostEvents, PermissionOutranksErrorAndRenewsOnce) {
    const auto generation = next_generation();
    auto ctx = context(generation);
    audio_sources::read_host_events(
        ctx, stderr_of(R"({"event":"error","code":"silent_no_permission","message":"x"}|)"
                       R"({"event":"warning","code":"silent_no_permission"}|)"
                       R"({"event":"error","code":"capture_failed","message":"y"}|)"
                       R"({"event":"error","code":"capture_failed","message":"z"})"));
    EXPECT_TRUE(ctx.capture_ended->load());
    // Once for the permission lines, once per error line.
    EXPECT_EQ(link->renewals.load(), 3);
    using enum CaptureLoss;
    EXPECT_EQ(link->capture_losses(), (std::vector<CaptureLoss>{NoPermission, NoPermission, Failed, Failed}));
    // Read without the mutex, which is fine here because the reader has returned and its effects
    // ran inline.
    EXPECT_EQ(link->ready_flags, (std::vector<bool>{false, false}));
}

// 44100 is stored, 0 is parsed but ignored, and the spaced 8000 is not recognised, so 44100
// remains. The end of stderr by itself does not mark the capture as ended.
TEST_F(HostEvents, ZeroRateKeepsThePreviousRate) {
    auto ctx = context(next_generation());
    audio_sources::read_host_events(ctx, stderr_of(R"({"sampleRate":44100}|{"sampleRate":0}|{"sampleRate": 8000})"));
    EXPECT_EQ(ctx.sample_rate->load(), 44100u);
    EXPECT_FALSE(ctx.capture_ended->load());
}

TEST_F(HostEvents, StaleReaderReportsNothing) {
    auto ctx = context(next_generation());
    // Moves the selection on, so the context's generation is stale before the first line is read.
    next_generation();
    audio_sources::read_host_events(ctx, stderr_of(R"({"event":"error","code":"capture_failed","message":"y"})"));
    EXPECT_FALSE(ctx.capture_ended->load());
    EXPECT_EQ(link->renewals.load(), 0);
    EXPECT_TRUE(link->capture_losses().empty());
}

TEST_F(HostEvents, FullChannelDropsAreLoggedAtPowersOfTwo) {
    // Replaces the fixture's sender with one that holds a single chunk. The receiver is kept but
    // not polled, so the queue stays full after the first chunk.
    sender = engine::CaptureSender::create(1);
    auto receiver = sender->reset_channel();
    // Nine 4096-byte reads' worth: one is queued, eight are dropped.
    env.set("FAKE_HOST_PCM_FILE", env.write("pcm", std::string(4096 * 9, '\0')).string());
    env.set("FAKE_HOST_THEN_EXIT", "1");
    env.set("FAKE_HOST_MODE", "capture");
    platform::ChildLaunch launch;
    launch.program = test::fake_host();
    launch.stdout_to = platform::ChildOutput::Pipe;
    auto child = platform::ChildProcess::spawn(launch);
    ASSERT_TRUE(child.has_value());
    // As with stderr, all 36864 bytes must fit in the pipe's buffer, since the child is waited for
    // before the pump starts reading.
    auto pipe = child->take_stdout();
    (void)child->wait();
    log::Capture lines;
    const auto generation = next_generation();
    audio_sources::pump_host_audio(context(generation), sender, std::move(*pipe));
    std::vector<std::string> drops;
    for (const auto& t : lines.texts(log::Stream::Err)) {
        // A match at position 0 means the line starts with the prefix, which is 40 characters
        // long, so the rest is the count.
        if (t.rfind("VOKARI_TAP capture_queue_dropped_chunks=", 0) == 0) drops.push_back(t.substr(40));
    }
    // The pipe may hand the bytes over in reads of other sizes; the counts logged are powers of two.
    ASSERT_FALSE(drops.empty());
    // Checks for an unbroken run from 1: eight drops would log 1, 2, 4 and 8.
    for (std::size_t i = 0; i < drops.size(); ++i) EXPECT_EQ(drops[i], std::to_string(1u << i));
}

// The steps build on each other: with no host file present the answer is the path beside the
// program, with one only above deps it is that one, and with both the one beside the program wins.
// The pid in the directory name keeps concurrent runs apart.
TEST(AudioHostPath, BesideTheProgramOrAboveDeps) {
    const auto root = std::filesystem::temp_directory_path() / ("vokari-hostpath-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "deps");
    EXPECT_EQ(audio_host_path_from(std::string(""), root / "vokari"), std::filesystem::path(""));
    EXPECT_EQ(audio_host_path_from(std::nullopt, root / "deps" / "vokari"), root / "deps" / kAudioHostFileName);
    // The temporary stream closes at the end of the statement, so the file exists before the next
    // lookup.
    std::ofstream(root / kAudioHostFileName) << "x";
    EXPECT_EQ(audio_host_path_from(std::nullopt, root / "deps" / "vokari"), root / kAudioHostFileName);
    std::ofstream(root / "deps" / kAudioHostFileName) << "x";
    EXPECT_EQ(audio_host_path_from(std::nullopt, root / "deps" / "vokari"), root / "deps" / kAudioHostFileName);
    EXPECT_EQ(audio_host_path_from(std::nullopt, std::nullopt), std::filesystem::path());
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace vokari::devices
