// A headless two-direction translation session on the real sound server: the test microphone
// speaks into the speak side, whose translation plays into the virtual microphone; the meeting
// bus stand-in speaks into the listen side, whose translation plays into a headset. The monitors
// of the outputs are recorded. Any server that speaks the service's protocol can stand in for
// the service: its address, the key and a trusted CA file come from the command line. With
// --managed the session takes the managed route instead: the product's relay at that origin,
// reached with the account's access token, in place of the service's own address and key.
//
// Writes to --out: summary.json (captions, bills, timings, recordings), the recordings as WAV
// files, and the session archive under sessions/.
// First: it quiets GCC's false alarms about Asio's coroutine frames before Asio is seen.
#include "vokari/engine/engine_loop.hpp"
#include "vokari/engine/session_builder.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <nlohmann/json.hpp>

#include "vokari/audio/clock.hpp"
#include "vokari/audio/controller.hpp"
#include "vokari/audio/forwarders.hpp"
#include "vokari/audio/reference.hpp"
#include "vokari/providers/runtime.hpp"

namespace {

using namespace vokari;
using namespace vokari::engine;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Filled by parse and then read by run as const. The defaults give a complete two-direction
// session, so a command line needs just the service, an output directory and either an endpoint or
// a managed origin.
struct Options {
    std::string service;
    std::string endpoint;
    std::string key;
    std::string managed_origin;  // empty: the user's own key
    std::string access_token = "local-token";
    std::string workspace;
    std::string ca_file;
    fs::path out;
    bool speak = true;
    bool listen = true;
    std::string speech_wav;
    std::string meeting_wav;
    bool loop_audio = false;
    double min_seconds = 2;
    double max_seconds = 30;
    double tail_seconds = 1.5;
    // The playback queues' start and re-buffer amounts; 0: the harness's short 80 / 40 ms. The
    // program uses 1000 (100 with the RTC audio path).
    std::uint32_t buffer_ms = 0;
    // By the same arithmetic as queued_at_stop_ms, 192000 samples at 48 kHz are 4 seconds of
    // speech.
    std::uint64_t playback_ring = 192000;  // samples of each playback queue
    bool record = true;
    double rss_every = 0;  // seconds; 0: resident memory is not sampled
    std::string mic = "test_mic";
    std::string mic_feed = "test_mic_feed";
    std::string speak_out = "vb_cable_input";
    std::string bus_in = "hifi_cable_output";
    std::string bus_feed = "hifi_cable_input";
    std::string listen_out = "headset_a";
    // A monitor source carries what is played into the sink it is named after. The first two match
    // the defaults of speak_out and listen_out, so a run that changes those outputs must also pass
    // --record, or the recordings will not hold its translations. No output opened by default
    // plays into headset_b.
    std::vector<std::string> record_devices{"vb_cable_input.monitor", "headset_a.monitor", "headset_b.monitor"};
};

void usage() {
    std::cerr << "usage: vokari_e2e_harness --service doubao|gemini|openai|qwen --endpoint URL --key KEY --ca FILE "
                 "--out DIR [--managed ORIGIN [--access-token TOKEN]] [--directions speak,listen] [--speech WAV] [--meeting WAV] [--loop] [--min-seconds N] "
                 "[--max-seconds N] [--tail-seconds N] [--buffer-ms N] [--playback-ring SAMPLES] [--no-record] [--rss-every N] [--workspace ID] [--mic SRC] [--mic-feed SINK] [--speak-out SINK] "
                 "[--bus-in SRC] [--bus-feed SINK] [--listen-out SINK] [--record DEV,DEV...]\n";
}

// Empty parts are dropped: "a,,b" gives a and b, and an empty text gives an empty list. So an
// empty --record value records nothing, and an empty --directions value turns both directions off,
// which parse then refuses.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');) {
        if (!part.empty()) out.push_back(part);
    }
    return out;
}

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Steps i past the value it returns, so the loop does not read that value as the next
        // option. At the end of the command line it returns an empty string and leaves i alone.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "--service") o.service = value();
        else if (arg == "--endpoint") o.endpoint = value();
        else if (arg == "--key") o.key = value();
        else if (arg == "--managed") o.managed_origin = value();
        else if (arg == "--access-token") o.access_token = value();
        else if (arg == "--workspace") o.workspace = value();
        else if (arg == "--ca") o.ca_file = value();
        else if (arg == "--out") o.out = value();
        else if (arg == "--directions") {
            // The list replaces both defaults: "speak" alone also turns listen off. Names other
            // than these two are ignored here.
            const auto dirs = split(value());
            o.speak = std::find(dirs.begin(), dirs.end(), "speak") != dirs.end();
            o.listen = std::find(dirs.begin(), dirs.end(), "listen") != dirs.end();
        } else if (arg == "--speech") o.speech_wav = value();
        else if (arg == "--meeting") o.meeting_wav = value();
        else if (arg == "--loop") o.loop_audio = true;
        else if (arg == "--min-seconds") o.min_seconds = std::stod(value());
        else if (arg == "--max-seconds") o.max_seconds = std::stod(value());
        else if (arg == "--tail-seconds") o.tail_seconds = std::stod(value());
        else if (arg == "--buffer-ms") o.buffer_ms = static_cast<std::uint32_t>(std::stoul(value()));
        else if (arg == "--no-record") o.record = false;
        else if (arg == "--rss-every") o.rss_every = std::stod(value());
        else if (arg == "--playback-ring") o.playback_ring = std::stoull(value());
        else if (arg == "--mic") o.mic = value();
        else if (arg == "--mic-feed") o.mic_feed = value();
        else if (arg == "--speak-out") o.speak_out = value();
        else if (arg == "--bus-in") o.bus_in = value();
        else if (arg == "--bus-feed") o.bus_feed = value();
        else if (arg == "--listen-out") o.listen_out = value();
        else if (arg == "--record") o.record_devices = split(value());
        else return std::nullopt;
    }
    // An empty result makes main print the usage and exit with 2. The key, the CA file and the WAV
    // paths are not checked here, and the service name is checked later, in run.
    if (o.service.empty() || (o.endpoint.empty() && o.managed_origin.empty()) || o.out.empty() || (!o.speak && !o.listen)) return std::nullopt;
    return o;
}

std::optional<ProviderKind> kind_of(const std::string& service) {
    if (service == "doubao") return ProviderKind::Doubao;
    if (service == "gemini") return ProviderKind::Gemini;
    if (service == "openai") return ProviderKind::OpenAI;
    if (service == "qwen") return ProviderKind::Qwen;
    return std::nullopt;
}

// Reads in binary mode, so WAV bytes arrive unchanged. An empty file gives an empty string, which
// callers can tell apart from the nullopt of a file that did not open.
std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What the window would show, kept for the summary.
class HarnessUi final : public EngineUi {
public:
    void refresh(RefreshUpdate) override {}
    void usage_saved(archive::SharedHistory) override {
        std::lock_guard lock(mutex_);
        // Counts reports of saved usage. After the stop, run waits until this reaches the number
        // of directions it started.
        ++usage_saved_;
        changed_.notify_all();
    }
    void session_listed(archive::SharedHistory) override {}
    void direction_live(Direction d, GenerationStamp stamp) override {
        // A stamp that is no longer current belongs to a superseded generation, and its news is
        // dropped. The captions and access failures below are filtered the same way.
        if (!stamp.current()) return;
        std::cout << "VOKARI_E2E live direction=" << api::to_string(d) << std::endl;
    }
    void captions(CaptionsUpdate update) override {
        if (!update.stamp.current()) return;
        std::lock_guard lock(mutex_);
        chat::apply_changes(rows_, update.changes);
        // One entry per update, however many rows it changed, so the summary shows in what order
        // the two directions delivered captions.
        arrivals_.push_back(update.direction);
        changed_.notify_all();
    }
    void microphone_level(MicLevelUpdate) override {}
    void partial_failure(FailureUpdate update) override { failure("partial", failure_text(update)); }
    void total_failure(FailureUpdate update, archive::SharedHistory) override {
        failure("total", failure_text(update));
        std::lock_guard lock(mutex_);
        total_failure_ = true;
    }
    void access_check_failure(Direction, GenerationStamp stamp, std::string text) override {
        if (stamp.current()) failure("access", text);
    }

    // Waits until `done` holds under the lock, or the deadline.
    template <class F>
    bool wait_until(Clock::time_point deadline, F done) {
        std::unique_lock lock(mutex_);
        // `done` runs with mutex_ held, first at once and then after each wake-up. The result is
        // its value at the end, so a condition that becomes true right at the deadline still
        // counts as met.
        return changed_.wait_until(lock, deadline, [&] { return done(); });
    }
    // Takes no lock: it is meant for a wait_until condition, where mutex_ is already held and
    // locking it again would deadlock. The same goes for usage_saved_count and all_failed. A row
    // marked `mine` belongs to the speak direction, any other to listen, and a row with just the
    // original text does not count.
    bool has_translation(Direction d) const {
        for (const auto& r : rows_) {
            if (r.mine == (d == kSpeak) && !r.translation.empty()) return true;
        }
        return false;
    }
    int usage_saved_count() const { return usage_saved_; }
    // Whether every started direction has failed; a total failure ends them all at once.
    bool all_failed(std::size_t directions) const { return total_failure_ || failures_.size() >= directions; }

    nlohmann::json to_json() {
        std::lock_guard lock(mutex_);
        nlohmann::json rows = nlohmann::json::array();
        // The rows the window would show: the last 200.
        const std::size_t first = rows_.size() > chat::kLiveRows ? rows_.size() - chat::kLiveRows : 0;
        for (std::size_t i = first; i < rows_.size(); ++i) {
            const auto& r = rows_[i];
            rows.push_back({{"direction", std::string(api::to_string(r.mine ? kSpeak : kListen))},
                            {"original", r.original},
                            {"translation", r.translation},
                            {"time", r.time}});
        }
        nlohmann::json arrivals = nlohmann::json::array();
        for (auto d : arrivals_) arrivals.push_back(std::string(api::to_string(d)));
        return {{"rows", rows}, {"arrivals", arrivals}, {"failures", failures_}};
    }

private:
    static std::string failure_text(const FailureUpdate& update) {
        return std::string(api::to_string(update.direction)) + " " + std::string(error_code_name(update.code)) + ": " +
               update.detail;
    }
    // Locks mutex_ itself, so a caller must not hold it: std::mutex is not recursive. The line
    // goes to stderr before the lock is taken, which keeps console output from holding up the
    // waiting thread.
    void failure(const char* kind, const std::string& text) {
        std::cerr << "VOKARI_E2E failure kind=" << kind << " text=" << text << std::endl;
        std::lock_guard lock(mutex_);
        failures_.push_back(std::string(kind) + ": " + text);
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<chat::ChatRow> rows_;
    std::vector<Direction> arrivals_;
    std::vector<std::string> failures_;
    int usage_saved_ = 0;
    bool total_failure_ = false;
};

// The mono audio of one recorded device, downmixed as it arrives.
struct Recording {
    std::mutex mutex;
    std::condition_variable started;
    std::vector<std::int16_t> samples;
    std::uint32_t rate = 0;
    void append(const audio::CaptureBlock& block) {
        std::lock_guard lock(mutex);
        // Notifying before the samples are added is fine, because the waiter needs this mutex to
        // go on and gets it after append returns. If a block brings no samples, the list stays
        // empty and the next block notifies again.
        if (samples.empty()) started.notify_all();
        rate = block.rate;
        // A block that reports zero channels is treated as mono, so the downmix has a usable
        // channel count.
        const std::uint16_t ch = block.channels == 0 ? 1 : block.channels;
        const auto mono = audio::resample::downmix_to_mono(block.samples, ch);
        audio::resample::f32_to_i16_into(mono, samples);
    }
};

// Plays a WAV file into a sink, once or looped, from a thread of its own.
class Player {
public:
    // Does all the slow work before the thread starts: it reads and decodes the clip, opens the
    // sink, and converts the whole clip to the sink's rate. A bad file or a sink that does not
    // open throws, which leaves no thread behind.
    Player(const audio::AudioController& controller, const std::string& sink, const std::string& wav_path, bool loop)
        : loop_(loop) {
        auto bytes = read_file(wav_path);
        if (!bytes) throw std::runtime_error("cannot read " + wav_path);
        auto clip = audio::reference::decode_reference_wav(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
        if (!clip) throw std::runtime_error("unusable WAV " + wav_path);
        const auto* data = clip->bytes.data() + clip->data_offset;
        std::vector<std::int16_t> pcm(clip->frames);
        for (std::size_t i = 0; i < pcm.size(); ++i) {
            // Joins two little-endian bytes into one signed sample: 0x34 0x12 becomes 0x1234, and
            // 0xFF 0xFF becomes 65535, which the cast turns into -1.
            pcm[i] = static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        }
        // Holds 48000 samples, one second at 48 kHz, so run() hands the clip over in pieces as
        // room appears.
        queue_ = audio::PlaybackQueue::create(48000, 20, 20);
        auto stream = controller.request_output(audio::DeviceSelection::id(sink), queue_);
        if (!stream) throw std::runtime_error("cannot open " + sink + ": " + stream.error().message);
        stream_.emplace(std::move(stream).value());
        // The sink's format is asked for after the stream is opened on the queue, since the clip
        // must be converted to the rate the queue will be played at. 48000 stands in when no
        // format is known.
        const auto format = queue_->output_format();
        audio::AudioClock clock(format ? format->rate : 48000);
        samples_ = clock.process(pcm, clip->rate);
        // The converter can hold back the last samples until it is drained. Without this step the
        // end of the clip could be cut off.
        if (auto tail = clock.drain()) samples_.insert(samples_.end(), tail->begin(), tail->end());
        thread_ = std::thread([this] { run(); });
    }
    // The flag ends the loop in run() at its next check, and the join must finish before the
    // members go, because the thread uses samples_ and queue_. What has not been pushed by then is
    // dropped.
    ~Player() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    void run() {
        do {
            std::size_t at = 0;
            while (!stop_ && at < samples_.size()) {
                const std::size_t n = std::min<std::size_t>(960, samples_.size() - at);
                // push returns how many samples did not fit. If 700 of 960 were taken, left is
                // 260, `at` moves on by 700, and the next round offers the rest again, so nothing
                // is skipped or repeated.
                const std::uint64_t left = queue_->push(std::span<const float>(samples_.data() + at, n));
                at += n - left;
                // The sound server takes the queue at its own pace.
                if (left != 0) std::this_thread::sleep_for(5ms);
            }
        } while (loop_ && !stop_);
    }

    bool loop_;
    std::atomic<bool> stop_{false};
    std::shared_ptr<audio::PlaybackQueue> queue_;
    std::optional<audio::AudioStream> stream_;
    std::vector<float> samples_;
    std::thread thread_;
};

// The process's resident set in KiB, from the kernel's status file; 0 when unreadable.
std::uint64_t resident_kib() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        // rfind with position 0 tests whether the line starts with the label. stoull then skips
        // the blanks and stops at the unit: "VmRSS:   12345 kB" gives 12345.
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6));
    }
    return 0;
}

// Samples the resident memory every `every` until stopped, for a long session's growth check.
class RssSampler {
public:
    RssSampler(Clock::duration every, Clock::time_point began) : thread_([this, every, began] { run(every, began); }) {}
    ~RssSampler() { stop(); }
    // Can be called twice: run calls it and the destructor calls it again, and the joinable test
    // makes the second call harmless. The lock is released before the join, because the thread
    // needs the mutex to take its last sample and leave.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    nlohmann::json samples() {
        std::lock_guard lock(mutex_);
        return samples_;
    }

private:
    void run(Clock::duration every, Clock::time_point began) {
        auto next = began;
        std::unique_lock lock(mutex_);
        // One sample per period, and a last one at the stop.
        for (;;) {
            const auto kib = resident_kib();
            const double at = std::chrono::duration<double>(Clock::now() - began).count();
            samples_.push_back({{"at_s", at}, {"kib", kib}});
            std::cout << "VOKARI_E2E rss at_s=" << static_cast<long>(at) << " kib=" << kib << std::endl;
            if (stop_) return;
            // The next time is counted from the previous target and not from now, so delays do not
            // add up: with a period of 10 s the targets stay at 10, 20 and 30 s after the start.
            next += every;
            // The wait releases the mutex, which is what lets stop() set the flag. Either way out
            // leads back to the top, so a stop is answered with one more sample before the return.
            changed_.wait_until(lock, next, [&] { return stop_; });
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    nlohmann::json samples_ = nlohmann::json::array();
    // Declared last, so that the mutex, the flag and the sample list are already constructed when
    // the constructor starts the thread that uses them.
    std::thread thread_;
};

std::string bill_json_error(const archive::ArchivedBill& bill) { return bill.error.value_or(""); }

// Returns 0 when the session was translated and billed, 1 when it ran to its end without one of
// these, 2 for an unknown service or unreadable CA file, and 3 when audio or the archive cannot be
// started. Exceptions thrown from here also end as 3, in main.
int run(const Options& o) {
    const auto kind = kind_of(o.service);
    if (!kind) {
        usage();
        return 2;
    }
    providers::runtime::ensure_tls_provider();
    providers::ConnectSeams connect_seams;
    if (!o.ca_file.empty()) {
        auto pem = read_file(o.ca_file);
        if (!pem) {
            std::cerr << "VOKARI_E2E cannot read CA file " << o.ca_file << std::endl;
            return 2;
        }
        connect_seams.extra_roots_pem.push_back(*pem);
    }
    fs::create_directories(o.out);

    auto controller = audio::AudioController::start();
    if (!controller) {
        std::cerr << "VOKARI_E2E audio controller failed: " << controller.error().message << std::endl;
        return 3;
    }

    // The engine's runtime outlives the session's channel ends.
    boost::asio::io_context io;
    // Engine state shared with the "window".
    const std::uint32_t start_ms = o.buffer_ms ? o.buffer_ms : 80;
    const std::uint32_t rebuffer_ms = o.buffer_ms ? o.buffer_ms : 40;
    SessionAssembly session(SessionOptions{.queues = {audio::PlaybackQueue::create(o.playback_ring, start_ms, rebuffer_ms),
                                                      audio::PlaybackQueue::create(o.playback_ring, start_ms, rebuffer_ms)}});
    auto& commands = session.commands;
    const auto& queues = session.queues;
    auto history = archive::make_shared_history(*archive::ArchiveHistory::load(o.out / "sessions"));
    {
        // The guard lives in this block alone. The engine is given the same history further down,
        // and a lock kept for the rest of run would block it.
        auto guard = archive::lock_history(*history);
        if (auto begun = archive::begin_meeting_session(*guard, o.service, "zh-en", "zh", "en"); !begun) {
            std::cerr << "VOKARI_E2E archive failed: " << begun.error().message << std::endl;
            return 3;
        }
        commands.set_archive_context(guard->open_session_id);
    }
    auto ui = std::make_shared<HarnessUi>();

    // Outputs and recorders first, so nothing translated goes unheard.
    std::vector<audio::AudioStream> streams;
    // The stream is kept in `streams`, which owns it until the end of the session. The order of
    // the queues matters: index 0 is speak and index 1 is listen, here and in queued_at_stop_ms.
    auto open_output = [&](const std::string& sink, std::shared_ptr<audio::PlaybackQueue> queue) {
        auto stream = controller->request_output(audio::DeviceSelection::id(sink), std::move(queue));
        if (!stream) throw std::runtime_error("cannot open " + sink + ": " + stream.error().message);
        streams.push_back(std::move(stream).value());
    };
    open_output(o.speak_out, queues[0]);
    open_output(o.listen_out, queues[1]);
    std::map<std::string, std::shared_ptr<Recording>> recordings;
    std::vector<audio::AudioStream> recorders;
    if (o.record) {
        for (const auto& device : o.record_devices) {
            auto rec = std::make_shared<Recording>();
            auto stream = controller->request(audio::DeviceSelection::id(device), audio::DeviceDirection::Input,
                                              [rec](audio::CaptureBlock block) { rec->append(block); }, nullptr, nullptr);
            if (!stream) throw std::runtime_error("cannot record " + device + ": " + stream.error().message);
            recorders.push_back(std::move(stream).value());
            recordings[device] = rec;
        }
    }

    // A recorder whose device has not started yet would miss the first translated speech.
    for (auto& [device, rec] : recordings) {
        std::unique_lock lock(rec->mutex);
        // The condition also covers a recorder that started before this wait. After 10 seconds
        // without audio the run goes on with a warning, since a silent device need not spoil the
        // session.
        if (!rec->started.wait_for(lock, 10s, [&] { return !rec->samples.empty(); })) {
            std::cerr << "VOKARI_E2E recorder " << device << " has no audio yet" << std::endl;
        }
    }

    auto strand = boost::asio::make_strand(io);
    auto mic_forwarder = session.mic_forwarder;
    auto mic_stream = controller->request(audio::DeviceSelection::id(o.mic), audio::DeviceDirection::Input,
                                          [mic_forwarder](audio::CaptureBlock b) { mic_forwarder->forward(std::move(b)); },
                                          nullptr, nullptr);
    if (!mic_stream) throw std::runtime_error("cannot open the microphone: " + mic_stream.error().message);
    auto bus_stream = start_bus_capture(*controller, audio::DeviceSelection::id(o.bus_in), session.bus_forwarder());
    if (!bus_stream) throw std::runtime_error("cannot open the meeting bus: " + bus_stream.error().message);

    auto settings = std::make_shared<FixedSettings>();
    // The overrides are indexed by provider kind, so just the chosen service is redirected. In a
    // managed run without --endpoint nothing is overridden.
    if (!o.endpoint.empty()) settings->endpoint_overrides[static_cast<std::size_t>(*kind)] = o.endpoint;
    providers::ProviderKeys keys;
    switch (*kind) {
        case ProviderKind::Doubao: keys.doubao_api_key = o.key; break;
        case ProviderKind::Gemini: keys.gemini_api_key = o.key; break;
        case ProviderKind::OpenAI: keys.openai_api_key = o.key; break;
        case ProviderKind::Qwen:
            keys.dashscope_api_key = o.key;
            if (!o.workspace.empty()) keys.qwen_workspace_id = o.workspace;
            break;
    }

    const bool managed = !o.managed_origin.empty();
    auto& in = session.inputs();
    // The managed route needs both parts: an account that carries the origin and the token, and
    // personal_mode set to false. All inputs must be filled in before take_inputs hands them to
    // the loop below.
    if (managed) in.account = std::make_shared<LocalAccount>(o.managed_origin, o.access_token);
    in.ui = ui;
    in.personal_mode = std::make_shared<Shared<bool>>(!managed);
    in.keys = std::make_shared<Shared<providers::ProviderKeys>>(keys);
    in.settings = settings;
    in.history = history;
    in.connect = connect_seams;
    std::atomic<bool> loop_done{false};
    // The completion handler refers to loop_done and io on this stack frame, so run must join the
    // engine thread before it leaves. Stopping io there is what makes io.run return, and with it
    // the join.
    boost::asio::co_spawn(strand, engine_loop(session.take_inputs()), [&](std::exception_ptr failure) {
        if (failure) std::cerr << "VOKARI_E2E engine loop failed" << std::endl;
        loop_done = true;
        // Provider tasks still draining are not waited for.
        io.stop();
    });
    // Started after co_spawn, because io.run returns at once when there is no work waiting.
    std::thread engine_thread([&] { io.run(); });

    std::optional<Player> speech;
    std::optional<Player> meeting;
    if (!o.speech_wav.empty()) speech.emplace(*controller, o.mic_feed, o.speech_wav, o.loop_audio);
    if (!o.meeting_wav.empty()) meeting.emplace(*controller, o.bus_feed, o.meeting_wav, o.loop_audio);

    const auto started = Clock::now();
    std::optional<RssSampler> rss;
    if (o.rss_every > 0) {
        rss.emplace(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.rss_every)), started);
    }
    // Both directions are started with the same language pair and service, and differ only in
    // kSpeak and kListen.
    if (o.speak) (void)commands.start(StartRequest{api::LanguageDirection::zh_en(), kSpeak, *kind}, 0);
    if (o.listen) (void)commands.start(StartRequest{api::LanguageDirection::zh_en(), kListen, *kind}, 0);

    const auto min_until = started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.min_seconds));
    const auto max_until = started + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.max_seconds));
    const auto tail = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.tail_seconds));
    const std::size_t directions = (o.speak ? 1 : 0) + (o.listen ? 1 : 0);
    // A session whose every direction failed has nothing more to wait for. The failures are
    // read under the recorder's lock, inside the wait: the engine's thread adds them.
    bool every_failed = false;
    // The wait ends with true both on success and when everything failed, and the last test turns
    // the second case into false. A timeout also gives false, yet the run still stops in order,
    // collects its bills and writes the summary.
    const bool translated = ui->wait_until(max_until, [&] {
        every_failed = ui->all_failed(directions);
        return every_failed || ((!o.speak || ui->has_translation(kSpeak)) && (!o.listen || ui->has_translation(kListen)));
    }) && !every_failed;
    // The translated speech that came with the captions plays out before the stop.
    std::this_thread::sleep_until(std::max(min_until, Clock::now() + tail));
    const int expected_bills = (o.speak ? 1 : 0) + (o.listen ? 1 : 0);

    // Stopped before the directions are, so the last sample shows the memory of the session while
    // it is still running.
    if (rss) rss->stop();
    // The speech each output still held when the stop came: a loaded machine falls behind real
    // time and queues more than its buffering, and what is queued then is not played.
    nlohmann::json queued_at_stop_ms = nlohmann::json::array();
    for (const auto& queue : queues) {
        const auto format = queue->output_format();
        const std::uint64_t rate = format && format->rate ? format->rate : 48000;
        // Turns samples into milliseconds at the output's own rate: 4800 samples at 48000 are 100
        // ms. The rate falls back to 48000 when it is unknown or zero, which also avoids dividing
        // by zero.
        queued_at_stop_ms.push_back(static_cast<double>(queue->pending_samples()) * 1000.0 / static_cast<double>(rate));
    }
    // Stop as the window does, and time how long both directions take to hand in their bills.
    const auto stop_began = Clock::now();
    if (o.speak) commands.stop(kSpeak);
    if (o.listen) commands.stop(kListen);
    // The clock started before the stop commands, so stop_ms covers them and the wait. After 20
    // seconds the wait gives up, billed stays false and the exit code becomes 1.
    const bool billed = ui->wait_until(stop_began + 20s, [&] { return ui->usage_saved_count() >= expected_bills; });
    const auto stop_ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stop_began).count();

    // Destroying the players joins their threads and closes their streams, so this time falls
    // outside shutdown_ms, which is measured from the next step on.
    speech.reset();
    meeting.reset();
    const auto shutdown_began = Clock::now();
    session.shutdown->send(true);
    // Returns when the loop has ended and its handler has stopped io. From here on no engine
    // thread touches the session or the locals the handler refers to, and the streams can be
    // released.
    engine_thread.join();
    const auto shutdown_ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - shutdown_began).count();
    mic_stream->release();
    bus_stream->release();
    recorders.clear();
    streams.clear();

    nlohmann::json summary;
    summary["service"] = o.service;
    summary["managed"] = managed;
    summary["translated"] = translated;
    summary["billed"] = billed;
    summary["stop_ms"] = stop_ms;
    summary["shutdown_ms"] = shutdown_ms;
    summary["queued_at_stop_ms"] = {{"speak", queued_at_stop_ms[0]}, {"listen", queued_at_stop_ms[1]}};
    summary["loop_done"] = loop_done.load();
    summary["captions"] = ui->to_json();
    if (rss) summary["rss_kib"] = rss->samples();
    {
        auto guard = archive::lock_history(*history);
        // The pointer refers into the locked history, so it is used under the guard and before the
        // session is closed below. A closed session would no longer be found as the open one, and
        // its bills would be missing from the summary.
        const auto* open = guard->open_session();
        if (open) {
            summary["session_id"] = open->id;
            nlohmann::json bills = nlohmann::json::array();
            for (const auto& b : open->bills) {
                bills.push_back({{"direction", b.direction},
                                 {"model", b.model},
                                 {"finalized", b.finalized},
                                 {"error", bill_json_error(b)},
                                 {"total_tokens", b.tokens && b.tokens->total() ? *b.tokens->total() : -1.0}});
            }
            summary["bills"] = bills;
        }
        if (auto closed = guard->close_open_session(); !closed) {
            std::cerr << "VOKARI_E2E archive close failed: " << closed.error().message << std::endl;
        }
    }
    nlohmann::json files = nlohmann::json::object();
    for (const auto& [device, rec] : recordings) {
        std::lock_guard lock(rec->mutex);
        const std::size_t limit = audio::reference::kMaxEncodedSamples;
        // A recording longer than the encoder's limit keeps its beginning and loses the rest. A
        // recorder that got no audio has rate 0 and is encoded with a rate of 48000.
        std::span<const std::int16_t> samples(rec->samples.data(), std::min(rec->samples.size(), limit));
        auto wav = audio::reference::encode_reference_wav(rec->rate == 0 ? 48000 : rec->rate, samples);
        const fs::path path = o.out / (device + ".wav");
        if (wav) {
            std::ofstream f(path, std::ios::binary);
            f.write(reinterpret_cast<const char*>(wav->bytes.data()), static_cast<std::streamsize>(wav->bytes.size()));
        }
        files[device] = path.string();
    }
    summary["recordings"] = files;
    // The temporary stream closes at the end of this statement, so a script that waits for the
    // done line on stdout finds the summary already written.
    std::ofstream(o.out / "summary.json") << summary.dump(2) << std::endl;
    std::cout << "VOKARI_E2E done translated=" << translated << " billed=" << billed << " stop_ms=" << stop_ms
              << std::endl;
    return translated && billed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    auto options = parse(argc, argv);
    if (!options) {
        usage();
        return 2;
    }
    // Catches what run throws for devices and WAV files that cannot be opened, so these end with a
    // message and code 3.
    try {
        return run(*options);
    } catch (const std::exception& e) {
        std::cerr << "VOKARI_E2E failed: " << e.what() << std::endl;
        return 3;
    }
}
