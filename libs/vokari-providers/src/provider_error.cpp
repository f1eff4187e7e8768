#include "vokari/providers/provider_error.hpp"

#include <fmt/format.h>

namespace vokari::providers {

std::string_view provider_kind_name(ProviderKind kind) {
    switch (kind) {
        case ProviderKind::Doubao: return "DoubaoAst";
        case ProviderKind::Gemini: return "GeminiLiveTranslate";
        case ProviderKind::OpenAI: return "OpenAiTranslate";
        case ProviderKind::Qwen: return "QwenLiveTranslate";
    }
    return "Unknown";
}

ProviderError ProviderError::sample_rate_mismatch(std::uint32_t actual, std::uint32_t required) {
    ProviderError e;
    e.kind = Kind::SampleRateMismatch;
    e.actual_rate = actual;
    e.required_rate = required;
    return e;
}

ProviderError ProviderError::text_error(std::string text) {
    ProviderError e;
    e.kind = Kind::Text;
    e.text = std::move(text);
    return e;
}

ProviderError ProviderError::missing_api_key(ProviderKind provider) {
    ProviderError e;
    e.kind = Kind::MissingApiKey;
    e.provider = provider;
    return e;
}

ProviderError ProviderError::message(std::string text) {
    ProviderError e;
    e.kind = Kind::Message;
    e.text = std::move(text);
    return e;
}

ProviderError ProviderError::timeout(std::string text) {
    ProviderError e;
    e.kind = Kind::Timeout;
    e.text = std::move(text);
    return e;
}

std::string ProviderError::to_string() const {
    switch (kind) {
        case Kind::SampleRateMismatch: return fmt::format("sample rate {} != {}", actual_rate, required_rate);
        case Kind::MissingApiKey: return fmt::format("missing api key for {}", provider_kind_name(provider));
        case Kind::Text:
        case Kind::Message:
        case Kind::Timeout: return text;
    }
    return text;
}

}  // namespace vokari::providers
