#include "vokari/providers/provider_error.hpp"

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

ProviderError passed_message(const Error& failure) {
    ProviderError e = ProviderError::message_error(failure.message).coded(failure.code).handed_on();
    e.words_coded = failure.words_coded;
    return e;
}
ProviderError passed_text(const Error& failure) {
    ProviderError e = ProviderError::text_error(failure.message).coded(failure.code).handed_on();
    e.words_coded = failure.words_coded;
    return e;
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
        case ErrorCode::NodeNotReady:
        case ErrorCode::ServiceIdentityUnverified:
        case ErrorCode::ServiceDataUnreadable: return true;
        default: return false;
    }
}

}  // namespace

bool ProviderError::words_name_code() const {
    if (code == ErrorCode::None || form == Form::MissingApiKey || form == Form::SampleRateMismatch) return false;
    return words_coded && !error_code_name(code).empty();
}

std::string ProviderError::coded_text() const {
    // The window tells a missing key by its code, whatever the text after it says.
    if (form == Form::MissingApiKey) return fmt::format("{}: {}", kMissingApiKeyCode, to_string());
    // Words passed on already coded keep the one name they lead with.
    if (words_name_code()) return to_string();
    if (is_service_refusal(code)) return fmt::format("{}: {}", error_code_name(code), reason.empty() ? to_string() : reason);
    if (code_leads_words(code)) return fmt::format("{}: {}", error_code_name(code), to_string());
    return to_string();
}

std::string ProviderError::detail() const {
    if (form == Form::MissingApiKey) return to_string();
    // A timed-out attempt is told by the stage it timed out in.
    if (code == ErrorCode::ProviderConnectionTimeout && !reason.empty()) return reason;
    if (words_name_code()) {
        // Coded words are the name alone, or the name, ": " and the words.
        const std::size_t name = error_code_name(code).size();
        return message.size() < name + 2 ? message : message.substr(name + 2);
    }
    if (is_service_refusal(code)) return reason.empty() ? to_string() : reason;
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
