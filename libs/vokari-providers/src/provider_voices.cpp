/*
 * Checks voice records before a session uses them, and encodes the start message for a cloned
 * Doubao speaker. Each check stops at the first rule that fails and returns its error text, or
 * nothing when the record passes. The Doubao checks build on one another: the message is encoded
 * only after the clone passes, and the clone check begins with its slot. Nothing is kept between
 * calls.
 */
#include "vokari/providers/provider_voices.hpp"

#include <array>
#include <cctype>

#include "vokari/providers/qwen/qwen_protocol.hpp"

namespace vokari::providers {
namespace {

bool id_chars(std::string_view id, std::size_t max) {
    if (id.empty() || id.size() > max) return false;
    for (char c : id) {
        auto u = static_cast<unsigned char>(c);
        // isalnum follows the C locale, so the 0x80 bound keeps bytes outside ASCII out whatever
        // the locale is. It needs the unsigned value, because a negative char would be undefined
        // behaviour.
        if (!(std::isalnum(u) && u < 0x80) && c != '-' && c != '.' && c != '_') return false;
    }
    return true;
}

// An empty id passes because it means no workspace, as it does in qwen::session_url.
bool workspace_ok(std::string_view id) { return id.empty() || qwen::is_dns_label(id); }

constexpr std::array<std::string_view, 2> kDoubaoSystemVoices{"zh_female_vv_uranus_bigtts",
                                                               "zh_male_jingqiangkanye_emo_mars_bigtts"};

// A slot may not take a system voice's id, nor the service's placeholder.
bool fixed_doubao_id(std::string_view id) { return is_doubao_system_voice(id) || id == "custom_speaker_id"; }

std::optional<std::string> slot_error(const DoubaoVoiceSlot& slot) {
    constexpr std::string_view kInvalid = "invalid doubao clone slot id";
    if (const auto* pre = std::get_if<DoubaoVoiceSlot::Prepaid>(&slot.value)) {
        if (!id_chars(pre->speaker_id, 256) || fixed_doubao_id(pre->speaker_id)) return std::string(kInvalid);
        return std::nullopt;
    }
    const std::string& id = std::get<DoubaoVoiceSlot::Postpaid>(slot.value).custom_speaker_id;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    // The length is tested first, so front(), back() and the three characters indexed below exist.
    if (id.size() < 8 || id.size() > 256 || !alpha(id.front()) || !(alpha(id.back()) || digit(id.back()))) {
        return std::string(kInvalid);
    }
    for (char c : id) {
        if (!alpha(c) && !digit(c) && c != '_' && c != '-') return std::string(kInvalid);
    }
    // This looks at the id as written, before folding: "zh_speaker1" is refused here, while
    // "Zh_speaker1" goes on to the lists below.
    if (lower(id[0]) && lower(id[1]) && id[2] == '_') return std::string(kInvalid);
    // The lists are matched against a lower-case copy, so "ICL_voice01" is caught by "icl_". An
    // entry holding a capital letter would never match.
    std::string folded;
    for (char c : id) folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static constexpr std::array<std::string_view, 17> kPrefixes{
        "s_", "bv", "icl_", "mix_", "dit_", "umm_", "wvae_", "moon_", "mercury_", "venus_", "earth_", "mars_",
        "jupiter_", "saturn_", "uranus_", "neptune_", "pluto_"};
    static constexpr std::array<std::string_view, 5> kSuffixes{"_bigtts", "_bigtts_cc", "_tob", "_cs_tob", "_streaming"};
    for (auto p : kPrefixes)
        if (folded.starts_with(p)) return std::string(kInvalid);
    for (auto s : kSuffixes)
        if (folded.ends_with(s)) return std::string(kInvalid);
    return std::nullopt;
}

}  // namespace

// Exact, case-sensitive comparison. An id added to the list is also barred as a prepaid slot's
// speaker and as a cloned speaker.
bool is_doubao_system_voice(std::string_view voice_id) {
    for (auto v : kDoubaoSystemVoices)
        if (v == voice_id) return true;
    return false;
}

std::optional<std::string> voice_enrollment::doubao::invalid_slot(const DoubaoVoiceSlot& slot) { return slot_error(slot); }

std::optional<std::string> voice_enrollment::qwen::validate_cloned_voice(const QwenClonedVoice& voice,
                                                                          std::string_view workspace_id,
                                                                          QwenRegion region) {
    if (!workspace_ok(voice.scope.workspace_id) || !workspace_ok(workspace_id)) return "invalid qwen voice workspace";
    // The session update has another form for built-in voices and for kCloneVoice, so a cloned id
    // equal to one of them would select the wrong mode.
    if (!id_chars(voice.voice_id, 256) || providers::qwen::is_builtin_voice(voice.voice_id) ||
        voice.voice_id == providers::qwen::kCloneVoice) {
        return "invalid qwen cloned voice id";
    }
    if (voice.target_model != providers::qwen::kModel) return "qwen cloned voice model does not match";
    // Both must match exactly; an empty workspace matches only another empty one.
    if (voice.scope.workspace_id != workspace_id || voice.scope.region != region) {
        return "qwen cloned voice workspace or region does not match";
    }
    return std::nullopt;
}

std::optional<std::string> voice_enrollment::doubao::clone_speaker(const DoubaoClonedVoice& clone) {
    if (auto e = slot_error(clone.slot)) return e;
    bool ready = clone.state == DoubaoVoiceState::Ready || clone.state == DoubaoVoiceState::Active;
    // A Ready clone of another model type gets the same message as one whose state is not ready.
    if (!ready || clone.model_type != 5) return "doubao clone is not ready for translation";
    if (!id_chars(clone.speaker_id, 256) || fixed_doubao_id(clone.speaker_id)) return "invalid doubao cloned speaker id";
    // Only a prepaid slot is tied to the speaker's id. A postpaid slot's custom_speaker_id is not
    // compared with it.
    if (const auto* pre = std::get_if<DoubaoVoiceSlot::Prepaid>(&clone.slot.value); pre && pre->speaker_id != clone.speaker_id) {
        return "doubao cloned speaker does not match its slot";
    }
    return std::nullopt;
}

ProviderResult<doubao_wire::Bytes> voice_enrollment::doubao::speaker_setting(std::string_view session_id,
                                                                             std::string_view source,
                                                                             std::string_view target,
                                                                             const DoubaoClonedVoice& clone) {
    // Runs before the target check, so a bad clone is reported first even when the target is wrong
    // too.
    if (auto e = clone_speaker(clone)) return Err(ProviderError::text_error(std::move(*e)));
    if (target != "zh" && target != "en") {
        return Err(ProviderError::text_error("doubao fixed voices require a zh or en target"));
    }
    return vokari::doubao::encode_start_session(session_id, source, target,
                                                vokari::doubao::SpeakerSetting{clone.speaker_id, "seed-icl-2.0", true},
                                                "macos");
}

}  // namespace vokari::providers
