#pragma once
// Which voices the voice pickers offer for Qwen and Doubao, and which one the settings select.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings.hpp"

namespace vokari::voice_settings {

struct VoiceOptions {
    std::vector<std::string> qwen_labels;
    std::vector<std::string> qwen_ids;
    std::int32_t qwen_selected = -1;
    bool qwen_realtime_selected = false;
    std::vector<std::string> doubao_labels;
    std::vector<std::string> doubao_ids;
    std::int32_t doubao_selected = 0;
    bool doubao_realtime_selected = true;
};

inline constexpr std::int32_t kQwenRealtimeRow = 6;

VoiceOptions voice_options(const Settings& s, bool english_ui);

// Row of a Qwen system voice name (0 for any name that is not one).
std::int32_t system_voice_index(std::string_view name);

// What a Qwen row chooses: the voice name and the real-time flag; nothing for a saved voice's row.
struct QwenChoice {
    std::string voice;
    bool realtime = false;
};
std::optional<QwenChoice> qwen_choice(const Settings& s, std::size_t row);

// The product's service speaks with system voices only: true when the chosen saved voice of the
// service `kind` is set aside for a start on it, so the user is told.
bool saved_voice_set_aside(api::ProviderKind kind, const Settings& settings);

}  // namespace vokari::voice_settings
