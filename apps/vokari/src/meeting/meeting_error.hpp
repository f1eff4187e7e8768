/*
 * Turns each failure of a managed meeting into a value that can be compared, and that value into
 * one string. A caller builds the value through a factory of MeetingError, or through a free
 * helper that wraps the same value in Unexpected for returning as an error. text() then picks one
 * of three sources by the code: the stored detail, the shared error code's name, or the entry in
 * the name table. The enum and the table must be kept in step by hand, since the lookup gives an
 * empty name for a code with no entry.
 */
#pragma once
// The managed meeting's one failure type. The code decides; its name is what the failure travels
// as to the engine ("RTC_LEASE_CONNECT"), where the user's text is made from it. A failure the
// meeting only passes on (the account's, the RTC owner's, the voice's words, a code the service
// sent) keeps its text as it came. The control channel's own failures keep their shared code.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "vokari/core/error_code.hpp"
#include "vokari/core/result.hpp"

namespace vokari::account::rtc {

// The order carries no meaning here, because names are found by comparing codes and not by
// position. ControlTimeout and the other Control... values are ordinary codes with their own table
// names; only Control itself defers to an ErrorCode.
enum class MeetingCode : std::uint8_t {
    // Being the first value, this is also what a zero-initialized MeetingCode holds.
    Passed,   // another part's failure, in its own text
    Control,  // the control channel's, by its shared code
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

struct MeetingCodeName {
    MeetingCode code;
    std::string_view name;
};

// Holds one entry for each code except Passed and Control, whose text comes from elsewhere. A new
// code needs its line here as well as in the enum: without it the code still compiles, but text()
// returns an empty string for it. The names are string literals, so a view of one stays valid for
// the whole run.
inline constexpr MeetingCodeName kMeetingCodeNames[] = {
    {MeetingCode::AccountUnavailable, "RTC_ACCOUNT_UNAVAILABLE"},
    {MeetingCode::AllDirectionsUnavailable, "RTC_ALL_DIRECTIONS_UNAVAILABLE"},
    {MeetingCode::AppIdMismatch, "RTC_APP_ID_MISMATCH"},
    {MeetingCode::BufferScope, "RTC_BUFFER_SCOPE"},
    {MeetingCode::ControlClosed, "RTC_CONTROL_CLOSED"},
    {MeetingCode::ControlCredential, "RTC_CONTROL_CREDENTIAL"},
    {MeetingCode::ControlEncoding, "RTC_CONTROL_ENCODING"},
    {MeetingCode::ControlFrame, "RTC_CONTROL_FRAME"},
    {MeetingCode::ControlState, "RTC_CONTROL_STATE"},
    {MeetingCode::ControlTimeout, "RTC_CONTROL_TIMEOUT"},
    {MeetingCode::ControlWrite, "RTC_CONTROL_WRITE"},
    {MeetingCode::CreateFailed, "RTC_CREATE_FAILED"},
    {MeetingCode::CreateFrame, "RTC_CREATE_FRAME"},
    {MeetingCode::CreateNotInitial, "RTC_CREATE_NOT_INITIAL"},
    {MeetingCode::CreateRead, "RTC_CREATE_READ"},
    {MeetingCode::CreateRejected, "RTC_CREATE_REJECTED"},
    {MeetingCode::CreateScope, "RTC_CREATE_SCOPE"},
    {MeetingCode::CreateSize, "RTC_CREATE_SIZE"},
    {MeetingCode::CreateTimeout, "RTC_CREATE_TIMEOUT"},
    {MeetingCode::DirectionAlreadyStarted, "RTC_DIRECTION_ALREADY_STARTED"},
    {MeetingCode::DirectionNotReady, "RTC_DIRECTION_NOT_READY"},
    {MeetingCode::DirectionScope, "RTC_DIRECTION_SCOPE"},
    {MeetingCode::Endpoint, "RTC_ENDPOINT"},
    {MeetingCode::EventClosed, "RTC_EVENT_CLOSED"},
    {MeetingCode::EventGap, "RTC_EVENT_GAP"},
    {MeetingCode::HeartbeatScope, "RTC_HEARTBEAT_SCOPE"},
    {MeetingCode::InputBackpressure, "RTC_INPUT_BACKPRESSURE"},
    {MeetingCode::InputClosed, "RTC_INPUT_CLOSED"},
    {MeetingCode::InputFormat, "RTC_INPUT_FORMAT"},
    {MeetingCode::InputRevoked, "RTC_INPUT_REVOKED"},
    {MeetingCode::InputScope, "RTC_INPUT_SCOPE"},
    {MeetingCode::Join, "RTC_JOIN"},
    {MeetingCode::JoinFailed, "RTC_JOIN_FAILED"},
    {MeetingCode::JoinTimeout, "RTC_JOIN_TIMEOUT"},
    {MeetingCode::LeaseClosed, "RTC_LEASE_CLOSED"},
    {MeetingCode::LeaseConnect, "RTC_LEASE_CONNECT"},
    {MeetingCode::LeaseExpired, "RTC_LEASE_EXPIRED"},
    {MeetingCode::LeaseState, "RTC_LEASE_STATE"},
    {MeetingCode::LeaseTimeout, "RTC_LEASE_TIMEOUT"},
    {MeetingCode::ListenUnavailable, "RTC_LISTEN_UNAVAILABLE"},
    {MeetingCode::MediaTimeout, "RTC_MEDIA_TIMEOUT"},
    {MeetingCode::NotConfigured, "RTC_NOT_CONFIGURED"},
    {MeetingCode::NotReady, "RTC_NOT_READY"},
    {MeetingCode::OtherDirectionNotReady, "RTC_OTHER_DIRECTION_NOT_READY"},
    {MeetingCode::OutputDeviceChanged, "RTC_OUTPUT_DEVICE_CHANGED"},
    {MeetingCode::OutputScope, "RTC_OUTPUT_SCOPE"},
    {MeetingCode::OutputUnavailable, "RTC_OUTPUT_UNAVAILABLE"},
    {MeetingCode::PersonalVoiceRequiresLocalApi, "RTC_PERSONAL_VOICE_REQUIRES_LOCAL_API"},
    {MeetingCode::PreparationFailed, "RTC_PREPARATION_FAILED"},
    {MeetingCode::PreparationMedia, "RTC_PREPARATION_MEDIA"},
    {MeetingCode::PreparationRevoked, "RTC_PREPARATION_REVOKED"},
    {MeetingCode::PreparationStopped, "RTC_PREPARATION_STOPPED"},
    {MeetingCode::PreviousStopTimeout, "RTC_PREVIOUS_STOP_TIMEOUT"},
    {MeetingCode::PriceUnavailable, "RTC_PRICE_UNAVAILABLE"},
    {MeetingCode::Prime, "RTC_PRIME"},
    {MeetingCode::PrimeTimeout, "RTC_PRIME_TIMEOUT"},
    {MeetingCode::ProviderUnsupported, "RTC_PROVIDER_UNSUPPORTED"},
    {MeetingCode::ReadyRevoked, "RTC_READY_REVOKED"},
    {MeetingCode::ReadyTicket, "RTC_READY_TICKET"},
    {MeetingCode::ReadyTimeout, "RTC_READY_TIMEOUT"},
    {MeetingCode::Receive, "RTC_RECEIVE"},
    {MeetingCode::RenewRevoked, "RTC_RENEW_REVOKED"},
    {MeetingCode::RenewScope, "RTC_RENEW_SCOPE"},
    {MeetingCode::RunEnded, "RTC_RUN_ENDED"},
    {MeetingCode::Send, "RTC_SEND"},
    {MeetingCode::ServerStopped, "RTC_SERVER_STOPPED"},
    {MeetingCode::SessionLimit, "RTC_SESSION_LIMIT"},
    {MeetingCode::SourceLanguage, "RTC_SOURCE_LANGUAGE"},
    {MeetingCode::SpeakUnavailable, "RTC_SPEAK_UNAVAILABLE"},
    {MeetingCode::StartAdmissionMissing, "RTC_START_ADMISSION_MISSING"},
    {MeetingCode::StartCancelled, "RTC_START_CANCELLED"},
    {MeetingCode::StartScopeChanged, "RTC_START_SCOPE_CHANGED"},
    {MeetingCode::State, "RTC_STATE"},
    {MeetingCode::StatusScope, "RTC_STATUS_SCOPE"},
    {MeetingCode::StatusUnnegotiated, "RTC_STATUS_UNNEGOTIATED"},
    {MeetingCode::VenueSessionId, "RTC_VENUE_SESSION_ID"},
    {MeetingCode::VoiceUnsupported, "RTC_VOICE_UNSUPPORTED"},
};

// Linear search, usable in constant expressions. LeaseConnect gives "RTC_LEASE_CONNECT"; Passed
// and Control give an empty view, so text() handles those two before it calls this.
constexpr std::string_view meeting_code_name(MeetingCode code) {
    const auto* entry = std::find_if(std::begin(kMeetingCodeNames), std::end(kMeetingCodeNames),
                                     [&](const MeetingCodeName& e) { return e.code == code; });
    // The end check must come first: with no match, entry points one past the table and must not
    // be read.
    return entry == std::end(kMeetingCodeNames) ? std::string_view() : entry->name;
}

// Which fields count depends on the code, so build values through the factories below. A
// default-constructed one is Passed with an empty detail, and its text() is empty.
struct MeetingError {
    MeetingCode code = MeetingCode::Passed;
    ErrorCode control = ErrorCode::None;  // for MeetingCode::Control
    std::string detail;                   // Passed: the whole text; otherwise what a log line may add

    // Meant for the codes that have a table name. It leaves control at None, so a Control failure
    // has to come from of_control, which is where the ErrorCode gets stored.
    static MeetingError of(MeetingCode code, std::string detail = {}) { return {code, ErrorCode::None, std::move(detail)}; }
    static MeetingError of_control(ErrorCode code) { return {MeetingCode::Control, code, {}}; }
    static MeetingError passed(std::string text) { return {MeetingCode::Passed, ErrorCode::None, std::move(text)}; }

    // What the failure travels as: the code's name, or a passed failure's own text.
    std::string text() const {
        // The only case in which detail reaches the result. For a named code it is dropped:
        // of(LeaseTimeout, "second try") still gives "RTC_LEASE_TIMEOUT", so code that logs the
        // detail has to read the field itself.
        if (code == MeetingCode::Passed) return detail;
        if (code == MeetingCode::Control) return std::string(error_code_name(control));
        return std::string(meeting_code_name(code));
    }
    // Compares all three fields, detail included: two LeaseTimeout failures with different details
    // are unequal. Compare code alone to ask what kind of failure it is.
    bool operator==(const MeetingError&) const = default;
};

// Wraps the failure so that a function can return it directly as its error. The detail is taken by
// value and moved along, so a temporary string is not copied.
inline Unexpected<MeetingError> meeting_error(MeetingCode code, std::string detail = {}) {
    return Unexpected<MeetingError>{MeetingError::of(code, std::move(detail))};
}
// Keeps the shared code itself and not its name, so a receiver can still branch on the control
// field; the name is made only when text() is called.
inline Unexpected<MeetingError> control_error(ErrorCode code) { return Unexpected<MeetingError>{MeetingError::of_control(code)}; }
// Another part's failure, passed on in its own words.
inline Unexpected<MeetingError> passed_error(std::string text) {
    // An empty text is accepted as it is, and text() then returns an empty string too.
    return Unexpected<MeetingError>{MeetingError::passed(std::move(text))};
}

}  // namespace vokari::account::rtc
