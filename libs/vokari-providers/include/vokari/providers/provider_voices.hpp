#pragma once
// The saved cloned voices (the records the settings keep and a session may speak with), and the
// checks a session runs on them before trusting a stored record.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "vokari/provider_wire/doubao_wire.hpp"
#include "vokari/providers/provider_error.hpp"

namespace vokari::providers {

// The region of a saved voice's scope, and of a Qwen session (where no value means that the
// user has not chosen one).
enum class QwenRegion : std::uint8_t { Intl = 0, Beijing = 1 };

struct QwenVoiceScope {
    QwenRegion region = QwenRegion::Beijing;
    std::string workspace_id;  // empty: the region's default address
    bool operator==(const QwenVoiceScope&) const = default;
};

// A saved Qwen voice as the service created it, kept in the settings.
struct QwenClonedVoice {
    std::string voice_id;
    std::string target_model;
    QwenVoiceScope scope;
    std::optional<std::string> created_at;
    bool operator==(const QwenClonedVoice&) const = default;
};

struct DoubaoVoiceSlot {
    struct Prepaid {
        std::string speaker_id;
        bool operator==(const Prepaid&) const = default;
    };
    struct Postpaid {
        std::string custom_speaker_id;
        bool operator==(const Postpaid&) const = default;
    };
    std::variant<Prepaid, Postpaid> value;
    bool operator==(const DoubaoVoiceSlot&) const = default;
};

// Whether a Doubao voice id names one of the service's two system voices, which a session may
// speak with by name; any other id is a saved voice or none.
bool is_doubao_system_voice(std::string_view voice_id);

// The service's status numbers 0 to 4, in this order.
enum class DoubaoVoiceState : std::uint8_t { NotFound = 0, Training = 1, Ready = 2, Failed = 3, Active = 4 };

// A saved Doubao voice as the service last reported it, kept in the settings.
struct DoubaoClonedVoice {
    DoubaoVoiceSlot slot;
    std::string speaker_id;
    DoubaoVoiceState state = DoubaoVoiceState::NotFound;
    std::uint32_t model_type = 0;
    std::optional<std::uint64_t> created_at_ms;
    bool operator==(const DoubaoClonedVoice&) const = default;
};

namespace voice_enrollment::qwen {
// Nothing when the saved voice can serve a session of that workspace (empty: none) and region;
// else the text to show.
std::optional<std::string> validate_cloned_voice(const QwenClonedVoice& voice, std::string_view workspace_id,
                                                 QwenRegion region);
}  // namespace voice_enrollment::qwen

namespace voice_enrollment::doubao {
// Nothing when the slot's id follows the service's rule for its kind, else the text to show.
std::optional<std::string> invalid_slot(const DoubaoVoiceSlot& slot);
// Nothing when the clone can speak in a translation session, else the text to show.
std::optional<std::string> clone_speaker(const DoubaoClonedVoice& clone);
// The start request of a session that speaks with the clone.
ProviderResult<doubao_wire::Bytes> speaker_setting(std::string_view session_id, std::string_view source,
                                                   std::string_view target, const DoubaoClonedVoice& clone);
}  // namespace voice_enrollment::doubao

}  // namespace vokari::providers
