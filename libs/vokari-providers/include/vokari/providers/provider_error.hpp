#pragma once
// What every provider operation reports. The connection runtime's "network" failures are the
// timeout kind and its "protocol" failures the message kind.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vokari/api/languages.hpp"
#include "vokari/core/error_code.hpp"
#include "vokari/core/result.hpp"

namespace vokari::providers {

using api::ProviderKind;

// "DoubaoAst", "GeminiLiveTranslate", "OpenAiTranslate", "QwenLiveTranslate".
std::string_view provider_kind_name(ProviderKind kind);

// The codes of a service's refusals, set where the refusal arises, so that nothing further on has
// to read its text to decide: the window shows the code's text with the service's reason.
inline constexpr bool is_service_refusal(ErrorCode code) {
    return code == ErrorCode::ProviderKeyRejected || code == ErrorCode::ProviderRefused ||
           code == ErrorCode::QwenVoiceNotConfirmed;
}

// A provider operation's failure: an Error (its code is what is decided on, where its producer
// knows one; its message the text of a Text, Message or Timeout failure) with what only a
// provider's failures carry.
struct ProviderError : Error {
    enum class Form : std::uint8_t { SampleRateMismatch, Text, MissingApiKey, Message, Timeout };

    Form form = Form::Message;
    // The connection to the service or the transport broke: beside any code, as a timed-out write
    // or a closed session is still a broken link.
    bool link_broken = false;
    std::string reason;                // the service's own words for a refusal, redacted; may be empty
    std::uint32_t actual_rate = 0;     // SampleRateMismatch
    std::uint32_t required_rate = 0;   // SampleRateMismatch
    ProviderKind provider = ProviderKind::Doubao;  // MissingApiKey
    // The HTTP status the service refused a WebSocket upgrade with; 0 for every other failure.
    std::uint16_t refused_status = 0;
    // A text passed on with its code's name before its words (see passed_failure): the message
    // keeps the name, and its words begin at detail_at.
    bool passed_as_text = false;
    std::uint16_t detail_at = 0;

    static ProviderError sample_rate_mismatch(std::uint32_t actual, std::uint32_t required);
    static ProviderError text_error(std::string text);
    // Raised with ErrorCode::MissingApiKey.
    static ProviderError missing_api_key(ProviderKind provider);
    static ProviderError message_error(std::string text);
    static ProviderError timeout(std::string text);
    // The connection runtime's names for the same two forms.
    static ProviderError protocol(std::string text) { return message_error(std::move(text)); }
    static ProviderError network(std::string text) { return timeout(std::move(text)); }

    ProviderError coded(ErrorCode what) && {
        code = what;
        kind = std::string(error_code_name(what));
        return std::move(*this);
    }

    ProviderError refused_with(std::uint16_t status) && {
        refused_status = status;
        return std::move(*this);
    }

    // A service's refusal (is_service_refusal) with its own words for it.
    ProviderError refused(ErrorCode why, std::string service_reason = {}) && {
        reason = std::move(service_reason);
        return std::move(*this).coded(why);
    }

    ProviderError broken_link() && {
        link_broken = true;
        return std::move(*this);
    }

    // "sample rate 48000 != 16000", "missing api key for DoubaoAst", or the carried text.
    std::string to_string() const;
    // The text the window reads: a refusal's code, then ": " and the service's
    // reason (or to_string() when it gave none); a missing key's "MISSING_API_KEY: " and
    // to_string(); otherwise to_string().
    std::string coded_text() const;
    // The words after the code coded_text() leads with, or after the name a passed text began
    // with; all of to_string() where neither is.
    std::string detail() const;

    // The code and the reason say what the text means: errors that say the same are equal.
    bool operator==(const ProviderError& o) const {
        return form == o.form && message == o.message && actual_rate == o.actual_rate && required_rate == o.required_rate &&
               provider == o.provider;
    }
};

// The words the timeouts are raised with; each producer raises its timeout with its code too,
// and only the code is decided on.
inline constexpr std::string_view kWriteTimedOut = "provider write timed out";
inline constexpr std::string_view kConnectionTimedOut = "provider connection timed out";
inline constexpr std::string_view kSetupWriteTimedOut = "provider setup write timed out";
inline constexpr std::string_view kProxyTimedOut = "WebSocket proxy connection timed out";

// The timeouts the session's reports name by their code.
inline constexpr std::array<ErrorCode, 4> kReportedTimeouts{{
    ErrorCode::ProviderWriteTimeout,
    ErrorCode::ProviderConnectionTimeout,
    ErrorCode::ProviderSetupWriteTimeout,
    ErrorCode::WebsocketProxyTimeout,
}};
// A send on a session that was closed first; the engine counts it as a broken link. Raised with
// ErrorCode::SessionAlreadyClosed.
inline constexpr std::string_view kSessionAlreadyClosed = "provider session already closed";
ProviderError session_already_closed();

inline constexpr std::string_view kMissingApiKeyCode = "MISSING_API_KEY";
inline constexpr std::string_view kDirectionEndedCode = "TRANSLATION_DIRECTION_ENDED";

// A failure another part passed on as a text alone, a code's name leading it ("RTC_JOIN_TIMEOUT",
// "RTC_JOIN_TIMEOUT: slow"), as the managed meeting's runs and the account's refusals are: its
// code is read here, once, where it enters, and only the code decides after. A plain message takes
// any code's name, and a session's stop in the words it came in before it had its code; a text
// error only a code the reports name, as its whole text. A failure that already has a code, or is
// no message or text, is returned as it is.
ProviderError passed_failure(ProviderError error);

template <class T>
using ProviderResult = Result<T, ProviderError>;
using ProviderStatus = Result<void, ProviderError>;

}  // namespace vokari::providers
