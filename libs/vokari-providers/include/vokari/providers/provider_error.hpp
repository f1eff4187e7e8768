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
    // the service's own words for a refusal, redacted; for a timed-out connection attempt the
    // stage it timed out in (attempt_stage_name); may be empty
    std::string reason;
    std::uint32_t actual_rate = 0;     // SampleRateMismatch
    std::uint32_t required_rate = 0;   // SampleRateMismatch
    ProviderKind provider = ProviderKind::Doubao;  // MissingApiKey
    // The HTTP status the service refused a WebSocket upgrade with; 0 for every other failure.
    std::uint16_t refused_status = 0;
    // Another component's failure the engine took in (the account's, the managed meeting's, the
    // venue's): its code is that component's, so even a refusal's code in it is no answer of the
    // translation service's.
    bool passed_on = false;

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
        // A part's own step (step_code) is no code a session is told by: its words go on alone.
        const ErrorCode now = step_code(what) ? ErrorCode::None : what;
        // Coded words lead with the name of the code they were coded with, no other.
        if (now != code) words_coded = false;
        code = now;
        kind = std::string(error_code_name(code));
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

    // Marks the failure passed_on.
    ProviderError handed_on() && {
        passed_on = true;
        return std::move(*this);
    }

    // Marks the words as already led by the code's name (Error::words_coded).
    ProviderError coded_words(bool coded = true) && {
        words_coded = coded;
        return std::move(*this);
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
    // The words after the code coded_text() leads with, or after the code's name the carried
    // words already began with; a timed-out attempt's stage; all of to_string() where none is.
    std::string detail() const;
    // Whether the carried words already begin with the name of the code carried beside them
    // (words_coded), as another component's failure passed on in its own coded words does
    // ("NODE_DRAINING: ..."): only so that the name is not written twice; nothing is decided by it.
    bool words_name_code() const;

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

// The words every stop of a session is said in; a stop is told by its code, SessionStopped.
inline constexpr std::string_view kStoppedText = "翻译已停止";

// Another part's failure (the account's, the settings', the managed meeting's) as the engine
// takes it: its words, with the code it was raised with, marked passed_on. A text error is a
// start's own check or a meeting step that failed before anything reached the service; a
// message, a refusal on the way.
ProviderError passed_message(const Error& failure);
ProviderError passed_text(const Error& failure);

template <class T>
using ProviderResult = Result<T, ProviderError>;
using ProviderStatus = Result<void, ProviderError>;

}  // namespace vokari::providers
