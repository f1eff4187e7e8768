// Runs the headless harness against each fake translation service over TLS, with speech from
// espeak-ng played into the test microphone and the meeting bus, and checks what came out:
// captions of both directions in order, the translated speech on its own output and nowhere
// else, the archive file with its captions and bills, and a stop that waits out no deadline. The
// managed route runs the same session through a relay address with the account's token.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "vokari/api/version.hpp"

#include "vokari/archive/records.hpp"
#include "vokari/audio/reference.hpp"
#include "vokari/peers/doubao_peer.hpp"
#include "vokari/providers/enrollment/qwen_enrollment.hpp"
#include "vokari/peers/gemini_peer.hpp"
#include "vokari/peers/openai_peer.hpp"
#include "vokari/peers/qwen_peer.hpp"
#include "vokari/peers/test_ca.hpp"
#include "vokari/peers/tone_meter.hpp"
#include "run_program.hpp"
#include "../journey/journey_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vokari::e2e::run_program;

std::vector<std::int16_t> read_wav(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto clip = vokari::audio::reference::decode_reference_wav(std::move(bytes));
    if (!clip) return {};
    std::vector<std::int16_t> out(clip->frames);
    const auto* data = clip->bytes.data() + clip->data_offset;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    return out;
}

// The strongest 100 ms window's share of energy at `hz` (the fake's translated speech).
double tone_share(const std::vector<std::int16_t>& samples, double hz, double rate = 48000) {
    const std::size_t window = static_cast<std::size_t>(rate / 10);
    double best = 0;
    for (std::size_t start = 0; start + window <= samples.size(); start += window / 2) {
        const auto reading = vokari::peers::read_tone(samples.data() + start, window, hz, rate);
        if (reading.mean_energy * static_cast<double>(window) < 1e-4) continue;
        best = std::max(best, reading.share);
    }
    return best;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("PULSE_SERVER")) GTEST_SKIP() << "no test audio server";
        dir = fs::temp_directory_path() / ("vokari-e2e-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        std::ofstream(dir / "ca.pem") << vokari::peers::TestCa::shared().cert_pem();
        speech = dir / "speech.wav";
        meeting = dir / "meeting.wav";
        ASSERT_EQ(run_program({"espeak-ng", "-w", speech.string(), "你好，今天的会议现在开始。"}, 30s, true), 0);
        ASSERT_EQ(run_program({"espeak-ng", "-v", "en", "-w", meeting.string(), "Good morning, can you hear me?"}, 30s, true), 0);
    }
    void TearDown() override {
        // VOKARI_E2E_KEEP keeps the outputs for a look at a failure.
        if (!dir.empty() && !std::getenv("VOKARI_E2E_KEEP")) fs::remove_all(dir);
    }

    // Runs the harness; the parsed summary.
    // `route`: "--endpoint URL" for the own key, or "--managed ORIGIN ..." for the relay.
    nlohmann::json run(const std::string& service, const std::string& url, const std::string& directions,
                       std::vector<std::string> route = {}, int expected_code = 0) {
        const fs::path out = dir / ("out-" + service + "-" + directions);
        if (route.empty()) route = {"--endpoint", url};
        std::vector<std::string> args{VOKARI_E2E_HARNESS, "--service", service, "--key", "test-key",
                                      "--ca", (dir / "ca.pem").string(), "--out", out.string(), "--directions",
                                      directions, "--speech", speech.string(), "--meeting", meeting.string(),
                                      "--min-seconds", "1", "--max-seconds", "20"};
        args.insert(args.end(), route.begin(), route.end());
        const int code = run_program(args, 50s);
        // A negative code: the outcome is checked by the caller.
        if (expected_code >= 0) {
            EXPECT_EQ(code, expected_code) << service;
        }
        std::ifstream in(out / "summary.json");
        if (!in) return {};
        auto summary = nlohmann::json::parse(in, nullptr, false);
        summary["out"] = out.string();
        return summary;
    }

    // What every service must leave behind after a two-direction session.
    using Rows = std::vector<std::pair<std::string, std::string>>;
    // `listen_reversed`: the listen direction's service hears the other language, so its rows hold
    // the expected pairs the other way round.
    void check_session(const nlohmann::json& s, const std::string& model, double hz, bool personal = true,
                       const Rows& expected = {{"one", "uno"}, {"two", "dos"}}, bool listen_reversed = false) {
        ASSERT_TRUE(s.is_object());
        EXPECT_TRUE(s["translated"].get<bool>());
        EXPECT_TRUE(s["billed"].get<bool>());
        EXPECT_TRUE(s["loop_done"].get<bool>());
        EXPECT_TRUE(s["captions"]["failures"].empty()) << s["captions"]["failures"].dump();
        // Turns of one side that follow each other share a row, so the rows depend on how the two
        // directions' turns happened to interleave: the texts, in order, do not.
        const auto squashed = [](std::string text) {
            text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
            return text;
        };
        std::string want_original, want_translation;
        for (const auto& [original, translation] : expected) {
            want_original += squashed(original);
            want_translation += squashed(translation);
        }
        for (const char* direction : {"speak", "listen"}) {
            std::string original, translation;
            for (const auto& r : s["captions"]["rows"]) {
                if (r["direction"] != direction) continue;
                original += squashed(r["original"].get<std::string>());
                translation += squashed(r["translation"].get<std::string>());
            }
            const bool reversed = listen_reversed && std::string(direction) == "listen";
            EXPECT_EQ(original, reversed ? want_translation : want_original) << direction << ": " << s["captions"].dump();
            EXPECT_EQ(translation, reversed ? want_original : want_translation) << direction << ": " << s["captions"].dump();
        }
        const auto& rec = s["recordings"];
        EXPECT_GT(tone_share(read_wav(rec["vb_cable_input.monitor"].get<std::string>()), hz), 0.5)
            << "the speak translation plays into the virtual microphone";
        EXPECT_GT(tone_share(read_wav(rec["headset_a.monitor"].get<std::string>()), hz), 0.5)
            << "the listen translation plays into the headset";
        EXPECT_LT(tone_share(read_wav(rec["headset_b.monitor"].get<std::string>()), hz), 0.1) << "and nowhere else";

        std::ifstream file(fs::path(s["out"].get<std::string>()) / "sessions" / (s["session_id"].get<std::string>() + ".json"));
        ASSERT_TRUE(file) << "the archive file";
        std::stringstream bytes;
        bytes << file.rdbuf();
        auto session = vokari::archive::Session::from_json(bytes.str());
        ASSERT_TRUE(session);
        EXPECT_EQ(session->captions.size(), s["captions"]["rows"].size()) << "the archive keeps the rows shown";
        ASSERT_EQ(session->bills.size(), 2u);
        for (const auto& bill : session->bills) {
            EXPECT_EQ(bill.model, model);
            EXPECT_EQ(bill.personal_api, personal);
            EXPECT_TRUE(bill.finalized || bill.error) << bill.direction;
            // Both directions ended on the service's report, not by waiting out the usage deadline.
            EXPECT_NE(bill.usage_note, vokari::archive::UsageNote::ConfirmationTimeout) << bill.direction;
        }
        EXPECT_TRUE(session->ended_at);
    }

    fs::path dir;
    fs::path speech;
    fs::path meeting;
};

template <class Script>
Script two_captions() {
    Script script;
    script.captions = {{"one", "uno"}, {"two", "dos"}};
    return script;
}

TEST_F(EndToEnd, Doubao) {
    vokari::peers::DoubaoPeer peer(two_captions<vokari::peers::DoubaoPeer::Script>());
    // The fakes speak a tone of their own pitch.
    check_session(run("doubao", peer.url(), "speak,listen"), "Doubao AST 2.0", 440);
}

TEST_F(EndToEnd, Qwen) {
    vokari::peers::QwenPeer peer(two_captions<vokari::peers::QwenPeer::Script>());
    check_session(run("qwen", peer.url(), "speak,listen"), "qwen3.8-livetranslate-flash-realtime", 440);
}

TEST_F(EndToEnd, Gemini) {
    vokari::peers::GeminiPeer peer(two_captions<vokari::peers::GeminiPeer::Script>());
    check_session(run("gemini", peer.url(), "speak,listen"), "gemini-3.5-live-translate-preview", 660);
}

// The live service streams its transcriptions in small pieces, several parts to a message: the
// window still shows one row per utterance, and a stop needs no usage wait (the service reports
// none), so both bills come at once and without an error.
TEST_F(EndToEnd, GeminiCaptionsComeAsWholeRowsAndAStopIsQuick) {
    auto script = two_captions<vokari::peers::GeminiPeer::Script>();
    script.combined_messages = true;
    script.captions = {{"good morning to everyone", "buenos días a todos"}, {"can you hear me", "me oyes"}};
    vokari::peers::GeminiPeer peer(script);
    const auto s = run("gemini", peer.url(), "speak,listen");
    check_session(s, "gemini-3.5-live-translate-preview", 660, true,
                  {{"good morning to everyone", "buenos días a todos"}, {"can you hear me", "me oyes"}});
    ASSERT_TRUE(s.is_object());
    // No usage wait: a wait would have ended with the confirmation time-out as the bill's error.
    std::cout << "Gemini stop took " << s["stop_ms"].get<long>() << " ms" << std::endl;
    ASSERT_EQ(s["bills"].size(), 2u);
    for (const auto& bill : s["bills"]) {
        EXPECT_EQ(bill["error"], "") << bill.dump();
        EXPECT_TRUE(bill["finalized"].get<bool>()) << bill.dump();
    }
}

TEST_F(EndToEnd, OpenAi) {
    vokari::peers::OpenAiPeer peer(two_captions<vokari::peers::OpenAiPeer::Script>());
    // Its transcripts come as deltas without a final, so each direction's pieces stay one open
    // turn: the k-th translation belongs to the k-th original, and no original has been closed.
    check_session(run("openai", peer.url(), "speak,listen"), "gpt-realtime-translate", 550, true,
                  {{"onetwo", "unodos"}});
}

TEST_F(EndToEnd, SpeakAloneLeavesTheHeadsetSilent) {
    vokari::peers::OpenAiPeer peer(two_captions<vokari::peers::OpenAiPeer::Script>());
    const auto s = run("openai", peer.url(), "speak");
    ASSERT_TRUE(s.is_object());
    EXPECT_TRUE(s["translated"].get<bool>());
    const auto& rec = s["recordings"];
    EXPECT_GT(tone_share(read_wav(rec["vb_cable_input.monitor"].get<std::string>()), 550), 0.5);
    EXPECT_LT(tone_share(read_wav(rec["headset_a.monitor"].get<std::string>()), 550), 0.1);
}

// 20 ms frames (at 48 kHz) that carry sound: the translated speech that reached a device.
std::size_t sounding_frames(const std::vector<std::int16_t>& samples) {
    constexpr std::size_t kFrame = 960;
    std::size_t count = 0;
    for (std::size_t start = 0; start + kFrame <= samples.size(); start += kFrame) {
        double energy = 0;
        for (std::size_t i = start; i < start + kFrame; ++i) energy += (samples[i] / 32768.0) * (samples[i] / 32768.0);
        if (std::sqrt(energy / kFrame) > 0.02) ++count;
    }
    return count;
}

// The live service streams translated speech for as long as audio comes in. With the program's
// own buffering, all of it but what is still queued at the stop reaches the virtual microphone:
// nothing is lost on the way (pacing, resampling, queue sizes).
TEST_F(EndToEnd, OpenAiStreamedSpeechFillsTheVirtualMicrophoneForAsLongAsItIsSent) {
    auto script = two_captions<vokari::peers::OpenAiPeer::Script>();
    script.stream_audio = true;
    vokari::peers::OpenAiPeer peer(script);
    const auto s = run("openai", peer.url(), "speak",
                       {"--endpoint", peer.url(), "--min-seconds", "8", "--tail-seconds", "3", "--buffer-ms", "1000"});
    ASSERT_TRUE(s.is_object());
    const double sent_ms = static_cast<double>(peer.audio_ms_sent());
    const double heard_ms = 20.0 * static_cast<double>(
        sounding_frames(read_wav(s["recordings"]["vb_cable_input.monitor"].get<std::string>())));
    std::cout << "OpenAI sent " << sent_ms << " ms of speech; " << heard_ms << " ms reached the virtual microphone"
              << std::endl;
    ASSERT_GT(sent_ms, 4000) << "the service streamed for the whole session";
    // At the stop the queue's second of buffering (and the last reply) is still waiting; a loaded
    // machine that fell behind real time holds more, as the program's queue reports.
    const double queued_ms = std::max(1000.0, s["queued_at_stop_ms"]["speak"].get<double>());
    std::cout << "queued at the stop: " << s["queued_at_stop_ms"]["speak"].get<double>() << " ms" << std::endl;
    EXPECT_GT(heard_ms, sent_ms - queued_ms - 600);
    EXPECT_LT(heard_ms, sent_ms + 200) << "nothing is played twice";
}

}  // namespace

namespace {

// The relay's own headers of an upgrade, in order, names in lower case.
std::vector<std::pair<std::string, std::string>> relay_headers(const vokari::peers::UpgradeRequest& request) {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto [name, value] : request.headers) {
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "authorization" || name.starts_with("x-vokari-")) out.emplace_back(name, value);
    }
    return out;
}

// The relay forwards the service's protocol unchanged, so the fake service stands in for it once
// it answers only on the relay address, to the account's token, with a direction and a mode.
std::string serve_as_relay(vokari::peers::FakeService& relay, const std::string& route, const std::string& token) {
    using vokari::peers::HttpReply;
    relay.server().on_upgrade([route, token](const vokari::peers::UpgradeRequest& r) -> std::optional<HttpReply> {
        if (r.target != "/v1/proxy/" + route + "/realtime") return HttpReply{404, {}, R"({"code":"NOT_FOUND"})"};
        if (r.header("Authorization") != "Bearer " + token) {
            return HttpReply{401, {}, R"({"code":"UNAUTHORIZED","message":"token expired"})"};
        }
        const auto direction = r.header("X-Vokari-Direction");
        const auto mode = r.header("X-Vokari-Mode");
        if (direction != "speak" && direction != "listen") return HttpReply{400, {}, R"({"code":"BAD_REQUEST"})"};
        if (mode != "meeting" && mode != "venue") return HttpReply{400, {}, R"({"code":"BAD_REQUEST"})"};
        return std::nullopt;
    });
    return "https://127.0.0.1:" + std::to_string(relay.server().port());
}

TEST_F(EndToEnd, ManagedRouteThroughTheRelay) {
    vokari::peers::QwenPeer relay(two_captions<vokari::peers::QwenPeer::Script>());
    const std::string origin = serve_as_relay(relay, "qwen", "relay-token");
    const auto s = run("qwen", "", "speak,listen", {"--managed", origin, "--access-token", "relay-token"});
    check_session(s, "qwen3.8-livetranslate-flash-realtime", 440, false);

    std::map<std::string, vokari::peers::UpgradeRequest> seen;
    for (auto c = relay.wait_connection(1s); c; c = relay.wait_connection(1s)) {
        const auto request = c->request();
        seen[request.header("X-Vokari-Direction").value_or("?")] = request;
    }
    ASSERT_EQ(seen.size(), 2u) << "one relay connection per direction";
    for (const std::string direction : {"speak", "listen"}) {
        ASSERT_TRUE(seen.count(direction)) << direction;
        const auto& request = seen[direction];
        EXPECT_EQ(request.target, "/v1/proxy/qwen/realtime");
        std::vector<std::pair<std::string, std::string>> expected{
            {"authorization", "Bearer relay-token"}, {"x-vokari-direction", direction}, {"x-vokari-mode", "meeting"}};
        for (const auto& h : vokari::api::client_version_headers()) expected.push_back(h);
        EXPECT_EQ(relay_headers(request), expected) << direction;
        for (const auto& [name, value] : request.headers) {
            EXPECT_EQ(value.find("test-key"), std::string::npos) << "the own key never reaches the relay: " << name;
        }
    }
}

// The relay ends the session with its reason and drops the connection at once: the window shows
// the reason's text, not a lost connection.
TEST_F(EndToEnd, RelayCloseReasonReachesTheScreen) {
    auto script = two_captions<vokari::peers::QwenPeer::Script>();
    script.close_after_captions = 1011;
    script.close_reason = "INSUFFICIENT_BALANCE";
    script.drop_with_close = true;
    vokari::peers::QwenPeer relay(script);
    const std::string origin = serve_as_relay(relay, "qwen", "relay-token");
    const auto s = run("qwen", "", "speak,listen", {"--managed", origin, "--access-token", "relay-token"}, -1);
    ASSERT_TRUE(s.is_object());
    EXPECT_TRUE(s["loop_done"].get<bool>());
    const auto& failures = s["captions"]["failures"];
    ASSERT_FALSE(failures.empty()) << s["captions"].dump();
    for (const auto& f : failures) {
        const std::string text = f.get<std::string>();
        EXPECT_NE(text.find("余额不足，翻译已停止，请充值后重试"), std::string::npos) << text;
        EXPECT_EQ(text.find("socket read failed"), std::string::npos) << text;
    }
}

TEST_F(EndToEnd, ManagedRelayRefusalFailsTheStart) {
    vokari::peers::QwenPeer relay(two_captions<vokari::peers::QwenPeer::Script>());
    const std::string origin = serve_as_relay(relay, "qwen", "relay-token");
    const auto s = run("qwen", "", "speak,listen", {"--managed", origin, "--access-token", "stale-token"}, 1);
    ASSERT_TRUE(s.is_object());
    EXPECT_FALSE(s["translated"].get<bool>());
    EXPECT_TRUE(s["loop_done"].get<bool>());
    EXPECT_TRUE(s["captions"]["rows"].empty());
    // Both directions failed, so it is one failure of the whole session.
    const auto& failures = s["captions"]["failures"];
    ASSERT_EQ(failures.size(), 1u) << failures.dump();
    const std::string failure = failures[0].get<std::string>();
    EXPECT_TRUE(failure.starts_with("total: ")) << failure;
    EXPECT_NE(failure.find("登录已失效，请重新登录"), std::string::npos) << failure;
    EXPECT_EQ(failure.find("stale-token"), std::string::npos) << "the token is not shown";
    // Nothing is left connected or retrying behind the failed starts.
    std::size_t connections = 0;
    for (auto c = relay.wait_connection(1s); c; c = relay.wait_connection(1s)) {
        ++connections;
        EXPECT_TRUE(c->wait_ended(5s));
    }
    EXPECT_EQ(connections, 2u);
    const auto& rec = s["recordings"];
    EXPECT_LT(tone_share(read_wav(rec["vb_cable_input.monitor"].get<std::string>()), 440), 0.1);
    EXPECT_LT(tone_share(read_wav(rec["headset_a.monitor"].get<std::string>()), 440), 0.1);
}

// A voice's reference recording: 3 s of a 24 kHz mono 16-bit tone, as a WAV file.
std::vector<std::uint8_t> reference_wav() {
    std::vector<std::uint8_t> wav;
    const auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const std::uint32_t samples = 3 * 24000;
    for (char c : std::string_view("RIFF")) wav.push_back(static_cast<std::uint8_t>(c));
    put(36 + samples * 2, 4);
    for (char c : std::string_view("WAVEfmt ")) wav.push_back(static_cast<std::uint8_t>(c));
    put(16, 4), put(1, 2), put(1, 2), put(24000, 4), put(48000, 4), put(2, 2), put(16, 2);
    for (char c : std::string_view("data")) wav.push_back(static_cast<std::uint8_t>(c));
    put(samples * 2, 4);
    for (std::uint32_t i = 0; i < samples; ++i)
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * i / 24000.0))), 2);
    return wav;
}

// One run of the local services program (scripts/run-local.sh's), started in a folder of its own.
struct LocalServices {
    explicit LocalServices(fs::path folder, const std::vector<std::string>& switches = {})
        : dir(std::move(folder)),
          process(command(dir, switches), {}, dir.string() + ".out", dir.string() + ".err") {}

    // Waits for its line of addresses; then reads the environment it wrote for the program.
    bool wait_ready() {
        std::string line;
        const bool printed = vokari::journey::wait_for(
            [&] {
                std::ifstream out(dir.string() + ".out");
                for (std::string l; std::getline(out, l);)
                    if (l.starts_with("VOKARI_LOCAL_SERVICES ")) line = l;
                return !line.empty() || !process.running();
            },
            60s);
        if (!printed || line.empty()) return false;
        std::istringstream words(line);
        for (std::string word; words >> word;)
            if (const auto eq = word.find('='); eq != std::string::npos) printed_[word.substr(0, eq)] = word.substr(eq + 1);
        // Lines of the form: export NAME='value'
        std::ifstream env_file(dir / "env");
        for (std::string l; std::getline(env_file, l);) {
            const auto eq = l.find('=');
            if (!l.starts_with("export ") || eq == std::string::npos || l.size() < eq + 3) continue;
            env[l.substr(7, eq - 7)] = l.substr(eq + 2, l.size() - eq - 3);
        }
        return true;
    }
    std::string printed(const std::string& name) const { return printed_.count(name) ? printed_.at(name) : ""; }
    std::string stderr_text() const {
        std::ifstream in(dir.string() + ".err");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir;
    vokari::journey::Process process;
    std::map<std::string, std::string> env;

private:
    static std::vector<std::string> command(const fs::path& dir, const std::vector<std::string>& switches) {
        std::vector<std::string> args{VOKARI_LOCAL_SERVICES, dir.string()};
        args.insert(args.end(), switches.begin(), switches.end());
        return args;
    }
    std::map<std::string, std::string> printed_;
};

// Two runs of the local services at once: each listens on ports of its own and writes a CA of its
// own, so a session against either, trusting only that run's CA, translates while the other run
// is up; both end cleanly.
TEST_F(EndToEnd, TwoLocalServiceSetsServeSessionsSideBySide) {
    std::vector<std::unique_ptr<LocalServices>> sets;
    for (const char* name : {"services-a", "services-b"}) sets.push_back(std::make_unique<LocalServices>(dir / name));
    for (auto& set : sets) ASSERT_TRUE(set->wait_ready()) << set->stderr_text();

    const std::vector<std::string> names{"VOKARI_SERVER_URL",      "VOKARI_DEV_TRUST_PEM",   "VOKARI_DEV_DOUBAO_HOST",
                                         "VOKARI_DEV_OPENAI_HOST", "VOKARI_DEV_GEMINI_HOST", "VOKARI_DEV_QWEN_HOST",
                                         "HTTPS_PROXY"};
    for (const auto& name : names) {
        ASSERT_TRUE(sets[0]->env.count(name) && sets[1]->env.count(name)) << name;
        EXPECT_NE(sets[0]->env[name], sets[1]->env[name]) << name << " is the same for both runs";
    }
    std::ifstream first(sets[0]->env["VOKARI_DEV_TRUST_PEM"]), second(sets[1]->env["VOKARI_DEV_TRUST_PEM"]);
    const std::string ca_a{std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>()};
    const std::string ca_b{std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(ca_a.starts_with("-----BEGIN CERTIFICATE-----")) << ca_a;
    EXPECT_NE(ca_a, ca_b) << "each run has a CA of its own";
    EXPECT_TRUE(sets[1]->env["VOKARI_DEV_QWEN_HOST"].starts_with("relay.vokari.test:"));

    for (auto& set : sets) {
        const std::string url = set->printed("doubao");
        EXPECT_TRUE(url.starts_with("wss://" + set->env["VOKARI_DEV_DOUBAO_HOST"] + "/")) << url;
        // The later "--ca" wins: this run's CA only.
        check_session(run("doubao", url, "speak,listen", {"--endpoint", url, "--ca", set->env["VOKARI_DEV_TRUST_PEM"]}),
                      "Doubao AST 2.0", 440, true,
                      {{"你好，欢迎参加今天的会议。", "Hello, welcome to today's meeting."},
                       {"我们先看一下上周的进展。", "Let's first look at last week's progress."}},
                      true);
    }
    for (auto& set : sets) {
        set->process.terminate();
        EXPECT_EQ(set->process.wait_exit(30s), 0) << set->stderr_text();
    }
}

// A Qwen voice made in a workspace: the request goes to the workspace's own host (its id before
// the region's workspace domain), through the run's proxy as the program sends it, and the local
// services answer it as they answer the default host.
TEST_F(EndToEnd, LocalServicesCreateAQwenVoiceInAWorkspace) {
    namespace qwen = vokari::providers::voice_enrollment::qwen;
    LocalServices set(dir / "services");
    ASSERT_TRUE(set.wait_ready()) << set.stderr_text();
    std::ifstream ca_file(set.env["VOKARI_DEV_TRUST_PEM"]);
    vokari::providers::voice_enrollment::TransportOptions transport;
    transport.extra_roots_pem = {std::string{std::istreambuf_iterator<char>(ca_file), std::istreambuf_iterator<char>()}};
    ::setenv("HTTPS_PROXY", set.env["HTTPS_PROXY"].c_str(), 1);
    const std::vector<std::uint8_t> wav = reference_wav();
    for (const auto region : {vokari::providers::QwenRegion::Beijing, vokari::providers::QwenRegion::Intl}) {
        auto client = qwen::QwenEnrollmentClient::create("sk-local", {region, "ws-test"}, transport);
        ASSERT_TRUE(client) << client.error().message;
        EXPECT_NE(client->url().find("ws-test."), std::string::npos) << client->url();
        boost::asio::io_context io;
        auto done = boost::asio::co_spawn(io, client->create_voice("VokariVoice01", wav, "zh", std::nullopt),
                                          boost::asio::use_future);
        io.run();
        auto voice = done.get();
        ASSERT_TRUE(voice) << client->url() << ": " << voice.error().message;
        EXPECT_TRUE(voice->voice_id.starts_with("qwen-tts-vc-VokariVoice01-voice-")) << voice->voice_id;
        EXPECT_EQ(voice->scope.workspace_id, "ws-test");
    }
    ::unsetenv("HTTPS_PROXY");
    set.process.terminate();
    EXPECT_EQ(set.process.wait_exit(30s), 0) << set.stderr_text();
}

// The switches of the services' own refusals: a voice creation is turned down with the service's
// status and code, on the workspace host too, and every key of the user's own is refused, at the
// voice pages' hosts and by the translation services.
TEST_F(EndToEnd, LocalServicesRefuseAsTheServicesDo) {
    namespace qwen = vokari::providers::voice_enrollment::qwen;
    const std::vector<std::uint8_t> wav = reference_wav();
    struct Case {
        const char* name;
        const char* printed;  // what the services' line says of the switch
        unsigned status;
        const char* code;
    };
    const Case cases[] = {{"--reject-enrollment", "enrollment", 400, "InvalidParameter"},
                          {"--refuse-keys", "keys", 401, "InvalidApiKey"}};
    for (const Case& c : cases) {
        LocalServices set(dir / (std::string("services") + c.name), {c.name});
        ASSERT_TRUE(set.wait_ready()) << set.stderr_text();
        EXPECT_NE(set.printed(c.printed), "") << c.name;
        std::ifstream ca_file(set.env["VOKARI_DEV_TRUST_PEM"]);
        vokari::providers::voice_enrollment::TransportOptions transport;
        transport.extra_roots_pem = {std::string{std::istreambuf_iterator<char>(ca_file), std::istreambuf_iterator<char>()}};
        ::setenv("HTTPS_PROXY", set.env["HTTPS_PROXY"].c_str(), 1);
        auto client = qwen::QwenEnrollmentClient::create("sk-local", {vokari::providers::QwenRegion::Beijing, "ws-test"},
                                                          transport);
        ASSERT_TRUE(client) << client.error().message;
        boost::asio::io_context io;
        auto done = boost::asio::co_spawn(io, client->create_voice("VokariVoice01", wav, "zh", std::nullopt),
                                          boost::asio::use_future);
        io.run();
        auto voice = done.get();
        ::unsetenv("HTTPS_PROXY");
        ASSERT_FALSE(voice) << c.name;
        EXPECT_EQ(voice.error().code, vokari::ErrorCode::VoiceEnrollmentRejected) << voice.error().message;
        EXPECT_EQ(voice.error().number, std::optional<std::int64_t>(c.status)) << voice.error().message;
        EXPECT_EQ(voice.error().subject, c.code) << voice.error().message;
        if (std::string_view(c.name) == "--refuse-keys") {
            // A translation with the user's own key ends on the key, not as network trouble.
            const std::string url = set.printed("doubao");
            const auto s = run("doubao", url, "speak", {"--endpoint", url, "--ca", set.env["VOKARI_DEV_TRUST_PEM"]}, -1);
            ASSERT_TRUE(s.is_object());
            const std::string failures = s["captions"]["failures"].dump();
            EXPECT_NE(failures.find("PROVIDER_KEY_REJECTED"), std::string::npos) << failures;
        }
        set.process.terminate();
        EXPECT_EQ(set.process.wait_exit(30s), 0) << set.stderr_text();
    }
}

// A start that fails, before its services listen or after, is one line on standard error and exit
// code 1, never an abort.
TEST(LocalServicesStart, FailureIsOneLineAndExitCodeOne) {
    const fs::path dir = fs::temp_directory_path() / ("vokari-local-start-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "taken" / "env" / "inside");
    std::ofstream(dir / "a-file") << "not a folder";
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"no folder given", {VOKARI_LOCAL_SERVICES}},
        {"the folder is a file", {VOKARI_LOCAL_SERVICES, (dir / "a-file").string()}},
        {"its env file cannot be written, once everything listens",
         {VOKARI_LOCAL_SERVICES, (dir / "taken").string()}},
        {"a refusal of the RTC node without the RTC node",
         {VOKARI_LOCAL_SERVICES, (dir / "no-rtc").string(), "--rtc-refuse", "NODE_DRAINING"}},
        {"a session limit that is no number of seconds",
         {VOKARI_LOCAL_SERVICES, (dir / "no-limit").string(), "--rtc", "--rtc-session-limit", "soon"}},
        {"a refusal without its code", {VOKARI_LOCAL_SERVICES, (dir / "no-code").string(), "--rtc", "--rtc-refuse"}},
        {"a client update that is neither optional nor required",
         {VOKARI_LOCAL_SERVICES, (dir / "no-update").string(), "--client-update", "soon"}},
        {"a client update without its kind", {VOKARI_LOCAL_SERVICES, (dir / "no-kind").string(), "--client-update"}},
        {"a stall of the SDK without the RTC node",
         {VOKARI_LOCAL_SERVICES, (dir / "no-rtc-stall").string(), "--rtc-stall", "5"}},
        {"a stall that is no number of seconds",
         {VOKARI_LOCAL_SERVICES, (dir / "no-stall").string(), "--rtc", "--rtc-stall", "-5"}},
        {"an account port of 0", {VOKARI_LOCAL_SERVICES, (dir / "port-0").string(), "--account-port", "0"}},
        {"an account port that is no number", {VOKARI_LOCAL_SERVICES, (dir / "port-x").string(), "--account-port", "x"}},
    };
    for (const auto& [label, args] : cases) {
        vokari::journey::Process p(args, {}, dir / "out", dir / "err");
        EXPECT_EQ(p.wait_exit(60s), 1) << label;
        std::ifstream err(dir / "err");
        std::vector<std::string> lines;
        for (std::string l; std::getline(err, l);) lines.push_back(l);
        EXPECT_EQ(lines.size(), 1u) << label;
        if (!lines.empty()) EXPECT_NE(lines[0].find("vokari-local-services"), std::string::npos) << label << ": " << lines[0];
    }
    fs::remove_all(dir);
}

}  // namespace
