// The audio host as the main program runs it, against the test audio server: the list, a
// capture of one player, the system capture without the parent's own sound, and its ends.
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include <nlohmann/json.hpp>

#include "child.hpp"

namespace vokari::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kHost = VOKARI_AUDIO_HOST_PROGRAM;

std::string own_pid() { return std::to_string(::getpid()); }

// Both streams are compared byte for byte, so a refused run must leave standard output empty and
// write nothing but this one line, with its keys in this order. The text goes in unescaped, so it
// must hold no character that JSON escapes. A run that overran its deadline has no code and fails
// the first check.
void expect_refusal(const Outcome& o, const std::string& text) {
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, R"({"code":"capture_failed","event":"error","message":")" + text + "\"}\n");
}

TEST(AudioHostProgram, RefusalsWriteOneErrorLine) {
    expect_refusal(run({kHost}), "one excluded parent PID is required");
    // Two arguments form a flag/value pair, so this passes the check for pairs and fails on the
    // flag itself.
    expect_refusal(run({kHost, "--list", "--list"}), "unknown or duplicate argument");
    expect_refusal(run({kHost, "--target", "system", "--exclude-pids", "1,2"}),
                   "exactly one positive excluded PID is required");
    // Started by this test, the host's parent is this process, not process 1.
    expect_refusal(run({kHost, "--target", "system", "--exclude-pids", "1"}),
                   "excluded PID must be the helper's parent application");
}

// Audio tests need the test audio server (scripts/start-test-audio.sh).
class AudioHostAudio : public ::testing::Test {
protected:
    // A skip here leaves dir_ and orphans_ empty, and TearDown still runs; it then has nothing to
    // kill or remove.
    void SetUp() override {
        if (std::getenv("PULSE_SERVER") == nullptr) GTEST_SKIP() << "no test audio server";
        dir_ = fs::temp_directory_path() / ("vokari-host-test-" + own_pid());
        fs::create_directories(dir_);
    }
    // Orphans are not children of this process, so they can be killed here but not waited for.
    // Child objects local to a test body are already gone by now, killed and reaped by their
    // destructors.
    void TearDown() override {
        for (const pid_t p : orphans_) ::kill(p, SIGKILL);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Makes each file once per test and names it by whole hertz, so 440.2 and 440.7 would share
    // tone440.wav. The 120 seconds outlast the 15 s wait in listed() and the 30 s wait in
    // read_sound(), so a player does not run out of sound in the middle of a check.
    std::string tone(double hz) {
        const auto path = (dir_ / ("tone" + std::to_string(static_cast<int>(hz)) + ".wav")).string();
        if (!fs::exists(path)) {
            const auto made = run({"sox", "-n", "-r", "48000", "-c", "2", "-b", "16", path, "synth", "120", "sine",
                                   std::to_string(hz), "vol", "0.5"});
            EXPECT_EQ(made.code, 0) << made.err;
        }
        return path;
    }

    // A player outside this test's process tree: its starting shell exits at once.
    pid_t orphan_player(double hz) {
        // The path travels as $0 and needs no quoting inside the script. The player's output must
        // be redirected: otherwise it would hold the pipes open, and run() would wait for their
        // end until its limit. "echo $!" prints the player's pid, and stol stops at the line feed.
        const auto o = run({"sh", "-c", "paplay \"$0\" >/dev/null 2>&1 & echo $!", tone(hz)});
        const pid_t pid = static_cast<pid_t>(std::stol(o.out));
        orphans_.push_back(pid);
        return pid;
    }

    // The host's list row of a process, once its stream has reached the sound server.
    nlohmann::json listed(pid_t pid) {
        // Polls because a new player needs time to connect. After 15 s it records a failure and
        // gives a null value, which callers must check before they read fields from it.
        const auto until = Clock::now() + 15s;
        while (Clock::now() < until) {
            const auto o = run({kHost, "--list"});
            EXPECT_EQ(o.code, 0) << o.err;
            for (const auto& row : nlohmann::json::parse(o.out)) {
                if (row["id"] == "pid:" + std::to_string(pid)) return row;
            }
            std::this_thread::sleep_for(50ms);
        }
        ADD_FAILURE() << "pid " << pid << " never listed";
        return {};
    }

    // The host is started directly by this process, so own_pid() is its true parent, as the host
    // demands. The identity comes from `row` and not from the live process, which lets a test pass
    // an altered row.
    Child capture_of(pid_t pid, const nlohmann::json& row) {
        return Child::start({kHost, "--target", "pid:" + std::to_string(pid), "--exclude-pids", own_pid(),
                             "--expected-exe", row["exe"].get<std::string>(), "--expected-start",
                             std::to_string(row["start_time"].get<std::uint64_t>())});
    }

    fs::path dir_;
    std::vector<pid_t> orphans_;
};

std::vector<double> samples_of(const std::string& pcm) {
    std::vector<double> out;
    // A pipe read can end in the middle of a sample; an odd last byte is left out until a later
    // call sees its partner.
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
        // Low byte first. The bytes are made unsigned so that a high bit does not spread into the
        // other byte, and the last cast restores the sign: 0x01 0xC0 gives 0xC001, which is 49153,
        // and so -16383.
        const auto v = static_cast<std::int16_t>(static_cast<std::uint8_t>(pcm[i]) |
                                                 (static_cast<std::uint8_t>(pcm[i + 1]) << 8));
        out.push_back(v);
    }
    return out;
}

// Amplitude of one frequency (Goertzel), in sample units.
double amplitude_at(const std::vector<double>& s, double hz) {
    const double w = 2 * std::numbers::pi * hz / 48000;
    double s1 = 0, s2 = 0;
    for (const double x : s) {
        const double s0 = x + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // A sine of amplitude A over N samples gives a power near (A*N/2)^2, hence the factor 2/N
    // below. Rounding can push a power near zero below it, so it is clamped before the root. `s`
    // must not be empty, or the division gives NaN.
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return 2 * std::sqrt(std::max(0.0, power)) / static_cast<double>(s.size());
}

// Reads the capture until `seconds` of sound followed its first non-silent sample (the
// stand-in's monitors start after the sink's current block); gives that sound.
std::vector<double> read_sound(Child& host, std::string& pcm, std::string& err, double seconds) {
    const auto until = Clock::now() + 30s;
    while (Clock::now() < until) {
        Child::read_some(host.out, pcm, 20ms);
        Child::read_some(host.err, err, 0ms);
        const auto s = samples_of(pcm);
        const auto first = std::find_if(s.begin(), s.end(), [](double v) { return v != 0; });
        // Skip 100 ms after the start, where the tone's first block may still be filling.
        const auto from = static_cast<std::size_t>(first - s.begin()) + 4800;
        // With only silence so far, `from` lies past the end, so `first` has to be tested as well.
        // For one second of sound, 4800 + 48000 samples must follow the first non-zero one.
        if (first != s.end() && s.size() >= from + static_cast<std::size_t>(seconds * 48000)) {
            return std::vector<double>(s.begin() + static_cast<std::ptrdiff_t>(from), s.end());
        }
    }
    ADD_FAILURE() << "no sound within 30 s; " << pcm.size() << " bytes";
    return {};
}

TEST_F(AudioHostAudio, ListsAPlayerWithItsIdentity) {
    const pid_t player = orphan_player(1000);
    const auto row = listed(player);
    ASSERT_FALSE(row.is_null());
    const auto exe = fs::read_symlink("/proc/" + std::to_string(player) + "/exe").string();
    EXPECT_EQ(row["exe"], exe);
    EXPECT_EQ(row["label"], fs::path(exe).filename().string());
    EXPECT_EQ(row["active"], false);
    std::ifstream stat("/proc/" + std::to_string(player) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name in the second field may itself contain spaces and parentheses, so counting
    // starts after the last ')'. Skipping ") " leaves field 3 first, and the loop stops with field
    // 22, the start time, in `field`.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i) fields >> field;
    EXPECT_EQ(std::to_string(row["start_time"].get<std::uint64_t>()), field);

    const auto o = run({kHost, "--list"});
    // Compared as text because parsing would hide the order of the keys and any spacing.
    const std::string row_text = R"({"id":"pid:)" + std::to_string(player) + R"(","label":")" +
                             fs::path(exe).filename().string() + R"(","exe":")" + exe + R"(","start_time":)" + field +
                             R"(,"active":false})";
    EXPECT_NE(o.out.find(row_text), std::string::npos) << o.out;
    EXPECT_EQ(o.out.back(), ']');  // compact, no trailing line feed
    // Holds only while no listed program has a space in its path.
    EXPECT_EQ(o.out.find(' '), std::string::npos);
    std::vector<std::uint64_t> pids;
    // Without "pid:" the ids compare as numbers; as text, 1000 would sort before 999.
    for (const auto& r : nlohmann::json::parse(o.out)) pids.push_back(std::stoull(r["id"].get<std::string>().substr(4)));
    EXPECT_TRUE(std::is_sorted(pids.begin(), pids.end()));
    EXPECT_EQ(o.out.find(R"({"id":"pid:)"), 1u);
}

TEST_F(AudioHostAudio, CapturesOnePlayerUntilItIsClosed) {
    const pid_t player = orphan_player(1000);
    const auto row = listed(player);
    ASSERT_FALSE(row.is_null());
    Child host = capture_of(player, row);
    // A timeout counts as "still open" in read_some, so this loop ends only with the first bytes
    // or with the end of the stream.
    std::string pcm, err;
    // The format event is written before the first byte of sound.
    while (pcm.empty() && Child::read_some(host.out, pcm, 5000ms)) {
    }
    ASSERT_FALSE(pcm.empty());
    Child::read_some(host.err, err, 1000ms);
    EXPECT_EQ(err, R"({"backend":"pulseaudio-monitor","channels":1,"event":"format","sampleFormat":"s16le","sampleRate":48000})"
                   "\n");

    const auto sound = read_sound(host, pcm, err, 1.0);
    ASSERT_FALSE(sound.empty());
    // 0.5 in both channels is 16383 in mono.
    EXPECT_NEAR(amplitude_at(sound, 1000), 16383, 300);
    // A second frequency shows that the energy sits at 1000 Hz and is not noise spread over the
    // band.
    EXPECT_LT(amplitude_at(sound, 1500), 200);
    double peak = 0;
    for (const double v : sound) peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, 16383, 3);

    ASSERT_EQ(::kill(player, SIGKILL), 0);
    // Goes on appending to the same strings, so the checks below cover the whole run from its
    // first byte.
    const auto code = host.finish(pcm, err, 30s);
    EXPECT_EQ(code, 1);
    // 1920 bytes are 960 mono samples, or 20 ms at 48000 Hz: even when the player dies, the output
    // ends on a whole block.
    EXPECT_EQ(pcm.size() % 1920, 0u);
    const auto lines = lines_of(err);
    ASSERT_EQ(lines.size(), 2u) << err;
    EXPECT_EQ(lines[1], R"({"code":"capture_failed","event":"error","message":"selected process exited"})");
}

TEST_F(AudioHostAudio, AChangedIdentityIsRefusedBeforeTheFormatEvent) {
    const pid_t player = orphan_player(1000);
    auto row = listed(player);
    ASSERT_FALSE(row.is_null());
    auto wrong_start = row;
    // One unit off is enough to be another process. expect_refusal() compares all of standard
    // error, so it also proves that no format event came first.
    wrong_start["start_time"] = row["start_time"].get<std::uint64_t>() + 1;
    Child host = capture_of(player, wrong_start);
    Outcome o;
    o.code = host.finish(o.out, o.err, 30s);
    expect_refusal(o, "selected process identity changed; refresh the process list");

    // The path is compared ignoring ASCII case only.
    auto upper = row;
    std::string exe = row["exe"];
    // toupper is undefined for negative values other than EOF, hence the cast of each byte to
    // unsigned.
    for (auto& c : exe) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    upper["exe"] = exe;
    Child accepted = capture_of(player, upper);
    std::string pcm, err;
    while (pcm.empty() && Child::read_some(accepted.out, pcm, 5000ms)) {
    }
    EXPECT_FALSE(pcm.empty());
}

TEST_F(AudioHostAudio, ThePlayersOwnChildIsNotCapturable) {
    // A player started by this test belongs to the main program's tree.
    Child own = Child::start({"paplay", tone(440)});
    // The row is genuine, so the identity checks have nothing to object to and the refusal can
    // only come from the process tree.
    const auto row = listed(own.pid);
    ASSERT_FALSE(row.is_null());
    Outcome o;
    Child host = capture_of(own.pid, row);
    o.code = host.finish(o.out, o.err, 30s);
    expect_refusal(o, "selected process tree includes the translator or belongs to it");
}

TEST_F(AudioHostAudio, SystemCaptureLeavesOutTheParentsSound) {
    Child own = Child::start({"paplay", tone(440)});  // the parent's own tree
    const pid_t other = orphan_player(1000);
    // Both players must have reached the server before the capture starts. Otherwise a missing 440
    // Hz tone could just mean that its player was not running yet.
    ASSERT_FALSE(listed(own.pid).is_null());
    ASSERT_FALSE(listed(other).is_null());
    Child host = Child::start({kHost, "--target", "system", "--exclude-pids", own_pid()});
    std::string pcm, err;
    const auto sound = read_sound(host, pcm, err, 1.0);
    ASSERT_FALSE(sound.empty());
    EXPECT_NEAR(amplitude_at(sound, 1000), 16383, 300);
    EXPECT_LT(amplitude_at(sound, 440), 100);
}

TEST_F(AudioHostAudio, ClosingTheReadEndIsANormalEnd) {
    ::setenv("VOKARI_AUDIO_DIAGNOSTICS", "", 1);
    // The child takes its environment at the moment it is started, so the variable is set around
    // this call only and later hosts do not inherit it.
    Child host = Child::start({kHost, "--target", "system", "--exclude-pids", own_pid()});
    ::unsetenv("VOKARI_AUDIO_DIAGNOSTICS");
    std::string pcm, err;
    // Diagnostics: a statistics line at most once a second even without drops.
    const auto until = Clock::now() + 20s;
    // Standard output is drained too, so that the host does not stall on a full pipe while the
    // statistics are awaited.
    while (err.find("VOKARI_CAPTURE rate=") == std::string::npos && Clock::now() < until) {
        Child::read_some(host.out, pcm, 10ms);
        Child::read_some(host.err, err, 10ms);
    }
    const auto lines = lines_of(err);
    ASSERT_GE(lines.size(), 2u) << err;
    // The statistics count the two captured channels, while the format event describes the mono
    // output.
    EXPECT_TRUE(lines[1].starts_with("VOKARI_CAPTURE rate=48000 channels=2 accepted_frames=")) << lines[1];
    EXPECT_NE(lines[1].find(" dropped_frames=0 discontinuities="), std::string::npos) << lines[1];

    // From here the host's writes meet a pipe without a reader. finish() sees the closed
    // descriptor and reads only standard error.
    host.close_out();
    std::string rest;
    EXPECT_EQ(host.finish(rest, err, 30s), 0);
    EXPECT_EQ(err.find("\"event\":\"error\""), std::string::npos) << err;
}

TEST_F(AudioHostAudio, AStopSignalIsANormalEnd) {
    Child host = Child::start({kHost, "--target", "system", "--exclude-pids", own_pid()});
    std::string pcm, err;
    while (pcm.empty() && Child::read_some(host.out, pcm, 5000ms)) {
    }
    ASSERT_FALSE(pcm.empty());
    ::kill(host.pid, SIGINT);
    // A process killed by the signal would give 128 + 2 = 130, so 0 shows that the host caught
    // SIGINT and ended by itself.
    EXPECT_EQ(host.finish(pcm, err, 30s), 0);
    EXPECT_EQ(lines_of(err).size(), 1u) << err;
}

TEST_F(AudioHostAudio, TheParentsExitIsANormalEnd) {
    // A shell is the host's parent; this test adopts the host once the shell has gone.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // $$ is the shell's own pid, which makes the shell the excluded parent. The host inherits the
    // shell's pipes, so finish() reads on after the shell's exit until the host has closed them as
    // well.
    Child shell = Child::start({"sh", "-c", "\"$0\" --target system --exclude-pids $$ & sleep 2", kHost});
    std::string pcm, err;
    const auto shell_code = shell.finish(pcm, err, 30s);
    ASSERT_EQ(shell_code, 0);
    int status = 0;
    // finish() has already reaped the shell, so the child that -1 finds is the adopted host.
    const pid_t host = ::waitpid(-1, &status, 0);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    ASSERT_GT(host, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(err.find(R"("event":"format")"), std::string::npos) << err;
    EXPECT_EQ(err.find(R"("event":"error")"), std::string::npos) << err;
}

}  // namespace
}  // namespace vokari::test
