#pragma once
// What every provider operation reports. The connection runtime's "network" failures are the
// timeout kind and its "protocol" failures the message kind.
#include <cstdint>
#include <string>
#include <string_view>

#include "vokari/api/languages.hpp"
#include "vokari/core/result.hpp"

namespace vokari::providers {

using api::ProviderKind;

// "DoubaoAst", "GeminiLiveTranslate", "OpenAiTranslate", "QwenLiveTranslate".
std::string_view provider_kind_name(ProviderKind kind);

struct ProviderError {
    enum class Kind : std::uint8_t { SampleRateMismatch, Text, MissingApiKey, Message, Timeout };

    Kind kind = Kind::Message;
    std::string text;                  // Text, Message and Timeout
    std::uint32_t actual_rate = 0;     // SampleRateMismatch
    std::uint32_t required_rate = 0;   // SampleRateMismatch
    ProviderKind provider = ProviderKind::Doubao;  // MissingApiKey

    static ProviderError sample_rate_mismatch(std::uint32_t actual, std::uint32_t required);
    static ProviderError text_error(std::string text);
    static ProviderError missing_api_key(ProviderKind provider);
    static ProviderError message(std::string text);
    static ProviderError timeout(std::string text);
    // The connection runtime's names for the same two kinds.
    static ProviderError protocol(std::string text) { return message(std::move(text)); }
    static ProviderError network(std::string text) { return timeout(std::move(text)); }

    // "sample rate 48000 != 16000", "missing api key for DoubaoAst", or the carried text.
    std::string to_string() const;

    bool operator==(const ProviderError&) const = default;
};

template <class T>
using ProviderResult = Result<T, ProviderError>;
using ProviderStatus = Result<void, ProviderError>;

}  // namespace vokari::providers
