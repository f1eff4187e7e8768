/*
 * Turns the saved voice settings into the provider config a session starts with. The decision is a
 * free function of its arguments: a Doubao clone that cannot be used is dropped without an error,
 * a Qwen clone that cannot be used refuses the session, and another provider gets the default
 * config. The engine's entry point first copies the settings under the lock, so the checks run on
 * one snapshot with the lock released.
 */
#include "voices/session_voice.hpp"

#include "voices/voice_scope.hpp"

namespace vokari::session_voice {

Result<providers::ProviderSessionConfig> resolve_session_voice(api::ProviderKind kind, const Settings& s,
                                                               const std::optional<std::string>& qwen_workspace_id) {
    providers::ProviderSessionConfig config;
    if (kind == api::ProviderKind::Doubao) {
        config.doubao_voice = providers::is_doubao_system_voice(s.doubao_voice) ? s.doubao_voice : std::string();
        // The chosen saved voice speaks a session on the user's own key (the product's service
        // sets it aside); one that cannot speak yet leaves the session its option's voice.
        if (!s.selected_doubao_clone.empty()) {
            for (const auto& v : s.doubao_clones) {
                if (v.voice.speaker_id != s.selected_doubao_clone) continue;
                // clone_speaker returns a value when it refuses, so an empty result is the pass. A
                // selected id that matches no saved voice ends the loop with nothing set.
                if (!providers::voice_enrollment::doubao::clone_speaker(v.voice)) config.doubao_saved_voice = v.voice;
                break;
            }
        }
        return config;
    }
    if (kind != api::ProviderKind::Qwen) return config;
    const auto scope = voices::current_qwen_scope(s, qwen_workspace_id);
    config.qwen_region = scope.region;
    config.qwen_voice = s.qwen_voice;
    config.qwen_realtime_clone = s.qwen_realtime_clone;
    // The flag alone is a complete choice: it needs no saved entry, and a selected clone beside it
    // is a conflict.
    if (s.qwen_realtime_clone) {
        if (!s.selected_qwen_clone.empty()) return Err(ErrorCode::VoiceModesCombined, "qwen voice modes cannot be combined");
        return config;
    }
    if (s.selected_qwen_clone.empty()) return config;
    const SavedQwenVoice* saved = nullptr;
    for (const auto& v : s.qwen_clones) {
        if (v.voice.voice_id == s.selected_qwen_clone) {
            saved = &v;
            break;
        }
    }
    if (!saved) {
        return Err(ErrorCode::SavedVoiceMissing, "saved qwen clone is missing; choose a voice in audio settings");
    }
    // A value here is the refusal's text, which becomes the error's detail.
    if (auto refused = providers::voice_enrollment::qwen::validate_cloned_voice(saved->voice, scope.workspace_id,
                                                                              scope.region)) {
        return Err(ErrorCode::SavedVoiceOutOfScope, std::move(*refused));
    }
    config.qwen_saved_voice = saved->voice;
    return config;
}

Result<providers::ProviderSessionConfig> AppEngineSettings::resolve_session_voice(
    engine::ProviderKind kind, const providers::ProviderKeys& keys) {
    const Settings s = *settings_->lock();
    return session_voice::resolve_session_voice(kind, s, keys.qwen_workspace_id);
}

api::NodePreference AppEngineSettings::translation_node() {
    return settings_->lock()->translation_node;
}

}  // namespace vokari::session_voice
