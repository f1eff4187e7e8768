#pragma once
// The services' own hosts. Build settings: each can be replaced with a compile definition.
#include <string_view>

#ifndef VOKARI_DOUBAO_HOST
#define VOKARI_DOUBAO_HOST "openspeech.bytedance.com"
#endif
#ifndef VOKARI_GEMINI_HOST
#define VOKARI_GEMINI_HOST "generativelanguage.googleapis.com"
#endif
#ifndef VOKARI_OPENAI_HOST
#define VOKARI_OPENAI_HOST "api.openai.com"
#endif
#ifndef VOKARI_QWEN_BEIJING_HOST
#define VOKARI_QWEN_BEIJING_HOST "dashscope.aliyuncs.com"
#endif
#ifndef VOKARI_QWEN_INTL_HOST
#define VOKARI_QWEN_INTL_HOST "dashscope-intl.aliyuncs.com"
#endif
// Workspace-scoped hosts are "<workspace id>" followed by these domains.
#ifndef VOKARI_QWEN_BEIJING_WORKSPACE_DOMAIN
#define VOKARI_QWEN_BEIJING_WORKSPACE_DOMAIN ".cn-beijing.maas.aliyuncs.com"
#endif
#ifndef VOKARI_QWEN_INTL_WORKSPACE_DOMAIN
#define VOKARI_QWEN_INTL_WORKSPACE_DOMAIN ".ap-southeast-1.maas.aliyuncs.com"
#endif

namespace vokari::providers::hosts {

inline constexpr std::string_view kDoubao = VOKARI_DOUBAO_HOST;
inline constexpr std::string_view kGemini = VOKARI_GEMINI_HOST;
inline constexpr std::string_view kOpenAi = VOKARI_OPENAI_HOST;
inline constexpr std::string_view kQwenBeijing = VOKARI_QWEN_BEIJING_HOST;
inline constexpr std::string_view kQwenIntl = VOKARI_QWEN_INTL_HOST;
inline constexpr std::string_view kQwenBeijingWorkspaceDomain = VOKARI_QWEN_BEIJING_WORKSPACE_DOMAIN;
inline constexpr std::string_view kQwenIntlWorkspaceDomain = VOKARI_QWEN_INTL_WORKSPACE_DOMAIN;

}  // namespace vokari::providers::hosts
