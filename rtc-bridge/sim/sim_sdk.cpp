// The simulated RTC SDK: one implementation of the SDK port. Its devices come from its settings,
// its microphone is a tone or a WAV file delivered every 10 ms, its playout thread pulls a frame
// every 10 ms, and its connections meet other members on the loopback media hub.
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>

#include "sim_settings.hpp"
#include "vokari/rtc_hub/wire.hpp"
#include "vokari_sdk_port.h"

#if defined(_WIN32)
#define VOKARI_SIM_EXPORT __declspec(dllexport)
#else
#define VOKARI_SIM_EXPORT __attribute__((visibility("default")))
#endif

namespace asio = boost::asio;
using asio::ip::tcp;
using vokari::rtc_hub::wire::Type;
namespace wire = vokari::rtc_hub::wire;

namespace {

// At 48 kHz, 480 frames last 10 ms, the length of kBeat, so one frame per beat keeps real time.
constexpr std::uint32_t kFrames = 480;
constexpr auto kBeat = std::chrono::milliseconds(10);
constexpr auto kRenewWait = std::chrono::seconds(10);
constexpr double kTwoPi = 6.283185307179586;

// Runs `step` every 10 ms until stopped; a late beat is not made up.
class Beat {
public:
    template <class F>
    void start(F step) {
        // Assigning over a joinable std::thread ends the process, so an earlier thread is joined
        // first.
        stop();
        running_.store(true);
        // The lambda is mutable and owns its copy of `step`, so whatever `step` captured by value
        // keeps its changes from beat to beat.
        thread_ = std::thread([this, step]() mutable {
            auto next = std::chrono::steady_clock::now();
            while (running_.load()) {
                step();
                next += kBeat;
                const auto now = std::chrono::steady_clock::now();
                // If a step that began at 0 ms ends at 25 ms, `next` is 10 and is moved up to 25:
                // the following step runs at once and the one after is due at 35, with no burst of
                // catch-up steps.
                if (next < now) next = now;
                std::unique_lock lock(mutex_);
                // Waiting on the flag instead of sleeping lets stop() cut the beat short, and a
                // spurious wake-up goes back to waiting.
                cv_.wait_until(lock, next, [this] { return !running_.load(); });
            }
        });
    }
    void stop() {
        {
            // The flag changes under the mutex so that it can't flip between the thread's check
            // and its sleep; the notification would then be lost and stop() would wait out the
            // beat.
            std::lock_guard lock(mutex_);
            running_.store(false);
        }
        cv_.notify_all();
        // Once the join returns no step is running, so what the step uses may be destroyed. A step
        // must not call stop() on its own Beat, since a thread can't join itself. Stopping twice
        // is harmless, because the second call finds nothing joinable.
        if (thread_.joinable()) thread_.join();
    }
    bool running() const { return running_.load(); }
    ~Beat() { stop(); }

private:
    std::atomic<bool> running_{false};
    std::mutex mutex_;
    std::condition_variable cv_;
    std::thread thread_;
};

}  // namespace

// Shared by the beat threads and the reader threads of its connections, which hold plain pointers
// to it, so connections have to be released before the service. set_io and connection_create
// refuse a service until service_init has filled the settings and the observer, which is why those
// threads read both without a lock.
struct VokariSdkService {
    vokari::sim_rtc::SimSettings settings;
    VokariSdkObserver observer{};
    bool initialised = false;
    std::uint32_t selected[2] = {0, 0};
    std::mutex io_mutex;
    Beat capture;
    Beat playout;
    std::uint64_t recorded_frames = 0;
};

// One TCP link to the hub. The reader thread does the reading, while writes may come from several
// threads and go through send(). The service is borrowed, not owned.
struct VokariSdkConnection {
    VokariSdkService* service = nullptr;
    void* tag = nullptr;
    asio::io_context io;
    tcp::socket socket{io};
    std::mutex write_mutex;
    std::thread reader;
    // Set before the socket is shut down, so that read_loop can tell a requested end from a lost
    // hub.
    std::atomic<bool> closing{false};
    std::atomic<std::int32_t> state{0};
    std::atomic<std::uint32_t> subscribed{0};
    std::mutex renew_mutex;
    std::condition_variable renew_cv;
    int renew_answer = -1;  // -1 waiting, 0 refused, 1 accepted
    std::uint64_t renew_round = 0;
    std::chrono::steady_clock::time_point connected_at;
    std::vector<wire::Audio> stalled;  // reader thread only
    // Latches once the held blocks are handed over, so a connection stalls at most once.
    bool stall_over = false;

    // The state is stored before the observer runs, so a call made from inside the callback
    // already sees the new state. It runs on the reader thread, and once on the thread that calls
    // connection_connect.
    void report(std::int32_t s) {
        state.store(s);
        if (service->observer.connection_state) service->observer.connection_state(service->observer.context, tag, s);
    }
    bool send(Type type, const std::vector<std::uint8_t>& body) {
        // Audio and renewals can be sent from different threads; the lock keeps the bytes of one
        // message together.
        std::lock_guard lock(write_mutex);
        return wire::write_message(socket, type, body);
    }
    // With a setting of 2.0 this turns true two seconds after connected_at and stays true until
    // stall_over is set. A negative setting turns the stall off.
    bool stalling() const {
        const double after = service->settings.stall_after_s;
        if (after < 0 || stall_over) return false;
        return std::chrono::steady_clock::now() - connected_at >= std::chrono::duration<double>(after);
    }
    void deliver(const wire::Audio& audio) {
        service->observer.remote_frame(service->observer.context, tag, audio.uid, audio.pcm.data(), audio.frames,
                                       audio.channels, audio.rate, audio.timestamp_ms);
    }
    void read_loop() {
        // The loop ends when no further message can be read, which is also how
        // connection_disconnect gets the thread to finish.
        while (auto message = wire::read_message(socket)) {
            switch (message->type) {
            case Type::Joined: report(VOKARI_SDK_CONNECTED); break;
            case Type::Refused:
            // The break leaves only the switch: after a refusal or a fault the thread goes on
            // reading until the socket ends.
            case Type::Fault: report(VOKARI_SDK_FAILED); break;
            case Type::Reconnecting: report(VOKARI_SDK_RECONNECTING); break;
            case Type::Resumed: report(VOKARI_SDK_CONNECTED); break;
            case Type::Renewed: {
                // A body that can't be parsed counts as a refusal, so the waiting connection_renew
                // still gets its answer.
                const bool ok = wire::parse_renewed(message->body).value_or(false);
                {
                    std::lock_guard lock(renew_mutex);
                    renew_answer = ok ? 1 : 0;
                }
                renew_cv.notify_all();
                break;
            }
            case Type::Audio: {
                auto audio = wire::parse_audio(message->body);
                const auto wanted = subscribed.load();
                // Uid 0 stands for no subscription yet; until connection_subscribe stores one,
                // audio is read and dropped.
                if (audio && wanted != 0 && audio->uid == wanted && service->observer.remote_frame) {
                    if (stalling()) {
                        stalled.push_back(std::move(*audio));
                        // With the default of 300 the first 299 blocks are only kept; the 300th
                        // sets stall_over and all 300 go out in order, three seconds of sound at
                        // 10 ms a block. Later blocks take the direct path.
                        if (stalled.size() < service->settings.stall_blocks) break;
                        stall_over = true;
                        for (const auto& held : stalled) deliver(held);
                        stalled.clear();
                    } else {
                        deliver(*audio);
                    }
                }
                break;
            }
            default: break;
            }
        }
        // A hub that goes away unasked is reported as a failure; after connection_disconnect the
        // end is silent.
        if (!closing.load()) report(VOKARI_SDK_FAILED);
        {
            std::lock_guard lock(renew_mutex);
            // A renewal still waiting when the link ends is answered as refused, so it returns now
            // instead of sitting out kRenewWait.
            if (renew_answer < 0) renew_answer = 0;
        }
        renew_cv.notify_all();
    }
};

namespace {

std::int32_t service_create(VokariSdkService** service) {
    if (!service) return -1;
    *service = new VokariSdkService();
    return 0;
}

std::int32_t service_init(VokariSdkService* service, const char* app_id, const VokariSdkObserver* observer) {
    if (!service || !app_id || !observer) return -1;
    // Settings that can't be loaded and a failure asked for by the settings both answer -2, and
    // the service stays uninitialised, which the other service calls refuse.
    if (!vokari::sim_rtc::load_settings(service->settings) || service->settings.service_init_fails) return -2;
    service->observer = *observer;
    service->initialised = true;
    return 0;
}

void service_release(VokariSdkService* service) {
    if (!service) return;
    // Both threads use the service and the observer through plain pointers, so they are joined
    // before the delete.
    service->capture.stop();
    service->playout.stop();
    delete service;
}

const std::vector<vokari::sim_rtc::SimDevice>* devices_of(VokariSdkService* service, std::uint32_t direction) {
    if (!service || !service->initialised || direction > 1) return nullptr;
    return direction == VOKARI_SDK_PLAYOUT ? &service->settings.playout : &service->settings.recording;
}

std::int32_t device_count(VokariSdkService* service, std::uint32_t direction) {
    const auto* list = devices_of(service, direction);
    return list ? static_cast<std::int32_t>(list->size()) : -1;
}

void copy_text(const std::string& text, char* out, std::uint32_t capacity) {
    // Needs a capacity of at least 1, as capacity - 1 would wrap at 0; device_get checks that.
    // Longer text is cut: "sim-playout" with capacity 4 becomes "sim".
    const std::size_t n = std::min<std::size_t>(text.size(), capacity - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

std::int32_t device_get(VokariSdkService* service, std::uint32_t direction, std::uint32_t index, char* name,
                        std::uint32_t name_capacity, char* id, std::uint32_t id_capacity) {
    const auto* list = devices_of(service, direction);
    if (!list || index >= list->size() || !name || !id || name_capacity == 0 || id_capacity == 0) return -1;
    copy_text((*list)[index].name, name, name_capacity);
    copy_text((*list)[index].id, id, id_capacity);
    return 0;
}

std::int32_t device_select(VokariSdkService* service, std::uint32_t direction, std::uint32_t index) {
    const auto* list = devices_of(service, direction);
    if (!list || index >= list->size()) return -1;
    service->selected[direction] = index;
    return 0;
}

// Asking for what is already on or off changes nothing, so a running tone isn't restarted.
// Switching off joins the beat thread; an observer callback on that thread must therefore not call
// this.
std::int32_t set_io(VokariSdkService* service, std::int32_t capture, std::int32_t playout) {
    if (!service || !service->initialised) return -1;
    std::lock_guard lock(service->io_mutex);
    if (capture && !service->capture.running()) {
        // The tone's phase and the WAV position live in the lambda, so turning capture off and on
        // starts the sound from its beginning.
        service->capture.start([service, phase = 0.0, at = std::size_t{0}]() mutable {
            std::int16_t pcm[kFrames];
            const auto& wav = service->settings.recording_samples;
            for (std::uint32_t i = 0; i < kFrames; ++i) {
                if (!wav.empty()) {
                    pcm[i] = wav[at];
                    at = (at + 1) % wav.size();
                } else {
                    // A level of 0.25 peaks at 0.25 * 32767, which rounds to 8192.
                    pcm[i] = static_cast<std::int16_t>(std::lround(std::sin(phase) * service->settings.tone_level * 32767.0));
                    phase += kTwoPi * service->settings.tone_hz / 48000.0;
                    // Wrapping at a full turn keeps the phase small, so precision doesn't fade
                    // over a long run. At 440 Hz a turn takes about 109 samples.
                    if (phase > kTwoPi) phase -= kTwoPi;
                }
            }
            if (service->observer.local_frame) service->observer.local_frame(service->observer.context, pcm, kFrames, 1, 48000);
        });
    } else if (!capture) {
        service->capture.stop();
    }
    if (playout && !service->playout.running()) {
        // Beat::start copies the step and a std::ofstream can't be copied, hence the shared
        // pointer. The file closes when the last copy of the step goes.
        std::shared_ptr<std::ofstream> record;
        if (!service->settings.playout_record.empty())
            record = std::make_shared<std::ofstream>(service->settings.playout_record, std::ios::binary | std::ios::app);
        service->playout.start([service, record]() {
            // Zeroed on each beat, so whatever the observer leaves unfilled is silence.
            std::int16_t pcm[kFrames * 2] = {};
            if (service->observer.playout_pull) service->observer.playout_pull(service->observer.context, pcm, kFrames, 2);
            // The pull above happens with or without a recording, so the observer's queue drains
            // at the same pace either way.
            if (!record || !*record) return;
            std::int16_t left[kFrames];
            for (std::uint32_t i = 0; i < kFrames; ++i) left[i] = pcm[i * 2];
            record->write(reinterpret_cast<const char*>(left), sizeof left);
            // Flushed per beat: the reader follows the file while the SDK plays.
            record->flush();
        });
    } else if (!playout) {
        service->playout.stop();
    }
    return 0;
}

std::int32_t connection_create(VokariSdkService* service, void* tag, VokariSdkConnection** connection) {
    if (!service || !service->initialised || !connection) return -1;
    auto* c = new VokariSdkConnection();
    c->service = service;
    c->tag = tag;
    *connection = c;
    return 0;
}

std::int32_t connection_connect(VokariSdkConnection* c, const char* channel, const char* token, std::uint32_t local_uid) {
    if (!c || !channel || !token || c->reader.joinable()) return -1;
    const auto& s = c->service->settings;
    // Port 0 is the default, so connecting fails until the settings name a hub.
    if (s.hub_port == 0) return -2;
    boost::system::error_code ec;
    // Only a literal IP address parses here; a host name answers -2.
    const auto address = asio::ip::make_address(s.hub_host, ec);
    if (ec) return -2;
    c->socket.connect(tcp::endpoint(address, s.hub_port), ec);
    if (ec) return -2;
    // Without this, small 10 ms messages could be held back and merged. The result is ignored, as
    // the link works without the option.
    c->socket.set_option(tcp::no_delay(true), ec);
    if (!c->send(Type::Hello, wire::hello_body(local_uid, channel, token))) return -2;
    // Reported before the reader starts, so it can't arrive after the CONNECTED that a quick
    // answer from the hub brings. The observer therefore runs inside this call, on the caller's
    // thread.
    c->report(VOKARI_SDK_CONNECTING);
    c->connected_at = std::chrono::steady_clock::now();
    c->reader = std::thread([c] { c->read_loop(); });
    return 0;
}

std::int32_t connection_subscribe(VokariSdkConnection* c, std::uint32_t remote_uid) {
    if (!c || remote_uid == 0) return -1;
    // The subscription is a local filter: nothing is sent to the hub, and a later call replaces
    // the uid.
    c->subscribed.store(remote_uid);
    return 0;
}

std::int32_t connection_renew(VokariSdkConnection* c, const char* token) {
    if (!c || !token || !c->reader.joinable()) return -1;
    if (c->state.load() == VOKARI_SDK_FAILED) return -2;
    std::unique_lock lock(c->renew_mutex);
    // Reset before the request goes out; afterwards it could wipe an answer that had already come
    // in. The lock is dropped while sending, so the reader can store that answer.
    c->renew_answer = -1;
    lock.unlock();
    wire::Writer w;
    w.text(token);
    if (!c->send(Type::Renew, w.bytes())) return -2;
    lock.lock();
    // Blocks the caller for up to ten seconds: -3 means no answer came, -4 that the hub refused.
    if (!c->renew_cv.wait_for(lock, kRenewWait, [c] { return c->renew_answer >= 0; })) return -3;
    return c->renew_answer == 1 ? 0 : -4;
}

std::int32_t connection_send(VokariSdkConnection* c, const std::int16_t* pcm, std::uint32_t frames,
                             std::uint32_t channels, std::uint32_t rate, std::int64_t timestamp_ms) {
    if (!c || !pcm || frames == 0 || channels == 0 || channels > 2) return -1;
    const auto state = c->state.load();
    if (state == VOKARI_SDK_RECONNECTING) return 1;
    // Audio is also accepted while still connecting, before the hub has confirmed the join.
    if (state != VOKARI_SDK_CONNECTED && state != VOKARI_SDK_CONNECTING) return -2;
    return c->send(Type::Audio, wire::audio_body(0, rate, channels, frames, timestamp_ms, pcm)) ? 0 : -3;
}

std::int32_t connection_disconnect(VokariSdkConnection* c) {
    if (!c) return -1;
    // The order matters: the flag first, so the reader stays quiet; then the shutdown, which wakes
    // its blocking read; then the join; and only then the close, when no other thread reads the
    // socket.
    c->closing.store(true);
    boost::system::error_code ec;
    c->socket.shutdown(tcp::socket::shutdown_both, ec);
    if (c->reader.joinable()) c->reader.join();
    c->socket.close(ec);
    // Stored directly and not through report(), so the observer gets no callback for an end it
    // asked for.
    c->state.store(VOKARI_SDK_DISCONNECTED);
    return 0;
}

void connection_release(VokariSdkConnection* c) {
    if (!c) return;
    // Destroying a joinable std::thread would end the process, so a connection that is still open
    // is disconnected first.
    if (c->reader.joinable()) connection_disconnect(c);
    delete c;
}

// Filled by position, so the entries must follow the member order of VokariSdkPort. The table is
// static, and callers may keep the pointer for as long as the library is loaded.
const VokariSdkPort kPort = {
    VOKARI_SDK_PORT_VERSION, sizeof(VokariSdkPort), service_create,     service_init,
    service_release,         device_count,          device_get,         device_select,
    set_io,                  connection_create,     connection_connect, connection_subscribe,
    connection_renew,        connection_send,       connection_disconnect, connection_release,
};

}  // namespace

extern "C" VOKARI_SIM_EXPORT const VokariSdkPort* vokari_sdk_port(std::uint32_t version) {
    return version == VOKARI_SDK_PORT_VERSION ? &kPort : nullptr;
}
