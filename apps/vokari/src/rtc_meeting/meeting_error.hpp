#pragma once
// The managed meeting's one failure type. The code decides; its name is what the failure travels
// as to the engine ("RTC_LEASE_CONNECT"), where the user's text is made from it. A failure the
// meeting only passes on (the account's, the RTC owner's, the voice's words, a code the service
// sent) keeps its text as it came. The control channel's own failures keep their shared code.
#include <cstdint>
#include <string>
#include <string_view>

#include "vokari/core/error_code.hpp"
#include "vokari/core/result.hpp"
#include "vokari/rtc_desktop/bridge_api.hpp"

namespace vokari::account::rtc {

enum class MeetingCode : std::uint8_t {
    Passed,   // another part's failure, in its own text
    Control,  // the control channel's, by its shared code
    Stopped,  // the start's admission was given up already: the engine's word for a stop
    AccountUnavailable,
    AllDirectionsUnavailable,
    AppIdMismatch,
    BufferScope,
    ControlClosed,
    ControlCredential,
    ControlEncoding,
    ControlFrame,
    ControlState,
    ControlTimeout,
    ControlWrite,
    CreateFailed,
    CreateFrame,
    CreateNotInitial,
    CreateRead,
    CreateRejected,
    CreateScope,
    CreateSize,
    CreateTimeout,
    DirectionAlreadyStarted,
    DirectionNotReady,
    DirectionScope,
    Endpoint,
    EventClosed,
    EventGap,
    HeartbeatScope,
    InputBackpressure,
    InputClosed,
    InputFormat,
    InputRevoked,
    InputScope,
    Join,
    JoinFailed,
    JoinTimeout,
    LeaseClosed,
    LeaseConnect,
    LeaseExpired,
    LeaseState,
    LeaseTimeout,
    ListenUnavailable,
    MediaTimeout,
    NotConfigured,
    NotReady,
    OtherDirectionNotReady,
    OutputDeviceChanged,
    OutputScope,
    OutputUnavailable,
    PersonalVoiceRequiresLocalApi,
    PreparationFailed,
    PreparationMedia,
    PreparationRevoked,
    PreparationStopped,
    PreviousStopTimeout,
    PriceUnavailable,
    Prime,
    PrimeTimeout,
    ProviderUnsupported,
    ReadyRevoked,
    ReadyTicket,
    ReadyTimeout,
    Receive,
    RenewRevoked,
    RenewScope,
    RunEnded,
    Send,
    ServerStopped,
    SessionLimit,
    SourceLanguage,
    SpeakUnavailable,
    StartAdmissionMissing,
    StartCancelled,
    StartScopeChanged,
    State,
    StatusScope,
    StatusUnnegotiated,
    VenueSessionId,
    VoiceUnsupported,
};

// What a stopped start travels as, the words the engine says of every stop.
inline constexpr std::string_view kStoppedText = "翻译已停止";

// The name a code travels as; empty for the three that travel otherwise.
constexpr std::string_view meeting_code_name(MeetingCode code) {
    switch (code) {
        case MeetingCode::Passed:
        case MeetingCode::Control:
        case MeetingCode::Stopped: return {};
        case MeetingCode::AccountUnavailable: return "RTC_ACCOUNT_UNAVAILABLE";
        case MeetingCode::AllDirectionsUnavailable: return "RTC_ALL_DIRECTIONS_UNAVAILABLE";
        case MeetingCode::AppIdMismatch: return "RTC_APP_ID_MISMATCH";
        case MeetingCode::BufferScope: return "RTC_BUFFER_SCOPE";
        case MeetingCode::ControlClosed: return "RTC_CONTROL_CLOSED";
        case MeetingCode::ControlCredential: return "RTC_CONTROL_CREDENTIAL";
        case MeetingCode::ControlEncoding: return "RTC_CONTROL_ENCODING";
        case MeetingCode::ControlFrame: return "RTC_CONTROL_FRAME";
        case MeetingCode::ControlState: return "RTC_CONTROL_STATE";
        case MeetingCode::ControlTimeout: return "RTC_CONTROL_TIMEOUT";
        case MeetingCode::ControlWrite: return "RTC_CONTROL_WRITE";
        case MeetingCode::CreateFailed: return "RTC_CREATE_FAILED";
        case MeetingCode::CreateFrame: return "RTC_CREATE_FRAME";
        case MeetingCode::CreateNotInitial: return "RTC_CREATE_NOT_INITIAL";
        case MeetingCode::CreateRead: return "RTC_CREATE_READ";
        case MeetingCode::CreateRejected: return "RTC_CREATE_REJECTED";
        case MeetingCode::CreateScope: return "RTC_CREATE_SCOPE";
        case MeetingCode::CreateSize: return "RTC_CREATE_SIZE";
        case MeetingCode::CreateTimeout: return "RTC_CREATE_TIMEOUT";
        case MeetingCode::DirectionAlreadyStarted: return "RTC_DIRECTION_ALREADY_STARTED";
        case MeetingCode::DirectionNotReady: return "RTC_DIRECTION_NOT_READY";
        case MeetingCode::DirectionScope: return "RTC_DIRECTION_SCOPE";
        case MeetingCode::Endpoint: return "RTC_ENDPOINT";
        case MeetingCode::EventClosed: return "RTC_EVENT_CLOSED";
        case MeetingCode::EventGap: return "RTC_EVENT_GAP";
        case MeetingCode::HeartbeatScope: return "RTC_HEARTBEAT_SCOPE";
        case MeetingCode::InputBackpressure: return "RTC_INPUT_BACKPRESSURE";
        case MeetingCode::InputClosed: return "RTC_INPUT_CLOSED";
        case MeetingCode::InputFormat: return "RTC_INPUT_FORMAT";
        case MeetingCode::InputRevoked: return "RTC_INPUT_REVOKED";
        case MeetingCode::InputScope: return "RTC_INPUT_SCOPE";
        case MeetingCode::Join: return "RTC_JOIN";
        case MeetingCode::JoinFailed: return "RTC_JOIN_FAILED";
        case MeetingCode::JoinTimeout: return "RTC_JOIN_TIMEOUT";
        case MeetingCode::LeaseClosed: return "RTC_LEASE_CLOSED";
        case MeetingCode::LeaseConnect: return "RTC_LEASE_CONNECT";
        case MeetingCode::LeaseExpired: return "RTC_LEASE_EXPIRED";
        case MeetingCode::LeaseState: return "RTC_LEASE_STATE";
        case MeetingCode::LeaseTimeout: return "RTC_LEASE_TIMEOUT";
        case MeetingCode::ListenUnavailable: return "RTC_LISTEN_UNAVAILABLE";
        case MeetingCode::MediaTimeout: return "RTC_MEDIA_TIMEOUT";
        case MeetingCode::NotConfigured: return "RTC_NOT_CONFIGURED";
        case MeetingCode::NotReady: return "RTC_NOT_READY";
        case MeetingCode::OtherDirectionNotReady: return "RTC_OTHER_DIRECTION_NOT_READY";
        case MeetingCode::OutputDeviceChanged: return "RTC_OUTPUT_DEVICE_CHANGED";
        case MeetingCode::OutputScope: return "RTC_OUTPUT_SCOPE";
        case MeetingCode::OutputUnavailable: return "RTC_OUTPUT_UNAVAILABLE";
        case MeetingCode::PersonalVoiceRequiresLocalApi: return "RTC_PERSONAL_VOICE_REQUIRES_LOCAL_API";
        case MeetingCode::PreparationFailed: return "RTC_PREPARATION_FAILED";
        case MeetingCode::PreparationMedia: return "RTC_PREPARATION_MEDIA";
        case MeetingCode::PreparationRevoked: return "RTC_PREPARATION_REVOKED";
        case MeetingCode::PreparationStopped: return "RTC_PREPARATION_STOPPED";
        case MeetingCode::PreviousStopTimeout: return "RTC_PREVIOUS_STOP_TIMEOUT";
        case MeetingCode::PriceUnavailable: return "RTC_PRICE_UNAVAILABLE";
        case MeetingCode::Prime: return "RTC_PRIME";
        case MeetingCode::PrimeTimeout: return "RTC_PRIME_TIMEOUT";
        case MeetingCode::ProviderUnsupported: return "RTC_PROVIDER_UNSUPPORTED";
        case MeetingCode::ReadyRevoked: return "RTC_READY_REVOKED";
        case MeetingCode::ReadyTicket: return "RTC_READY_TICKET";
        case MeetingCode::ReadyTimeout: return "RTC_READY_TIMEOUT";
        case MeetingCode::Receive: return "RTC_RECEIVE";
        case MeetingCode::RenewRevoked: return "RTC_RENEW_REVOKED";
        case MeetingCode::RenewScope: return "RTC_RENEW_SCOPE";
        case MeetingCode::RunEnded: return "RTC_RUN_ENDED";
        case MeetingCode::Send: return "RTC_SEND";
        case MeetingCode::ServerStopped: return "RTC_SERVER_STOPPED";
        case MeetingCode::SessionLimit: return "RTC_SESSION_LIMIT";
        case MeetingCode::SourceLanguage: return "RTC_SOURCE_LANGUAGE";
        case MeetingCode::SpeakUnavailable: return "RTC_SPEAK_UNAVAILABLE";
        case MeetingCode::StartAdmissionMissing: return "RTC_START_ADMISSION_MISSING";
        case MeetingCode::StartCancelled: return "RTC_START_CANCELLED";
        case MeetingCode::StartScopeChanged: return "RTC_START_SCOPE_CHANGED";
        case MeetingCode::State: return "RTC_STATE";
        case MeetingCode::StatusScope: return "RTC_STATUS_SCOPE";
        case MeetingCode::StatusUnnegotiated: return "RTC_STATUS_UNNEGOTIATED";
        case MeetingCode::VenueSessionId: return "RTC_VENUE_SESSION_ID";
        case MeetingCode::VoiceUnsupported: return "RTC_VOICE_UNSUPPORTED";
    }
    return {};
}

struct MeetingError {
    MeetingCode code = MeetingCode::Passed;
    // Control: the control channel's shared code. Passed: the code the other part raised its
    // failure with (None for a text that came from outside, as the service's own words).
    ErrorCode control = ErrorCode::None;
    std::string detail;  // Passed: the whole text; otherwise what a log line may add

    static MeetingError of(MeetingCode code, std::string detail = {}) { return {code, ErrorCode::None, std::move(detail)}; }
    static MeetingError of_control(ErrorCode code) { return {MeetingCode::Control, code, {}}; }
    static MeetingError passed(std::string text) { return {MeetingCode::Passed, ErrorCode::None, std::move(text)}; }
    static MeetingError passed(const Error& failure, std::string text) {
        return {MeetingCode::Passed, failure.code, std::move(text)};
    }

    // What the failure travels as: the code's name, or a passed failure's own text.
    std::string text() const {
        if (code == MeetingCode::Passed) return detail;
        if (code == MeetingCode::Control) return std::string(error_code_name(control));
        if (code == MeetingCode::Stopped) return std::string(kStoppedText);
        return std::string(meeting_code_name(code));
    }
    bool operator==(const MeetingError&) const = default;
};

inline Unexpected<MeetingError> meeting_error(MeetingCode code, std::string detail = {}) {
    return Unexpected<MeetingError>{MeetingError::of(code, std::move(detail))};
}
inline Unexpected<MeetingError> control_error(ErrorCode code) { return Unexpected<MeetingError>{MeetingError::of_control(code)}; }
// Another part's failure, passed on in its own words.
inline Unexpected<MeetingError> passed_error(std::string text) {
    return Unexpected<MeetingError>{MeetingError::passed(std::move(text))};
}
// Another part's failure with the code it was raised with, in the words it travels as.
inline Unexpected<MeetingError> passed_error(const Error& failure, std::string text) {
    return Unexpected<MeetingError>{MeetingError::passed(failure, std::move(text))};
}
// The RTC owner's failure (or the installation's), passed on as the owner writes it.
inline Unexpected<MeetingError> owner_error(const Error& error) {
    return passed_error(error, rtc_desktop::reply_text(error));
}

}  // namespace vokari::account::rtc
