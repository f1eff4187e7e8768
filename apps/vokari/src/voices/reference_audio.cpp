#include "voices/reference_audio.hpp"

#include <fstream>
#include <mutex>
#include <thread>
#include <variant>

#include "devices/choices.hpp"
#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/log.hpp"
#include "vokari/core/utf8.hpp"

namespace vokari::voices {

namespace {

struct Failed {
    int code = 0;
};
struct Imported {
    std::string name;
    audio::ReferenceClip clip;
};
struct RecordingStarted {
    std::shared_ptr<audio::ReferenceRecorder> recorder;
};
struct Recorded {
    audio::ReferenceClip clip;
};
struct PreviewStarted {
    std::shared_ptr<devices::ReferencePreview> preview;
};
using JobResult = std::variant<Failed, Imported, RecordingStarted, Recorded, PreviewStarted>;

struct JobChannel {
    std::mutex mutex;
    std::optional<JobResult> value;
    bool closed = false;
};

// Marks the channel closed when the worker ends, with or without a message.
struct JobSender {
    explicit JobSender(std::shared_ptr<JobChannel> c) : channel(std::move(c)) {}
    JobSender(const JobSender&) = delete;
    JobSender& operator=(const JobSender&) = delete;
    std::shared_ptr<JobChannel> channel;
    ~JobSender() {
        if (!channel) return;
        std::lock_guard lock(channel->mutex);
        channel->closed = true;
    }
    void send(JobResult r) const {
        std::lock_guard lock(channel->mutex);
        channel->value = std::move(r);
    }
};

constexpr std::uint64_t kUriPrefix = 22;  // "data:audio/wav;base64,"

}  // namespace

int reference_state_code(ErrorCode code) {
    switch (code) {
        case ErrorCode::ReferenceUnreadable: return kRefUnreadable;
        case ErrorCode::ReferenceTooLarge: return 2;
        case ErrorCode::ReferenceNotUsable: return 3;
        case ErrorCode::ReferenceUnsupportedFormat: return 4;
        case ErrorCode::ReferenceNoAudio: return 5;
        case ErrorCode::ReferenceRateTooLow: return 6;
        case ErrorCode::ReferenceTooShort: return 7;
        case ErrorCode::ReferenceTooLong: return 8;
        case ErrorCode::ReferenceMicrophoneUnusable: return kRefNoMicrophone;
        case ErrorCode::ReferenceUploadTooLarge: return 14;
        case ErrorCode::PreviewOutputUnavailable:
        case ErrorCode::PreviewLatencyUnavailable:
        case ErrorCode::PreviewPlayerFailed:
        case ErrorCode::PreviewThreadFailed: return 11;
        default: return 10;  // the take broke off
    }
}

std::optional<ErrorCode> qwen_clip_failure(const audio::ReferenceClip& clip) {
    if (clip.rate < 24000) return ErrorCode::ReferenceRateTooLow;
    if (clip.frames < std::uint64_t{clip.rate} * 3) return ErrorCode::ReferenceTooShort;
    if (clip.frames > std::uint64_t{clip.rate} * 60) return ErrorCode::ReferenceTooLong;
    const std::uint64_t uri = kUriPrefix + 4 * ((clip.bytes.size() + 2) / 3);
    if (uri >= 10'000'000) return ErrorCode::ReferenceUploadTooLarge;
    return std::nullopt;
}

std::string shown_file_name(const std::filesystem::path& path) {
    const std::string raw = path.filename().string();
    std::string text;
    for (std::size_t at = 0; at < raw.size();) {
        const auto s = utf8::step(raw, at);
        at += s.size;
        if (s.valid() && (s.scalar <= 0x1F || (s.scalar >= 0x7F && s.scalar <= 0x9F))) continue;
        if (!s.valid()) text += utf8::kReplacement;
        else text += raw.substr(at - s.size, s.size);
    }
    if (utf8::count(text) > 160) text = std::string(utf8::first_scalars(text, 160));
    return text;
}

Result<audio::ReferenceClip> read_reference_file(const std::filesystem::path& path, bool for_doubao) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return Err(Error(ErrorCode::ReferenceUnreadable, ec.value(), ec.message()));
    if (size >= audio::reference::kMaxFileBytes) return Err(Error(ErrorCode::ReferenceTooLarge));
    std::ifstream in(path, std::ios::binary);
    if (!in) return Err(Error(ErrorCode::ReferenceUnreadable, "the file did not open"));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        return Err(Error(ErrorCode::ReferenceUnreadable, "the file was cut short"));
    }
    auto clip = audio::reference::decode_reference_wav(std::move(bytes));
    if (!clip) return Err(std::move(clip).error());
    if (!for_doubao) {
        if (const auto limit = qwen_clip_failure(*clip)) return Err(Error(*limit));
    }
    return std::move(*clip);
}

std::string elapsed_text(std::uint64_t elapsed_ms) {
    const auto minutes = elapsed_ms / 60000;
    const auto seconds = (elapsed_ms / 1000) % 60;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02llu:%02llu", static_cast<unsigned long long>(minutes),
                  static_cast<unsigned long long>(seconds));
    return buf;
}

struct VoiceReferenceController::State {
    std::shared_ptr<JobChannel> pending;
    std::uint64_t pending_id = 0;
    std::string script_text;
    std::shared_ptr<audio::ReferenceRecorder> recorder;
    std::uint64_t generation = 0;
    std::shared_ptr<const audio::ReferenceClip> clip;
    std::shared_ptr<devices::ReferencePreview> preview;
    std::uint64_t serial = 0;
    bool active = false;
    bool for_doubao = false;
    bool script_english = false;

    void reset() {
        ++generation;
        active = false;
        clip.reset();
        recorder.reset();
        preview.reset();
    }

    void sync(ReferencePage& page) const {
        page.job_pending = pending != nullptr;
        page.recording = recorder != nullptr;
        page.previewing = preview && preview->snapshot().playing;
        page.has_clip = clip != nullptr;
    }

    void start_job(ReferencePage& page, std::function<JobResult()> job) {
        if (pending) return;
        auto channel = std::make_shared<JobChannel>();
        try {
            auto sender = std::make_shared<JobSender>(channel);
            std::thread worker = spawn_guarded(
                "vokari-reference-io", [sender, job = std::move(job)] { sender->send(job()); },
                [](const std::string& what) { log::err("vokari-reference-io failed: " + what); });
            worker.detach();
        } catch (const std::system_error&) {
            page.state = kRefJobNotStarted;
            return;
        }
        pending = std::move(channel);
        pending_id = generation;
        page.state = 0;
        sync(page);
    }

    void accept(ReferencePage& page, std::string name, audio::ReferenceClip taken) {
        ++serial;
        page.file_name = std::move(name);
        char info[96];
        std::snprintf(info, sizeof info, "%.2f s · %u Hz · PCM16 mono", static_cast<double>(taken.duration_ms) / 1000.0,
                      taken.rate);
        page.info_text = info;
        page.state = 0;
        clip = std::make_shared<const audio::ReferenceClip>(std::move(taken));
    }

    std::function<JobResult()> finish_job(std::shared_ptr<audio::ReferenceRecorder> taken) const {
        const bool doubao = for_doubao;
        return [taken, doubao]() -> JobResult {
            auto clip = taken->finish();
            if (!clip) return Failed{reference_state_code(clip.error().code)};
            if (!doubao) {
                if (const auto limit = qwen_clip_failure(*clip)) return Failed{reference_state_code(*limit)};
            }
            return Recorded{std::move(*clip)};
        };
    }
};

VoiceReferenceController::VoiceReferenceController(Deps deps)
    : state_(std::make_shared<State>()), deps_(std::move(deps)) {
    if (!deps_.open_recorder) {
        // The saved choice names the device the way the meeting's picker reads it: "default" is
        // the system's default microphone, a name is the one device of that name.
        deps_.open_recorder = [](const MicChoice& saved) -> Result<audio::ReferenceRecorder> {
            auto choices = devices::input_device_choices();
            if (!choices) return Err(Error(ErrorCode::ReferenceMicrophoneUnusable));
            const auto device = devices::saved_microphone_device(std::move(choices).value(), saved);
            if (!device) return Err(Error(ErrorCode::ReferenceMicrophoneUnusable));
            return audio::reference_io::open_reference_recorder(*device);
        };
    }
}

VoiceReferenceController::~VoiceReferenceController() = default;

void VoiceReferenceController::start_reading(ReferencePage& page) {
    auto& s = *state_;
    s.reset();
    s.active = true;
    s.for_doubao = page.provider_doubao;
    s.script_english = page.english;
    s.script_text = std::string(s.script_english ? kEnglishScript : kChineseScript);
    page.script_text = s.script_text;
    page.state = 0;
    page.file_name.clear();
    page.info_text.clear();
    page.level = 0.0f;
    page.duration_text = "00:00";
    s.sync(page);
}

void VoiceReferenceController::release(ReferencePage& page) {
    state_->reset();
    state_->sync(page);
}

void VoiceReferenceController::import_file(ReferencePage& page, std::filesystem::path path) {
    auto& s = *state_;
    if (!s.active || page.session_active || s.pending || s.recorder || s.preview) return;
    const bool doubao = s.for_doubao;
    s.start_job(page, [path = std::move(path), doubao]() -> JobResult {
        auto clip = read_reference_file(path, doubao);
        if (!clip) return Failed{reference_state_code(clip.error().code)};
        return Imported{shown_file_name(path), std::move(*clip)};
    });
}

void VoiceReferenceController::toggle_recording(ReferencePage& page) {
    auto& s = *state_;
    if (!s.active || page.session_active || s.pending || s.preview) return;
    if (auto running = std::move(s.recorder)) {
        s.start_job(page, s.finish_job(std::move(running)));
        return;
    }
    auto microphone = deps_.microphone();
    if (!microphone) {
        page.state = kRefNoMicrophone;
        return;
    }
    auto open = deps_.open_recorder;
    s.start_job(page, [open, saved = std::move(*microphone)]() -> JobResult {
        auto recorder = open(saved);
        if (!recorder) return Failed{reference_state_code(recorder.error().code)};
        return RecordingStarted{std::make_shared<audio::ReferenceRecorder>(std::move(*recorder))};
    });
}

void VoiceReferenceController::toggle_preview(ReferencePage& page) {
    auto& s = *state_;
    if (!s.active || page.session_active || s.pending || s.recorder) return;
    if (s.preview) {
        s.preview.reset();
        s.sync(page);
        return;
    }
    if (!s.clip) return;
    const std::string output = deps_.listen_output();
    s.start_job(page, [clip = s.clip, output]() -> JobResult {
        auto preview = devices::start_reference_preview(clip, output);
        if (!preview) return Failed{reference_state_code(preview.error().code)};
        return PreviewStarted{std::make_shared<devices::ReferencePreview>(std::move(*preview))};
    });
}

void VoiceReferenceController::poll(ReferencePage& page) {
    auto& s = *state_;
    if (s.active && (!page.step_shown || page.session_active)) {
        s.reset();
        s.sync(page);
    }
    if (s.pending) {
        std::optional<JobResult> message;
        bool gone = false;
        {
            std::lock_guard lock(s.pending->mutex);
            if (s.pending->value) message = std::move(s.pending->value);
            else gone = s.pending->closed;
        }
        if (message || gone) {
            const bool current = s.pending_id == s.generation && s.active;
            s.pending.reset();
            if (!message) message = Failed{kRefJobNotStarted};
            if (current) {
                if (auto* f = std::get_if<Failed>(&*message)) page.state = f->code;
                else if (auto* i = std::get_if<Imported>(&*message)) s.accept(page, std::move(i->name), std::move(i->clip));
                else if (auto* r = std::get_if<Recorded>(&*message)) s.accept(page, "", std::move(r->clip));
                else if (auto* rs = std::get_if<RecordingStarted>(&*message)) s.recorder = std::move(rs->recorder);
                else if (auto* ps = std::get_if<PreviewStarted>(&*message)) s.preview = std::move(ps->preview);
            }
            s.sync(page);
        }
    }
    if (s.recorder) {
        const auto status = s.recorder->status();
        page.level = status.level;
        page.duration_text = elapsed_text(status.elapsed_ms);
        if (status.code) {
            s.recorder.reset();
            page.state = reference_state_code(*status.code);
            s.sync(page);
        } else if (status.limit_reached) {
            auto taken = std::move(s.recorder);
            if (!s.pending) s.start_job(page, s.finish_job(std::move(taken)));
            s.sync(page);
        }
    }
    if (s.preview) {
        const auto snap = s.preview->snapshot();
        if (!snap.playing) {
            s.preview.reset();
            if (snap.end_reason) page.state = kRefPreviewInterrupted;
            s.sync(page);
        }
    }
}

ReferenceTakeInfo VoiceReferenceController::info() const {
    const auto& s = *state_;
    return ReferenceTakeInfo{s.active, s.for_doubao, s.clip != nullptr, s.generation, s.serial, s.script_text,
                             s.script_english};
}

std::shared_ptr<const std::vector<std::uint8_t>> VoiceReferenceController::take(bool for_doubao) const {
    const auto& s = *state_;
    if (!s.active || s.for_doubao != for_doubao || s.pending || s.recorder || s.preview || !s.clip) return nullptr;
    return std::shared_ptr<const std::vector<std::uint8_t>>(s.clip, &s.clip->bytes);
}

bool VoiceReferenceController::job_pending() const { return state_->pending != nullptr; }

}  // namespace vokari::voices
