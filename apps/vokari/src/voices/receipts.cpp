#include "voices/receipts.hpp"

#include <chrono>

#include "vokari/core/utf8.hpp"
#include "vokari/providers/enrollment/qwen_enrollment.hpp"

namespace vokari::voices {

namespace enrollment = providers::voice_enrollment;

std::optional<TargetFault> target_fault(const CreationTarget& target) {
    if (const auto* d = std::get_if<CreationTarget::Doubao>(&target.value)) {
        if (!enrollment::doubao::validate_slot(d->slot)) return TargetFault::DoubaoSlot;
        return std::nullopt;
    }
    const auto& q = std::get<CreationTarget::Qwen>(target.value);
    if (!enrollment::qwen::validate_workspace(q.scope.workspace_id)) return TargetFault::QwenScope;
    if (!enrollment::qwen::valid_preferred_name(q.preferred_name)) return TargetFault::QwenPreferredName;
    return std::nullopt;
}

Status validate_target(const CreationTarget& target) {
    const auto fault = target_fault(target);
    if (!fault) return {};
    switch (*fault) {
        case TargetFault::DoubaoSlot: return Err(ErrorCode::VoiceSlotInvalid, "invalid doubao slot");
        case TargetFault::QwenScope: return Err(ErrorCode::VoiceScopeInvalid, "invalid qwen scope");
        case TargetFault::QwenPreferredName: return Err(ErrorCode::VoicePreferredNameInvalid, "invalid qwen preferred name");
    }
    return {};
}

bool valid_display_name(std::string_view name) {
    if (utf8::trim_white_space(name).empty()) return false;
    if (utf8::count(name) > 80) return false;
    for (std::size_t at = 0; at < name.size();) {
        const auto s = utf8::step(name, at);
        if (s.valid() && (s.scalar <= 0x1F || (s.scalar >= 0x7F && s.scalar <= 0x9F))) return false;
        at += s.size;
    }
    return true;
}

Result<CreationReceipt> new_receipt(CreationTarget target, std::string name, std::int64_t now_ms) {
    VOKARI_TRY_STATUS(validate_target(target));
    if (!valid_display_name(name)) return Err(ErrorCode::VoiceNameInvalid, "invalid voice display name");
    CreationReceipt r;
    r.attempt_id = enrollment::new_uuid_v4();
    r.started_at_ms = now_ms < 0 ? 0 : static_cast<std::uint64_t>(now_ms);
    r.name = std::move(name);
    r.target = std::move(target);
    r.outcome.value = CreationOutcome::Pending{};
    r.account_changed = false;
    return r;
}

Status accept_qwen_voice(CreationReceipt& receipt, QwenClonedVoice voice) {
    const auto* q = std::get_if<CreationTarget::Qwen>(&receipt.target.value);
    if (!q) return Err(ErrorCode::ReceiptProviderMismatch, "receipt provider mismatch");
    if (!enrollment::qwen::check_cloned_voice(voice, q->scope)) {
        return Err(ErrorCode::ReceiptScopeMismatch, "receipt voice scope mismatch");
    }
    receipt.outcome.value = CreationOutcome::QwenReady{std::move(voice)};
    return {};
}

DoubaoCreationMetadata doubao_metadata(const DoubaoVoiceStatus& status) {
    return DoubaoCreationMetadata{status.speaker_id, status.state, status.model_type, status.available_training_times,
                                  status.created_at_ms};
}

Status accept_doubao_status(CreationReceipt& receipt, const DoubaoVoiceStatus& status) {
    const auto* d = std::get_if<CreationTarget::Doubao>(&receipt.target.value);
    if (!d) return Err(ErrorCode::ReceiptProviderMismatch, "receipt provider mismatch");
    if (!(d->slot == status.slot)) return Err(ErrorCode::ReceiptSlotMismatch, "receipt voice slot mismatch");
    receipt.outcome.value = CreationOutcome::Doubao{doubao_metadata(status)};
    return {};
}

bool is_open(const CreationReceipt& receipt) {
    const auto& o = receipt.outcome.value;
    if (std::holds_alternative<CreationOutcome::Pending>(o) || std::holds_alternative<CreationOutcome::Unknown>(o)) return true;
    if (const auto* d = std::get_if<CreationOutcome::Doubao>(&o)) return d->metadata.state == DoubaoVoiceState::Training;
    return false;
}

bool is_open_for(const CreationReceipt& receipt, const CreationTarget& target) {
    return receipt.target == target && is_open(receipt);
}

bool make_room_for_receipt(std::vector<CreationReceipt>& receipts) {
    for (auto it = receipts.begin(); receipts.size() >= kReceiptCap && it != receipts.end();) {
        if (is_open(*it)) ++it;
        else it = receipts.erase(it);
    }
    return receipts.size() < kReceiptCap;
}

std::int64_t unix_now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace vokari::voices
