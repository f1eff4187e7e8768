// The client's own added latency and CPU cost in a two-direction session against a fake service
// on loopback, through the whole engine: the engine loop, the drive sessions, the provider's
// writer and reader over TLS, and the playback workers.
//
// Mouth-to-wire: each microphone sample gets the instant it entered the capture callback (blocks
// of 20 ms are handed over as the capture worker cuts them from the device's chunks, each sample
// dated by its place in the block); the samples carry a ramp, so the first sample of every audio frame the fake receives
// names its own entry time. Floor: the service's packet duration.
// Wire-to-ear: the fake streams translated speech in real time; the time from sending a frame to
// the render callback taking its first sample. Floor: the playback queue's start target.
// The fake answers both directions as a service does in a meeting: translated speech in real
// time, the words of both languages as they are heard, and at each sentence's end its closing
// captions and, where the service bills by message, the usage; so a session runs for any length.
// Engine CPU: the engine runtime thread's CPU time per second of two-direction audio, and how
// often that thread went to sleep and was woken (each wake-up costs more than its work) beside
// the wake-ups the traffic itself needs, on the machine as it is (quiet) and with the session's threads held to two cores that two busy loops
// keep saturated (loaded).
// First: it quiets GCC's false alarms about Asio's coroutine frames before Asio is seen.
#include "vokari/engine/engine_loop.hpp"
#include "vokari/engine/session_builder.hpp"

#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <fstream>
#include <map>
#include <memory>
#include <future>
#include <mutex>
#include <optional>
#include <random>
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
#include "vokari/core/serial_runtime.hpp"
#include "vokari/peers/doubao_peer.hpp"
#include "vokari/peers/openai_peer.hpp"
#include "vokari/peers/peer_media.hpp"
#include "vokari/peers/qwen_peer.hpp"
#include "vokari/peers/test_ca.hpp"
#include "vokari/provider_wire/doubao_wire.hpp"
#include "vokari/providers/runtime.hpp"

namespace {

using namespace vokari;
using namespace vokari::engine;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;
using Json = nlohmann::json;

constexpr std::uint32_t kOutputRate = 48000;
constexpr auto kCallback = 10ms;
// The capture worker hands the forwarders 20 ms blocks, whatever the device's callback size.
constexpr auto kCapturePiece = 20ms;
// The start and re-buffer target of the queues when the RTC audio path is on; the meeting
// default is 1000 ms, which only moves the floor.
constexpr std::uint32_t kStartTargetMs = 100;
constexpr int kRampSpan = 32000;

// The JSON services carry audio in Base64 members of typed events; Doubao in protobuf fields
// of binary frames (its speech at 16 kHz).
struct Service {
    ProviderKind kind;
    std::uint32_t input_rate;
    std::chrono::milliseconds packet;
    const char* append_type;
    const char* append_member;
    const char* audio_type;
    std::uint32_t speech_rate = 24000;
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

const Service kDoubao{ProviderKind::Doubao, 16000, 80ms, nullptr, nullptr, nullptr, 16000};

// Just enough protobuf for the fake's answers: varint and length-delimited fields, and a float.
struct Proto {
    std::string b;
    Proto& varint(std::uint64_t v) {
        while (v >= 0x80) {
            b.push_back(static_cast<char>(v | 0x80));
            v >>= 7;
        }
        b.push_back(static_cast<char>(v));
        return *this;
    }
    Proto& num(int field, std::uint64_t v) { return varint(static_cast<std::uint64_t>(field) << 3).varint(v); }
    Proto& bytes(int field, const std::string& payload) {
        varint(static_cast<std::uint64_t>(field) << 3 | 2).varint(payload.size());
        b += payload;
        return *this;
    }
    Proto& f32(int field, float v) {
        varint(static_cast<std::uint64_t>(field) << 3 | 5);
        char raw[sizeof v];
        std::memcpy(raw, &v, sizeof v);
        b.append(raw, sizeof v);
        return *this;
    }
};

// Translated speech: event 352 with the samples in field 3.
std::string doubao_speech(const std::string& pcm) { return Proto().num(2, doubao_wire::kSpeechAudio).bytes(3, pcm).b; }

// A caption so far or at its end: the text in field 4.
std::string doubao_caption(std::uint64_t event, const std::string& text) { return Proto().num(2, event).bytes(4, text).b; }

std::string doubao_usage(float tokens) {
    Proto list;
    list.bytes(1, Proto().bytes(1, "input_audio_tokens").f32(2, tokens / 2).b);
    list.bytes(1, Proto().bytes(1, "output_audio_tokens").f32(2, tokens / 2).b);
    list.bytes(1, Proto().bytes(1, "total_tokens").f32(2, tokens).b);
    return Proto().bytes(1, Proto().num(3, 20000000).bytes(5, list.b).b).num(2, doubao_wire::kUsageReport).b;
}

// One direction's answers in a meeting, a 40 ms frame at a time: speech in every frame, a word
// of each language every kWordFrames and a sentence's end every kSentenceWords words.
class MeetingReplies {
public:
    static constexpr int kFrameMs = 40;
    static constexpr std::uint64_t kWordFrames = 10;
    static constexpr std::uint64_t kSentenceWords = 10;

    explicit MeetingReplies(const Service& service)
        : service_(service), pcm_(peers::tone(kFrameMs, static_cast<int>(service.speech_rate))) {}

    // What frame `index` of the answer carries, in the order the service sends it.
    void send(peers::WsConnection& c, std::uint64_t index) {
        if (speech_of_ != response_id_) {
            speech_of_ = response_id_;
            speech_ = service_.kind == ProviderKind::Doubao
                          ? doubao_speech(pcm_)
                          : Json{{"type", service_.audio_type}, {"response_id", "resp_" + std::to_string(response_id_)},
                                 {"delta", peers::base64(pcm_)}}
                                .dump();
        }
        if (service_.kind == ProviderKind::Doubao) c.send_binary(speech_);
        else c.send_text(speech_);
        if (index % kWordFrames != kWordFrames - 1) return;
        source_ += "你好";
        translation_ += translation_.empty() ? "Hello" : " hello";
        const bool sentence_end = ++words_ == kSentenceWords;
        switch (service_.kind) {
            case ProviderKind::Doubao:
                c.send_binary(doubao_caption(doubao_wire::kSourceSubtitle, source_));
                c.send_binary(doubao_caption(doubao_wire::kTranslationSubtitle, translation_));
                if (sentence_end) {
                    c.send_binary(doubao_caption(doubao_wire::kSourceSubtitleEnd, source_));
                    c.send_binary(doubao_caption(doubao_wire::kTranslationSubtitleEnd, translation_));
                    c.send_binary(doubao_usage(10));
                }
                break;
            case ProviderKind::OpenAI:
                c.send_text(Json{{"type", "session.input_transcript.delta"}, {"delta", "你好"}}.dump());
                c.send_text(Json{{"type", "session.output_transcript.delta"}, {"delta", words_ == 1 ? "Hello" : " hello"}}.dump());
                break;
            default: {
                const std::string id = "resp_" + std::to_string(response_id_);
                c.send_text(Json{{"type", "conversation.item.input_audio_transcription.delta"}, {"delta", "你好"}}.dump());
                c.send_text(Json{{"type", "response.audio_transcript.delta"}, {"response_id", id},
                                 {"delta", words_ == 1 ? "Hello" : " hello"}}
                                .dump());
                if (sentence_end) {
                    c.send_text(Json{{"type", "conversation.item.input_audio_transcription.completed"}, {"transcript", source_}}.dump());
                    c.send_text(Json{{"type", "response.audio_transcript.done"}, {"response_id", id}, {"transcript", translation_}}.dump());
                    const Json usage = {{"total_tokens", 10},
                                        {"input_tokens", 5},
                                        {"output_tokens", 5},
                                        {"input_tokens_details", {{"audio_tokens", 5}, {"text_tokens", 0}}},
                                        {"output_tokens_details", {{"audio_tokens", 3}, {"text_tokens", 2}}}};
                    c.send_text(Json{{"type", "response.done"}, {"response", {{"id", id}, {"status", "completed"}, {"usage", usage}}}}.dump());
                }
            }
        }
        if (!sentence_end) return;
        words_ = 0;
        source_.clear();
        translation_.clear();
        ++response_id_;
    }

private:
    const Service& service_;
    std::string pcm_;
    std::string speech_;
    std::string source_;
    std::string translation_;
    std::uint64_t words_ = 0;
    std::uint64_t response_id_ = 1;
    std::uint64_t speech_of_ = 0;
};

// The samples of one frame the client sent, when it is an audio frame.
std::string sent_pcm(const Service& service, const peers::ReceivedFrame& frame) {
    if (service.kind == ProviderKind::Doubao) {
        if (frame.text) return {};
        const auto message = doubao_wire::view_of(frame.data);
        if (doubao_wire::find_event_code(message) != doubao_wire::kAudioUpload) return {};
        const auto chunk = doubao_wire::find_bytes_field(message, 4);
        const auto pcm = chunk ? doubao_wire::find_bytes_field(*chunk, 14) : std::nullopt;
        return pcm ? std::string(doubao_wire::text_of(*pcm)) : std::string();
    }
    if (!frame.text) return {};
    auto j = Json::parse(frame.data, nullptr, false);
    if (j.is_discarded() || j.value("type", "") != service.append_type) return {};
    return decode_base64(j.value(service.append_member, ""));
}

class QuietUi final : public EngineUi {
public:
    void refresh(RefreshUpdate) override {}
    void usage_saved(archive::SharedHistory) override {
        std::lock_guard lock(mutex);
        ++bills;
        changed.notify_all();
    }
    void session_listed(archive::SharedHistory) override {}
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

// The measured window is told on standard error, so that a profiler outside can count just that
// span: under callgrind, `callgrind_control -z` at its begin and `-d` at its end (instruction
// counts, unlike CPU time, hold still on a busy machine).
void tell_window(const char* edge) { std::fprintf(stderr, "VOKARI_BENCH window=%s\n", edge); }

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
        } else if (service.kind == ProviderKind::Doubao) {
            peers::DoubaoPeer::Script script;
            script.captions.clear();
            doubao_ = std::make_unique<peers::DoubaoPeer>(script);
            peer_ = doubao_.get();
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
        // As the program's single-threaded runtime does (engine_runtime_thread).
        async::mark_serial(io_);
        const auto serial = async::serial_or_strand(io_);
        auto settings = std::make_shared<FixedSettings>();
        settings->endpoint_overrides[static_cast<std::size_t>(service_.kind)] = peer_->url();
        providers::ProviderKeys keys;
        if (service_.kind == ProviderKind::Qwen) keys.dashscope_api_key = "bench-key";
        else if (service_.kind == ProviderKind::Doubao) keys.doubao_api_key = "bench-key";
        else keys.openai_api_key = "bench-key";

        auto& in = session.inputs();
        in.ui = ui_;
        in.keys = std::make_shared<Shared<providers::ProviderKeys>>(keys);
        in.settings = settings;
        in.connect = connect_;
        boost::asio::co_spawn(serial, engine_loop(session.take_inputs()), [this](std::exception_ptr) { io_.stop(); });
        std::promise<long> tid;
        auto tid_known = tid.get_future();
        engine_thread_ = std::thread([this, &tid] {
            // Named so that a profiler can pick the engine thread out.
            pthread_setname_np(pthread_self(), "vokari-engine");
            tid.set_value(syscall(SYS_gettid));
            io_.run();
        });
        pthread_getcpuclockid(engine_thread_.native_handle(), &engine_clock_);
        engine_tid_ = tid_known.get();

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

        tell_window("begin");
        const auto cpu_before = engine_cpu();
        const auto sleeps_before = engine_sleeps();
        const auto began = SteadyClock::now();
        const auto until = began + length;
        began_ = began;
        until_ = until;
        std::thread render([&] { render_loop(until); });
        std::thread speech([&] { speech_loop(until); });
        feed_loop(began, until, stereo_48k_input);
        render.join();
        speech.join();
        cpu_seconds_ = engine_cpu() - cpu_before;
        sleeps_ = engine_sleeps() - sleeps_before;
        tell_window("end");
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
            const auto pcm = sent_pcm(service_, frame);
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

    // Capture blocks come in bursts rather than one every 20 ms.
    void deliver_in_bursts() { bursts_ = true; }

    // The audio the fake received on one side while the microphone and the meeting were fed,
    // per second of that time: 1.0 is real time. The first second is left out: the first burst
    // of capture after the quiet set-up is late by design, and the silence that covered it is
    // not what this measures.
    double audio_per_wall_second(Direction side) const {
        const auto& conn = side == kSpeak ? speak_conn_ : listen_conn_;
        const std::uint32_t rate = service_.input_rate;
        const auto from = began_ + 1s;
        std::uint64_t bytes = 0;
        for (const auto& frame : conn->frames()) {
            if (frame.at < from || frame.at > until_) continue;
            bytes += sent_pcm(service_, frame).size();
        }
        const double seconds = std::chrono::duration<double>(until_ - from).count();
        return static_cast<double>(bytes) / 2.0 / rate / seconds;
    }

    double cpu_ms_per_second() const { return 1000.0 * cpu_seconds_ / audio_seconds_; }
    double sleeps_per_second() const { return static_cast<double>(sleeps_) / audio_seconds_; }
    // The wake-ups the traffic itself asks for: each instant frames of speech arrive, and each
    // instant a packet of both directions is complete (their blocks come together). Everything
    // else the engine does can ride on these; where they fall together, fewer are needed.
    double traffic_wakeups_per_second() const {
        std::lock_guard lock(render_lock_);
        return static_cast<double>(sent_.size()) / audio_seconds_ + 1000.0 / static_cast<double>(service_.packet.count());
    }
    int failures() const { return ui_->failures.load(); }

private:
    // The engine thread's voluntary context switches: each is one wait that ended in sleep.
    long engine_sleeps() const {
        std::ifstream status("/proc/self/task/" + std::to_string(engine_tid_) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            const std::string key = "voluntary_ctxt_switches:";
            if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
        }
        return 0;
    }

    double engine_cpu() const {
        timespec ts{};
        clock_gettime(engine_clock_, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    }

    // A capture block every 20 ms: the speak side's ramp into the microphone forwarder, and the
    // same block into the listen capture.
    void feed_loop(SteadyClock::time_point began, SteadyClock::time_point until, bool stereo_48k) {
        // In bursts: the blocks are held back and handed over together, as a loaded capture
        // device delivers them; each is still dated when it was taken.
        std::mt19937 burst_length(7);
        std::vector<std::pair<audio::CaptureBlock, CaptureInput>> held;
        auto release_at = began;
        const std::uint32_t rate = stereo_48k ? 48000 : service_.input_rate;
        const std::uint16_t channels = stereo_48k ? 2 : 1;
        const std::size_t frames = rate / (1000 / kCapturePiece.count());
        auto running = std::make_shared<std::atomic<bool>>(true);
        auto bus_session = audio::make_generation_cell(1);
        std::uint64_t n = 0;
        auto next = began;
        while ((next += kCapturePiece) < until) {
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
            held.emplace_back(std::move(block), std::move(bus));
            if (bursts_ && now < release_at) continue;
            // The next burst comes 20 to 360 ms later.
            release_at = now + kCapturePiece * std::uniform_int_distribution<int>(1, 18)(burst_length);
            for (auto& [mic, meeting] : held) {
                (void)assembly_->capture_sender->try_send(std::move(meeting), now, bus_session, 1);
                assembly_->mic_forwarder->forward(std::move(mic));
            }
            held.clear();
        }
    }

    // The fake's answers to both sides, in real time, 40 ms of speech a frame.
    void speech_loop(SteadyClock::time_point until) {
        MeetingReplies listen(service_);
        MeetingReplies speak(service_);
        const std::uint64_t out_per_frame = kOutputRate * MeetingReplies::kFrameMs / 1000;
        std::uint64_t index = 0;
        auto next = SteadyClock::now();
        // Stop early enough for the last frames to be heard.
        while (next + 300ms < until) {
            std::this_thread::sleep_until(next);
            const auto at = SteadyClock::now();
            listen.send(*listen_conn_, index);
            speak.send(*speak_conn_, index);
            {
                std::lock_guard lock(render_lock_);
                sent_.emplace_back(at, index * out_per_frame);
            }
            ++index;
            next += std::chrono::milliseconds(MeetingReplies::kFrameMs);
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
    std::unique_ptr<peers::DoubaoPeer> doubao_;
    peers::FakeService* peer_ = nullptr;
    std::shared_ptr<QuietUi> ui_ = std::make_shared<QuietUi>();
    // One thread runs it, as the program runs its engine runtime (engine_runtime_thread).
    boost::asio::io_context io_{1};
    std::optional<SessionAssembly> assembly_;
    std::array<std::shared_ptr<audio::PlaybackQueue>, 2> queues_;
    SessionCommands* commands_ = nullptr;
    std::thread engine_thread_;
    providers::ConnectSeams connect_;
    clockid_t engine_clock_{};
    long engine_tid_ = 0;
    long sleeps_ = 0;
    std::shared_ptr<peers::WsConnection> speak_conn_;
    std::shared_ptr<peers::WsConnection> listen_conn_;

    mutable std::mutex fed_lock_;
    std::vector<SteadyClock::time_point> entry_of_;
    mutable std::mutex render_lock_;
    std::vector<std::pair<SteadyClock::time_point, std::uint64_t>> sent_;
    std::vector<std::pair<SteadyClock::time_point, std::uint64_t>> renders_;
    double cpu_seconds_ = 0;
    double audio_seconds_ = 1;
    bool bursts_ = false;
    SteadyClock::time_point began_{};
    SteadyClock::time_point until_{};
};

const Service& service_of(const benchmark::State& state) {
    switch (state.range(0)) {
        case 0: return kQwen;
        case 1: return kOpenAi;
        default: return kDoubao;
    }
}

void report(benchmark::State& state, const char* name, const std::vector<double>& v, double floor_ms) {
    state.counters[std::string(name) + "_p50_ms"] = percentile(v, 0.50);
    state.counters[std::string(name) + "_p99_ms"] = percentile(v, 0.99);
    state.counters[std::string(name) + "_floor_ms"] = floor_ms;
    state.counters[std::string(name) + "_samples"] = static_cast<double>(v.size());
}

// The loaded machine: from construction on, the calling thread and every thread it starts run
// on two of its cores, and one busy loop per core competes with them there.
class SaturatedCores {
public:
    SaturatedCores() {
        pthread_getaffinity_np(pthread_self(), sizeof before_, &before_);
        CPU_ZERO(&cores_);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
            if (CPU_ISSET(cpu, &before_)) {
                CPU_SET(cpu, &cores_);
                ++taken;
            }
        }
        pthread_setaffinity_np(pthread_self(), sizeof cores_, &cores_);
        for (int i = 0; i < taken; ++i) {
            busy_.emplace_back([this] {
                volatile std::uint64_t spin = 0;
                while (!done_.load(std::memory_order_relaxed)) spin = spin + 1;
            });
        }
    }
    ~SaturatedCores() {
        done_ = true;
        for (auto& t : busy_) t.join();
        pthread_setaffinity_np(pthread_self(), sizeof before_, &before_);
    }
    SaturatedCores(const SaturatedCores&) = delete;
    SaturatedCores& operator=(const SaturatedCores&) = delete;

private:
    cpu_set_t before_{};
    cpu_set_t cores_{};
    std::atomic<bool> done_{false};
    std::vector<std::thread> busy_;
};

// One session per iteration; `measure` reads what it needs from the stopped session.
// The test command's one-shot run (VOKARI_BENCH_SMOKE) holds each session for a second: it checks
// that the bench runs, not its figures.
template <class Measure>
void run_sessions(benchmark::State& state, std::chrono::seconds length, bool device_input, Measure measure) {
    if (std::getenv("VOKARI_BENCH_SMOKE")) length = 1s;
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

// VOKARI_BENCH_SECONDS sets the sessions' length: the answers on both sides let one run for any.
std::chrono::seconds session_length(std::chrono::seconds otherwise) {
    const char* given = std::getenv("VOKARI_BENCH_SECONDS");
    const long seconds = given ? std::strtol(given, nullptr, 10) : 0;
    return seconds > 0 ? std::chrono::seconds(seconds) : otherwise;
}

// Device-shaped input (48 kHz stereo) in both directions and speech and captions coming back, on
// the machine as it is (second argument 0) and on two saturated cores (1).
void BM_EngineCpuPerAudioSecond(benchmark::State& state) {
    std::optional<SaturatedCores> load;
    if (state.range(1) != 0) load.emplace();
    run_sessions(state, session_length(20s), true, [&](const Session& session, const Service&) {
        state.counters["engine_cpu_ms_per_s"] = session.cpu_ms_per_second();
        state.counters["engine_cpu_goal_ms_per_s"] = 5;
        state.counters["engine_wakeups_per_s"] = session.sleeps_per_second();
        state.counters["traffic_wakeups_per_s"] = session.traffic_wakeups_per_second();
    });
}

// The audio each direction sends per second of wall time, over many sessions whose capture
// comes in bursts: silence belongs only to a quiet or missing input, so the goal is 1.00 to 1.01.
void BM_AudioSentPerWallSecond(benchmark::State& state) {
    const auto& service = service_of(state);
    const bool smoke = std::getenv("VOKARI_BENCH_SMOKE") != nullptr;
    const int sessions = smoke ? 1 : static_cast<int>(state.range(1));
    const auto length = smoke ? 1s : 20s;
    for (auto _ : state) {
        std::vector<double> speak;
        std::vector<double> listen;
        for (int i = 0; i < sessions; ++i) {
            Session session(service);
            session.deliver_in_bursts();
            session.run(length, false);
            session.stop();
            if (session.failures() != 0) state.SkipWithError("the session failed");
            speak.push_back(session.audio_per_wall_second(kSpeak));
            listen.push_back(session.audio_per_wall_second(kListen));
            std::printf("VOKARI_BENCH_PACING service=%d session=%d speak=%.4f listen=%.4f\n",
                        static_cast<int>(state.range(0)), i, speak.back(), listen.back());
        }
        for (auto* side : {&speak, &listen}) std::sort(side->begin(), side->end());
        state.counters["speak_ratio_min"] = speak.front();
        state.counters["speak_ratio_max"] = speak.back();
        state.counters["listen_ratio_min"] = listen.front();
        state.counters["listen_ratio_max"] = listen.back();
    }
}

// Arg 0: Qwen (16 kHz in, 100 ms packets); arg 1: OpenAI (24 kHz in, 200 ms packets); arg 2:
// Doubao (protobuf, 16 kHz in, 80 ms packets).
BENCHMARK(BM_ClientLatency)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AudioSentPerWallSecond)
    ->ArgNames({"service", "sessions"})
    ->Args({0, 10})
    ->Args({1, 5})
    ->Args({2, 5})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_EngineCpuPerAudioSecond)
    ->ArgNames({"service", "loaded"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
