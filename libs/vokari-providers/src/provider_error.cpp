#include "vokari/providers/provider_error.hpp"

#include <algorithm>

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

ProviderError session_already_closed() {
    return ProviderError::protocol(std::string(kSessionAlreadyClosed))
        .because(FailureCause::BrokenLink)
        .coded(ErrorCode::SessionAlreadyClosed);
}

namespace {

// The codes a text error is read for: a missing key, an ended direction and the timeouts the
// session's reports name by their code.
bool text_error_code(ErrorCode code) {
    if (code == ErrorCode::MissingApiKey || code == ErrorCode::TranslationDirectionEnded) return true;
    return std::find(kReportedTimeouts.begin(), kReportedTimeouts.end(), code) != kReportedTimeouts.end();
}

}  // namespace

ProviderError passed_failure(ProviderError error) {
    using K = ProviderError::Kind;
    if (error.code != ErrorCode::None) return error;
    const std::string_view text = error.text;
    if (error.kind == K::Text) {
        const auto code = find_error_code(text);
        if (code && text_error_code(*code)) error.code = *code;
        return error;
    }
    if (error.kind != K::Message) return error;
    const auto colon = text.find(": ");
    const auto code = find_error_code(text.substr(0, colon));
    if (!code) return error;
    error.code = *code;
    error.passed_as_text = true;
    if (colon != std::string_view::npos) error.detail_at = static_cast<std::uint16_t>(colon + 2);
    return error;
}

std::optional<std::string_view> failure_cause_code(FailureCause cause) {
    switch (cause) {
        case FailureCause::KeyRejected: return "PROVIDER_KEY_REJECTED";
        case FailureCause::ServiceRefused: return "PROVIDER_REFUSED";
        case FailureCause::VoiceNotConfirmed: return "QWEN_VOICE_NOT_CONFIRMED";
        case FailureCause::Unspecified:
        case FailureCause::BrokenLink: break;
    }
    return std::nullopt;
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
    if (kind == Kind::MissingApiKey) return fmt::format("{}: {}", kMissingApiKeyCode, to_string());
    const auto cause_code = failure_cause_code(cause);
    if (cause_code) return fmt::format("{}: {}", *cause_code, reason.empty() ? to_string() : reason);
    // A text passed on with its code already has the code's name before its words.
    if (code_leads_words(code) && !passed_as_text) return fmt::format("{}: {}", error_code_name(code), to_string());
    return to_string();
}

std::string ProviderError::detail() const {
    if (kind == Kind::MissingApiKey) return to_string();
    if (failure_cause_code(cause)) return reason.empty() ? to_string() : reason;
    if (passed_as_text) return text.substr(std::min<std::size_t>(detail_at, text.size()));
    return to_string();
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
