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

// What a failure means for the session, set where the failure arises, so that nothing further on
// has to read its text to decide.
enum class FailureCause : std::uint8_t {
    Unspecified,
    BrokenLink,         // the connection to the service or the transport broke
    KeyRejected,        // the service turned the user's key away
    ServiceRefused,     // the service refused with a reason of its own, which the text holds
    VoiceNotConfirmed,  // Qwen did not confirm the voice mode that was asked for
};

// The code that stands before a failure's text on its way to the window: "PROVIDER_KEY_REJECTED",
// "PROVIDER_REFUSED", "QWEN_VOICE_NOT_CONFIRMED"; nothing for the other causes.
std::optional<std::string_view> failure_cause_code(FailureCause cause);

struct ProviderError {
    enum class Kind : std::uint8_t { SampleRateMismatch, Text, MissingApiKey, Message, Timeout };

    Kind kind = Kind::Message;
    FailureCause cause = FailureCause::Unspecified;
    std::string reason;                // the service's own words for a refusal, redacted; may be empty
    std::string text;                  // Text, Message and Timeout
    std::uint32_t actual_rate = 0;     // SampleRateMismatch
    std::uint32_t required_rate = 0;   // SampleRateMismatch
    ProviderKind provider = ProviderKind::Doubao;  // MissingApiKey
    // The code the failure was raised with, where its producer knows one; what is decided on.
    ErrorCode code = ErrorCode::None;
    // The HTTP status the service refused a WebSocket upgrade with; 0 for every other failure.
    std::uint16_t refused_status = 0;

    static ProviderError sample_rate_mismatch(std::uint32_t actual, std::uint32_t required);
    static ProviderError text_error(std::string text);
    static ProviderError missing_api_key(ProviderKind provider);
    static ProviderError message(std::string text);
    static ProviderError timeout(std::string text);
    // The connection runtime's names for the same two kinds.
    static ProviderError protocol(std::string text) { return message(std::move(text)); }
    static ProviderError network(std::string text) { return timeout(std::move(text)); }

    ProviderError coded(ErrorCode what) && {
        code = what;
        return std::move(*this);
    }

    ProviderError refused_with(std::uint16_t status) && {
        refused_status = status;
        return std::move(*this);
    }

    ProviderError because(FailureCause why, std::string service_reason = {}) && {
        cause = why;
        reason = std::move(service_reason);
        return std::move(*this);
    }

    // "sample rate 48000 != 16000", "missing api key for DoubaoAst", or the carried text.
    std::string to_string() const;
    // The text the window reads: the cause's code, when it has one, then ": " and the service's
    // reason (or to_string() when it gave none); a missing key's "MISSING_API_KEY: " and
    // to_string(); otherwise to_string().
    std::string coded_text() const;

    // The cause and the reason say what the text means: errors that say the same are equal.
    bool operator==(const ProviderError& o) const {
        return kind == o.kind && text == o.text && actual_rate == o.actual_rate && required_rate == o.required_rate &&
               provider == o.provider;
    }
};

// The failure texts that stand for a session error code. Producers raise these texts; the
// client events report the code through the table below, never by comparing texts elsewhere.
inline constexpr std::string_view kWriteTimedOut = "provider write timed out";
inline constexpr std::string_view kConnectionTimedOut = "provider connection timed out";
inline constexpr std::string_view kSetupWriteTimedOut = "provider setup write timed out";
inline constexpr std::string_view kProxyTimedOut = "WebSocket proxy connection timed out";

struct SessionErrorCode {
    std::string_view text;
    std::string_view code;
};
// A timeout's text and its code.
inline constexpr std::array<SessionErrorCode, 4> kTimeoutCodes{{
    {kWriteTimedOut, "PROVIDER_WRITE_TIMEOUT"},
    {kConnectionTimedOut, "PROVIDER_CONNECTION_TIMEOUT"},
    {kSetupWriteTimedOut, "PROVIDER_SETUP_WRITE_TIMEOUT"},
    {kProxyTimedOut, "WEBSOCKET_PROXY_TIMEOUT"},
}};
// A send on a session that was closed first; the engine counts it as a broken link. Raised with
// ErrorCode::SessionAlreadyClosed.
inline constexpr std::string_view kSessionAlreadyClosed = "provider session already closed";
ProviderError session_already_closed();

inline constexpr std::string_view kMissingApiKeyCode = "MISSING_API_KEY";
inline constexpr std::string_view kDirectionEndedCode = "TRANSLATION_DIRECTION_ENDED";

// The session error code of a failure, when it has one: a missing key, a timeout of the table,
// a failure whose text already is a code, or a write timeout reported as a plain message.
std::optional<std::string> session_error_code(const ProviderError& error);

template <class T>
using ProviderResult = Result<T, ProviderError>;
using ProviderStatus = Result<void, ProviderError>;

}  // namespace vokari::providers
