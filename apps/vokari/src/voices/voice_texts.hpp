#pragma once
// What the voice pages and the voice fields say of the voice library's outcomes, made from their
// codes where they reach the window. The words are the product's own; the window's text table
// gives their English, so the library decides by codes alone.
#include <string>
#include <string_view>

#include "voices/voice_library.hpp"

namespace vokari::voices {

inline constexpr std::string_view kUnavailableVoice = "已保存的音色不可用，请重新选择";
inline constexpr std::string_view kStopTranslationFirst = "翻译中不能更改音色，请先停止翻译";
inline constexpr std::string_view kScopeMismatch = "音色的模型、地域或业务空间与当前配置不一致";
inline constexpr std::string_view kVoiceSaveFailed = "音色设置保存失败，请重试";
inline constexpr std::string_view kVoiceNotReady = "音色尚未就绪，请查询创建状态";
inline constexpr std::string_view kConfirmPostpaid = "请确认后付费音色的首次使用费用";

// The library page's message line in the interface language; "" for none.
std::string query_message_text(const VoiceQueryMessage& message, bool english);

// A selected saved voice as its field names it: its name, or kUnavailableVoice when it is gone.
std::string saved_voice_label_text(const SavedVoiceLabel& label, bool english);

// The text a voice choice's refusal shows: kStopTranslationFirst, kUnavailableVoice,
// kScopeMismatch, kVoiceNotReady, kConfirmPostpaid or kVoiceSaveFailed by its code; "" when the
// choice stands. In Chinese: the pages it reaches read it through the window's text table.
std::string voice_choice_text(const Status& chosen);

}  // namespace vokari::voices
