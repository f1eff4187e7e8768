/*
 * Builds the rows of the Qwen and Doubao voice pickers and works out which row the settings
 * select. Labels and ids are parallel lists: the fixed rows come first, then the saved voices with
 * the last stored one on top. qwen_choice goes the other way, from a fixed Qwen row back to
 * settings values, so both directions depend on the same row order.
 */
#include "settings/voice_options.hpp"

#include <array>
#include <string_view>

namespace vokari::voice_settings {

namespace {

struct FixedRow {
    std::string_view id;
    std::string_view zh;
    std::string_view en;
};

// The order is part of the contract: rows 0 to 5 are the system voices and row 6 has to stay equal
// to kQwenRealtimeRow. The literal 6 in system_voice_index and qwen_choice marks the same border,
// so a new system voice means changing all of them together.
constexpr std::array<FixedRow, 7> kQwenRows{{
    {"Tina", "系统音色 · Tina · 甜美温暖", "System · Tina · Sweet, warm"},
    {"Serena", "系统音色 · Serena · 温柔", "System · Serena · Gentle"},
    {"Cindy", "系统音色 · Cindy · 台湾口音", "System · Cindy · Taiwanese accent"},
    {"Ethan", "系统音色 · Ethan · 阳光", "System · Ethan · Sunny"},
    {"Raymond", "系统音色 · Raymond · 清亮", "System · Raymond · Clear"},
    {"Harvey", "系统音色 · Harvey · 低沉温和", "System · Harvey · Deep, mild"},
    {"@realtime", "实时克隆输入声音", "Clone input voice in real time"},
}};

constexpr std::array<FixedRow, 3> kDoubaoRows{{
    {"", "实时克隆输入声音", "Clone input voice in real time"},
    {"zh_female_vv_uranus_bigtts", "系统音色 · VV · 女声", "System · VV · Female"},
    {"zh_male_jingqiangkanye_emo_mars_bigtts", "系统音色 · 京腔侃爷 · 男声", "System · Jingqiangkanye · Male"},
}};

}  // namespace

std::int32_t system_voice_index(std::string_view name) {
    // Stops before the real-time row, so "@realtime" is not taken for a system voice and gives 0
    // like any unknown name.
    for (std::size_t i = 0; i < 6; ++i) {
        if (kQwenRows[i].id == name) return static_cast<std::int32_t>(i);
    }
    return 0;
}

VoiceOptions voice_options(const Settings& s, bool english_ui) {
    VoiceOptions o;
    for (const auto& row : kQwenRows) {
        o.qwen_labels.emplace_back(english_ui ? row.en : row.zh);
        o.qwen_ids.emplace_back(row.id);
    }
    const std::string saved_prefix = english_ui ? "My saved voice · " : "我的预先音色 · ";
    for (auto it = s.qwen_clones.rbegin(); it != s.qwen_clones.rend(); ++it) {
        o.qwen_labels.push_back(saved_prefix + it->name);
        o.qwen_ids.push_back(it->voice.voice_id);
    }
    // The real-time flag wins over the stored voice name, and a selected saved voice overrides
    // both just below.
    o.qwen_selected = s.qwen_realtime_clone ? kQwenRealtimeRow : system_voice_index(s.qwen_voice);
    if (!s.selected_qwen_clone.empty()) {
        // Stays -1, no row selected, when the chosen saved voice is no longer among the stored
        // ones.
        o.qwen_selected = -1;
        const auto n = s.qwen_clones.size();
        for (std::size_t i = 0; i < n; ++i) {
            // With three saved voices, index 2 shows at row 7 and index 0 at row 9.
            if (s.qwen_clones[i].voice.voice_id == s.selected_qwen_clone) {
                // Stored index i shows at row 7 + (n - 1 - i).
                o.qwen_selected = static_cast<std::int32_t>(kQwenRows.size() + (n - 1 - i));
                break;
            }
        }
    }
    o.qwen_realtime_selected = s.qwen_realtime_clone && s.selected_qwen_clone.empty();
    o.doubao_selected = 0;
    for (std::size_t i = 0; i < kDoubaoRows.size(); ++i) {
        o.doubao_labels.emplace_back(english_ui ? kDoubaoRows[i].en : kDoubaoRows[i].zh);
        o.doubao_ids.emplace_back(kDoubaoRows[i].id);
        // Row 0 is the starting selection, so only the system voices after it need a match.
        if (i > 0 && s.doubao_voice == kDoubaoRows[i].id) o.doubao_selected = static_cast<std::int32_t>(i);
    }
    // The saved Doubao voices follow as the Qwen ones do: the list's rows from 3 on are chosen
    // through the voice settings' save, which asks before a postpaid voice's first use.
    for (auto it = s.doubao_clones.rbegin(); it != s.doubao_clones.rend(); ++it) {
        // The size is read before the push, so it is the row this voice is about to get: 3 for the
        // first saved one. A match replaces a system voice chosen above; without a match that
        // earlier selection stands, unlike Qwen's -1.
        if (!s.selected_doubao_clone.empty() && it->voice.speaker_id == s.selected_doubao_clone)
            o.doubao_selected = static_cast<std::int32_t>(o.doubao_ids.size());
        o.doubao_labels.push_back(saved_prefix + it->name);
        o.doubao_ids.push_back(it->voice.speaker_id);
    }
    o.doubao_realtime_selected = o.doubao_selected == 0;
    return o;
}

std::optional<QwenChoice> qwen_choice(const Settings& s, std::size_t row) {
    // Carries the stored voice name along, so switching to real-time cloning does not lose the
    // system voice picked before.
    if (row == static_cast<std::size_t>(kQwenRealtimeRow)) return QwenChoice{s.qwen_voice, true};
    if (row < 6) return QwenChoice{std::string(kQwenRows[row].id), false};
    return std::nullopt;
}

bool saved_voice_set_aside(api::ProviderKind kind, const Settings& s) {
    // For Qwen the real-time flag also has to be off; Doubao has no such flag here and goes by the
    // selected voice alone.
    if (kind == api::ProviderKind::Qwen) return !s.qwen_realtime_clone && !s.selected_qwen_clone.empty();
    if (kind == api::ProviderKind::Doubao) return !s.selected_doubao_clone.empty();
    return false;
}

}  // namespace vokari::voice_settings
