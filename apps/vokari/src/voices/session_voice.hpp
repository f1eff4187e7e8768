#pragma once
// Which voice a session speaks with, decided from the saved voice settings before any
// connection is made; conflicting or stale settings are refused: VoiceModesCombined,
// SavedVoiceMissing or SavedVoiceOutOfScope, with the text for the user as the detail.
#include <memory>
#include <optional>
#include <string>

#include "settings/settings.hpp"
#include "vokari/engine/services.hpp"

namespace vokari::session_voice {

Result<providers::ProviderSessionConfig> resolve_session_voice(api::ProviderKind kind, const Settings& settings,
                                                               const std::optional<std::string>& qwen_workspace_id);

// The engine's view of the user's settings: voices and the chosen translation node.
class AppEngineSettings final : public engine::EngineSettings {
public:
    explicit AppEngineSettings(SharedSettings settings) : settings_(std::move(settings)) {}
    // The engine takes the refusal as the text it shows.
    Result<providers::ProviderSessionConfig> resolve_session_voice(
        engine::ProviderKind kind, const providers::ProviderKeys& keys) override;
    api::NodePreference translation_node() override;

private:
    SharedSettings settings_;
};

}  // namespace vokari::session_voice
