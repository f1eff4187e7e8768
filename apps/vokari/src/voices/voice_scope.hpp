#pragma once
// The Qwen scope (region and workspace) that saved voices are created in and checked against.
// Every comparison goes through this one reading of the settings and keys, so a workspace typed
// as an address and the same workspace typed as an id never count as two.
#include "settings/settings.hpp"
#include "vokari/providers/provider.hpp"

namespace vokari::voices {

// The region setting ("intl", else Beijing) and the workspace id normalised like the Qwen session
// does it (kept as given when it cannot be read; empty when there is none).
QwenVoiceScope current_qwen_scope(const Settings& settings, const providers::ProviderKeys& keys);
QwenVoiceScope current_qwen_scope(const Settings& settings, const std::optional<std::string>& workspace_id);

}  // namespace vokari::voices
