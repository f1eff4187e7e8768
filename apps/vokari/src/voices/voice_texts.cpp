#include "voices/voice_texts.hpp"

#include <variant>

#include "vokari/runtime_text/runtime_text.hpp"

namespace vokari::voices {

namespace {

// The words in Chinese; the interface's language, by the window's text table.
std::string voice_text_in(std::string chinese, bool english) {
    return english ? runtime_text::translate_runtime_text(chinese, true) : chinese;
}

// The page's own refusals (a voice choice, a save, a query's result that fits no receipt).
std::string_view voice_refusal_words(ErrorCode code) {
    switch (code) {
        case ErrorCode::VoiceChangeDuringSession: return kStopTranslationFirst;
        case ErrorCode::SavedVoiceMissing: return kUnavailableVoice;
        case ErrorCode::SavedVoiceOutOfScope: return kScopeMismatch;
        case ErrorCode::SavedVoiceNotReady: return kVoiceNotReady;
        case ErrorCode::SavedVoiceNeedsApproval: return kConfirmPostpaid;
        case ErrorCode::SettingsWrite: return kVoiceSaveFailed;
        case ErrorCode::VoiceSlotInvalid: return "请填写有效的豆包音色槽位 ID 或后付费自定义名称";
        default:
            // A result that fits none of the receipts.
            return "返回的音色元数据无效，请重新查询状态。";
    }
}

std::string voice_query_words(const VoiceQueryMessage& message) {
    using M = VoiceQueryMessage;
    struct Visit {
        std::string operator()(const M::None&) const { return ""; }
        std::string operator()(const M::WorkerFailure& f) const {
            if (f.not_started) return "无法启动音色查询，请重试";
            return "请检查音色 ID，以及翻译设置中的 API key 和业务空间。";
        }
        std::string operator()(const M::MissingKey&) const { return "请先在翻译设置中配置这个服务的 API key。"; }
        std::string operator()(const M::Network& n) const {
            return n.timed_out ? "音色查询超时，请检查网络连接后重试。" : "无法连接音色服务，请检查网络连接。";
        }
        std::string operator()(const M::Http& h) const {
            const std::string code = h.code ? ", code " + *h.code : "";
            return "音色查询失败（HTTP " + std::to_string(h.status) + code + "）。";
        }
        std::string operator()(const M::InvalidMetadata&) const { return "音色服务返回的元数据无效，请重新查询状态。"; }
        std::string operator()(const M::Fixed& f) const { return std::string(voice_refusal_words(f.code)); }
    };
    return std::visit(Visit{}, message.value);
}

}  // namespace

std::string query_message_text(const VoiceQueryMessage& message, bool english) {
    return voice_text_in(voice_query_words(message), english);
}

std::string saved_voice_label_text(const SavedVoiceLabel& label, bool english) {
    if (label.gone) return voice_text_in(std::string(kUnavailableVoice), english);
    return label.name;
}

std::string voice_choice_text(const Status& chosen) {
    if (chosen) return "";
    // A refusal with no words of its own (a voice that is gone, or any other) names the saved
    // voice as unavailable.
    switch (chosen.error().code) {
        case ErrorCode::VoiceChangeDuringSession:
        case ErrorCode::SavedVoiceOutOfScope:
        case ErrorCode::SavedVoiceNotReady:
        case ErrorCode::SavedVoiceNeedsApproval:
        case ErrorCode::SettingsWrite: return std::string(voice_refusal_words(chosen.error().code));
        default: return std::string(kUnavailableVoice);
    }
}

}  // namespace vokari::voices
