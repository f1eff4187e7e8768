// Run by hand: the headless harness's resident memory over a long two-direction session
// (ten minutes unless told otherwise), sampled every minute. A fake Qwen service in this process
// streams translated speech and captions to both directions all along; the harness runs as a
// process of its own so that only the client is measured. Needs the test audio server.
//
//   vokari_engine_memory_run [--minutes N] [--out DIR] [--captions yes|no] [--playback-ring SAMPLES]
//
// The harness's playback queues have the program's start-up size (two minutes at 48 kHz) unless
// --playback-ring says otherwise.
//
// Captions are kept for the whole meeting, so they grow the transcript by design; without
// them (one pair as each direction opens) the run shows the audio path alone.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_program.hpp"
#include "vokari/peers/peer_media.hpp"
#include "vokari/peers/qwen_peer.hpp"
#include "vokari/peers/test_ca.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;

void send_caption_pair(vokari::peers::WsConnection& c, const std::string& id, std::uint64_t tick) {
    c.send_text(Json{{"type", "conversation.item.input_audio_transcription.completed"},
                     {"transcript", "今天的会议现在开始 " + std::to_string(tick)}}
                    .dump());
    c.send_text(Json{{"type", "response.audio_transcript.done"}, {"response_id", id},
                     {"transcript", "The meeting starts now " + std::to_string(tick)}}
                    .dump());
}

// Translated speech in real time to each connection, a caption pair a second after it opens
// (once its set-up is through) and, with `captions`, every five seconds from then on.
void stream_translations(vokari::peers::QwenPeer& peer, const std::atomic<bool>& done, bool captions) {
    std::vector<std::pair<std::shared_ptr<vokari::peers::WsConnection>, std::uint64_t>> conns;
    const std::string pcm = vokari::peers::base64(vokari::peers::tone(40, 24000));
    auto next = std::chrono::steady_clock::now();
    for (std::uint64_t tick = 0; !done; ++tick) {
        const std::string id = "resp_" + std::to_string(tick / 125);
        while (conns.size() < 2) {
            auto c = peer.wait_connection(std::chrono::milliseconds(1));
            if (!c) break;
            conns.emplace_back(c, tick);
        }
        for (const auto& [c, opened] : conns) {
            if (c->ended()) continue;
            const std::uint64_t age = tick - opened;
            if (age == 25 || (captions && age > 25 && (age - 25) % 125 == 0)) send_caption_pair(*c, id, tick);
            c->send_text(Json{{"type", "response.audio.delta"}, {"response_id", id}, {"delta", pcm}}.dump());
        }
        next += 40ms;
        std::this_thread::sleep_until(next);
    }
}

}  // namespace

int main(int argc, char** argv) {
    double minutes = 10;
    bool captions = true;
    std::string playback_ring = "5760000";
    fs::path out = fs::temp_directory_path() / ("vokari-memory-" + std::to_string(std::random_device{}()));
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--minutes") minutes = std::stod(argv[i + 1]);
        else if (arg == "--out") out = argv[i + 1];
        else if (arg == "--captions") captions = std::string(argv[i + 1]) != "no";
        else if (arg == "--playback-ring") playback_ring = argv[i + 1];
    }
    fs::create_directories(out);
    std::ofstream(out / "ca.pem") << vokari::peers::TestCa::shared().cert_pem();
    const auto speech = (out / "speech.wav").string();
    const auto meeting = (out / "meeting.wav").string();
    using vokari::e2e::run_program;
    if (run_program({"espeak-ng", "-w", speech, "你好，今天的会议现在开始。"}, 30s, true) != 0 ||
        run_program({"espeak-ng", "-v", "en", "-w", meeting, "Good morning, can you hear me?"}, 30s, true) != 0) {
        std::cerr << "espeak-ng failed" << std::endl;
        return 2;
    }

    vokari::peers::QwenPeer::Script script;
    script.captions.clear();
    vokari::peers::QwenPeer peer(script);
    std::atomic<bool> done{false};
    std::thread streamer([&] { stream_translations(peer, done, captions); });
    const auto seconds = std::to_string(static_cast<long>(minutes * 60));
    const int code = run_program({VOKARI_E2E_HARNESS, "--service", "qwen", "--endpoint", peer.url(), "--key", "memory-key",
                                  "--ca", (out / "ca.pem").string(), "--out", (out / "session").string(), "--speech",
                                  speech, "--meeting", meeting, "--loop", "--no-record", "--min-seconds", seconds,
                                  "--max-seconds", seconds, "--tail-seconds", "0", "--rss-every", "60",
                                  "--playback-ring", playback_ring},
                                 std::chrono::seconds(static_cast<long>(minutes * 60) + 120));
    done = true;
    streamer.join();

    std::ifstream in(out / "session" / "summary.json");
    const auto summary = Json::parse(in, nullptr, false);
    if (summary.is_discarded() || !summary.contains("rss_kib")) {
        std::cerr << "no summary (harness exit " << code << ")" << std::endl;
        return 1;
    }
    std::cout << "minute resident_kib" << std::endl;
    for (const auto& s : summary["rss_kib"]) {
        std::cout << s["at_s"].get<double>() / 60 << " " << s["kib"].get<std::uint64_t>() << std::endl;
    }
    std::cout << "harness exit " << code << ", output in " << out.string() << std::endl;
    return code;
}
