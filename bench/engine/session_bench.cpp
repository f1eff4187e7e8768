// The client's own added latency and CPU cost in a two-direction session against a fake service
// on loopback, through the whole engine: the engine loop, the drive sessions, the provider's
// writer and reader over TLS, and the playback workers.
//
// Mouth-to-wire: each microphone sample gets the instant it entered the capture callback (blocks
// of 10 ms are handed over as a device callback would, each sample dated by its place in the
// block); the samples carry a ramp, so the first sample of every audio frame the fake receives
// names its own entry time. Floor: the service's packet duration.
// Wire-to-ear: the fake streams translated speech in real time; the time from sending a frame to
// the render callback taking its first sample. Floor: the playback queue's start target.
// Engine CPU: the engine runtime thread's CPU time per second of two-direction audio.
// First: it quiets GCC's false alarms about Asio's coroutine frames before Asio is seen.
#include "vokari/engine/engine_loop.hpp"
#include "vokari/engine/session_builder.hpp"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include "vokari/audio/forwarders.hpp"
#include "vokari/peers/openai_peer.hpp"
#include "vokari/peers/peer_media.hpp"
#include "vokari/peers/qwen_peer.hpp"
#include "vokari/peers/test_ca.hpp"
#include "vokari/providers/runtime.hpp"

namespace {

using namespace vokari;
using namespace vokari::engine;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;
using Json = nlohmann::json;

constexpr std::uint32_t kOutputRate = 48000;
constexpr auto kCallback = 10ms;
// The start and re-buffer target of the queues when the RTC audio path is on; the meeting
// default is 1000 ms, which only moves the floor.
constexpr std::uint32_t kStartTargetMs = 100;
constexpr int kRampSpan = 32000;

struct Service {
    ProviderKind kind;
    std::uint32_t input_rate;
    std::chrono::milliseconds packet;
    const char* append_type;
    const char* append_member;
    const char* audio_type;
};

const Service kQwen{ProviderKind::Qwen, 16000, 100ms, "input_audio_buffer.append", "audio", "response.audio.delta"};
const Service kOpenAi{ProviderKind::OpenAI, 24000, 200ms, "session.input_audio_buffer.append", "audio",
                      "session.output_audio.delta"};

std::string decode_base64(const std::string& text) {
    std::string out(3 * text.size() / 4 + 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return {};
    std::size_t size = static_cast<std::size_t>(n);
    if (!text.empty() && text.back() == '=') --size;
    if (text.size() > 1 && text[text.size() - 2] == '=') --size;
    out.resize(size);
    return out;
}

class QuietUi final : public EngineUi {
public:
    void refresh(RefreshUpdate) override {}
    void usage_saved(archive::SharedHistory) override {
        std::lock_guard lock(mutex);
        ++bills;
        changed.notify_all();
    }
    void direction_live(Direction, GenerationStamp) override {}
    void captions(CaptionsUpdate) override {}
    void microphone_level(MicLevelUpdate) override {}
    void partial_failure(FailureUpdate u) override { failures.fetch_add(1), (void)u; }
    void total_failure(FailureUpdate u, archive::SharedHistory) override { failures.fetch_add(1), (void)u; }
    void access_check_failure(Direction, GenerationStamp, std::string) override { failures.fetch_add(1); }
    std::atomic<int> failures{0};
    std::mutex mutex;
    std::condition_variable changed;
    int bills = 0;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const auto at = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
    return v[std::min(at, v.size() - 1)];
}

double ms(SteadyClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One engine with both directions running against a fake service.
class Session {
public:
    explicit Session(const Service& service) : service_(service) {
        providers::runtime::ensure_tls_provider();
        connect_.extra_roots_pem.push_back(peers::TestCa::shared().cert_pem());
        if (service.kind == ProviderKind::Qwen) {
            peers::QwenPeer::Script script;
            script.captions.clear();
            qwen_ = std::make_unique<peers::QwenPeer>(script);
            peer_ = qwen_.get();
        } else {
            peers::OpenAiPeer::Script script;
            script.captions.clear();
            openai_ = std::make_unique<peers::OpenAiPeer>(script);
            peer_ = openai_.get();
        }
    }

    ~Session() {
        stop();
        // The microphone channel lives on the runtime: its sender goes before the runtime does.
        assembly_.reset();
    }

    // Runs both directions for `length`, feeding the microphone and the meeting bus and
    // streaming translated speech to the listen side.
    void run(SteadyClock::duration length, bool stereo_48k_input) {
        SessionOptions options;
        for (auto& q : options.queues) {
            q = audio::PlaybackQueue::create(5'760'000, kStartTargetMs, kStartTargetMs);
            q->set_output_format(kOutputRate, 1);
        }
        auto& session = assembly_.emplace(std::move(options));
        queues_ = session.queues;
        commands_ = &session.commands;
        auto strand = boost::asio::make_strand(io_);
        auto settings = std::make_shared<FixedSettings>();
        settings->endpoint_overrides[static_cast<std::size_t>(service_.kind)] = peer_->url();
        providers::ProviderKeys keys;
        if (service_.kind == ProviderKind::Qwen) keys.dashscope_api_key = "bench-key";
        else keys.openai_api_key = "bench-key";

        auto& in = session.inputs();
        in.ui = ui_;
        in.keys = std::make_shared<Shared<providers::ProviderKeys>>(keys);
        in.settings = settings;
        in.connect = connect_;
        boost::asio::co_spawn(strand, engine_loop(session.take_inputs()), [this](std::exception_ptr) { io_.stop(); });
        engine_thread_ = std::thread([this] { io_.run(); });
        pthread_getcpuclockid(engine_thread_.native_handle(), &engine_clock_);

        // Speak first, so that the first connection is the speak side's.
        (void)commands_->start(StartRequest{api::LanguageDirection::zh_en(), kSpeak, service_.kind}, 0);
        speak_conn_ = peer_->wait_connection(10s);
        (void)commands_->start(StartRequest{api::LanguageDirection::zh_en(), kListen, service_.kind}, 0);
        listen_conn_ = peer_->wait_connection(10s);
        if (!speak_conn_ || !listen_conn_) throw std::runtime_error("the engine did not connect");
        // The set-up has to end before audio is taken: wait for the first append of each side.
        if (!speak_conn_->wait_frames(2, 10s) || !listen_conn_->wait_frames(2, 10s)) {
            throw std::runtime_error("the sessions did not start");
        }

        const auto cpu_before = engine_cpu();
        const auto began = SteadyClock::now();
        const auto until = began + length;
        std::thread render([&] { render_loop(until); });
        std::thread speech([&] { speech_loop(until); });
        feed_loop(began, until, stereo_48k_input);
        render.join();
        speech.join();
        cpu_seconds_ = engine_cpu() - cpu_before;
        audio_seconds_ = std::chrono::duration<double>(SteadyClock::now() - began).count();
    }

    void stop() {
        if (!engine_thread_.joinable()) return;
        commands_->stop(kSpeak);
        commands_->stop(kListen);
        // As the window does: the sessions hand in their bills before the program closes, so
        // no session task is left for the runtime's teardown.
        {
            std::unique_lock lock(ui_->mutex);
            ui_->changed.wait_for(lock, 20s, [&] { return ui_->bills >= 2; });
        }
        assembly_->shutdown->send(true);
        engine_thread_.join();
    }

    // From each frame the fake received on the speak side, the first sample's entry time to
    // the frame's arrival.
    std::vector<double> mouth_to_wire() const {
        std::vector<double> out;
        std::lock_guard lock(fed_lock_);
        for (const auto& frame : speak_conn_->frames()) {
            if (!frame.text) continue;
            auto j = Json::parse(frame.data, nullptr, false);
            if (j.is_discarded() || j.value("type", "") != service_.append_type) continue;
            const auto pcm = decode_base64(j.value(service_.append_member, ""));
            if (pcm.size() < 2) continue;
            const auto first = static_cast<std::int16_t>(static_cast<std::uint8_t>(pcm[0]) |
                                                         (static_cast<std::uint8_t>(pcm[1]) << 8));
            if (first <= 0) continue;  // silence from a tick
            // The ramp repeats every kRampSpan samples: take the latest sample with that value
            // that had entered by the arrival.
            const auto residue = static_cast<std::int64_t>(first - 1);
            std::optional<SteadyClock::time_point> entry;
            for (std::int64_t n = residue; n < static_cast<std::int64_t>(entry_of_.size()); n += kRampSpan) {
                if (entry_of_[static_cast<std::size_t>(n)] > frame.at) break;
                entry = entry_of_[static_cast<std::size_t>(n)];
            }
            if (entry) out.push_back(ms(frame.at - *entry));
        }
        return out;
    }

    // For each translated frame sent, from its send to the render callback that took its
    // first sample.
    std::vector<double> wire_to_ear() const {
        std::vector<double> out;
        std::lock_guard lock(render_lock_);
        std::size_t r = 0;
        for (const auto& [sent_at, first_output] : sent_) {
            while (r < renders_.size() && renders_[r].second <= first_output) ++r;
            if (r == renders_.size()) break;
            out.push_back(ms(renders_[r].first - sent_at));
        }
        return out;
    }

    double cpu_ms_per_second() const { return 1000.0 * cpu_seconds_ / audio_seconds_; }
    int failures() const { return ui_->failures.load(); }

private:
    double engine_cpu() const {
        timespec ts{};
        clock_gettime(engine_clock_, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    }

    // A device callback every 10 ms: the speak side's ramp into the microphone forwarder, and
    // the same block into the listen capture.
    void feed_loop(SteadyClock::time_point began, SteadyClock::time_point until, bool stereo_48k) {
        const std::uint32_t rate = stereo_48k ? 48000 : service_.input_rate;
        const std::uint16_t channels = stereo_48k ? 2 : 1;
        const std::size_t frames = rate / 100;
        auto running = std::make_shared<std::atomic<bool>>(true);
        auto bus_session = audio::make_generation_cell(1);
        std::uint64_t n = 0;
        auto next = began;
        while ((next += kCallback) < until) {
            std::this_thread::sleep_until(next);
            audio::CaptureBlock block;
            block.rate = rate;
            block.channels = channels;
            block.gate.running = running;
            block.samples.resize(frames * channels);
            for (std::size_t i = 0; i < frames; ++i) {
                // Exactly v after scaling by 32767 and truncation.
                const float v = stereo_48k ? 0.25f * std::sin(static_cast<float>(n + i) * 0.05f)
                                           : (static_cast<float>((n + i) % kRampSpan) + 1.5f) / 32767.0f;
                for (std::uint16_t c = 0; c < channels; ++c) block.samples[i * channels + c] = v;
            }
            const auto now = SteadyClock::now();
            block.captured_at = now;
            {
                std::lock_guard lock(fed_lock_);
                for (std::size_t i = 0; i < frames; ++i) {
                    entry_of_.push_back(now - std::chrono::duration_cast<SteadyClock::duration>(
                                                  std::chrono::duration<double>(double(frames - i) / rate)));
                }
            }
            n += frames;
            CaptureInput bus{block, kListen, true};
            bus.audio.gate.session = bus_session;
            bus.audio.gate.generation = 1;
            (void)assembly_->capture_sender->try_send(std::move(bus), now, bus_session, 1);
            assembly_->mic_forwarder->forward(std::move(block));
        }
    }

    // The fake's translated speech to the listen side, in real time, 40 ms a frame at 24 kHz.
    void speech_loop(SteadyClock::time_point until) {
        const int frame_ms = 40;
        const std::string pcm = peers::tone(frame_ms, 24000);
        const std::uint64_t out_per_frame = kOutputRate * frame_ms / 1000;
        std::uint64_t index = 0;
        auto next = SteadyClock::now();
        // Stop early enough for the last frames to be heard.
        while (next + 300ms < until) {
            std::this_thread::sleep_until(next);
            Json j{{"type", service_.audio_type}, {"response_id", "resp_1"}, {"delta", peers::base64(pcm)}};
            const auto at = SteadyClock::now();
            listen_conn_->send_text(j.dump());
            {
                std::lock_guard lock(render_lock_);
                sent_.emplace_back(at, index * out_per_frame);
            }
            ++index;
            next += std::chrono::milliseconds(frame_ms);
        }
    }

    // Both outputs' render callbacks every 10 ms; the listen side's consumed count is kept.
    void render_loop(SteadyClock::time_point until) {
        std::vector<float> buffer(kOutputRate / 100);
        auto next = SteadyClock::now();
        while ((next += kCallback) < until) {
            std::this_thread::sleep_until(next);
            (void)queues_[0]->render_into(buffer.data(), buffer.size(), 1);
            (void)queues_[1]->render_into(buffer.data(), buffer.size(), 1);
            const auto at = SteadyClock::now();
            std::lock_guard lock(render_lock_);
            renders_.emplace_back(at, queues_[1]->consumed_total());
        }
    }

    const Service& service_;
    std::unique_ptr<peers::QwenPeer> qwen_;
    std::unique_ptr<peers::OpenAiPeer> openai_;
    peers::FakeService* peer_ = nullptr;
    std::shared_ptr<QuietUi> ui_ = std::make_shared<QuietUi>();
    boost::asio::io_context io_;
    std::optional<SessionAssembly> assembly_;
    std::array<std::shared_ptr<audio::PlaybackQueue>, 2> queues_;
    SessionCommands* commands_ = nullptr;
    std::thread engine_thread_;
    providers::ConnectSeams connect_;
    clockid_t engine_clock_{};
    std::shared_ptr<peers::WsConnection> speak_conn_;
    std::shared_ptr<peers::WsConnection> listen_conn_;

    mutable std::mutex fed_lock_;
    std::vector<SteadyClock::time_point> entry_of_;
    mutable std::mutex render_lock_;
    std::vector<std::pair<SteadyClock::time_point, std::uint64_t>> sent_;
    std::vector<std::pair<SteadyClock::time_point, std::uint64_t>> renders_;
    double cpu_seconds_ = 0;
    double audio_seconds_ = 1;
};

const Service& service_of(const benchmark::State& state) { return state.range(0) == 0 ? kQwen : kOpenAi; }

void report(benchmark::State& state, const char* name, const std::vector<double>& v, double floor_ms) {
    state.counters[std::string(name) + "_p50_ms"] = percentile(v, 0.50);
    state.counters[std::string(name) + "_p99_ms"] = percentile(v, 0.99);
    state.counters[std::string(name) + "_floor_ms"] = floor_ms;
    state.counters[std::string(name) + "_samples"] = static_cast<double>(v.size());
}

// One session per iteration; `measure` reads what it needs from the stopped session.
template <class Measure>
void run_sessions(benchmark::State& state, std::chrono::seconds length, bool device_input, Measure measure) {
    const auto& service = service_of(state);
    for (auto _ : state) {
        Session session(service);
        session.run(length, device_input);
        session.stop();
        measure(session, service);
        if (session.failures() != 0) state.SkipWithError("the session failed");
    }
}

// Mouth-to-wire on the speak side and wire-to-ear on the listen side of one session.
void BM_ClientLatency(benchmark::State& state) {
    run_sessions(state, 10s, false, [&](const Session& session, const Service& service) {
        report(state, "mouth_to_wire", session.mouth_to_wire(), static_cast<double>(service.packet.count()));
        report(state, "wire_to_ear", session.wire_to_ear(), kStartTargetMs);
    });
}

// Device-shaped input (48 kHz stereo) in both directions and translated speech coming back.
void BM_EngineCpuPerAudioSecond(benchmark::State& state) {
    run_sessions(state, 20s, true, [&](const Session& session, const Service&) {
        state.counters["engine_cpu_ms_per_s"] = session.cpu_ms_per_second();
    });
}

// Arg 0: Qwen (16 kHz in, 100 ms packets); arg 1: OpenAI (24 kHz in, 200 ms packets).
BENCHMARK(BM_ClientLatency)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineCpuPerAudioSecond)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
