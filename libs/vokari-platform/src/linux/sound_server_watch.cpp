#include "vokari/platform/sound_server_watch.hpp"

#include <pthread.h>
#include <pulse/pulseaudio.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace vokari::platform {
namespace {

using namespace std::chrono_literals;

// While no server answers it is asked again this often.
constexpr auto kRetry = 500ms;

class PulseWatch final : public SoundServerWatch {
public:
    PulseWatch(std::function<void()> told, First first)
        : told_(std::move(told)), tell_first_(first == First::Told), loop_(pa_mainloop_new()) {
        if (loop_) {
            thread_ = std::thread([this] { run(); });
            // Named before the start returns: it would keep its starter's name, and read as one of
            // that thread's kind.
            pthread_setname_np(thread_.native_handle(), "vokari-dev-news");
        }
    }
    ~PulseWatch() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (loop_) pa_mainloop_wakeup(loop_);
        if (thread_.joinable()) thread_.join();
        if (loop_) pa_mainloop_free(loop_);
    }
    PulseWatch(const PulseWatch&) = delete;
    PulseWatch& operator=(const PulseWatch&) = delete;

private:
    bool stopping() {
        std::lock_guard lock(mutex_);
        return stop_;
    }

    void run() {
        // Whether the server answered at the last look; a change is news, the first look only when asked.
        std::optional<bool> up;
        const auto now_up = [&](bool answered) {
            if (up ? *up != answered : answered && tell_first_) told_();
            up = answered;
        };
        while (!stopping()) {
            pa_context* context = connect();
            now_up(context != nullptr);
            if (!context) {
                std::unique_lock lock(mutex_);
                wake_.wait_for(lock, kRetry, [this] { return stop_; });
                continue;
            }
            // Until the connection fails (the server went) or the watch ends.
            while (!stopping() && PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
                if (pa_mainloop_iterate(loop_, 1, nullptr) < 0) break;
            }
            pa_context_disconnect(context);
            pa_context_unref(context);
            if (!stopping()) now_up(false);
        }
    }

    // A context subscribed to the devices, or nullptr when no server answers.
    pa_context* connect() {
        pa_context* context = pa_context_new(pa_mainloop_get_api(loop_), "vokari-device-watch");
        if (!context) return nullptr;
        const auto fail = [context] {
            pa_context_disconnect(context);
            pa_context_unref(context);
            return nullptr;
        };
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return fail();
        for (;;) {
            if (stopping()) return fail();
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY) break;
            if (!PA_CONTEXT_IS_GOOD(state) || pa_mainloop_iterate(loop_, 1, nullptr) < 0) return fail();
        }
        pa_context_set_subscribe_callback(
            context,
            [](pa_context*, pa_subscription_event_type_t event, std::uint32_t, void* user) {
                // A device's own settings (its volume) change often and change nothing found; the
                // server's change is a new default device.
                const bool server = (event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER;
                if (!server && (event & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_CHANGE) return;
                static_cast<PulseWatch*>(user)->told_();
            },
            this);
        pa_operation* op = pa_context_subscribe(
            context, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER), nullptr,
            nullptr);
        if (!op) return fail();
        // In effect before the server counts as answering: a change right after is not missed.
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
            if (stopping() || pa_mainloop_iterate(loop_, 1, nullptr) < 0) {
                pa_operation_unref(op);
                return fail();
            }
        }
        pa_operation_unref(op);
        return context;
    }

    std::function<void()> told_;
    bool tell_first_ = false;
    pa_mainloop* loop_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<SoundServerWatch> SoundServerWatch::start(std::function<void()> told, First first) {
    return std::make_unique<PulseWatch>(std::move(told), first);
}

}  // namespace vokari::platform
