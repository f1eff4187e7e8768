#pragma once
// The managed meeting's failures are plain vokari::Error values. The code decides; a coded failure
// travels to the engine with its code, in its code's name ("RTC_LEASE_CONNECT"), the user's text
// is made from the code, and what a log line may add is its subject. A failure the meeting only
// passes on (the account's, the RTC owner's, the voice's words, a code the service sent) keeps its text as it
// came in the message, beside the code it was raised with (None for a text from outside).
#include <string>
#include <string_view>

#include "vokari/core/error_code.hpp"
#include "vokari/core/result.hpp"
#include "vokari/providers/provider_error.hpp"
#include "vokari/rtc_desktop/bridge_api.hpp"

namespace vokari::account::rtc {

// The names the meeting's own steps travel as.
inline constexpr ErrorCodeName kMeetingStepNames[] = {
    {ErrorCode::RtcAccountUnavailable, "RTC_ACCOUNT_UNAVAILABLE"},
    {ErrorCode::RtcAppIdMismatch, "RTC_APP_ID_MISMATCH"},
    {ErrorCode::RtcBufferScope, "RTC_BUFFER_SCOPE"},
    {ErrorCode::RtcControlCredential, "RTC_CONTROL_CREDENTIAL"},
    {ErrorCode::RtcControlEncoding, "RTC_CONTROL_ENCODING"},
    {ErrorCode::RtcControlFrame, "RTC_CONTROL_FRAME"},
    {ErrorCode::RtcControlState, "RTC_CONTROL_STATE"},
    {ErrorCode::RtcControlWrite, "RTC_CONTROL_WRITE"},
    {ErrorCode::RtcCreateFailed, "RTC_CREATE_FAILED"},
    {ErrorCode::RtcCreateFrame, "RTC_CREATE_FRAME"},
    {ErrorCode::RtcCreateNotInitial, "RTC_CREATE_NOT_INITIAL"},
    {ErrorCode::RtcCreateRead, "RTC_CREATE_READ"},
    {ErrorCode::RtcCreateRejected, "RTC_CREATE_REJECTED"},
    {ErrorCode::RtcCreateScope, "RTC_CREATE_SCOPE"},
    {ErrorCode::RtcCreateSize, "RTC_CREATE_SIZE"},
    {ErrorCode::RtcDirectionAlreadyStarted, "RTC_DIRECTION_ALREADY_STARTED"},
    {ErrorCode::RtcDirectionNotReady, "RTC_DIRECTION_NOT_READY"},
    {ErrorCode::RtcDirectionScope, "RTC_DIRECTION_SCOPE"},
    {ErrorCode::RtcEndpoint, "RTC_ENDPOINT"},
    {ErrorCode::RtcEventClosed, "RTC_EVENT_CLOSED"},
    {ErrorCode::RtcEventGap, "RTC_EVENT_GAP"},
    {ErrorCode::RtcHeartbeatScope, "RTC_HEARTBEAT_SCOPE"},
    {ErrorCode::RtcInputScope, "RTC_INPUT_SCOPE"},
    {ErrorCode::RtcJoinFailed, "RTC_JOIN_FAILED"},
    {ErrorCode::RtcLeaseClosed, "RTC_LEASE_CLOSED"},
    {ErrorCode::RtcLeaseConnect, "RTC_LEASE_CONNECT"},
    {ErrorCode::RtcLeaseExpired, "RTC_LEASE_EXPIRED"},
    {ErrorCode::RtcLeaseState, "RTC_LEASE_STATE"},
    {ErrorCode::RtcLeaseTimeout, "RTC_LEASE_TIMEOUT"},
    {ErrorCode::RtcNotReady, "RTC_NOT_READY"},
    {ErrorCode::RtcPersonalVoiceRequiresLocalApi, "RTC_PERSONAL_VOICE_REQUIRES_LOCAL_API"},
    {ErrorCode::RtcPreparationFailed, "RTC_PREPARATION_FAILED"},
    {ErrorCode::RtcPreparationMedia, "RTC_PREPARATION_MEDIA"},
    {ErrorCode::RtcPreparationRevoked, "RTC_PREPARATION_REVOKED"},
    {ErrorCode::RtcPreparationStopped, "RTC_PREPARATION_STOPPED"},
    {ErrorCode::RtcPreviousStopTimeout, "RTC_PREVIOUS_STOP_TIMEOUT"},
    {ErrorCode::RtcPriceUnavailable, "RTC_PRICE_UNAVAILABLE"},
    {ErrorCode::RtcPrime, "RTC_PRIME"},
    {ErrorCode::RtcProviderUnsupported, "RTC_PROVIDER_UNSUPPORTED"},
    {ErrorCode::RtcReadyRevoked, "RTC_READY_REVOKED"},
    {ErrorCode::RtcReadyTicket, "RTC_READY_TICKET"},
    {ErrorCode::RtcRenewScope, "RTC_RENEW_SCOPE"},
    {ErrorCode::RtcRunEnded, "RTC_RUN_ENDED"},
    {ErrorCode::RtcSourceLanguage, "RTC_SOURCE_LANGUAGE"},
    {ErrorCode::RtcStartScopeChanged, "RTC_START_SCOPE_CHANGED"},
    {ErrorCode::RtcState, "RTC_STATE"},
    {ErrorCode::RtcStatusScope, "RTC_STATUS_SCOPE"},
    {ErrorCode::RtcStatusUnnegotiated, "RTC_STATUS_UNNEGOTIATED"},
    {ErrorCode::RtcVenueSessionId, "RTC_VENUE_SESSION_ID"},
    {ErrorCode::RtcVoiceUnsupported, "RTC_VOICE_UNSUPPORTED"},
};

// The codes of the meeting's own steps. The engine's reports name none of them.
constexpr bool meeting_step_code(ErrorCode code) {
    return code >= ErrorCode::RtcAccountUnavailable && code <= ErrorCode::RtcVoiceUnsupported;
}

// The name a code travels as: a step's own, or the shared one.
constexpr std::string_view meeting_code_name(ErrorCode code) {
    if (!meeting_step_code(code)) return error_code_name(code);
    for (const auto& entry : kMeetingStepNames) {
        if (entry.code == code) return entry.name;
    }
    return {};
}

// Another part's failure, passed on in its own words; with the code it was raised with.
inline Error passed_on(std::string text) { return Error(ErrorCode::None, std::move(text)); }
inline Error passed_on(const Error& failure, std::string text) { return Error(failure.code, std::move(text)); }

// What a meeting failure travels as: a passed failure's own text, the words for a stop, or the
// code's name.
inline std::string meeting_text(const Error& failure) {
    if (!failure.message.empty()) return failure.message;
    // A stopped start travels in the words the engine says of every stop.
    if (failure.code == ErrorCode::SessionStopped) return std::string(providers::kStoppedText);
    return std::string(meeting_code_name(failure.code));
}

inline Unexpected<Error> meeting_error(ErrorCode code, std::string detail = {}) {
    Error failure(code);
    failure.kind = meeting_code_name(code);
    return Unexpected<Error>{std::move(failure).about(std::move(detail))};
}
inline Unexpected<Error> passed_error(std::string text) { return Unexpected<Error>{passed_on(std::move(text))}; }
inline Unexpected<Error> passed_error(const Error& failure, std::string text) {
    return Unexpected<Error>{passed_on(failure, std::move(text))};
}
// The RTC owner's failure (or the installation's), passed on as the owner writes it.
inline Unexpected<Error> owner_error(const Error& error) {
    return passed_error(error, rtc_desktop::reply_text(error));
}

}  // namespace vokari::account::rtc
