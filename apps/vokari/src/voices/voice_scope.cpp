/*
 * Builds the Qwen scope from the region setting and an optional workspace id; the overload taking
 * provider keys forwards its id to the other, so both normalise it in one place.
 */
#include "voices/voice_scope.hpp"

#include "vokari/providers/qwen/qwen_protocol.hpp"

namespace vokari::voices {

QwenVoiceScope current_qwen_scope(const Settings& s, const std::optional<std::string>& workspace_id) {
    QwenVoiceScope scope;
    scope.region = s.qwen_region;
    if (workspace_id) scope.workspace_id = providers::qwen::normalize_workspace_id(*workspace_id).value_or(*workspace_id);
    return scope;
}

QwenVoiceScope current_qwen_scope(const Settings& s, const providers::ProviderKeys& keys) {
    return current_qwen_scope(s, keys.qwen_workspace_id);
}

}  // namespace vokari::voices
