#include "rtc_meeting/rtc_voice.hpp"

#include "rtc_meeting/support.hpp"
#include "vokari/providers/provider_voices.hpp"
#include "vokari/providers/qwen/qwen_protocol.hpp"

namespace vokari::account::rtc {

Result<RtcVoice, Error> resolve_rtc_voice(api::ProviderKind provider, const providers::ProviderSessionConfig& voices,
                                                bool auto_zh_en) {
    if (provider == api::ProviderKind::Qwen) {
        if (voices.qwen_saved_voice) return meeting_error(ErrorCode::RtcPersonalVoiceRequiresLocalApi);
        if (voices.qwen_realtime_clone) return RtcVoice{RtcVoice::Qwen{}};
        std::string voice = voices.qwen_voice.value_or("Tina");
        if (!providers::qwen::is_builtin_voice(voice)) return meeting_error(ErrorCode::RtcVoiceUnsupported);
        return RtcVoice{RtcVoice::Qwen{std::move(voice)}};
    }
    if (provider == api::ProviderKind::Doubao) {
        if (voices.doubao_saved_voice) return meeting_error(ErrorCode::RtcPersonalVoiceRequiresLocalApi);
        const std::string voice = voices.doubao_voice.value_or("");
        if (voice.empty()) return RtcVoice{RtcVoice::Doubao{std::nullopt, auto_zh_en}};
        if (!providers::is_doubao_system_voice(voice)) return meeting_error(ErrorCode::RtcVoiceUnsupported);
        return RtcVoice{RtcVoice::Doubao{voice, auto_zh_en}};
    }
    return meeting_error(ErrorCode::RtcProviderUnsupported);
}

}  // namespace vokari::account::rtc
