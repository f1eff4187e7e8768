#pragma once
// The voice a managed RTC meeting asks the service to speak with, resolved from the session's
// voice choice. Saved clones live with the user's own keys, so a managed meeting refuses them.
#include <optional>
#include <string>
#include <variant>

#include "rtc_meeting/meeting_error.hpp"
#include "vokari/api/languages.hpp"
#include "vokari/core/result.hpp"
#include "vokari/providers/provider.hpp"

namespace vokari::account::rtc {

struct RtcVoice {
    // No speaker: the service speaks in the input's own voice. No member initialisers: a
    // variant value-initialises its first alternative.
    struct Doubao {
        std::optional<std::string> speaker;
        bool auto_zh_en;
        bool operator==(const Doubao&) const = default;
    };
    // No voice: the service clones the speaker's voice in real time.
    struct Qwen {
        std::optional<std::string> voice;
        bool operator==(const Qwen&) const = default;
    };
    std::variant<Doubao, Qwen> value;
    bool operator==(const RtcVoice&) const = default;
};

// Fails with RTC_PERSONAL_VOICE_REQUIRES_LOCAL_API, RTC_VOICE_UNSUPPORTED or
// RTC_PROVIDER_UNSUPPORTED.
Result<RtcVoice, Error> resolve_rtc_voice(api::ProviderKind provider, const providers::ProviderSessionConfig& voices,
                                                bool auto_zh_en);

}  // namespace vokari::account::rtc
