/*
 * Creates the provider for a given kind from the stored keys and the session configuration.
 * Nothing connects here: the objects are only filled in, and a missing key comes to light later,
 * in start(). The managed route is set on each provider before it is handed out, because start()
 * reads it to decide between that route and the user's own key.
 */
#include "vokari/providers/doubao/doubao_provider.hpp"
#include "vokari/providers/gemini/gemini_provider.hpp"
#include "vokari/providers/openai/openai_provider.hpp"
#include "vokari/providers/qwen/qwen_provider.hpp"

namespace vokari::providers::runtime {

ProviderResult<std::unique_ptr<TranslationProvider>> build_provider(ProviderKind kind, const ProviderKeys& keys,
                                                                    const ProviderSessionConfig& config) {
    // Only the connect timing comes from the configuration; the other two are left unset.
    const ProviderTimings timings{std::nullopt, std::nullopt, config.connect};
    switch (kind) {
        case ProviderKind::Doubao: {
            auto p = std::make_unique<DoubaoProvider>(keys.doubao_api_key, config.endpoint_override, timings);
            p->set_voice(config.doubao_voice);
            p->set_saved_voice(config.doubao_saved_voice);
            p->set_managed_route(config.managed_route);
            // Converted to the base pointer by hand, so that the result type is built from exactly
            // the pointer it holds.
            return std::unique_ptr<TranslationProvider>(std::move(p));
        }
        case ProviderKind::Gemini: {
            auto p = std::make_unique<GeminiProvider>(keys.gemini_api_key, config.endpoint_override, timings);
            p->set_managed_route(config.managed_route);
            return std::unique_ptr<TranslationProvider>(std::move(p));
        }
        case ProviderKind::OpenAI: {
            auto p = std::make_unique<OpenAiProvider>(keys.openai_api_key, config.endpoint_override, timings);
            p->set_managed_route(config.managed_route);
            return std::unique_ptr<TranslationProvider>(std::move(p));
        }
        // Qwen is built after the switch, which gives the function a return on every path. A new
        // kind without its own case would end up there too.
        case ProviderKind::Qwen: break;
    }
    QwenProvider::Settings settings{config.qwen_voice, config.qwen_saved_voice, config.qwen_realtime_clone,
                                    config.qwen_region};
    auto p = std::make_unique<QwenProvider>(keys.dashscope_api_key, keys.qwen_workspace_id, config.endpoint_override,
                                            std::move(settings), timings);
    p->set_managed_route(config.managed_route);
    return std::unique_ptr<TranslationProvider>(std::move(p));
}

}  // namespace vokari::providers::runtime
