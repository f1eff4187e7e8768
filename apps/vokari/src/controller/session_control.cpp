/*
 * Maps a provider name to its engine kind by exact, case-sensitive match; any other name, an empty
 * one included, gives Doubao.
 */
#include "controller/session_control.hpp"

namespace vokari::controller {

engine::ProviderKind provider_kind(std::string_view provider) {
    if (provider == "gemini") return engine::ProviderKind::Gemini;
    if (provider == "openai") return engine::ProviderKind::OpenAI;
    if (provider == "qwen") return engine::ProviderKind::Qwen;
    return engine::ProviderKind::Doubao;
}

}  // namespace vokari::controller
