#include "vokari/providers/provider_hosts.hpp"

#if !defined(VOKARI_DOUBAO_HOST) || !defined(VOKARI_GEMINI_HOST) || !defined(VOKARI_OPENAI_HOST) ||          \
    !defined(VOKARI_QWEN_BEIJING_HOST) || !defined(VOKARI_QWEN_INTL_HOST) ||                                    \
    !defined(VOKARI_QWEN_BEIJING_WORKSPACE_DOMAIN) || !defined(VOKARI_QWEN_INTL_WORKSPACE_DOMAIN)
#error "the service hosts come from the build (libs/vokari-providers/CMakeLists.txt)"
#endif

namespace vokari::providers::hosts {

constinit const std::string_view kDoubao = VOKARI_DOUBAO_HOST;
constinit const std::string_view kGemini = VOKARI_GEMINI_HOST;
constinit const std::string_view kOpenAi = VOKARI_OPENAI_HOST;
constinit const std::string_view kQwenBeijing = VOKARI_QWEN_BEIJING_HOST;
constinit const std::string_view kQwenIntl = VOKARI_QWEN_INTL_HOST;
constinit const std::string_view kQwenBeijingWorkspaceDomain = VOKARI_QWEN_BEIJING_WORKSPACE_DOMAIN;
constinit const std::string_view kQwenIntlWorkspaceDomain = VOKARI_QWEN_INTL_WORKSPACE_DOMAIN;

}  // namespace vokari::providers::hosts
