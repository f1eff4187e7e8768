#include "devices/window/handler_workers.hpp"

#include "cables/preflight.hpp"
#include "session/window/audio_controls.hpp"
#include "devices/audio_devices.hpp"

namespace vokari::wiring {

void poll_handler_followers(actions::AudioSelection& audio, const HandlerWorkers& workers,
                            const std::string& listen_output) {
    if (workers.virtual_mic) audio.virtual_mic_ready = workers.virtual_mic().ready;
    if (workers.microphone) {
        const auto status = workers.microphone->status();
        const auto choice = audio.chosen_microphone();
        const bool active = workers.session_active && workers.session_active();
        audio.speak_input_ready = actions::microphone_choice_ready(choice, active, status.selection, status.ready);
    } else {
        audio.speak_input_ready = workers.microphone_open;
    }
    if (workers.source) {
        // The worker's state counts only for its newest request: a request publishes itself as
        // not ready at once. At rest the capture is off, and the choice alone decides.
        const auto state = workers.source->snapshot();
        const bool worker_ready = state.ready && state.selection == workers.source->selection()->load();
        const auto choice = audio.chosen_listen_source();
        const bool active = workers.session_active && workers.session_active();
        audio.listen_source_ready =
            actions::listen_choice_ready(choice, active, audio.meeting_bus_available, worker_ready);
    }
    if (workers.output) {
        const auto status = workers.output->status();
        audio.voice_output_ready = status.ready && status.preference == listen_output;
        audio.voice_output_fault = status.preference == listen_output ? status.error : std::nullopt;
    }
    if (audio.sound_server_lost) {
        audio.speak_input_ready = false;
        audio.voice_output_ready = false;
    }
}

namespace {

// The worker raises and publishes its own generation.
class WorkerListenSource final : public actions::ListenSourceRequests {
public:
    explicit WorkerListenSource(const std::shared_ptr<ListenSourceControl>& control) : control_(control) {}
    Result<std::uint64_t, Error> request(devices::ListenSource source) override {
        auto control = control_.lock();
        if (!control) return Err(ErrorCode::AudioWorkerClosed, std::string(actions::kSourceWorkerClosed));
        control->request(std::move(source));
        return control->selection()->load();
    }

private:
    std::weak_ptr<ListenSourceControl> control_;
};

class WorkerAudioCatalog final : public actions::AudioCatalogRequests {
public:
    explicit WorkerAudioCatalog(const std::shared_ptr<AudioCatalog>& catalog) : catalog_(catalog) {}
    Result<std::uint64_t, Error> request() override {
        auto catalog = catalog_.lock();
        if (!catalog) return Err(ErrorCode::AudioWorkerClosed, std::string(actions::kAudioCatalogClosed));
        return catalog->request();
    }

private:
    std::weak_ptr<AudioCatalog> catalog_;
};

}  // namespace

void attach_handler_workers(actions::HandlerContext& ctx, const HandlerWorkers& workers) {
    if (workers.source) ctx.source_control = std::make_shared<WorkerListenSource>(workers.source);
    if (workers.catalog) ctx.audio_catalog = std::make_shared<WorkerAudioCatalog>(workers.catalog);
    ctx.audio_workers = program_audio_workers(workers);
}

namespace {

class ProgramAudioWorkers final : public actions::AudioWorkers {
public:
    explicit ProgramAudioWorkers(const HandlerWorkers& workers) : listen_queue_(workers.listen_queue) {
        if (workers.output) output_ = workers.output;
        if (workers.microphone) microphone_ = device_startup::microphone_command(workers.microphone);
    }

    // Until a follower is attached, a microphone request has nothing to change.
    bool microphone_attached() const override { return true; }
    actions::CommandStatus follow_microphone(std::optional<std::string> device_key) override {
        return microphone_ ? microphone_(std::move(device_key)) : actions::CommandStatus{};
    }
    actions::CommandStatus follow_listen_output(std::string preference) override {
        if (!output_.has_value()) return actions::no_listen_output_worker();
        auto output = output_->lock();
        if (!output) return Err(ErrorCode::ListenOutputWorkerClosed, std::string("listen output worker closed"));
        auto set = output->set_preference(std::move(preference));
        if (!set) return Err(std::move(set).error());
        return {};
    }
    void set_listen_volume(std::uint32_t percent) override {
        if (listen_queue_) listen_queue_->set_volume_percent(percent);
    }
    actions::Endpoints capture_endpoints() const override {
        actions::Endpoints named;
        if (auto endpoints = devices::list_capture_endpoints()) {
            for (const auto& e : *endpoints) named.emplace_back(e.id, e.name);
        }
        return named;
    }
    Result<void, Error> open_privacy_settings() override { return audio_setup::open_microphone_privacy_settings(); }
    Result<void, Error> open_sound_settings() override { return audio_setup::open_sound_control_panel(); }

private:
    // None: start-up had no listen-output worker; an expired one has closed since.
    std::optional<std::weak_ptr<devices::ListenOutputControl>> output_;
    std::shared_ptr<audio::PlaybackQueue> listen_queue_;
    std::function<actions::CommandStatus(std::optional<std::string>)> microphone_;
};

}  // namespace

std::shared_ptr<actions::AudioWorkers> program_audio_workers(const HandlerWorkers& workers) {
    return std::make_shared<ProgramAudioWorkers>(workers);
}

}  // namespace vokari::wiring

namespace vokari::wiring::device_startup {

std::function<actions::CommandStatus(std::optional<std::string>)> microphone_command(
    std::shared_ptr<devices::MicrophoneFollower> follower) {
    if (!follower) return nullptr;
    return [weak = std::weak_ptr(follower)](std::optional<std::string> key) -> actions::CommandStatus {
        auto f = weak.lock();
        if (!f) return Err(ErrorCode::MicrophoneMonitorClosed, std::string("microphone monitor closed"));
        auto sent = f->send_command(std::move(key));
        if (!sent) return Err(std::move(sent).error());
        return {};
    };
}

}  // namespace vokari::wiring::device_startup
