#pragma once
// What a failed session tells the user: a short Chinese text (the run-time text table gives the
// English) and what to look at. What it tells the product's service the engine derives
// (engine::session_error_report).
#include <optional>
#include <string>
#include <string_view>

#include "vokari/core/error_code.hpp"
#include "vokari/core/result.hpp"
#include "vokari/providers/provider_error.hpp"

namespace vokari::app {

// Whether the session the failure is said of goes on (another direction still runs): what the
// user can do next differs.
enum class SessionGoesOn { No, Yes };

// What the user is asked to look at for a failure, beside its text: the same code or phrase that
// picks the text picks it.
enum class FailureAdvice {
    Connection,       // the network, or anything not known better (the poor-network text)
    Devices,          // an audio device
    ServiceSettings,  // the chosen service, its key or voice
    Account,          // the sign-in or the balance
    Service,          // the service ended or could not take the session
    SessionLimit,     // the service ended the session at its duration limit
    Unavailable,      // the service turned the session away for now: a later try may work
    NoAnswer,         // the service stopped answering and the program ended the session: no key is to blame
    Node,             // the chosen translation node: another node, not the key, is what helps
    Unverified,       // the service's identity could not be verified: a network that intercepts, not a poor one
};
struct SessionErrorText {
    std::string text;
    FailureAdvice advice = FailureAdvice::Connection;
};
// The user text and advice of a coded failure text (read_coded_failure; what session records
// written before codes were stored keep): secrets redacted, the prefix of the side it is said of
// (the reporting direction's "我说：" or "我听：", the listen side's for the user's own speakers,
// none for what ends the whole run), known codes replaced by fixed texts, texts already written
// for users kept, and anything else shown as the poor-network text.
SessionErrorText describe_session_error(std::string_view message, SessionGoesOn goes_on = SessionGoesOn::No);
// The fixed text and advice of a failure's code, with its detail where the text names it; nothing
// for a code without a text of its own (the poor-network text then) or no code.
std::optional<SessionErrorText> describe_session_failure(ErrorCode code, std::string_view detail = {},
                                                         SessionGoesOn goes_on = SessionGoesOn::No);

// A failure as the window tells it: the side it is said of, its code and its words.
struct CodedFailure {
    std::string_view prefix;  // "我说：", "我听：" or empty
    ErrorCode code = ErrorCode::None;
    std::string_view detail;  // the text after the code, or the whole text when no code leads it
};
// Reads the code back from a coded text: "我说：" or "我听：", the code's name, ": " and the detail,
// or "<name> (HTTP <status>)". Only session records written before the code was stored beside the
// words need it (describe_stored_failure); the program itself carries its failures' codes.
CodedFailure read_coded_failure(std::string_view message);
// The user text and advice of a failure already read, or carried with its code from where it
// happened: by its code, and by its detail only where no code of its own came with it. The detail
// must have its secrets redacted.
SessionErrorText describe_coded_failure(const CodedFailure& failure, SessionGoesOn goes_on = SessionGoesOn::No);
// The same for a failure carried as an Error: its code, its message the detail (redacted here).
SessionErrorText describe_failure(const Error& failure, SessionGoesOn goes_on = SessionGoesOn::No);
// A failure as a session record keeps it: by the code and words stored beside its text; a record
// with no code (written before codes were stored) by what its text says. Redacted here.
SessionErrorText describe_stored_failure(ErrorCode code, std::string_view detail, std::string_view text);

// The failure card's kind: the failure's advice, except that a meeting's connection failure says
// what became of the connection. On the Vokari service no key of the user's is in use: a
// connection failure is the connection's alone, lost if the session had run (ConnectionLost),
// never reached if it had not (NoConnection). On one's own key a connection that had run was lost
// too (OwnKeyConnectionLost), though the key stays worth a look. A venue's failure keeps its
// advice.
enum class FailureCard {
    Connection,
    Devices,
    ServiceSettings,
    Account,
    Service,
    SessionLimit,
    Unavailable,
    NoAnswer,
    Node,
    ConnectionLost,
    OwnKeyConnectionLost,
    NoConnection,
    Unverified,
};
struct FailureContext {
    bool meeting = true;          // the meeting translation, not a venue
    bool managed_service = false;
    bool started = false;         // the session had run
};
FailureCard failure_card_kind(FailureAdvice advice, FailureContext context);

// The code in front of a venue's device failure: the microphone or a speaker could not be found
// or opened. What follows names the device.
inline constexpr std::string_view kAudioDeviceFailedCode = error_code_name(ErrorCode::AudioDeviceFailed);

}  // namespace vokari::app
