#include "vokari/providers/provider_error.hpp"

#include <algorithm>
#include <array>
#include <string_view>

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
    e.form = Form::SampleRateMismatch;
    e.actual_rate = actual;
    e.required_rate = required;
    return e;
}

ProviderError ProviderError::text_error(std::string text) {
    ProviderError e;
    e.form = Form::Text;
    e.message = std::move(text);
    return e;
}

ProviderError ProviderError::missing_api_key(ProviderKind provider) {
    ProviderError e;
    e.form = Form::MissingApiKey;
    e.provider = provider;
    return std::move(e).coded(ErrorCode::MissingApiKey);
}

ProviderError ProviderError::message_error(std::string text) {
    ProviderError e;
    e.form = Form::Message;
    e.message = std::move(text);
    return e;
}

ProviderError ProviderError::timeout(std::string text) {
    ProviderError e;
    e.form = Form::Timeout;
    e.message = std::move(text);
    return e;
}

ProviderError session_already_closed() {
    return ProviderError::protocol(std::string(kSessionAlreadyClosed))
        .broken_link()
        .coded(ErrorCode::SessionAlreadyClosed);
}

namespace {

// The words of a session's stop, which is no failure, as they came without its code.
constexpr std::array<std::string_view, 2> kStopWords{"翻译已停止", "本场翻译已停止，请重试"};

// The codes a text error is read for: a missing key, an ended direction and the timeouts the
// session's reports name by their code.
bool text_error_code(ErrorCode code) {
    if (code == ErrorCode::MissingApiKey || code == ErrorCode::TranslationDirectionEnded) return true;
    return std::find(kReportedTimeouts.begin(), kReportedTimeouts.end(), code) != kReportedTimeouts.end();
}

}  // namespace

ProviderError passed_failure(ProviderError error) {
    using F = ProviderError::Form;
    if (error.code != ErrorCode::None) return error;
    const std::string_view text = error.message;
    if (error.form == F::Text) {
        const auto code = find_error_code(text);
        if (code && text_error_code(*code)) error = std::move(error).coded(*code);
        return error;
    }
    if (error.form != F::Message) return error;
    // A stop passed on, or stored, in its words alone, from before it carried its code.
    if (std::find(kStopWords.begin(), kStopWords.end(), text) != kStopWords.end()) {
        return std::move(error).coded(ErrorCode::SessionStopped);
    }
    const auto colon = text.find(": ");
    const auto code = find_error_code(text.substr(0, colon));
    if (!code) return error;
    error = std::move(error).coded(*code);
    error.passed_as_text = true;
    if (colon != std::string_view::npos) error.detail_at = static_cast<std::uint16_t>(colon + 2);
    return error;
}

namespace {

// The codes of failures whose texts are the product's service's words for users: the window shows
// the words and decides on the code, so the code stands before them.
bool code_leads_words(ErrorCode code) {
    switch (code) {
        case ErrorCode::ServiceAccountRefused:
        case ErrorCode::ServiceBillingFailed:
        case ErrorCode::ServiceUpdateRequired:
        case ErrorCode::PreviousSessionSettling:
        case ErrorCode::NodeStopped:
        case ErrorCode::InsufficientBalance:
        case ErrorCode::NodeCapacity:
        case ErrorCode::NodeDraining:
        case ErrorCode::NodeNotReady: return true;
        default: return false;
    }
}

}  // namespace

std::string ProviderError::coded_text() const {
    // The window tells a missing key by its code, whatever the text after it says.
    if (form == Form::MissingApiKey) return fmt::format("{}: {}", kMissingApiKeyCode, to_string());
    // A refusal passed on as a text already has the code's name before its words.
    if (is_service_refusal(code) && !passed_as_text) return fmt::format("{}: {}", error_code_name(code), reason.empty() ? to_string() : reason);
    // A text passed on with its code already has the code's name before its words.
    if (code_leads_words(code) && !passed_as_text) return fmt::format("{}: {}", error_code_name(code), to_string());
    return to_string();
}

std::string ProviderError::detail() const {
    if (form == Form::MissingApiKey) return to_string();
    if (is_service_refusal(code) && !passed_as_text) return reason.empty() ? to_string() : reason;
    if (passed_as_text) return message.substr(std::min<std::size_t>(detail_at, message.size()));
    return to_string();
}

std::string ProviderError::to_string() const {
    switch (form) {
        case Form::SampleRateMismatch: return fmt::format("sample rate {} != {}", actual_rate, required_rate);
        case Form::MissingApiKey: return fmt::format("missing api key for {}", provider_kind_name(provider));
        case Form::Text:
        case Form::Message:
        case Form::Timeout: return message;
    }
    return message;
}

}  // namespace vokari::providers
