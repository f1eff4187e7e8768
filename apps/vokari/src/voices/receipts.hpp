#pragma once
// The operations on voice creation receipts: making one before anything is uploaded, recording
// what a creation returned, telling whether an attempt is still open, and pruning settled ones.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/saved_voices.hpp"
#include "vokari/providers/enrollment/doubao_enrollment.hpp"

namespace vokari::voices {

using providers::voice_enrollment::doubao::DoubaoVoiceStatus;

inline constexpr std::size_t kReceiptCap = 256;

// What is wrong with a creation target; the form picks its page code by it.
enum class TargetFault { DoubaoSlot, QwenScope, QwenPreferredName };
std::optional<TargetFault> target_fault(const CreationTarget& target);
// The same check as an error: VoiceSlotInvalid, VoiceScopeInvalid or VoicePreferredNameInvalid,
// with "invalid doubao slot", "invalid qwen scope" or "invalid qwen preferred name" for the log.
Status validate_target(const CreationTarget& target);

// The display name rule: not blank, at most 80 characters, no control characters.
bool valid_display_name(std::string_view name);

// A new Pending receipt with a fresh attempt id, stamped `now_ms` (clamped at 0); a target the
// service would refuse fails as validate_target does, a bad name with VoiceNameInvalid.
Result<CreationReceipt> new_receipt(CreationTarget target, std::string name, std::int64_t now_ms);

// Records a creation's result in its receipt. A voice of the other service fails with
// ReceiptProviderMismatch; one of another scope or slot with ReceiptScopeMismatch /
// ReceiptSlotMismatch.
Status accept_qwen_voice(CreationReceipt& receipt, QwenClonedVoice voice);
Status accept_doubao_status(CreationReceipt& receipt, const DoubaoVoiceStatus& status);
DoubaoCreationMetadata doubao_metadata(const DoubaoVoiceStatus& status);

// Same target, and the outcome is Pending, Unknown or a Doubao voice in training.
bool is_open_for(const CreationReceipt& receipt, const CreationTarget& target);
bool is_open(const CreationReceipt& receipt);

// Drops the oldest settled receipts until one more fits under the cap. Open receipts always
// stay: they are what keeps an attempt from being sent twice. True when one more now fits.
bool make_room_for_receipt(std::vector<CreationReceipt>& receipts);

std::int64_t unix_now_ms();

}  // namespace vokari::voices
