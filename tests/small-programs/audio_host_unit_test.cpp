// The audio host's portable parts: argument grammar, process-tree checks, the list's JSON, the
// packet loop and the mono conversion.
#include <gtest/gtest.h>

#include <deque>

#include "vokari/audio_host/capture.hpp"
#include "vokari/audio_host/command.hpp"
#include "vokari/audio_host/process.hpp"

namespace vokari::audio_host {
namespace {

// Gives a plain word for accepted arguments, so a case that should have been refused shows up as a
// text mismatch and no error is read from a successful result.
std::string refusal(const std::vector<std::string>& args) {
    auto parsed = parse_arguments(args);
    return parsed ? std::string("accepted") : parsed.error().message;
}

TEST(AudioHostArguments, RefusalsInTheirOrder) {
    struct Case {
        std::vector<std::string> args;
        std::string text;
    };
    // Many cases break several rules at once, and the expected text fixes which one is reported.
    // An odd count comes before an unknown flag: "--list x y" fails as pairs, "--list x" on the
    // flag. The excluded PID is judged before the target, the target before the identity, and the
    // executable before the start time. 4294967296 and 18446744073709551616 are one past the
    // 32-bit and 64-bit ranges, and must be refused rather than wrapped to 0.
    const std::vector<Case> cases = {
        {{}, "one excluded parent PID is required"},
        {{"--list", "x"}, "unknown or duplicate argument"},
        {{"--list", "x", "y"}, "arguments must be flag/value pairs"},
        {{"--target"}, "arguments must be flag/value pairs"},
        {{"--target", "system", "--target", "system"}, "unknown or duplicate argument"},
        {{"--Target", "system"}, "unknown or duplicate argument"},
        {{"--target", "system"}, "one excluded parent PID is required"},
        {{"--exclude-pids", "0"}, "exactly one positive excluded PID is required"},
        {{"--exclude-pids", "-5"}, "exactly one positive excluded PID is required"},
        {{"--exclude-pids", "4294967296"}, "exactly one positive excluded PID is required"},
        {{"--exclude-pids", "12,13"}, "exactly one positive excluded PID is required"},
        {{"--exclude-pids", " 12"}, "exactly one positive excluded PID is required"},
        {{"--exclude-pids", "+"}, "exactly one positive excluded PID is required"},
        {{"--exclude-pids", "12"}, "target is required"},
        // Values are taken as they come, flags' look included.
        {{"--exclude-pids", "12", "--target", "--list"}, "target must be system or pid:N"},
        {{"--exclude-pids", "12", "--target", "SYSTEM"}, "target must be system or pid:N"},
        {{"--exclude-pids", "12", "--target", "pid:0"}, "target must be system or pid:N"},
        {{"--exclude-pids", "12", "--target", "pid:"}, "target must be system or pid:N"},
        {{"--exclude-pids", "12", "--target", "system", "--expected-start", "5"},
         "process identity is not valid for system capture"},
        {{"--exclude-pids", "12", "--target", "system", "--expected-exe", ""},
         "process identity is not valid for system capture"},
        {{"--exclude-pids", "12", "--target", "pid:7"}, "expected executable is required"},
        {{"--exclude-pids", "12", "--target", "pid:7", "--expected-exe", ""}, "expected executable is required"},
        {{"--exclude-pids", "12", "--target", "pid:7", "--expected-exe", "/a"},
         "expected process creation time is required"},
        {{"--exclude-pids", "12", "--target", "pid:7", "--expected-exe", "/a", "--expected-start", "0"},
         "expected process creation time is required"},
        {{"--exclude-pids", "12", "--target", "pid:7", "--expected-exe", "/a", "--expected-start", "12ab"},
         "expected process creation time is required"},
        {{"--exclude-pids", "12", "--target", "pid:7", "--expected-exe", "/a", "--expected-start",
          "18446744073709551616"},
         "expected process creation time is required"},
    };
    for (const auto& c : cases) {
        std::string joined;
        // The brackets keep empty arguments and the borders between arguments visible in a failure
        // message.
        for (const auto& a : c.args) joined += "[" + a + "]";
        EXPECT_EQ(refusal(c.args), c.text) << joined;
    }
}

TEST(AudioHostArguments, AcceptedForms) {
    // The one form with an odd count of arguments and no excluded PID.
    auto list = parse_arguments({"--list"});
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->list);

    auto system = parse_arguments({"--target", "system", "--exclude-pids", "+42"});
    ASSERT_TRUE(system);
    EXPECT_FALSE(system->list);
    EXPECT_FALSE(system->capture.target_pid);
    EXPECT_EQ(system->capture.excluded_pid, 42u);

    // The flags may come in any order, a leading plus sign is taken, and a value that looks like a
    // flag stays a value. Both numbers are the largest their types hold, so a parser that went
    // through a signed or narrower type would fail here.
    auto process = parse_arguments({"--expected-start", "+18446744073709551615", "--expected-exe", "--odd",
                                    "--target", "pid:4294967295", "--exclude-pids", "9"});
    ASSERT_TRUE(process);
    EXPECT_EQ(process->capture.target_pid, 4294967295u);
    EXPECT_EQ(process->capture.expected_exe, "--odd");
    EXPECT_EQ(process->capture.expected_start, 18446744073709551615ull);
}

TEST(AudioHostEvents, ErrorAndFormatLines) {
    // The quote, the line feed and the backslash are escaped, while the Chinese character stays as
    // UTF-8. In the raw string the backslashes are literal, so this is the exact output. It has no
    // line feed at its end; the one that the program tests see is added outside this function.
    EXPECT_EQ(error_event("a \"b\"\n\\ 中"),
              R"({"code":"capture_failed","event":"error","message":"a \"b\"\n\\ 中"})");
    EXPECT_EQ(format_event("wasapi-process-loopback"),
              R"({"backend":"wasapi-process-loopback","channels":1,"event":"format","sampleFormat":"s16le","sampleRate":48000})");
}

// The executable and start time are mere fillers: the tree check receives only pids and their
// parents, so it has nothing to compare them with.
CaptureRequest process_request(std::uint32_t target, std::uint32_t parent) {
    CaptureRequest r;
    r.target_pid = target;
    r.excluded_pid = parent;
    r.expected_exe = "x";
    r.expected_start = 1;
    return r;
}

TEST(AudioHostProcessTree, ChecksInOrder) {
    // 1 <- 10 (main program) <- 11 (host), 10 <- 12 (its child); 1 <- 20 (player) <- 21.
    const ProcessTree tree = {{1, 0}, {10, 1}, {11, 10}, {12, 10}, {20, 1}, {21, 20}};
    struct Case {
        CaptureRequest request;
        std::uint32_t own;
        const char* text;  // null: passes
    };
    // Without a target pid only the checks on the parent apply.
    CaptureRequest system;
    system.excluded_pid = 10;
    const std::vector<Case> cases = {
        {system, 11, nullptr},
        {process_request(21, 10), 11, nullptr},
        {process_request(20, 10), 99, "excluded PID must be the helper's parent application"},
        {process_request(20, 1), 11, "excluded PID must be the helper's parent application"},
        {process_request(30, 10), 11, "selected process is no longer present"},
        {process_request(12, 10), 11, "selected process tree includes the translator or belongs to it"},
        {process_request(10, 10), 11, "selected process tree includes the translator or belongs to it"},
        {process_request(1, 10), 11, "selected process tree includes the translator or belongs to it"},
    };
    for (const auto& c : cases) {
        const auto result = check_process_tree(c.request, c.own, tree);
        if (c.text == nullptr) {
            EXPECT_TRUE(result) << result.error().message;
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().message, c.text);
        }
    }
    // The parent must itself be in the tree, even when the host names it as its parent.
    const ProcessTree orphaned = {{11, 10}, {20, 1}};
    EXPECT_EQ(check_process_tree(process_request(20, 10), 11, orphaned).error().message,
              "parent process is no longer present");
}

TEST(AudioHostProcessTree, CyclicAncestryIsAFailure) {
    // 30 and 31 name each other as parent, so a walk upwards from 30 would not end without a check
    // for repeats. Pid 10 names a parent that has no entry, which simply ends a walk.
    const ProcessTree tree = {{10, 1}, {11, 10}, {30, 31}, {31, 30}};
    EXPECT_EQ(is_ancestor_or_self(tree, 10, 30).error().message, "cyclic process ancestry");
    EXPECT_EQ(check_process_tree(process_request(30, 10), 11, tree).error().message, "cyclic process ancestry");
    // The star reads the answer; without it the test would ask whether the call succeeded. A pid
    // that is not in the tree gives a plain "no" and not an error.
    EXPECT_FALSE(*is_ancestor_or_self(tree, 10, 0));
    EXPECT_FALSE(*is_ancestor_or_self(tree, 10, 99));
}

TEST(AudioHostProcessList, CompactJsonInFieldOrder) {
    const std::vector<ProcessEntry> entries = {
        {7, "C:\\Program Files\\Zoom\\Zoom.exe", 133000000000000000ull},
        {8, "/usr/bin/pacat", 5},
        {9, "plain\x01\xff", 1},
    };
    // The replacement bytes stand in ordinary literals between the raw ones, because a raw string
    // would not interpret their escapes.
    EXPECT_EQ(list_json(entries),
              R"([{"id":"pid:7","label":"Zoom.exe","exe":"C:\\Program Files\\Zoom\\Zoom.exe","start_time":133000000000000000,"active":false},)"
              R"({"id":"pid:8","label":"pacat","exe":"/usr/bin/pacat","start_time":5,"active":false},)"
              R"({"id":"pid:9","label":"plain\u0001)"
              "\xEF\xBF\xBD"
              R"(","exe":"plain\u0001)"
              "\xEF\xBF\xBD"
              R"(","start_time":1,"active":false}])");
    EXPECT_EQ(list_json({}), "[]");
}

TEST(AudioHostProcessList, LabelAndPathComparison) {
    // Both kinds of slash separate, whatever the platform, and the last one of either kind counts.
    // A path that ends in a slash has an empty label.
    EXPECT_EQ(exe_label("C:\\a/b\\c.exe"), "c.exe");
    EXPECT_EQ(exe_label("a/b/"), "");
    EXPECT_EQ(exe_label("noslash"), "noslash");
    EXPECT_TRUE(equal_ignoring_ascii_case("C:\\Apps\\Player.EXE", "c:\\apps\\player.exe"));
    // The two letters differ in their UTF-8 bytes, and only A to Z are folded.
    EXPECT_FALSE(equal_ignoring_ascii_case("Ä", "ä"));
    EXPECT_FALSE(equal_ignoring_ascii_case("abc", "abcd"));
}

TEST(AudioHostMono, ConversionTable) {
    struct Case {
        float l, r;
        std::int16_t value;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The values follow from averaging the channels, limiting the mean to -1..1, multiplying by
    // 32767 and cutting off the fraction. 0.5 gives 16383.5 and so 16383; -0.7 gives about
    // -22936.9 and so -22936, where rounding would give -22937. The mean comes before the limit:
    // infinity with 0 gives full scale, not half. Infinity with minus infinity has no defined mean
    // and becomes 0, like any NaN. -32768 is not reached.
    const std::vector<Case> cases = {{0.5f, 0.5f, 16383}, {1.0f, 1.0f, 32767},  {-1.0f, -1.0f, -32767},
                                     {2.0f, 2.0f, 32767}, {0.25f, -0.25f, 0},   {-2.0f, -3.0f, -32767},
                                     {nan, 0.0f, 0},      {inf, 0.0f, 32767},   {inf, -inf, 0},
                                     {-0.0f, -0.0f, 0},   {0.00002f, 0.0f, 0}, {-0.7f, -0.7f, -22936}};
    for (const auto& c : cases) {
        const float frame[2] = {c.l, c.r};
        auto bytes = to_mono_s16le(frame, 2);
        ASSERT_TRUE(bytes);
        ASSERT_EQ(bytes->size(), 2u);
        const auto value = static_cast<std::int16_t>(static_cast<std::uint8_t>((*bytes)[0]) |
                                                     (static_cast<std::uint8_t>((*bytes)[1]) << 8));
        EXPECT_EQ(value, c.value) << c.l << " " << c.r;
    }
    const float three[3] = {0.1f, 0.2f, 0.3f};
    // Three samples do not divide into frames of two channels. A channel count of zero gets the
    // same error, before it could be used as a divisor.
    EXPECT_EQ(to_mono_s16le(three, 2).error().message, "incomplete audio frame");
    EXPECT_EQ(to_mono_s16le(three, 0).error().message, "incomplete audio frame");
    EXPECT_EQ(to_mono_s16le(std::span<const float>(three, 2), 2)->size(), 2u);
}

// A capture client that serves a scripted list of packets, one wake per call.
class ScriptedSource final : public PacketSource {
public:
    std::deque<std::vector<CapturePacket>> wakes;
    std::vector<std::uint32_t> released;
    int waits = 0;

    Wake wait(std::chrono::milliseconds) override {
        ++waits;
        // An empty script raises the flag that stop_when() watches. Without it a loop under test
        // would go on waiting forever, as the other checks there stay false.
        if (wakes.empty()) {
            stop_after = true;
            return Wake::TimedOut;
        }
        // Replaces whatever the last wake left unread, so packets that are not taken before the
        // next scripted wake are lost.
        current = wakes.front();
        wakes.pop_front();
        return Wake::Signalled;
    }
    Result<std::uint32_t, Error> next_packet_size() override {
        // 0 means that nothing is left in this wake. A packet of zero frames is reported as 1 so
        // that it is still fetched and released and does not hide the packets behind it.
        return current.empty() ? 0u : std::max<std::uint32_t>(current.front().frames, 1);
    }
    // Valid only after next_packet_size() gave a non-zero size; the packet stays in front until it
    // is released.
    Result<CapturePacket, Error> get_buffer() override { return current.front(); }
    Status release_buffer(std::uint32_t frames) override {
        // Records the count exactly as the loop passes it, so tests can compare it with the
        // packet's own frames.
        released.push_back(frames);
        current.erase(current.begin());
        return {};
    }
    bool stop_after = false;

private:
    std::vector<CapturePacket> current;
};

struct Recorded {
    std::vector<std::uint64_t> writes;
    std::vector<float> samples;
    int discontinuities = 0;
    // The callbacks point back at this object, so it must outlive the sink and stay where it is.
    // `n` counts single samples: a stereo packet of 10 frames arrives as 20.
    PacketSink sink() {
        return {[this](const float* s, std::uint64_t n) {
                    writes.push_back(n);
                    samples.insert(samples.end(), s, s + n);
                },
                [this] { ++discontinuities; }};
    }
};

// The checks are, in order, a requested stop, the parent's exit and the target's exit; the last is
// null when there is no target to watch. The first refers to `source`, which must outlive the
// result.
StopChecks stop_when(ScriptedSource& source) {
    return {[&source] { return source.stop_after; }, [] { return false; }, nullptr};
}

TEST(AudioHostPacketLoop, SilentPacketsBecomeZerosInPiecesOf1024) {
    ScriptedSource source;
    source.wakes.push_back({{nullptr, 480, kFlagSilent}});
    source.wakes.push_back({{nullptr, 1000, kFlagSilent | kFlagDiscontinuity}});
    Recorded rec;
    ASSERT_TRUE(read_capture_packets(source, 4800, rec.sink(), stop_when(source)));
    // Writes are counted in samples: 480 frames are 960, and 1000 frames are 2000, split into 1024
    // and 976. The packets carry a null pointer, so the zeros must come from the loop. Releases
    // are counted in frames and stay whole, however many writes a packet took.
    EXPECT_EQ(rec.writes, (std::vector<std::uint64_t>{960, 1024, 976}));
    EXPECT_EQ(rec.discontinuities, 1);
    EXPECT_EQ(std::count(rec.samples.begin(), rec.samples.end(), 0.0f), 2960);
    EXPECT_EQ(source.released, (std::vector<std::uint32_t>{480, 1000}));
}

TEST(AudioHostPacketLoop, DataPacketsGoInOneWriteAndAWakeTakesAtMost64) {
    std::vector<float> data(2 * 10, 0.25f);
    ScriptedSource source;
    // Each packet has exactly as many frames as the limit passed below, which is still allowed.
    source.wakes.push_back(std::vector<CapturePacket>(70, CapturePacket{data.data(), 10, 0}));
    Recorded rec;
    ASSERT_TRUE(read_capture_packets(source, 10, rec.sink(), stop_when(source)));
    // 64 packets in the first wake; the 6 left wait for the next one, which here never comes.
    EXPECT_EQ(rec.writes.size(), 64u);
    EXPECT_EQ(rec.writes.front(), 20u);
    // The second wait times out with 6 packets still queued. That the writes stay at 64 shows that
    // a timed-out wait reads nothing.
    EXPECT_EQ(source.waits, 2);
}

TEST(AudioHostPacketLoop, BrokenPacketsAreReleasedThenRefused) {
    // Aligned to 4 so that an offset of 2 is certain to be misaligned for a float.
    alignas(4) std::array<unsigned char, 64> raw{};
    struct Case {
        CapturePacket packet;
        const char* text;
    };
    // One frame more than the limit of 10, a null pointer without the silent flag, and a
    // misaligned pointer. `raw` is shorter than 11 stereo frames, so the size must be refused
    // before any sample is read.
    const std::vector<Case> cases = {
        {{reinterpret_cast<const float*>(raw.data()), 11, 0}, "capture packet exceeded negotiated buffer"},
        {{nullptr, 4, 0}, "invalid float capture buffer"},
        {{reinterpret_cast<const float*>(raw.data() + 2), 4, 0}, "invalid float capture buffer"},
    };
    for (const auto& c : cases) {
        ScriptedSource source;
        source.wakes.push_back({c.packet});
        Recorded rec;
        const auto outcome = read_capture_packets(source, 10, rec.sink(), stop_when(source));
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().message, c.text);
        // The buffer goes back to the source even when its packet is refused, and nothing of it
        // reaches the sink.
        EXPECT_EQ(source.released.size(), 1u);
        EXPECT_TRUE(rec.writes.empty());
    }
}

TEST(AudioHostPacketLoop, StopsInOrder) {
    ScriptedSource source;
    Recorded rec;
    bool target_gone = true;
    bool parent_gone = false;
    // The flags are captured by reference, so changing one below changes what the same checks
    // answer in the next call.
    StopChecks stops{[] { return false; }, [&] { return parent_gone; }, [&] { return target_gone; }};
    EXPECT_EQ(read_capture_packets(source, 10, rec.sink(), stops).error().message, "selected process exited");
    parent_gone = true;  // the parent's exit is a normal end, and is checked first
    EXPECT_TRUE(read_capture_packets(source, 10, rec.sink(), stops));
    // The checks run before the first wait, so a target or parent that has already gone ends the
    // loop without touching the source.
    EXPECT_EQ(source.waits, 0);
}

TEST(AudioHostOutput, BlocksBecomeMonoUntilAWriteFails) {
    auto stop = std::make_shared<std::atomic<bool>>(false);
    std::vector<std::string> written;
    bool fail = false;
    auto sink = output_sink(stop, [&](std::string_view bytes) {
        // Stored before the result is given, so a failed write is counted as well.
        written.emplace_back(bytes);
        return !fail;
    });
    audio::CaptureBlock block;
    block.samples.assign(1920, 0.5f);
    block.channels = 2;
    block.gate.running = std::make_shared<std::atomic<bool>>(true);
    sink(block);
    ASSERT_EQ(written.size(), 1u);
    // 1920 stereo samples are 960 frames, so 960 mono samples of two bytes each. The equal numbers
    // are a coincidence of halving and doubling.
    EXPECT_EQ(written[0].size(), 1920u);
    fail = true;
    sink(block);
    // The failed write raises the shared flag, which is how the rest of the host can learn that
    // its output has gone.
    EXPECT_TRUE(stop->load());
    sink(block);  // nothing more once output has failed
    EXPECT_EQ(written.size(), 2u);
}

}  // namespace
}  // namespace vokari::audio_host
