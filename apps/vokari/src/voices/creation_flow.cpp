#include "voices/creation_flow.hpp"

#include <mutex>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "voices/receipts.hpp"
#include "vokari/core/guarded_thread.hpp"
#include "vokari/core/log.hpp"
#include "vokari/core/utf8.hpp"

namespace vokari::voices {

namespace {

// One result from the worker; the UI side sees a closed channel when the worker ended without one.
struct OneShot {
    std::mutex mutex;
    std::optional<CreationResult> value;
    bool closed = false;
};

class OneShotSender {
public:
    explicit OneShotSender(std::shared_ptr<OneShot> slot) : slot_(std::move(slot)) {}
    OneShotSender(OneShotSender&& o) noexcept : slot_(std::move(o.slot_)) {}
    OneShotSender(const OneShotSender&) = delete;
    ~OneShotSender() {
        if (!slot_) return;
        std::lock_guard lock(slot_->mutex);
        slot_->closed = true;
    }
    void send(CreationResult r) {
        std::lock_guard lock(slot_->mutex);
        slot_->value = std::move(r);
    }

private:
    std::shared_ptr<OneShot> slot_;
};

std::string trimmed(std::string_view s) { return std::string(utf8::trim_white_space(s)); }

bool has_control(std::string_view name) {
    for (std::size_t at = 0; at < name.size();) {
        const auto s = utf8::step(name, at);
        if (s.valid() && (s.scalar <= 0x1F || (s.scalar >= 0x7F && s.scalar <= 0x9F))) return true;
        at += s.size;
    }
    return false;
}

// A preview the program chose follows the reference's language; one the user wrote stays.
void follow_language(VoiceCreationForm& form) {
    if (!form.preview_typed) form.preview_text = std::string(form.english ? kEnglishPreview : kChinesePreview);
}

const std::optional<std::string>& key_for(const providers::ProviderKeys& keys, const CreationTarget& target) {
    return std::holds_alternative<CreationTarget::Doubao>(target.value) ? keys.doubao_api_key : keys.dashscope_api_key;
}

std::optional<std::string> non_blank_key(const std::optional<std::string>& key) {
    if (!key || utf8::trim_white_space(*key).empty()) return std::nullopt;
    return key;
}

boost::asio::awaitable<void> run_job(EnrollmentJob job, TransportOptions transport,
                                     std::optional<CreationResult>* out) {
    *out = co_await enroll(std::move(job), std::move(transport));
}

bool is_doubao(const CreationTarget& t) { return std::holds_alternative<CreationTarget::Doubao>(t.value); }

// The target the form names, or why it names none: VoiceScopeInvalid (the Qwen workspace or scope),
// VoicePreferredNameInvalid or VoiceSlotInvalid.
Result<CreationTarget> form_target(const VoiceCreationPage& page, const Settings& s, const providers::ProviderKeys& keys) {
    CreationTarget target;
    if (!page.provider_doubao) {
        if (!page.qwen_workspace_valid) return Err(ErrorCode::VoiceScopeInvalid);
        target.value = CreationTarget::Qwen{current_qwen_scope(s, keys), trimmed(page.form.name)};
    } else {
        const std::string id = trimmed(page.form.name);
        DoubaoVoiceSlot slot;
        if (page.form.prepaid_slot) slot.value = DoubaoVoiceSlot::Prepaid{id};
        else slot.value = DoubaoVoiceSlot::Postpaid{id};
        target.value = CreationTarget::Doubao{std::move(slot)};
    }
    if (auto valid = validate_target(target); !valid) return Err(std::move(valid).error());
    return target;
}

// The form's page code for a target it cannot name.
std::uint32_t form_fault_step(const Error& fault) {
    switch (fault.code) {
        case ErrorCode::VoicePreferredNameInvalid: return kCodeQwenPrefix;
        case ErrorCode::VoiceSlotInvalid: return kCodeDoubaoSlot;
        default: return kCodeWorkspace;
    }
}

void show_code(VoiceCreationPage& page, std::uint32_t code, std::string message = {}) {
    page.step = code;
    page.status = std::move(message);
}

}  // namespace

SaveSettings default_settings_saver() {
    return [](const Settings& s) { return settings::save_settings(s); };
}

std::pair<int, std::uint32_t> outcome_display(const CreationOutcome& outcome, bool account_changed) {
    if (account_changed) return {0, kCodeAccountChanged};
    const auto& o = outcome.value;
    if (std::holds_alternative<CreationOutcome::Pending>(o) || std::holds_alternative<CreationOutcome::Unknown>(o)) {
        return {0, kCodeResultUnknown};
    }
    if (std::holds_alternative<CreationOutcome::Rejected>(o)) return {0, 0};
    if (std::holds_alternative<CreationOutcome::QwenReady>(o)) return {2, 0};
    const auto& m = std::get<CreationOutcome::Doubao>(o).metadata;
    switch (m.state) {
        case DoubaoVoiceState::NotFound:
            return {5, 0};
        case DoubaoVoiceState::Training:
            return {3, 0};
        case DoubaoVoiceState::Failed:
            return {4, 0};
        case DoubaoVoiceState::Ready:
        case DoubaoVoiceState::Active:
            if (m.model_type && *m.model_type == 5) return {2, 0};
            return {0, kCodeRequestFailed};
    }
    return {0, 0};
}

Status check_receipt(const SharedSettings& settings, const CreationCompletion& completion, const SaveSettings& save,
                     SaveFailed failed) {
    auto live = settings->lock();
    Settings copy = *live;
    CreationReceipt* receipt = nullptr;
    for (auto& r : copy.voice_creations)
        if (r.attempt_id == completion.attempt_id) receipt = &r;
    if (!receipt) return Err(ErrorCode::ReceiptMissing, "missing creation receipt");
    if (!(receipt->target == completion.target)) return Err(ErrorCode::ReceiptTargetMismatch, "creation target mismatch");
    receipt->account_changed = !completion.account_unchanged;
    if (const auto* f = std::get_if<Error>(&completion.result)) {
        if (f->code == ErrorCode::VoiceCreationResultUnknown) receipt->outcome.value = CreationOutcome::Unknown{};
        else receipt->outcome.value = CreationOutcome::Rejected{};
    } else if (const auto* q = std::get_if<QwenClonedVoice>(&completion.result)) {
        VOKARI_TRY_STATUS(accept_qwen_voice(*receipt, *q));
    } else {
        VOKARI_TRY_STATUS(accept_doubao_status(*receipt, std::get<DoubaoVoiceStatus>(completion.result)));
    }
    const std::string display_name = receipt->name;
    if (completion.account_unchanged) {
        if (const auto* voice = std::get_if<QwenClonedVoice>(&completion.result)) {
            const auto* q = std::get_if<CreationTarget::Qwen>(&completion.target.value);
            if (!q) return Err(ErrorCode::ReceiptProviderMismatch, "creation provider mismatch");
            if (!providers::voice_enrollment::qwen::check_cloned_voice(*voice, q->scope)) {
                return Err(ErrorCode::ReceiptScopeMismatch, "invalid created voice");
            }
            bool replaced = false;
            for (auto& saved : copy.qwen_clones) {
                if (saved.voice.voice_id == voice->voice_id && saved.voice.scope == voice->scope) {
                    saved.voice = *voice;
                    saved.name = display_name;
                    replaced = true;
                    break;
                }
            }
            if (!replaced) copy.qwen_clones.push_back(SavedQwenVoice{display_name, *voice});
        } else if (const auto* status = std::get_if<DoubaoVoiceStatus>(&completion.result)) {
            const auto* d = std::get_if<CreationTarget::Doubao>(&completion.target.value);
            if (!d || !(d->slot == status->slot)) return Err(ErrorCode::ReceiptSlotMismatch, "creation slot mismatch");
            auto clone = status->to_cloned_voice();
            auto& saved = copy.doubao_clones;
            if (!clone) {
                std::erase_if(saved, [&](const SavedDoubaoVoice& v) { return v.voice.slot == status->slot; });
            } else {
                auto it = std::find_if(saved.begin(), saved.end(),
                                       [&](const SavedDoubaoVoice& v) { return v.voice.slot == status->slot; });
                if (it != saved.end()) {
                    if (it->voice.speaker_id != clone->speaker_id) it->usage_approved = false;
                    it->voice = *clone;
                } else {
                    saved.push_back(SavedDoubaoVoice{display_name, *clone, false});
                }
            }
        }
    }
    const auto progress = settings::commit_and_save(
        settings, std::move(live), std::move(copy), save,
        [failed = std::move(failed)](const settings::SettingsSave::Outcome& outcome) {
            if (!outcome && failed) failed();
        },
        &Settings::voice_creations, &Settings::qwen_clones, &Settings::doubao_clones);
    if (progress.failed()) return Err(ErrorCode::SettingsWrite, "creation result save failed");
    return {};
}

struct VoiceCreationController::Running {
    std::shared_ptr<OneShot> channel;
    std::string api_key;
    CreationTarget target;
    std::string attempt_id;
};

VoiceCreationController::VoiceCreationController(Deps deps) : deps_(std::move(deps)) {}
VoiceCreationController::~VoiceCreationController() = default;

bool VoiceCreationController::running() const { return running_ != nullptr || receipt_pending_; }

void VoiceCreationController::show_form_state(VoiceCreationPage& page, const Settings& s,
                                              const providers::ProviderKeys& keys) const {
    page.result = 0;
    show_code(page, 0);
    auto target = form_target(page, s, keys);
    if (!target) return;
    for (auto it = s.voice_creations.rbegin(); it != s.voice_creations.rend(); ++it) {
        if (it->target == *target) {
            auto [result, step] = outcome_display(it->outcome, it->account_changed);
            page.result = result;
            page.step = step;
            return;
        }
    }
}

void VoiceCreationController::open_form(VoiceCreationPage& page) {
    if (form_saved_) form_of(form_for_doubao_).form = page.form;
    form_saved_ = true;
    form_for_doubao_ = page.provider_doubao;
    ServiceForm& kept = form_of(form_for_doubao_);
    VoiceCreationForm& form = kept.form;
    const auto ref = deps_.reference.info();
    if (ref.active && ref.for_doubao == page.provider_doubao && ref.has_clip) {
        const std::pair<std::uint64_t, std::uint64_t> seen{ref.generation, ref.serial};
        if (kept.reference_seen != seen) {
            kept.reference_seen = seen;
            form.reference_text = ref.script_text;
            form.english = ref.script_english;
            follow_language(form);
        }
    }
    auto live = deps_.settings->lock();
    if (form.display_name.empty()) {
        for (auto it = live->voice_creations.rbegin(); it != live->voice_creations.rend(); ++it) {
            if (is_doubao(it->target) != page.provider_doubao) continue;
            form.display_name = it->name;
            if (const auto* q = std::get_if<CreationTarget::Qwen>(&it->target.value)) form.name = q->preferred_name;
            break;
        }
    }
    page.form = form;
    show_form_state(page, *live, deps_.keys());
    page.busy = running();
    if (unsaved_) show_code(page, kCodeUnsaved);
}

void VoiceCreationController::preview_new_voice(VoiceCreationPage& page) {
    if (running() || unsaved_) return;
    follow_language(page.form);
    auto live = deps_.settings->lock();
    show_form_state(page, *live, deps_.keys());
}

void VoiceCreationController::train_voice(VoiceCreationPage& page) {
    if (!page.open || page.session_active || running()) return;
    if (unsaved_) {
        retry_unsaved(page);
        return;
    }
    auto live = deps_.settings->lock();
    const providers::ProviderKeys keys = deps_.keys();
    const std::string display_name = trimmed(page.form.display_name);
    if (display_name.empty() || utf8::count(display_name) > 80 || has_control(display_name)) {
        return show_code(page, kCodeDisplayName);
    }
    auto target = form_target(page, *live, keys);
    if (!target) return show_code(page, form_fault_step(target.error()));
    bool open = false, training = false;
    for (const auto& r : live->voice_creations) {
        if (!is_open_for(r, *target)) continue;
        open = true;
        if (const auto* d = std::get_if<CreationOutcome::Doubao>(&r.outcome.value);
            d && d->metadata.state == DoubaoVoiceState::Training) {
            training = true;
        }
    }
    if (open) {
        show_form_state(page, *live, keys);
        return show_code(page, training ? kCodeTraining : kCodeResultUnknown);
    }
    auto wav = deps_.reference.take(is_doubao(*target));
    if (!wav) return show_code(page, kCodeNoReference);
    auto api_key = non_blank_key(key_for(keys, *target));
    if (!api_key) return show_code(page, kCodeNoKey);
    const std::string reference_text = trimmed(page.form.reference_text);
    if (utf8::count(reference_text) > providers::voice_enrollment::kReferenceTextLimit) {
        return show_code(page, kCodeReferenceText);
    }
    const std::string preview_text = trimmed(page.form.preview_text);
    if (is_doubao(*target) && !preview_text.empty()) {
        const auto n = utf8::count(preview_text);
        if (n < 4 || n > 300) return show_code(page, kCodePreviewText);
    }
    Settings copy = *live;
    // Settled receipts make way; open ones never do, so no attempt is ever forgotten.
    if (!make_room_for_receipt(copy.voice_creations)) return show_code(page, kCodeFormRefused);
    auto receipt = new_receipt(*target, display_name, unix_now_ms());
    if (!receipt) return show_code(page, kCodeFormRefused);
    const std::string attempt_id = receipt->attempt_id;
    copy.voice_creations.push_back(std::move(*receipt));
    auto job = std::make_shared<EnrollmentJob>(EnrollmentJob{*api_key, *target, std::move(wav), page.form.english,
                                                             reference_text, preview_text, page.form.retrain_confirmed});
    // Nothing is uploaded before its receipt is on disk: the job starts once the write ended.
    const auto progress = settings::commit_and_save(
        deps_.settings, std::move(live), std::move(copy), deps_.save,
        [this, alive = std::weak_ptr(alive_), page = &page, target = *target, attempt_id,
         job](const settings::SettingsSave::Outcome& outcome) mutable {
            if (alive.expired()) return;
            receipt_pending_ = false;
            page->busy = false;
            if (!outcome) return show_code(*page, kCodeReceiptNotSaved);
            start_job(*page, std::move(target), std::move(attempt_id), std::move(*job));
        },
        &Settings::voice_creations);
    if (progress.failed()) return show_code(page, kCodeReceiptNotSaved);
    if (progress.progress == settings::SaveProgress::Written) return start_job(page, std::move(*target), attempt_id, std::move(*job));
    receipt_pending_ = true;
    page.busy = true;
    show_code(page, 0);
}

void VoiceCreationController::start_job(VoiceCreationPage& page, CreationTarget target, std::string attempt_id,
                                        EnrollmentJob job) {
    auto channel = std::make_shared<OneShot>();
    const std::string api_key = job.api_key;
    try {
        auto sender = std::make_shared<OneShotSender>(channel);
        auto transport = deps_.transport;
        std::thread worker = spawn_guarded(
            "vokari-voice-create",
            [sender, job = std::move(job), transport]() mutable {
                boost::asio::io_context io(1);
                std::optional<CreationResult> result;
                boost::asio::co_spawn(io, run_job(std::move(job), std::move(transport), &result),
                                      boost::asio::detached);
                io.run();
                if (result) sender->send(std::move(*result));
            },
            [](const std::string& what) { log::err("vokari-voice-create failed: " + what); });
        worker.detach();
    } catch (const std::system_error&) {
        unsaved_ = CreationCompletion{Error(ErrorCode::VoiceCreationFailed), std::move(target),
                                      std::move(attempt_id), true};
        unsaved_key_ = api_key;
        return show_code(page, kCodeUnsaved);
    }
    running_ = std::make_unique<Running>(Running{channel, api_key, std::move(target), std::move(attempt_id)});
    page.busy = true;
    show_code(page, 0);
}

void VoiceCreationController::retry_unsaved(VoiceCreationPage& page) {
    CreationCompletion completion = std::move(*unsaved_);
    unsaved_.reset();
    const auto keys = deps_.keys();
    const auto& current = key_for(keys, completion.target);
    completion.account_unchanged = completion.account_unchanged && current && *current == unsaved_key_;
    if (!record(&page, completion, unsaved_key_)) {
        unsaved_ = std::move(completion);
        return show_code(page, kCodeUnsaved);
    }
    deps_.library_changed();
    auto live = deps_.settings->lock();
    show_form_state(page, *live, keys);
}

Status VoiceCreationController::record(VoiceCreationPage* page, CreationCompletion completion, const std::string& api_key) {
    auto kept = completion;
    return check_receipt(deps_.settings, completion, deps_.save,
                         [this, alive = std::weak_ptr(alive_), page, kept = std::move(kept), api_key] {
                             if (alive.expired()) return;
                             // Kept for another try, as a write that failed at once is.
                             unsaved_ = kept;
                             unsaved_key_ = api_key;
                             deps_.library_changed();
                             if (page && page->open) show_code(*page, kCodeUnsaved);
                         });
}

void VoiceCreationController::poll(VoiceCreationPage* page) {
    if (!running_) return;
    std::optional<CreationResult> result;
    {
        std::lock_guard lock(running_->channel->mutex);
        if (running_->channel->value) result = std::move(running_->channel->value);
        else if (running_->channel->closed) result = Error(ErrorCode::VoiceCreationResultUnknown);
        else return;
    }
    std::unique_ptr<Running> finished = std::move(running_);
    if (const auto* f = std::get_if<Error>(&*result); f && !f->message.empty()) {
        log::err("VOKARI_VOICE creation failed: " + f->message);
    }
    const auto keys = deps_.keys();
    const auto& current = key_for(keys, finished->target);
    CreationCompletion completion{std::move(*result), finished->target, finished->attempt_id,
                                  current && *current == finished->api_key};
    auto recorded = record(page, completion, finished->api_key);
    if (!page) {
        if (!recorded) {
            unsaved_ = std::move(completion);
            unsaved_key_ = finished->api_key;
        }
        return;
    }
    page->busy = false;
    deps_.library_changed();
    if (!recorded) {
        unsaved_ = std::move(completion);
        unsaved_key_ = finished->api_key;
        if (page->open) show_code(*page, kCodeUnsaved);
        return;
    }
    if (!page->open) return;
    Result<CreationTarget> shown = Err(ErrorCode::VoiceScopeInvalid);
    {
        auto live = deps_.settings->lock();
        shown = form_target(*page, *live, keys);
    }
    if (!shown || !(*shown == completion.target)) return;
    if (!completion.account_unchanged) return show_code(*page, kCodeAccountChanged);
    if (const auto* f = std::get_if<Error>(&completion.result)) return show_code(*page, creation_step(*f), f->subject);
    if (std::holds_alternative<QwenClonedVoice>(completion.result)) {
        page->result = 2;
        return show_code(*page, 0);
    }
    const auto& status = std::get<DoubaoVoiceStatus>(completion.result);
    auto live = deps_.settings->lock();
    bool open = false;
    for (const auto& r : live->voice_creations) open = open || is_open_for(r, completion.target);
    if (status.state == DoubaoVoiceState::NotFound && open) return show_form_state(*page, *live, keys);
    CreationOutcome outcome;
    outcome.value = CreationOutcome::Doubao{doubao_metadata(status)};
    auto [res, step] = outcome_display(outcome);
    page->result = res;
    show_code(*page, step);
}

}  // namespace vokari::voices
